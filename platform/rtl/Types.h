// Basic types of the run-time layer: strings, the integer and float widths, sets.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace kv {

// Text is UTF-16: one character is one code unit. UTF-8 appears only at the OS boundary.
using String = std::u16string;
using StringView = std::u16string_view;
using Char = char16_t;

using Integer = int32_t;
using Cardinal = uint32_t;
using Int64 = int64_t;
using UInt64 = uint64_t;
using Byte = uint8_t;
using Word = uint16_t;
using Single = float;
using Double = double;
using NativeInt = intptr_t;

// UTF-8 <-> UTF-16 at the boundary (file names, console, what()). Ill-formed input becomes
// U+FFFD rather than failing, one for each maximal subpart (platform/rtl/Utf8.h decodes).
String Utf8ToString(std::string_view s);
std::string StringToUtf8(StringView s);
// The index of the first surrogate in s that is not half of a pair (which UTF-8 cannot hold:
// StringToUtf8 gives U+FFFD for it), or StringView::npos.
size_t FindLoneSurrogate(StringView s);

// A set of enumeration values, as a word of bits indexed by the enumerator's value.
// Thread safety: a value, safe for concurrent readers; a change needs one thread at a time.
template <class E, unsigned N = 64>
class TSet {
  static_assert(std::is_enum_v<E>, "TSet is a set of enumeration values");
  static_assert(N <= 64, "TSet holds at most 64 values");

 public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> items) {
    for (E e : items) FBits |= Bit(e);
  }
  constexpr bool Contains(E e) const { return (FBits & Bit(e)) != 0; }
  constexpr TSet& Include(E e) { FBits |= Bit(e); return *this; }
  constexpr TSet& Exclude(E e) { FBits &= ~Bit(e); return *this; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr uint64_t Bits() const { return FBits; }
  static constexpr TSet FromBits(uint64_t b) { TSet s; s.FBits = b; return s; }

  constexpr TSet operator+(TSet o) const { return FromBits(FBits | o.FBits); }
  constexpr TSet operator-(TSet o) const { return FromBits(FBits & ~o.FBits); }
  constexpr TSet operator*(TSet o) const { return FromBits(FBits & o.FBits); }
  constexpr TSet& operator+=(TSet o) { FBits |= o.FBits; return *this; }
  constexpr TSet& operator-=(TSet o) { FBits &= ~o.FBits; return *this; }
  constexpr bool operator==(const TSet&) const = default;
  // Subset test, as "a <= b".
  constexpr bool operator<=(TSet o) const { return (FBits & ~o.FBits) == 0; }

 private:
  static constexpr uint64_t Bit(E e) { return uint64_t{1} << static_cast<unsigned>(e); }
  uint64_t FBits = 0;
};

}  // namespace kv
