#include "common/values/KvEncodedBits.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/SysUtils.h"

namespace kv {

namespace {

constexpr char16_t SInvalidBitString[] = u"Invalid Bit String Input";
constexpr char16_t SFloatFieldTooLong[] = u"A float field holds at most 64 bits besides its sign bit (%d bits)";
constexpr char16_t SInvalidFloatValue[] = u"Invalid floating point operation";

constexpr Integer MaxFloatBits = 64;

uint64_t LowMask(Integer Count) {
  return Count >= 64 ? ~uint64_t{0} : (uint64_t{1} << Count) - 1;
}

// The division of a float field: an optional sign bit at Offset, then E exponent bits and
// M mantissa bits. Raises for a field of more than 64 bits besides the sign bit.
struct TFloatLayout {
  Integer Exponent;   // E
  Integer Mantissa;   // M
  int64_t Bias;       // B = 2^(E-1), 0 without exponent bits

  TFloatLayout(Integer Len, bool Signed) {
    const Integer l = Signed ? Len - 1 : Len;
    if (l > MaxFloatBits) throw EBitsError(SFloatFieldTooLong, {l});
    Exponent = l / 4;
    Mantissa = l - Exponent;
    Bias = Exponent > 0 ? int64_t{1} << (Exponent - 1) : 0;
  }
};

}  // namespace

// ---- word-level access ----------------------------------------------------------------

void TKvEncodedBits::RaiseIndexError(Integer Index) { throw EBitsError(rtlconsts::SBitsIndexError, {Index}); }

void TKvEncodedBits::CheckRange(Integer Offset, Integer Count) const {
  if (Count <= 0) return;
  if (Offset < 0) RaiseIndexError(Offset);
  const Integer size = GetSize();
  if (static_cast<int64_t>(Offset) + Count > size) RaiseIndexError(Offset >= size ? Offset : size);
}

void TKvEncodedBits::EnsureRange(Integer Offset, Integer Count) {
  if (Count <= 0) return;
  if (Offset < 0) RaiseIndexError(Offset);
  const int64_t end = static_cast<int64_t>(Offset) + Count;
  if (end > INT32_MAX) RaiseIndexError(INT32_MAX);
  if (end > GetSize()) SetSize(static_cast<Integer>(end));
}

uint64_t TKvEncodedBits::ReadBits(Integer Offset, Integer Count) const {
  if (Count > BitsPerWord) throw EArgumentOutOfRangeException(String(rtlconsts::SArgumentOutOfRange));
  CheckRange(Offset, Count);
  return ReadBitsUnchecked(Offset, Count);
}

void TKvEncodedBits::WriteBitsUnchecked(Integer Offset, Integer Count, uint64_t Value) {
  if (Count <= 0) return;
  uint64_t* words = MutableWords();
  const uint64_t mask = LowMask(Count);
  Value &= mask;
  const size_t word = static_cast<size_t>(Offset) >> 6;
  const unsigned shift = static_cast<unsigned>(Offset) & 63u;
  words[word] = (words[word] & ~(mask << shift)) | (Value << shift);
  if (shift + static_cast<unsigned>(Count) > 64) {
    const unsigned done = 64 - shift;
    words[word + 1] = (words[word + 1] & ~(mask >> done)) | (Value >> done);
  }
}

void TKvEncodedBits::WriteBits(Integer Offset, Integer Count, uint64_t Value) {
  if (Count > BitsPerWord) throw EArgumentOutOfRangeException(String(rtlconsts::SArgumentOutOfRange));
  EnsureRange(Offset, Count);
  WriteBitsUnchecked(Offset, Count, Value);
}

void TKvEncodedBits::CopyBits(const TBits& Source, Integer SourceOffset, Integer DestOffset, Integer Count) {
  if (Count <= 0) return;
  if (SourceOffset < 0) RaiseIndexError(SourceOffset);
  if (static_cast<int64_t>(SourceOffset) + Count > Source.GetSize())
    RaiseIndexError(SourceOffset >= Source.GetSize() ? SourceOffset : Source.GetSize());
  EnsureRange(DestOffset, Count);
  // Read the source's words only after growing: growing this string may move its storage.
  const uint64_t* from = Source.Words();
  // 64-bit chunks; when the ranges overlap in this very string with the destination above
  // the source, copy from the end so that no chunk is overwritten before it is read.
  if (&Source == this && DestOffset > SourceOffset) {
    for (Integer left = Count; left > 0;) {
      const Integer n = std::min(left, BitsPerWord);
      left -= n;
      WriteBitsUnchecked(DestOffset + left, n, ReadWordBits(from, SourceOffset + left, n));
    }
    return;
  }
  // The counters are 64-bit: a range may end at the largest Integer, and a 32-bit counter
  // stepping past it would wrap to a negative offset.
  for (int64_t done = 0; done < Count;) {
    const auto n = static_cast<Integer>(std::min<int64_t>(Count - done, BitsPerWord));
    WriteBitsUnchecked(static_cast<Integer>(DestOffset + done), n,
                       ReadWordBits(from, static_cast<Integer>(SourceOffset + done), n));
    done += n;
  }
}

// ---- copying --------------------------------------------------------------------------

void TKvEncodedBits::Assign(const TBits* Source) {
  if (Source == this) return;
  DoAssign(Source);
}

void TKvEncodedBits::DoAssign(const TBits* Source) {
  if (!Source) throw EConvertError(rtlconsts::SAssignError, {String(u"nil"), ClassName()});
  SetSize(Source->GetSize());
  if (const Integer words = Source->GetWordCount(); words > 0)
    std::memcpy(MutableWords(), Source->Words(), static_cast<size_t>(words) * sizeof(uint64_t));
  if (auto* src = dynamic_cast<const TKvEncodedBits*>(Source)) FPreserveSignBit = src->FPreserveSignBit;
}

std::unique_ptr<TKvEncodedBits> TKvEncodedBits::Clone() const {
  std::unique_ptr<TKvEncodedBits> clone = NewInstance<TKvEncodedBits>(ClassType());
  clone->Assign(this);
  return clone;
}

// ---- integers -------------------------------------------------------------------------

uint64_t TKvEncodedBits::ReadInteger(Integer Offset, Integer Len, Integer Width, bool Signed) const {
  if (Len <= 0) return 0;
  CheckRange(Offset, Len);
  if (!Signed) return ReadBitsUnchecked(Offset, std::min(Len, Width));
  const uint64_t magnitude = ReadBitsUnchecked(Offset, std::min(Len - 1, Width));
  const bool negative = ReadBitsUnchecked(Offset + Len - 1, 1) != 0;
  if (!negative) return magnitude;
  // Negative zero is the field's own minimum, -2^(Len-1) (the type's minimum when the field
  // is as wide as the type or wider).
  if (magnitude == 0) return ~uint64_t{0} << (std::min(Len, Width) - 1);
  return uint64_t{0} - magnitude;
}

void TKvEncodedBits::ClearRange(Integer Offset, Integer Count) {
  for (int64_t done = 0; done < Count;) {
    const auto n = static_cast<Integer>(std::min<int64_t>(Count - done, BitsPerWord));
    WriteBitsUnchecked(static_cast<Integer>(Offset + done), n, 0);
    done += n;
  }
}

void TKvEncodedBits::WriteInteger(Integer Offset, Integer Len, Integer Width, uint64_t Pattern, bool Negative,
                                  bool Signed) {
  if (Len <= 0) return;
  EnsureRange(Offset, Len);
  // The magnitude of a negative value by unsigned negation: the type's minimum gives its own
  // pattern (only the top bit), which the sign bit then replaces or joins.
  const uint64_t bits = (Signed && Negative) ? (uint64_t{0} - Pattern) & LowMask(Width) : Pattern;
  const Integer low = std::min(Len, Width);
  WriteBitsUnchecked(Offset, low, bits);
  ClearRange(Offset + low, Len - low);
  if (Signed) WriteBitsUnchecked(Offset + Len - 1, 1, Negative ? 1 : 0);
}

Integer TKvEncodedBits::GetAsInteger(Integer Offset, Integer Len, bool Signed) const {
  return static_cast<Integer>(static_cast<uint32_t>(ReadInteger(Offset, Len, 32, Signed)));
}

void TKvEncodedBits::SetAsInteger(Integer Offset, Integer Len, Integer Value, bool Signed) {
  WriteInteger(Offset, Len, 32, static_cast<uint32_t>(Value), Value < 0, Signed);
}

Int64 TKvEncodedBits::GetAsInt64(Integer Offset, Integer Len, bool Signed) const {
  return static_cast<Int64>(ReadInteger(Offset, Len, 64, Signed));
}

void TKvEncodedBits::SetAsInt64(Integer Offset, Integer Len, Int64 Value, bool Signed) {
  WriteInteger(Offset, Len, 64, static_cast<uint64_t>(Value), Value < 0, Signed);
}

bool TKvEncodedBits::GetAsBoolean(Integer Offset, Integer Len) const {
  return static_cast<uint32_t>(ReadInteger(Offset, Len, 32, false)) != 0;
}

void TKvEncodedBits::SetAsBoolean(Integer Offset, Integer Len, bool Value) {
  WriteInteger(Offset, Len, 32, Value ? 1 : 0, false, false);
}

Byte TKvEncodedBits::GetAsByte(Integer Offset, Integer Len) const {
  return static_cast<Byte>(ReadInteger(Offset, Len, 8, false));
}

void TKvEncodedBits::SetAsByte(Integer Offset, Integer Len, Byte Value) {
  WriteInteger(Offset, Len, 8, Value, false, false);
}

// ---- floats ---------------------------------------------------------------------------

Double TKvEncodedBits::ScaleByPowerOfTwo(Double Value, int64_t Exponent) {
  // Past the int range the result is 0 or infinite either way.
  return std::ldexp(Value, static_cast<int>(std::clamp<int64_t>(Exponent, INT_MIN, INT_MAX)));
}

Double TKvEncodedBits::ReadFloatField(Integer Offset, Integer Len, bool Signed) const {
  if (Len <= 0) return 0.0;
  const TFloatLayout layout(Len, Signed);
  CheckRange(Offset, Len);
  const Integer start = Signed ? Offset + 1 : Offset;
  const uint64_t exponent = ReadBitsUnchecked(start, layout.Exponent);
  // The mantissa is stored most significant bit first; reversed, its first bit is bit 63,
  // so the fraction is the reversed word times 2^-64 (exact: at most 48 bits are set).
  const uint64_t mantissa = ReverseWord(ReadBitsUnchecked(start + layout.Exponent, layout.Mantissa));
  const int64_t scale = static_cast<int64_t>(exponent) - layout.Bias + 1 - 64;
  const Double value = std::ldexp(static_cast<Double>(mantissa), static_cast<int>(scale));
  return Signed && GetBit(Offset) ? -value : value;
}

void TKvEncodedBits::SetAsDouble(Integer Offset, Integer Len, Double Value, bool Signed) {
  if (Len <= 0) return;
  const TFloatLayout layout(Len, Signed);
  if (!std::isfinite(Value)) throw EInvalidOp(String(SInvalidFloatValue));
  EnsureRange(Offset, Len);
  const Integer start = Signed ? Offset + 1 : Offset;
  if (Signed) WriteBitsUnchecked(Offset, 1, Value < 0 ? 1 : 0);
  // |Value| = f * 2^e with 0.5 <= f < 1 (f = 0, e = 0 for zero).
  int e = 0;
  Double f = std::frexp(std::fabs(Value), &e);
  if (f == 0) e = 0;
  // f's 53 significant bits, first bit (weight 1/2) at bit 52. Bits past the field are cut
  // off, not rounded.
  uint64_t significand = static_cast<uint64_t>(std::ldexp(f, 53));
  // The biased exponent must fit the field's E bits. Above the largest one the field holds its
  // largest magnitude (all exponent and mantissa bits set). Below 0 the significand moves
  // right into the mantissa at exponent 0, as far as the mantissa reaches; what goes past it
  // is zero, written as a zero value is.
  const int64_t maxExponent = (int64_t{1} << layout.Exponent) - 1;
  int64_t exponent = int64_t{e} + layout.Bias - 1;
  if (exponent > maxExponent) {
    exponent = maxExponent;
    significand = (uint64_t{1} << 53) - 1;
  } else if (exponent < 0) {
    const int64_t shift = -exponent;
    significand = shift < 53 ? significand >> shift : 0;
    exponent = 0;
    // Nothing left in the mantissa's M bits: a zero.
    if ((significand >> (53 - std::min<Integer>(layout.Mantissa, 53))) == 0) {
      significand = 0;
      if (layout.Bias > 0) exponent = layout.Bias - 1;
    }
  }
  WriteBitsUnchecked(start, layout.Exponent, static_cast<uint64_t>(exponent));
  // Reversed so that the significand's first bit lands on the mantissa field's first position.
  WriteBitsUnchecked(start + layout.Exponent, layout.Mantissa, ReverseWord(significand << 11));
}

void TKvEncodedBits::SetAsFloat(Integer Offset, Integer Len, Single Value, bool Signed) {
  SetAsDouble(Offset, Len, static_cast<Double>(Value), Signed);
}

// ---- bit text -------------------------------------------------------------------------

String TKvEncodedBits::GetAsBitString(Integer Offset, Integer Len) const {
  if (Len <= 0) return String();
  CheckRange(Offset, Len);
  CheckStringLength(static_cast<uint64_t>(Len));
  String text(static_cast<size_t>(Len), u'0');
  for (int64_t done = 0; done < Len; done += BitsPerWord) {
    const auto n = static_cast<Integer>(std::min<int64_t>(Len - done, BitsPerWord));
    uint64_t bits = ReadBitsUnchecked(static_cast<Integer>(Offset + done), n);
    while (bits != 0) {
      const int k = std::countr_zero(bits);
      text[static_cast<size_t>(done + k)] = u'1';
      bits &= bits - 1;
    }
  }
  return text;
}

void TKvEncodedBits::SetAsBitString(Integer Offset, Integer Len, StringView Value) {
  if (Len <= 0) return;
  if (Offset < 0) RaiseIndexError(Offset);
  const Integer given = static_cast<Integer>(std::min<size_t>(Value.size(), static_cast<size_t>(Len)));
  Integer bad = 0;
  while (bad < given && (Value[static_cast<size_t>(bad)] == u'0' || Value[static_cast<size_t>(bad)] == u'1')) ++bad;
  const bool invalid = bad < given;
  // Up to a bad character only the bits before it are written; otherwise the whole field,
  // with 0 past the end of the text.
  const Integer count = invalid ? bad : Len;
  EnsureRange(Offset, count);
  for (int64_t done = 0; done < count; done += BitsPerWord) {
    const auto n = static_cast<Integer>(std::min<int64_t>(count - done, BitsPerWord));
    uint64_t bits = 0;
    const int64_t fromText = std::clamp<int64_t>(given - done, 0, n);
    for (int64_t k = 0; k < fromText; ++k)
      if (Value[static_cast<size_t>(done + k)] == u'1') bits |= uint64_t{1} << k;
    WriteBitsUnchecked(static_cast<Integer>(Offset + done), n, bits);
  }
  if (invalid) throw Exception(String(SInvalidBitString));
}

void TKvEncodedBits::CheckBitString(Integer Len, StringView Value) {
  const size_t given = std::min<size_t>(Value.size(), static_cast<size_t>(std::max(Len, 0)));
  for (size_t i = 0; i < given; ++i)
    if (Value[i] != u'0' && Value[i] != u'1') throw Exception(String(SInvalidBitString));
}

String TKvEncodedBits::ToBitString() const { return GetAsBitString(0, GetSize()); }

// ---- byte sequences -------------------------------------------------------------------

void TKvEncodedBits::ReadByteSequence(Integer Offset, Integer Len, Byte* Value, int64_t Size) const {
  if (Len <= 0 || Size <= 0) return;
  CheckRange(Offset, Len);
  const int64_t bytes = std::min<int64_t>((static_cast<int64_t>(Len) + 7) / 8, Size);
  for (int64_t i = 0; i < bytes; i += 8) {
    const int64_t start = i * 8;
    const uint64_t bits = ReadBitsUnchecked(static_cast<Integer>(Offset + start),
                                            static_cast<Integer>(std::min<int64_t>(Len - start, BitsPerWord)));
    const int64_t n = std::min<int64_t>(bytes - i, 8);
    for (int64_t b = 0; b < n; ++b) Value[i + b] = static_cast<Byte>(bits >> (8 * b));
  }
}

void TKvEncodedBits::WriteByteSequence(Integer Offset, Integer Len, const Byte* Value, int64_t Size) {
  if (Len <= 0) return;
  EnsureRange(Offset, Len);
  const int64_t given = std::max<int64_t>(Size, 0);
  for (int64_t done = 0; done < Len; done += BitsPerWord) {
    const auto n = static_cast<Integer>(std::min<int64_t>(Len - done, BitsPerWord));
    const int64_t first = done / 8;
    uint64_t bits = 0;
    for (int64_t b = 0; b < 8 && first + b < given; ++b) bits |= uint64_t{Value[first + b]} << (8 * b);
    WriteBitsUnchecked(static_cast<Integer>(Offset + done), n, bits);
  }
}

Byte TKvEncodedBits::Decode(Integer Offset, Integer Len) const {
  if (Len <= 0) return 0;
  CheckRange(Offset, Len);
  if (Len <= 8) return static_cast<Byte>(ReadBitsUnchecked(Offset, Len));
  return static_cast<Byte>(ReadBitsUnchecked(Offset + Len - 8, 8));
}

Byte* TKvEncodedBits::Decode(Integer Offset, Integer Len, Byte* Value, Integer Size) const {
  ReadByteSequence(Offset, Len, Value, Size);
  return Value;
}

TBytes& TKvEncodedBits::Decode(Integer Offset, Integer Len, TBytes& Value) const {
  ReadByteSequence(Offset, Len, Value.data(), static_cast<int64_t>(Value.size()));
  return Value;
}

TBytes TKvEncodedBits::Decode(Integer Offset, Integer Len, Integer Size) const {
  if (Size > 0) CheckRange(Offset, Len);  // before the array is taken
  TBytes value(static_cast<size_t>(std::max(Size, 0)), 0);
  Decode(Offset, Len, value);
  return value;
}

void TKvEncodedBits::Encode(Integer Offset, Integer Len, Byte Value) { WriteByteSequence(Offset, Len, &Value, 1); }

void TKvEncodedBits::Encode(Integer Offset, Integer Len, const Byte* Value, Integer Size) {
  WriteByteSequence(Offset, Len, Value, Size);
}

void TKvEncodedBits::Encode(Integer Offset, Integer Len, const TBytes& Value) {
  WriteByteSequence(Offset, Len, Value.data(), static_cast<int64_t>(Value.size()));
}

std::string TKvEncodedBits::GetAsString(Integer Offset, Integer Len) const {
  if (Len <= 0) return std::string();
  CheckRange(Offset, Len);  // before the text is taken
  std::string text(static_cast<size_t>((static_cast<int64_t>(Len) + 7) / 8), '\0');
  ReadByteSequence(Offset, Len, reinterpret_cast<Byte*>(text.data()), static_cast<int64_t>(text.size()));
  return text;
}

void TKvEncodedBits::SetAsString(Integer Offset, Integer Len, std::string_view Value) {
  WriteByteSequence(Offset, Len, reinterpret_cast<const Byte*>(Value.data()), static_cast<int64_t>(Value.size()));
}

// ---- counts ---------------------------------------------------------------------------

// Counting ones is the fitness of many bit-string problems: on x86-64 a clone that uses the
// processor's population-count instruction is picked at load time where the CPU has one.
// Clang does not accept target_clones on a member function; there the portable loop serves.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("popcnt", "default")))
#endif
Integer TKvEncodedBits::NumberOfOnes() const {
  const uint64_t* words = Words();
  int64_t ones = 0;
  for (Integer i = 0, n = GetWordCount(); i < n; ++i) ones += std::popcount(words[i]);
  return static_cast<Integer>(ones);
}

}  // namespace kv
