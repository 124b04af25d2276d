#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "common/values/KvEncodedBits.h"
#include "platform/rtl/Exceptions.h"

using namespace kv;

namespace {

// A chromosome-like descendant, to see that copies keep the class.
class TTestChromosome : public TKvEncodedBits {
  KV_CLASS(TTestChromosome, TKvEncodedBits)
};

std::unique_ptr<TKvEncodedBits> FromText(const String& text) {
  auto bits = New<TKvEncodedBits>();
  bits->SetAsBitString(0, static_cast<Integer>(text.size()), text);
  return bits;
}

String Ascii(const std::string& s) { return String(s.begin(), s.end()); }

// ---- the layouts, bit by bit ----------------------------------------------------------
// A second, plain implementation of every field layout through single-bit access only. The
// word-level code must give the same values, bits, sizes and errors.
struct TReference {
  TKvEncodedBits& B;

  // Every reader touches the whole field first, so the first bit outside raises.
  void Touch(Integer Offset, Integer Len) const {
    for (Integer k = 0; k < Len; ++k) (void)B.GetBit(Offset + k);
  }
  uint64_t ReadUnsigned(Integer Offset, Integer Len, Integer Width) const {
    uint64_t v = 0;
    for (Integer k = 0; k < Len && k < Width; ++k)
      if (B.GetBit(Offset + k)) v |= uint64_t{1} << k;
    return v;
  }
  void WriteUnsigned(Integer Offset, Integer Len, Integer Width, unsigned __int128 Value) {
    for (Integer k = 0; k < Len; ++k) B.SetBit(Offset + k, k < Width && ((Value >> k) & 1) != 0);
  }
  // A Width-bit integer field; the result is the exact value (sign-magnitude or pattern).
  __int128 ReadInt(Integer Offset, Integer Len, Integer Width, bool Signed) const {
    if (Len <= 0) return 0;
    Touch(Offset, Len);
    // Unsigned: the pattern of at most Width bits (the caller narrows it to the type).
    if (!Signed) return ReadUnsigned(Offset, Len, Width);
    const __int128 m = ReadUnsigned(Offset, Len - 1, Width);
    if (!B.GetBit(Offset + Len - 1)) return m;
    if (m == 0) return -(static_cast<__int128>(1) << (std::min(Len, Width) - 1));
    return -m;
  }
  void WriteInt(Integer Offset, Integer Len, Integer Width, __int128 Value, bool Signed) {
    if (Len <= 0) return;
    const unsigned __int128 pattern = static_cast<unsigned __int128>(Value) & ((static_cast<unsigned __int128>(1) << Width) - 1);
    if (Signed && Value < 0) {
      WriteUnsigned(Offset, Len, Width, static_cast<unsigned __int128>(-Value));
      B.SetBit(Offset + Len - 1, true);
    } else {
      WriteUnsigned(Offset, Len, Width, pattern);
      if (Signed) B.SetBit(Offset + Len - 1, false);
    }
  }
  double ReadDouble(Integer Offset, Integer Len, bool Signed) const {
    if (Len <= 0) return 0;
    Touch(Offset, Len);
    const Integer start = Signed ? Offset + 1 : Offset;
    const Integer l = Signed ? Len - 1 : Len;
    const Integer e = static_cast<Integer>(l * 0.25);
    const int64_t bias = e > 0 ? static_cast<int64_t>(std::pow(2.0, e - 1)) : 0;
    const int64_t c = static_cast<int64_t>(ReadUnsigned(start, e, 64));
    double f = 0, weight = 0.5;
    for (Integer i = e; i < l; ++i, weight /= 2)
      if (B.GetBit(start + i)) f += weight;
    const double v = std::ldexp(f, static_cast<int>(c - bias + 1));
    return Signed && B.GetBit(Offset) ? -v : v;
  }
  void WriteDouble(Integer Offset, Integer Len, double Value, bool Signed) {
    if (Len <= 0) return;
    Integer start = Offset, l = Len;
    if (Signed) {
      B.SetBit(Offset, Value < 0);
      ++start;
      --l;
    }
    const Integer e = static_cast<Integer>(l * 0.25);
    const int64_t bias = e > 0 ? static_cast<int64_t>(std::pow(2.0, e - 1)) : 0;
    int exp = 0;
    double f = std::frexp(std::fabs(Value), &exp);
    if (f == 0) exp = 0;
    // The biased exponent saturates: above the field's largest, every bit is set; below 0,
    // the fraction moves right at exponent 0, and a fraction with no bit left is a zero.
    int64_t c = exp + bias - 1;
    const int64_t maxC = static_cast<int64_t>(std::pow(2.0, e)) - 1;
    bool all = false, under = false;
    if (c > maxC) {
      c = maxC;
      all = true;
    } else if (c < 0) {
      f = std::ldexp(f, static_cast<int>(c));
      c = 0;
      under = true;
    }
    bool any = false;
    for (Integer i = e; i < l; ++i) {
      f *= 2;
      const bool bit = all || f >= 1;
      B.SetBit(start + i, bit);
      any = any || bit;
      if (f >= 1) f -= 1;
    }
    if (under && !any) c = bias > 0 ? bias - 1 : 0;
    WriteUnsigned(start, e, 64, static_cast<uint64_t>(c));
  }
  String ReadText(Integer Offset, Integer Len) const {
    String s;
    for (Integer k = 0; k < Len; ++k) s += B.GetBit(Offset + k) ? u'1' : u'0';
    return s;
  }
  void WriteText(Integer Offset, Integer Len, const String& Text) {
    for (Integer k = 0; k < Len; ++k) {
      if (k >= static_cast<Integer>(Text.size())) {
        B.SetBit(Offset + k, false);
      } else if (Text[k] == u'0' || Text[k] == u'1') {
        B.SetBit(Offset + k, Text[k] == u'1');
      } else {
        throw Exception(String(u"Invalid Bit String Input"));
      }
    }
  }
  TBytes ReadBytes(Integer Offset, Integer Len, TBytes Value) const {
    if (Len <= 0 || Value.empty()) return Value;
    Touch(Offset, Len);
    for (Integer k = 0; k < Len && k / 8 < static_cast<Integer>(Value.size()); ++k) {
      if (k % 8 == 0) Value[k / 8] = 0;
      if (B.GetBit(Offset + k)) Value[k / 8] |= static_cast<Byte>(1u << (k % 8));
    }
    return Value;
  }
  void WriteBytes(Integer Offset, Integer Len, const TBytes& Value) {
    for (Integer k = 0; k < Len; ++k) {
      const size_t byte = static_cast<size_t>(k / 8);
      B.SetBit(Offset + k, byte < Value.size() && ((Value[byte] >> (k % 8)) & 1));
    }
  }
};

}  // namespace

// ---- integer layouts ------------------------------------------------------------------

TEST(KvEncodedBits, IntegerLayouts) {
  struct Case {
    Integer Len;
    bool Signed;
    int64_t Written;
    const char* Bits;  // the field, bit 0 first
    int64_t Read;
  } cases[] = {
      {8, false, 5, "10100000", 5},
      {8, false, 300, "00110100", 44},
      {8, false, -5, "11011111", 251},
      {32, false, -1, "11111111111111111111111111111111", -1},
      {40, false, -1, "1111111111111111111111111111111100000000", -1},
      {8, true, -5, "10100001", -5},
      {8, true, 200, "00010010", 72},  // magnitude bit 7 lost to the sign bit
      // A set sign over magnitude 0 is the field's own minimum, so it round-trips.
      {8, true, -128, "00000001", -128},
      {1, true, -1, "1", -1},
      {32, true, INT32_MIN, "00000000000000000000000000000001", INT32_MIN},
      {32, true, INT32_MAX, "11111111111111111111111111111110", INT32_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "len " << c.Len << " signed " << c.Signed << " value " << c.Written);
    auto bits = FromText(u"111");  // a field after three set bits that must stay set
    bits->SetPreserveSignBit(c.Signed);
    bits->SetAsInteger(3, c.Len, static_cast<Integer>(c.Written));
    EXPECT_EQ(bits->GetSize(), 3 + c.Len);
    EXPECT_EQ(bits->GetAsBitString(0, 3), u"111");
    EXPECT_EQ(bits->GetAsBitString(3, c.Len), Ascii(c.Bits));
    EXPECT_EQ(bits->GetAsInteger(3, c.Len), c.Read);
    EXPECT_EQ(bits->GetPreserveSignBit(), c.Signed);
  }
}

TEST(KvEncodedBits, Int64Layouts) {
  struct Case {
    Integer Len;
    bool Signed;
    int64_t Value;
    int64_t Read;
  } cases[] = {
      {64, false, -1, -1},
      {64, false, INT64_MIN, INT64_MIN},
      {64, true, INT64_MIN, INT64_MIN},
      {64, true, INT64_MIN + 1, INT64_MIN + 1},
      {64, true, INT64_MAX, INT64_MAX},
      {40, false, (int64_t{1} << 39) + 1, (int64_t{1} << 39) + 1},
      {40, false, -2, (int64_t{1} << 40) - 2},
      {16, true, -32768, -32768},
      {16, true, -32767, -32767},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "len " << c.Len << " signed " << c.Signed << " value " << c.Value);
    auto bits = New<TKvEncodedBits>();
    bits->SetPreserveSignBit(c.Signed);
    bits->SetAsInt64(5, c.Len, c.Value);
    EXPECT_EQ(bits->GetAsInt64(5, c.Len), c.Read);
  }
  // The most negative value: only the sign bit.
  auto bits = New<TKvEncodedBits>();
  bits->SetPreserveSignBit(true);
  bits->SetAsInt64(0, 64, INT64_MIN);
  EXPECT_EQ(bits->NumberOfOnes(), 1);
  EXPECT_TRUE(bits->GetBit(63));
}

TEST(KvEncodedBits, BooleanAndByteIgnoreTheSignMode) {
  for (bool preserve : {false, true}) {
    for (Integer len : {1, 2, 8, 40}) {
      SCOPED_TRACE(testing::Message() << "preserve " << preserve << " len " << len);
      auto bits = New<TKvEncodedBits>();
      bits->SetPreserveSignBit(preserve);
      bits->SetAsBoolean(2, len, true);
      EXPECT_TRUE(bits->GetAsBoolean(2, len));
      EXPECT_EQ(bits->NumberOfOnes(), 1);
      EXPECT_TRUE(bits->GetBit(2));
      bits->SetAsBoolean(2, len, false);
      EXPECT_FALSE(bits->GetAsBoolean(2, len));
      EXPECT_EQ(bits->NumberOfOnes(), 0);
    }
  }
  auto bits = FromText(u"111111111111");
  bits->SetPreserveSignBit(true);
  bits->SetAsByte(0, 12, 0xA5);  // bits past the byte are cleared
  EXPECT_EQ(bits->ToBitString(), u"101001010000");
  EXPECT_EQ(bits->GetAsByte(0, 12), 0xA5);
  EXPECT_EQ(bits->GetAsByte(0, 4), 0x05);
}

TEST(KvEncodedBits, SignModeArgumentLeavesTheFlagAlone) {
  auto bits = New<TKvEncodedBits>();
  bits->SetAsInteger(0, 8, -5, true);
  bits->SetAsDouble(8, 32, -2.5, true);
  EXPECT_FALSE(bits->GetPreserveSignBit());
  EXPECT_EQ(bits->GetAsInteger(0, 8), 133);  // unsigned reading of the same field
  EXPECT_EQ(bits->GetAsInteger(0, 8, true), -5);
  EXPECT_EQ(bits->GetAsDouble(8, 32, true), -2.5);
  bits->SetPreserveSignBit(true);
  EXPECT_EQ(bits->GetAsInteger(0, 8, false), 133);
  EXPECT_TRUE(bits->GetPreserveSignBit());
}

// ---- float layouts --------------------------------------------------------------------

TEST(KvEncodedBits, FloatLayouts) {
  struct Case {
    Integer Len;
    bool Signed;
    double Written;
    const char* Bits;  // the field, bit 0 first; nullptr: not checked
    double Read;
  } cases[] = {
      // exponent 128 in bits 0-7, mantissa bits 8-31 with only its first bit set
      {32, false, 1.0, "00000001100000000000000000000000", 1.0},
      // sign, exponent 65 in bits 1-7, mantissa .101
      {32, true, -2.5, "11000001101000000000000000000000", -2.5},
      // zero: exponent 127, no mantissa bits
      {32, false, 0.0, "11111110000000000000000000000000", 0.0},
      // the mantissa is cut to 24 bits, not rounded
      {32, false, 0.1, nullptr, 0.0999999940395355224609375},
      {16, true, 3.0, "0101110000000000", 3.0},
      // no exponent bits: twice the mantissa fraction
      {3, false, 1.0, "100", 1.0},
      {3, false, 0.5, "010", 0.5},
      // without a sign bit the magnitude is stored
      {32, false, -3.0, nullptr, 3.0},
      // 48 mantissa bits in a 64-bit field: 2^-52 is cut off
      {64, false, 1.0 + std::ldexp(1.0, -47) + std::ldexp(1.0, -52), nullptr, 1.0 + std::ldexp(1.0, -47)},
      {65, true, -1.0 - std::ldexp(1.0, -47), nullptr, -1.0 - std::ldexp(1.0, -47)},
      // an exponent above the field's saturates at the largest magnitude
      {16, false, 1000.0, "1111111111111111", 255.9375},
      {16, true, -1000.0, "1111111111111111", -15.99609375},
      {8, false, 1024.0, "11111111", 3.9375},
      {3, false, 4.0, "111", 1.75},
      {16, false, 255.9375, "1111111111111111", 255.9375},
      // below the field's exponents the mantissa moves right at exponent 0, then becomes zero
      {16, false, std::ldexp(1.0, -9), "0000010000000000", std::ldexp(1.0, -9)},
      {3, false, 0.75, "011", 0.75},
      {3, false, 0.25, "001", 0.25},
      {16, false, 1e-30, "1110000000000000", 0.0},
      {16, true, -1e-30, "1110000000000000", 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "len " << c.Len << " signed " << c.Signed << " value " << c.Written);
    auto bits = FromText(u"1");
    bits->SetPreserveSignBit(c.Signed);
    bits->SetAsDouble(1, c.Len, c.Written);
    EXPECT_EQ(bits->GetSize(), 1 + c.Len);
    EXPECT_TRUE(bits->GetBit(0));
    if (c.Bits) {
      EXPECT_EQ(bits->GetAsBitString(1, c.Len), Ascii(c.Bits));
    }
    EXPECT_EQ(bits->GetAsDouble(1, c.Len), c.Read);
  }
}

TEST(KvEncodedBits, SingleFieldsWidenAndRound) {
  auto bits = New<TKvEncodedBits>();
  // A single's 24 significant bits fit a 32-bit field exactly.
  bits->SetAsFloat(0, 32, 0.1f);
  EXPECT_EQ(bits->GetAsFloat(0, 32), 0.1f);
  // A 64-bit field read as single is rounded, not cut.
  bits->SetAsDouble(0, 64, 1.0 + std::ldexp(1.0, -24) + std::ldexp(1.0, -30));
  EXPECT_EQ(bits->GetAsFloat(0, 64), 1.0f + std::ldexp(1.0f, -23));
}

TEST(KvEncodedBits, FloatFieldStaysInsideItsRange) {
  auto bits = FromText(u"0000000000");
  bits->SetPreserveSignBit(true);
  bits->SetAsDouble(2, 8, -123.456);
  EXPECT_EQ(bits->GetSize(), 10);
  EXPECT_EQ(bits->GetAsBitString(0, 2), u"00");
  EXPECT_NO_THROW(bits->GetAsDouble(2, 8));
  auto ones = FromText(u"1111111111");
  ones->SetAsDouble(2, 6, 0.0);
  EXPECT_EQ(ones->GetAsBitString(0, 2), u"11");
  EXPECT_EQ(ones->GetAsBitString(8, 2), u"11");
}

TEST(KvEncodedBits, UnsupportedFloatsRaiseWithoutChange) {
  auto bits = FromText(u"0101");
  EXPECT_THROW(bits->SetAsDouble(0, 4, std::nan("")), EInvalidOp);
  EXPECT_THROW(bits->SetAsDouble(0, 8, INFINITY), EInvalidOp);
  EXPECT_THROW(bits->SetAsDouble(0, 65, 1.0), EBitsError);
  EXPECT_EQ(bits->ToBitString(), u"0101");
  bits->SetPreserveSignBit(true);
  EXPECT_NO_THROW(bits->SetAsDouble(0, 65, 1.0));
  EXPECT_EQ(bits->GetAsDouble(0, 65), 1.0);
}

// ---- bit text -------------------------------------------------------------------------

TEST(KvEncodedBits, BitTextWritesAndFailsPartway) {
  auto bits = FromText(u"11111111");
  bits->SetAsBitString(2, 5, u"11");
  EXPECT_EQ(bits->ToBitString(), u"11110001");

  bits = FromText(u"00011110");
  try {
    bits->SetAsBitString(2, 5, u"1x1");
    FAIL() << "no exception";
  } catch (const EBitsError&) {
    FAIL() << "wrong exception class";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Invalid Bit String Input");
  }
  EXPECT_EQ(bits->ToBitString(), u"00111110");  // bit 2 written, bits 3-6 as before

  // Characters past Len are ignored, even invalid ones.
  bits->SetAsBitString(0, 2, u"10zz");
  EXPECT_EQ(bits->GetAsBitString(0, 2), u"10");
}

TEST(KvEncodedBits, BitTextPastTheEnd) {
  auto bits = FromText(u"101");
  try {
    bits->GetAsBitString(1, 5);
    FAIL() << "no exception";
  } catch (const EBitsError& e) {
    EXPECT_EQ(e.Message(), u"Bits index out of range (3)");
  }
  bits->SetAsBitString(1, 5, u"0101");
  EXPECT_EQ(bits->ToBitString(), u"101010");
  // A failing write grows the string only by the bits written before the bad character.
  EXPECT_THROW(bits->SetAsBitString(8, 4, u"11?1"), Exception);
  EXPECT_EQ(bits->ToBitString(), u"1010100011");
}

// ---- bytes and 8-bit strings ----------------------------------------------------------

TEST(KvEncodedBits, EncodeAndDecodeBytes) {
  auto bits = FromText(u"111111111111");
  bits->Encode(0, 12, TBytes{255});
  EXPECT_EQ(bits->ToBitString(), u"111111110000");
  EXPECT_EQ(bits->Decode(0, 12, 2), (TBytes{255, 0}));
  // The single-byte form: the last 8 bits of a longer field.
  bits->SetAsBitString(0, 12, u"000011001010");
  EXPECT_EQ(bits->Decode(0, 12), 0b01010011);
  EXPECT_EQ(bits->Decode(0, 5), 0b10000);
  // The pointer form fills only as many bytes as the field has and leaves the rest alone.
  Byte out[3] = {7, 7, 7};
  EXPECT_EQ(bits->Decode(0, 12, out, 3), out);
  EXPECT_EQ(out[0], 0b00110000);
  EXPECT_EQ(out[1], 0b0101);
  EXPECT_EQ(out[2], 7);
  // A byte written into a longer field: 0 above bit 7.
  bits->Encode(2, 10, Byte{0xFF});
  EXPECT_EQ(bits->ToBitString(), u"001111111100");
  // Fewer bytes than the field: the rest is cleared.
  auto ones = FromText(u"1111111111111111111");
  const Byte two[2] = {0x01, 0x80};
  ones->Encode(1, 18, two, 2);
  EXPECT_EQ(ones->ToBitString(), u"1100000000000000100");
}

TEST(KvEncodedBits, EightBitStrings) {
  auto bits = New<TKvEncodedBits>();
  bits->SetAsString(0, 20, "AB\xFF" "D");  // 20 bits: "A", "B" and the low half of 0xFF
  EXPECT_EQ(bits->GetSize(), 20);
  EXPECT_EQ(bits->GetAsString(0, 20), std::string("AB\x0F"));
  bits->SetAsString(0, 20, "Z");  // missing characters are zero bytes
  EXPECT_EQ(bits->GetAsString(0, 20), std::string("Z\0\0", 3));
}

// ---- copies and counts ----------------------------------------------------------------

TEST(KvEncodedBits, AssignAndClone) {
  auto plain = New<TBits>();
  plain->SetBit(4, true);
  auto bits = FromText(u"11");
  bits->SetPreserveSignBit(true);
  bits->Assign(plain.get());
  EXPECT_EQ(bits->ToBitString(), u"00001");
  EXPECT_TRUE(bits->GetPreserveSignBit());  // a plain bit set has no sign mode to copy

  auto chromosome = New<TTestChromosome>();
  chromosome->SetAsBitString(0, 70, u"1011");
  bits->Assign(chromosome.get());
  EXPECT_FALSE(bits->GetPreserveSignBit());
  EXPECT_EQ(bits->GetSize(), 70);
  EXPECT_EQ(bits->ToBitString(), chromosome->ToBitString());

  bits->Assign(bits.get());
  EXPECT_EQ(bits->ToBitString(), chromosome->ToBitString());

  std::unique_ptr<TKvEncodedBits> clone = chromosome->Clone();
  EXPECT_EQ(clone->ClassType(), TTestChromosome::StaticClass());
  EXPECT_EQ(clone->ToString(), chromosome->ToString());

  EXPECT_THROW(bits->Assign(nullptr), EConvertError);
  EXPECT_EQ(bits->GetSize(), 70);
}

TEST(KvEncodedBits, CountsAndEmptyString) {
  auto empty = New<TKvEncodedBits>();
  EXPECT_EQ(empty->ToBitString(), u"");
  EXPECT_EQ(empty->NumberOfOnes(), 0);
  EXPECT_EQ(empty->NumberOfZeros(), 0);
  auto bits = FromText(u"1011001");
  bits->SetSize(130);
  bits->SetBit(129, true);
  EXPECT_EQ(bits->NumberOfOnes(), 5);
  EXPECT_EQ(bits->NumberOfZeros(), 125);
  bits->SetSize(3);  // shrinking drops the bits past the end for good
  bits->SetSize(130);
  EXPECT_EQ(bits->NumberOfOnes(), 2);
}

TEST(KvEncodedBits, ReadersRaiseOutsideTheString) {
  auto bits = FromText(u"0000000000");
  EXPECT_THROW(bits->GetAsInteger(4, 7), EBitsError);
  EXPECT_THROW(bits->GetAsDouble(8, 4), EBitsError);
  EXPECT_THROW(bits->GetAsInteger(-1, 2), EBitsError);
  EXPECT_THROW(bits->SetAsInteger(-1, 2, 1), EBitsError);
  EXPECT_THROW(bits->Decode(9, 2, 1), EBitsError);
  EXPECT_EQ(bits->GetSize(), 10);
  bits->SetAsInteger(8, 4, 15);  // writing grows
  EXPECT_EQ(bits->GetSize(), 12);
}

// ---- word-level code against the bit-by-bit layouts -----------------------------------

namespace {

struct KvEncodedBitsWords : testing::Test {
  std::mt19937_64 Rng{20240611};

  Integer Uniform(Integer Lo, Integer Hi) { return std::uniform_int_distribution<Integer>(Lo, Hi)(Rng); }

  // Two equal strings of random size and bits.
  void MakePair(std::unique_ptr<TKvEncodedBits>& A, std::unique_ptr<TKvEncodedBits>& B) {
    A = New<TKvEncodedBits>();
    const Integer size = Uniform(0, 260);
    for (Integer i = 0; i < size; ++i) A->SetBit(i, (Rng() & 1) != 0);
    B = A->Clone();
  }
  // A field mostly inside the string, now and then reaching past its end.
  void PickField(Integer Size, Integer MaxLen, Integer& Offset, Integer& Len) {
    Len = Uniform(0, MaxLen);
    Offset = Uniform(0, std::max(Size - Len, 0) + (Uniform(0, 9) == 0 ? 8 : 0));
  }
};

// Runs Word and Reference; both raise the same message or neither raises and the results
// are equal.
template <class W, class R>
void ExpectSame(W Word, R Reference) {
  String wordError, referenceError;
  decltype(Word()) wordResult{}, referenceResult{};
  try {
    wordResult = Word();
  } catch (const Exception& e) {
    wordError = e.Message() + u"!";
  }
  try {
    referenceResult = Reference();
  } catch (const Exception& e) {
    referenceError = e.Message() + u"!";
  }
  EXPECT_EQ(wordError, referenceError);
  if (wordError.empty()) {
    EXPECT_EQ(wordResult, referenceResult);
  }
}

}  // namespace

TEST_F(KvEncodedBitsWords, ReadersMatchBitByBit) {
  for (int round = 0; round < 4000; ++round) {
    std::unique_ptr<TKvEncodedBits> a, b;
    MakePair(a, b);
    TReference ref{*b};
    const bool sign = (Rng() & 1) != 0;
    Integer offset = 0, len = 0;
    SCOPED_TRACE(testing::Message() << "round " << round);
    switch (round % 7) {
      case 0:
        PickField(a->GetSize(), 40, offset, len);
        ExpectSame([&] { return static_cast<int64_t>(a->GetAsInteger(offset, len, sign)); },
                   [&] { return static_cast<int64_t>(static_cast<int32_t>(ref.ReadInt(offset, len, 32, sign))); });
        break;
      case 1:
        PickField(a->GetSize(), 72, offset, len);
        ExpectSame([&] { return a->GetAsInt64(offset, len, sign); },
                   [&] { return static_cast<int64_t>(ref.ReadInt(offset, len, 64, sign)); });
        break;
      case 2:
        PickField(a->GetSize(), 64, offset, len);
        ExpectSame([&] { return a->GetAsDouble(offset, len, sign); },
                   [&] { return ref.ReadDouble(offset, len, sign); });
        break;
      case 3:
        PickField(a->GetSize(), 64, offset, len);
        ExpectSame([&] { return a->GetAsFloat(offset, len, sign); },
                   [&] { return static_cast<float>(ref.ReadDouble(offset, len, sign)); });
        break;
      case 4:
        PickField(a->GetSize(), 200, offset, len);
        ExpectSame([&] { return a->GetAsBitString(offset, len); }, [&] { return ref.ReadText(offset, len); });
        break;
      case 5: {
        PickField(a->GetSize(), 200, offset, len);
        const TBytes start(static_cast<size_t>(Uniform(0, 30)), 0xEE);
        ExpectSame([&] { TBytes v = start; return a->Decode(offset, len, v); },
                   [&] { return ref.ReadBytes(offset, len, start); });
        break;
      }
      case 6:
        PickField(a->GetSize(), 70, offset, len);
        len = std::min(len, 64);
        ExpectSame([&] { return a->ReadBits(offset, len); },
                   [&] {
                     ref.Touch(offset, len);
                     return ref.ReadUnsigned(offset, len, 64);
                   });
        break;
    }
  }
}

TEST_F(KvEncodedBitsWords, WritersMatchBitByBit) {
  for (int round = 0; round < 4000; ++round) {
    std::unique_ptr<TKvEncodedBits> a, b;
    MakePair(a, b);
    TReference ref{*b};
    const bool sign = (Rng() & 1) != 0;
    Integer offset = 0, len = 0;
    PickField(a->GetSize(), 64, offset, len);
    SCOPED_TRACE(testing::Message() << "round " << round << " offset " << offset << " len " << len);
    switch (round % 7) {
      case 0: {
        const Integer v = static_cast<Integer>(Rng() >> Uniform(0, 63));
        const Integer value = (Rng() & 1) ? v : (Rng() & 1) ? -v : INT32_MIN;
        a->SetAsInteger(offset, len, value, sign);
        ref.WriteInt(offset, len, 32, value, sign);
        break;
      }
      case 1: {
        const int64_t v = static_cast<int64_t>(Rng() >> Uniform(0, 63));
        const int64_t value = (Rng() & 1) ? v : (Rng() & 1) ? -v : INT64_MIN;
        len = Uniform(0, 72);
        a->SetAsInt64(offset, len, value, sign);
        ref.WriteInt(offset, len, 64, value, sign);
        break;
      }
      case 2:
      case 3: {
        const double value = std::ldexp(static_cast<double>(static_cast<int64_t>(Rng())), Uniform(-1100, 900));
        a->SetAsDouble(offset, len, value, sign);
        ref.WriteDouble(offset, len, value, sign);
        break;
      }
      case 4: {
        String text;
        const Integer n = Uniform(0, 80);
        for (Integer i = 0; i < n; ++i) text += Uniform(0, 60) == 0 ? u'2' : (Rng() & 1) ? u'1' : u'0';
        len = Uniform(0, 80);
        String wordError, referenceError;
        try { a->SetAsBitString(offset, len, text); } catch (const Exception& e) { wordError = e.Message(); }
        try { ref.WriteText(offset, len, text); } catch (const Exception& e) { referenceError = e.Message(); }
        EXPECT_EQ(wordError, referenceError);
        break;
      }
      case 5: {
        TBytes value(static_cast<size_t>(Uniform(0, 12)));
        for (Byte& x : value) x = static_cast<Byte>(Rng());
        len = Uniform(0, 100);
        a->Encode(offset, len, value);
        ref.WriteBytes(offset, len, value);
        break;
      }
      case 6: {
        const uint64_t value = Rng();
        len = std::min(len, 64);
        a->WriteBits(offset, len, value);
        ref.WriteUnsigned(offset, len, 64, value);
        break;
      }
    }
    EXPECT_EQ(a->GetSize(), b->GetSize());
    EXPECT_EQ(a->ToBitString(), b->ToBitString());
  }
}

TEST_F(KvEncodedBitsWords, CopyBitsMatchesBitByBit) {
  for (int round = 0; round < 2000; ++round) {
    std::unique_ptr<TKvEncodedBits> a, b, source, unused;
    MakePair(a, b);
    MakePair(source, unused);
    const bool self = round % 3 == 0;
    const TKvEncodedBits& from = self ? *a : *source;
    const Integer fromSize = from.GetSize();
    const Integer count = Uniform(0, std::max(fromSize, 0));
    const Integer sourceOffset = Uniform(0, fromSize - count);
    const Integer destOffset = Uniform(0, a->GetSize() + 70);
    SCOPED_TRACE(testing::Message() << "round " << round << " self " << self << " count " << count);
    // The bit-by-bit copy reads the whole source range before writing.
    std::vector<bool> taken;
    for (Integer i = 0; i < count; ++i) taken.push_back(from.GetBit(sourceOffset + i));
    a->CopyBits(from, sourceOffset, destOffset, count);
    for (Integer i = 0; i < count; ++i) b->SetBit(destOffset + i, taken[static_cast<size_t>(i)]);
    EXPECT_EQ(a->GetSize(), b->GetSize());
    EXPECT_EQ(a->ToBitString(), b->ToBitString());
  }
}

TEST(KvEncodedBitsLimits, FieldsThatEndAtTheLargestIntegerStayInsideTheString) {
  // Word loops over such a field step their counters past the largest Integer: with 32-bit
  // counters they wrapped to negative offsets and wrote outside the string.
  kv::TKvEncodedBits bits;
  const kv::Integer size = INT_MAX;
  bits.SetSize(size);
  bits.SetBit(size - 1, true);
  bits.SetAsInteger(0, size, 5);  // clears the field's bits past the integer's 32
  EXPECT_EQ(bits.GetAsInteger(0, 32), 5);
  EXPECT_FALSE(bits.GetBit(size - 1));
  bits.Encode(0, size, kv::Byte{0xA5});  // one byte, then zeros up to the end
  EXPECT_EQ(bits.NumberOfOnes(), 4);
  bits.SetAsBitString(size - 3, 3, u"101");
  EXPECT_EQ(bits.GetAsBitString(size - 3, 3), u"101");
  bits.CopyBits(bits, size - 64, 0, 64);
  EXPECT_EQ(bits.GetAsBitString(61, 3), u"101");
  EXPECT_EQ(bits.GetSize(), size);
}
