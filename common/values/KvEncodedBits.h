// TKvEncodedBits: a bit string with typed fields.
//
// A field is a bit range [Offset, Offset + Len - 1]; the string holds no header or field
// table, the meaning of each range belongs to its user. Layouts:
// - integers and bytes: bit k of the number at Offset + k. Unsigned (PreserveSignBit off):
//   the low Len bits of the two's-complement pattern, at most 32 (64) of them read back.
//   Sign-magnitude (PreserveSignBit on): the field's last bit is the sign, the bits below it
//   the magnitude; a set sign over magnitude 0 reads as -2^(Len-1), so a field's own minimum
//   survives a round trip (the type's minimum for 32- and 64-bit fields).
// - Booleans: an unsigned integer field, True when not 0, whatever PreserveSignBit says.
// - floats: [sign bit,] exponent field of E = L / 4 bits (unsigned, biased by
//   B = 2^(E-1)), then the mantissa, most significant bit first, its first bit weighing
//   1/2, cut (not rounded) to its M = L - E bits; the value is f * 2^(c - B + 1). L (the
//   field without its sign bit) is at most 64. A value whose exponent is beyond the field's
//   saturates: too large a magnitude is written as the largest one (c and f all ones), too
//   small a one as f shifted right at c = 0, down to zero.
// - bit text: one "0"/"1" character per bit, the first for Offset.
// - byte sequences and 8-bit strings: byte i at Offset + 8i, the last byte covering what is
//   left of the field.
// Readers raise EBitsError when the field reaches outside 0 .. Size - 1; writers grow the
// string. Fields are moved word-wise (64 bits at a time), never bit by bit.
//
// Readers are const and touch no state: several threads may read one string at once. The
// overloads with a `Signed` argument take the sign mode from the caller instead of
// PreserveSignBit, for readers that must not depend on the shared flag.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/rtl/Bits.h"
#include "platform/rtl/Encoding.h"

namespace kv {

// Thread safety: safe for concurrent readers; a change needs one thread at a time and no readers.
class TKvEncodedBits : public TBits {
  KV_CLASS(TKvEncodedBits, TBits)
 public:
  TKvEncodedBits() = default;

  // Copies Size and every bit of Source, and PreserveSignBit when Source is a
  // TKvEncodedBits. Assigning a string to itself changes nothing; a nil Source raises
  // EConvertError.
  void Assign(const TBits* Source);
  // A new object of this object's class (made through its class reference), assigned from
  // this one.
  std::unique_ptr<TKvEncodedBits> Clone() const;

  bool GetPreserveSignBit() const { return FPreserveSignBit; }
  void SetPreserveSignBit(bool Value) { FPreserveSignBit = Value; }

  bool GetAsBoolean(Integer Offset, Integer Len) const;
  void SetAsBoolean(Integer Offset, Integer Len, bool Value);

  Byte GetAsByte(Integer Offset, Integer Len) const;
  void SetAsByte(Integer Offset, Integer Len, Byte Value);

  Integer GetAsInteger(Integer Offset, Integer Len) const { return GetAsInteger(Offset, Len, FPreserveSignBit); }
  Integer GetAsInteger(Integer Offset, Integer Len, bool Signed) const;
  void SetAsInteger(Integer Offset, Integer Len, Integer Value) { SetAsInteger(Offset, Len, Value, FPreserveSignBit); }
  void SetAsInteger(Integer Offset, Integer Len, Integer Value, bool Signed);

  Int64 GetAsInt64(Integer Offset, Integer Len) const { return GetAsInt64(Offset, Len, FPreserveSignBit); }
  Int64 GetAsInt64(Integer Offset, Integer Len, bool Signed) const;
  void SetAsInt64(Integer Offset, Integer Len, Int64 Value) { SetAsInt64(Offset, Len, Value, FPreserveSignBit); }
  void SetAsInt64(Integer Offset, Integer Len, Int64 Value, bool Signed);

  // Float fields raise EBitsError when they hold more than 64 bits besides the sign bit;
  // writing an infinite or NaN value raises EInvalidOp. Nothing changes in either case.
  Single GetAsFloat(Integer Offset, Integer Len) const { return GetAsFloat(Offset, Len, FPreserveSignBit); }
  Single GetAsFloat(Integer Offset, Integer Len, bool Signed) const {
    return static_cast<Single>(GetAsDouble(Offset, Len, Signed));
  }
  void SetAsFloat(Integer Offset, Integer Len, Single Value) { SetAsFloat(Offset, Len, Value, FPreserveSignBit); }
  void SetAsFloat(Integer Offset, Integer Len, Single Value, bool Signed);

  Double GetAsDouble(Integer Offset, Integer Len) const { return GetAsDouble(Offset, Len, FPreserveSignBit); }
  Double GetAsDouble(Integer Offset, Integer Len, bool Signed) const {
    // A field of at most 64 bits inside the string (every float gene of a fitness function)
    // is read in one piece and decoded here; the rest, and the errors, out of line.
    if (Len > 0 && Len <= BitsPerWord && Offset >= 0 && static_cast<int64_t>(Offset) + Len <= GetSize())
      return DecodeFloat(ReadWordBits(Words(), Offset, Len), Len, Signed);
    return ReadFloatField(Offset, Len, Signed);
  }
  void SetAsDouble(Integer Offset, Integer Len, Double Value) { SetAsDouble(Offset, Len, Value, FPreserveSignBit); }
  void SetAsDouble(Integer Offset, Integer Len, Double Value, bool Signed);

  // A field longer than MaxStringLength is refused (EArgumentOutOfRangeException).
  String GetAsBitString(Integer Offset, Integer Len) const;
  // Character i sets ("1") or clears ("0") bit Offset + i; bits past the text's end are
  // cleared, characters past Len ignored. Any other character raises Exception
  // "Invalid Bit String Input": the bits before it keep their new values, the rest their
  // old ones.
  void SetAsBitString(Integer Offset, Integer Len, StringView Value);
  // Raises what SetAsBitString(Offset, Len, Value) would raise for a character of the text,
  // without writing anything: loaders check a text before they change a chromosome.
  static void CheckBitString(Integer Len, StringView Value);

  // The field as ceil(Len / 8) 8-bit characters; the field is checked before the text is taken.
  std::string GetAsString(Integer Offset, Integer Len) const;
  void SetAsString(Integer Offset, Integer Len, std::string_view Value);

  // At most 8 bits: the field itself when Len <= 8, else its last 8 bits.
  Byte Decode(Integer Offset, Integer Len) const;
  // Fills Value[0], Value[1], ... from the field until the field or Size bytes run out;
  // bytes past the field's end are left alone. Returns Value.
  Byte* Decode(Integer Offset, Integer Len, Byte* Value, Integer Size) const;
  virtual TBytes& Decode(Integer Offset, Integer Len, TBytes& Value) const;
  // A zero-filled array of Size bytes, filled through the virtual Decode; the field is checked
  // before the array is taken.
  TBytes Decode(Integer Offset, Integer Len, Integer Size) const;

  // Writes exactly the field: bit k of Value for k < 8, 0 above.
  void Encode(Integer Offset, Integer Len, Byte Value);
  // Writes exactly the field: its first min(Len, 8 * Size) bits from the bytes, 0 after.
  void Encode(Integer Offset, Integer Len, const Byte* Value, Integer Size);
  virtual void Encode(Integer Offset, Integer Len, const TBytes& Value);

  Integer NumberOfOnes() const;
  Integer NumberOfZeros() const { return GetSize() - NumberOfOnes(); }

  // The whole string as bit text, bit 0 first.
  virtual String ToBitString() const;
  virtual String ToString() const { return ToBitString(); }

  // Word-level access for the genetic operators (crossover, mutation, inversion, hashing);
  // the storage itself is TBits::Words().
  static constexpr Integer BitsPerWord = 64;
  // Raises EBitsError unless [Offset, Offset + Count - 1] lies within 0 .. Size - 1. An empty
  // range (Count <= 0) is always valid.
  void CheckRange(Integer Offset, Integer Count) const;
  // Bits Offset .. Offset + Count - 1 as a number, the bit at Offset lowest. Count is at most
  // 64 (EArgumentOutOfRangeException otherwise); the range must lie within the string.
  uint64_t ReadBits(Integer Offset, Integer Count) const;
  // Writes the low Count bits of Value (Count at most 64) to Offset .. Offset + Count - 1,
  // growing the string when the range reaches past Size.
  void WriteBits(Integer Offset, Integer Count, uint64_t Value);
  // Copies Count bits of Source from SourceOffset on to this string's DestOffset on, growing
  // this string when needed. Source may be this string, with overlapping ranges.
  void CopyBits(const TBits& Source, Integer SourceOffset, Integer DestOffset, Integer Count);

 protected:
  // As ReadBits/WriteBits for ranges the caller has checked (or grown) already.
  uint64_t ReadBitsUnchecked(Integer Offset, Integer Count) const {
    return ReadWordBits(Words(), Offset, Count);
  }
  void WriteBitsUnchecked(Integer Offset, Integer Count, uint64_t Value);
  // Grows Size so that [Offset, Offset + Count - 1] fits; EBitsError for a negative Offset
  // or a range past the largest Integer.
  void EnsureRange(Integer Offset, Integer Count);
  // Count (0..64) bits of a word array from bit Offset on.
  static uint64_t ReadWordBits(const uint64_t* Words, Integer Offset, Integer Count) {
    if (Count <= 0) return 0;
    const size_t word = static_cast<size_t>(Offset) >> 6;
    const unsigned shift = static_cast<unsigned>(Offset) & 63u;
    uint64_t value = Words[word] >> shift;
    if (shift + static_cast<unsigned>(Count) > 64) value |= Words[word + 1] << (64 - shift);
    return Count >= 64 ? value : value & ((uint64_t{1} << Count) - 1);
  }
  [[noreturn]] static void RaiseIndexError(Integer Index);
  // The bits of a word in reverse order (bit 0 to bit 63 and so on).
  static uint64_t ReverseWord(uint64_t v) {
    v = __builtin_bswap64(v);
    v = ((v >> 4) & 0x0F0F0F0F0F0F0F0Full) | ((v & 0x0F0F0F0F0F0F0F0Full) << 4);
    v = ((v >> 2) & 0x3333333333333333ull) | ((v & 0x3333333333333333ull) << 2);
    return ((v >> 1) & 0x5555555555555555ull) | ((v & 0x5555555555555555ull) << 1);
  }
  // The value of a float field of Len bits (1 .. 64) read as the number Field (the field's
  // first bit lowest). The mantissa's M bits, reversed, are an integer R below 2^48, and the
  // value is R * 2^(c - B + 1 - M): exact in a double before the scaling, and scaled by one
  // multiplication by an exact power of two, which rounds (near the double's range ends) as
  // std::ldexp does; ldexp itself serves where the power of two is no normal double.
  static Double DecodeFloat(uint64_t Field, Integer Len, bool Signed) {
    const auto l = static_cast<unsigned>(Signed ? Len - 1 : Len);  // 0 .. 64
    const unsigned e = l / 4;                                       // 0 .. 16
    const unsigned m = l - e;                                       // 0 .. 48
    const uint64_t bits = Signed ? Field >> 1 : Field;
    const uint64_t exponent = bits & ((uint64_t{1} << e) - 1);
    // Shifted in two steps so that no shift reaches 64 (m = 0 leaves nothing).
    const uint64_t mantissa = (ReverseWord(bits >> e) >> 1) >> (63 - m);
    const auto bias = static_cast<int64_t>((uint64_t{1} << e) >> 1);
    const int64_t scale = static_cast<int64_t>(exponent) - bias + 1 - static_cast<int64_t>(m);
    const auto r = static_cast<Double>(static_cast<int64_t>(mantissa));
    const Double value = scale >= -1022 && scale <= 1023
                             ? r * std::bit_cast<Double>(static_cast<uint64_t>(scale + 1023) << 52)
                             : ScaleByPowerOfTwo(r, scale);
    return Signed && (Field & 1) != 0 ? -value : value;
  }
  static Double ScaleByPowerOfTwo(Double Value, int64_t Exponent);
  // GetAsDouble's road for the fields DecodeFloat does not take: a 65-bit field with its sign
  // bit, and every field that raises.
  Double ReadFloatField(Integer Offset, Integer Len, bool Signed) const;

  // Copies Source into this string; descendants copy their own state and call this.
  virtual void DoAssign(const TBits* Source);

 private:
  // Integer fields of a Width-bit type, as the type's bit pattern.
  uint64_t ReadInteger(Integer Offset, Integer Len, Integer Width, bool Signed) const;
  void WriteInteger(Integer Offset, Integer Len, Integer Width, uint64_t Pattern, bool Negative, bool Signed);
  // Writes Count zero bits from Offset (already inside the string).
  void ClearRange(Integer Offset, Integer Count);
  // Byte sequences (layout of Decode/Encode).
  void ReadByteSequence(Integer Offset, Integer Len, Byte* Value, int64_t Size) const;
  void WriteByteSequence(Integer Offset, Integer Len, const Byte* Value, int64_t Size);

  bool FPreserveSignBit = false;
};

// The class reference of the bit-string family.
using TKvEncodedBitsClass = TClass;

}  // namespace kv
