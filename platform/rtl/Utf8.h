// UTF-8 decoding, one character at a time: the one routine every reader of UTF-8 bytes uses
// (the encodings, and through them the string lists, string streams and documents; the filer;
// the text streams, which decode a block at a time).
//
// Ill-formed bytes are replaced as the Unicode standard recommends: each maximal subpart of an
// ill-formed sequence (the longest run of bytes that begins a well-formed sequence without
// finishing it, or else a single byte) reads as one U+FFFD. The byte that breaks a sequence is
// not taken: it begins the next character. A reader that has the bytes a few at a time gets
// the same text as one that has them all at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/rtl/Types.h"

namespace kv {

inline constexpr Char ReplacementCharacter = 0xFFFD;
// What DecodeUtf8Char gives for a maximal subpart of an ill-formed sequence: no code point.
inline constexpr char32_t Utf8IllFormed = 0xFFFFFFFF;

// The length of the well-formed sequences Lead begins (1 to 4); 0 for a byte that begins none
// (a continuation byte, C0, C1, F5 to FF).
constexpr size_t Utf8SequenceLength(uint8_t Lead) {
  if (Lead < 0x80) return 1;
  if (Lead < 0xC2) return 0;
  if (Lead < 0xE0) return 2;
  if (Lead < 0xF0) return 3;
  if (Lead < 0xF5) return 4;
  return 0;
}

// Whether Byte may stand at Index (1 to 3) of a sequence that Lead begins. The second byte's
// range leaves out overlong forms (after E0 and F0), surrogates (after ED) and code points past
// U+10FFFF (after F4).
constexpr bool IsUtf8Trail(uint8_t Lead, size_t Index, uint8_t Byte) {
  uint8_t low = 0x80, high = 0xBF;
  if (Index == 1) {
    if (Lead == 0xE0) low = 0xA0;
    else if (Lead == 0xED) high = 0x9F;
    else if (Lead == 0xF0) low = 0x90;
    else if (Lead == 0xF4) high = 0x8F;
  }
  return Byte >= low && Byte <= high;
}

// Decodes the character at the front of Source and takes its bytes; returns its code point, or
// Utf8IllFormed for one maximal subpart of an ill-formed sequence. Source offers
// `bool Peek(uint8_t& Byte)` (the next byte, not taken; false at the end of the data) and
// `void Take()` (takes the byte Peek gave), and is not at its end.
template <class TSource>
char32_t DecodeUtf8Char(TSource& Source) {
  uint8_t lead = 0;
  Source.Peek(lead);
  Source.Take();
  const size_t length = Utf8SequenceLength(lead);
  if (length == 1) return lead;
  if (length == 0) return Utf8IllFormed;
  char32_t code = lead & (0xFF >> (length + 1));
  for (size_t i = 1; i < length; ++i) {
    uint8_t byte = 0;
    if (!Source.Peek(byte) || !IsUtf8Trail(lead, i, byte)) return Utf8IllFormed;
    Source.Take();
    code = code << 6 | (byte & 0x3F);
  }
  return code;
}

// A source for DecodeUtf8Char over bytes in memory.
// Thread safety: one thread at a time (it holds a read position); the bytes are not copied.
class TUtf8Bytes {
 public:
  explicit TUtf8Bytes(std::string_view Bytes) : FBytes(Bytes) {}
  bool AtEnd() const { return FAt == FBytes.size(); }
  bool Peek(uint8_t& Byte) const {
    if (AtEnd()) return false;
    Byte = static_cast<uint8_t>(FBytes[FAt]);
    return true;
  }
  void Take() { ++FAt; }

 private:
  std::string_view FBytes;
  size_t FAt = 0;
};

// Appends what DecodeUtf8Char gave as UTF-16: a surrogate pair above U+FFFF, U+FFFD for
// Utf8IllFormed.
void AppendUtf16(String& Out, char32_t Code);

// Whether Bytes are well-formed UTF-8 throughout (an empty text is).
bool IsWellFormedUtf8(std::string_view Bytes);

}  // namespace kv
