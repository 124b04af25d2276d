/*
 * Checks the numeric and set helpers together with the rectangle, stream and string-copy helpers.
 * Comparison and division are run in single, double and extended forms to fix where rounding
 * happens. Set tests turn bit masks into text and back through small enumeration descriptions
 * defined here. Stream tests compare exact bytes, and a stream that accepts one byte at a time
 * provokes the write error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/routines/HelperFunctions.h"
#include "common/KvConstants.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Streams.h"

using namespace kv;

namespace {

enum class TTint { ttRed, ttGreen, ttBlue };
// A name's position is the ordinal of its value, so this order has to follow the enumeration. A
// swapped pair would make the set tests check the wrong bits.
constexpr const char16_t* kTintNames[] = {u"ttRed", u"ttGreen", u"ttBlue"};
constexpr TEnumTypeInfo kTintInfo{u"TTint", kTintNames};

// An enumeration of 40 values: those of ordinal 32 and above cannot be set members.
const char16_t* const kWideNames[] = {
    u"w00", u"w01", u"w02", u"w03", u"w04", u"w05", u"w06", u"w07", u"w08", u"w09",
    u"w10", u"w11", u"w12", u"w13", u"w14", u"w15", u"w16", u"w17", u"w18", u"w19",
    u"w20", u"w21", u"w22", u"w23", u"w24", u"w25", u"w26", u"w27", u"w28", u"w29",
    u"w30", u"w31", u"w32", u"w33", u"w34", u"w35", u"w36", u"w37", u"w38", u"w39"};
constexpr TEnumTypeInfo kWideInfo{u"TWide", kWideNames};

// A set is an integer with one bit per ordinal: ttRed is 1, ttGreen 2 and ttBlue 4, so red with
// blue is 5.
constexpr Integer Bit(TTint t) { return Integer{1} << static_cast<int>(t); }

}  // namespace

TEST(HelperFunctionsNumbers, FloatEqualsTolerance) {
  // Every ordered comparison with NaN is false, so a NaN on either side never counts as equal, not
  // even against another NaN.
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double A, B;
    bool Equal;
  } cases[] = {
      {1.0, 1.0001, true},  {1.0001, 1.0, true},  {1.0, 1.0002, false}, {1.0002, 1.0, false},
      {-5.0, -5.00005, true}, {0.0, -0.0, true},  {nan, 1.0, false},    {1.0, nan, false},
      {nan, nan, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.A) + " vs " + std::to_string(c.B));
    for (double third : {0.0001, 0.5, 100.0}) {  // the third value takes no part
      EXPECT_EQ(FloatEquals(c.A, c.B, third), c.Equal);
      // The values are widened from the same doubles, so both forms see the same numbers and must
      // agree.
      EXPECT_EQ(FloatEquals(static_cast<long double>(c.A), static_cast<long double>(c.B),
                            static_cast<long double>(third)),
                c.Equal);
    }
  }
  // Singles are widened first: 1.0001f lies above 1.0001, past the tolerance of 1.0.
  EXPECT_FALSE(FloatEquals(1.0f, 1.0001f, 0.5f));
  EXPECT_FALSE(FloatEquals(1.0001f, 1.0f));
  // Here the widened single is only about 0.00009 above 1.0, within the tolerance, whereas 1.0001f
  // is about 0.00010002 above it.
  EXPECT_TRUE(FloatEquals(1.0f, 1.00009f));
  EXPECT_FALSE(FloatEquals(1.0f, 1.0002f));
  EXPECT_FALSE(FloatEquals(std::numeric_limits<float>::quiet_NaN(), 0.0f));
}

TEST(HelperFunctionsNumbers, PDivEdges) {
  EXPECT_EQ(PDiv(1.0, 0.0, 7.0), 7.0f);
  // Negative zero compares equal to zero, so it also selects the third argument instead of giving
  // an infinity.
  EXPECT_EQ(PDiv(1.0, -0.0, 7.0), 7.0f);
  EXPECT_EQ(PDiv(1.0f, -0.0f, -2.5f), -2.5f);
  EXPECT_EQ(PDiv(1.0L, 0.0L, 3.0L), 3.0f);
  // Double division, then rounded to single precision, in every form.
  EXPECT_EQ(PDiv(1.0, 3.0, 0.0), static_cast<float>(1.0 / 3.0));
  // Guards the check above: a result kept in double precision would equal 1.0 / 3.0 exactly.
  EXPECT_NE(static_cast<double>(PDiv(1.0, 3.0, 0.0)), 1.0 / 3.0);
  EXPECT_EQ(PDiv(1.0f, 3.0f, 0.0f), static_cast<float>(1.0 / 3.0));
  EXPECT_EQ(PDiv(1.0L, 3.0L, 0.0L), static_cast<float>(1.0 / 3.0));
  // The single divisor widened: 0.1f is not 0.1.
  EXPECT_EQ(PDiv(1.0f, 0.1f, 0.0f), static_cast<float>(1.0 / static_cast<double>(0.1f)));
  // The default is rounded too; a quotient beyond the single range is an infinity.
  EXPECT_EQ(PDiv(1.0, 0.0, 1.0 / 3.0), static_cast<float>(1.0 / 3.0));
  // This quotient, 1e310, already exceeds the range of a double. The next one, -1e300, fits a
  // double and becomes infinite only when it is narrowed to single precision.
  EXPECT_EQ(PDiv(1e300, 1e-10, 0.0), std::numeric_limits<float>::infinity());
  EXPECT_EQ(PDiv(-1e300, 1.0, 0.0), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(PDiv(static_cast<double>(std::numeric_limits<float>::max()), 1.0, 0.0),
            std::numeric_limits<float>::max());
  // A NaN divisor is not zero, so the division goes ahead and its NaN is returned in place of the
  // default 1.0.
  EXPECT_TRUE(std::isnan(PDiv(0.0, std::numeric_limits<double>::quiet_NaN(), 1.0)));
}

TEST(HelperFunctionsNumbers, SetTextRoundTrip) {
  const Integer red = Bit(TTint::ttRed), green = Bit(TTint::ttGreen), blue = Bit(TTint::ttBlue);
  struct Case {
    Integer Set;
    const char16_t* Plain;
    const char16_t* Bracketed;
  } cases[] = {
      {0, u"", u"[]"},
      {red, u"Red", u"[Red]"},
      {red | blue, u"Red, Blue", u"[Red, Blue]"},
      {red | green | blue, u"Red, Green, Blue", u"[Red, Green, Blue]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Set);
    // The last argument is the number of leading characters cut from each name, here the two of
    // tt. StringToSet below takes that prefix as text and puts it back before looking a name up,
    // with or without brackets.
    EXPECT_EQ(SetToString(kTintInfo, c.Set, u", ", false, 2), c.Plain);
    EXPECT_EQ(SetToString(kTintInfo, c.Set, u", ", true, 2), c.Bracketed);
    EXPECT_EQ(StringToSet(c.Plain, kTintInfo, u"tt"), c.Set);
    EXPECT_EQ(StringToSet(c.Bracketed, kTintInfo, u"tt"), c.Set);
    // Without a prefix the full names travel.
    EXPECT_EQ(StringToSet(SetToString(kTintInfo, c.Set, u",", true, 0), kTintInfo, u""), c.Set);
  }
  EXPECT_EQ(SetToString(kTintInfo, red | blue), u"ttRed,ttBlue");
  // The name has seven characters, so cutting ten leaves an empty item instead of failing.
  EXPECT_EQ(SetToString(kTintInfo, green, u";", false, 10), u"");  // a prefix longer than the name
  // Bits past the last value name nothing.
  EXPECT_EQ(SetToString(kTintInfo, green | (1 << 3) | (1 << 17) | static_cast<Integer>(0x80000000u)),
            u"ttGreen");
  // Bit 31 is the sign bit of the integer, so this set is a negative number and must still be read
  // bit by bit: bits 0 and 31 name w00 and w31.
  EXPECT_EQ(SetToString(kWideInfo, static_cast<Integer>(0x80000001u)), u"w00,w31");
}

TEST(HelperFunctionsNumbers, StringToSetItems) {
  const Integer red = Bit(TTint::ttRed), green = Bit(TTint::ttGreen), blue = Bit(TTint::ttBlue);
  struct Case {
    const char16_t* Text;
    const char16_t* Prefix;
    // Empty items between delimiters are ignored and a repeated name sets its bit once, so Red,Red
    // is 1 and not 2.
    Integer Set;
  } cases[] = {
      {u"ttRed, ttBlue", u"", red | blue},
      {u"  [Green]  ", u"tt", green},
      {u"[,, Red ,Blue,]", u"tt", red | blue},
      {u"Red,Red", u"tt", red},
      {u"tTrEd", u"", red},                       // names match without letter case
      {u"", u"tt", 0},
      {u"[ , ]", u"tt", 0},
      {u"\t[Blue]\r\n", u"tt", blue},             // blanks and control characters trimmed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Text));
    EXPECT_EQ(StringToSet(c.Text, kTintInfo, c.Prefix), c.Set);
  }
  // A last item of one character, with no delimiter after it, is read.
  const char16_t* const xy[] = {u"X", u"Y"};
  const TEnumTypeInfo xyInfo{u"TXY", xy};
  // X is ordinal 0 and Y ordinal 1, so the set is 1 + 2 = 3. Losing the final item would leave 1.
  EXPECT_EQ(StringToSet(u"X, Y", xyInfo, u""), 3);
  EXPECT_EQ(StringToSet(u"Y", xyInfo, u""), 2);
  const char16_t* const prefixed[] = {u"xxa", u"xxb"};
  EXPECT_EQ(StringToSet(u"[a, b]", TEnumTypeInfo{u"TAB", prefixed}, u"xx"), 3);
  // Values of ordinal 32 and above are skipped without an error.
  EXPECT_EQ(StringToSet(u"w31, w32, w39", kWideInfo, u""), static_cast<Integer>(0x80000000u));

  // Written out instead of using EXPECT_THROW because both the exception type and its message
  // matter. EKvException is caught first so that it fails the test rather than reaching the
  // message check.
  try {
    StringToSet(u"Red, Purple, Blue", kTintInfo, u"tt");
    ADD_FAILURE() << "no exception";
  } catch (const EKvException&) {
    ADD_FAILURE() << "the run-time library's base exception, not the library's own";
  } catch (const Exception& e) {
    // The message carries the name after the prefix was added, so the text says Purple but the
    // error says ttPurple.
    EXPECT_EQ(e.Message(), u"Invalid item for set: ttPurple");
  }
}

TEST(HelperFunctionsNumbers, Rectangles) {
  // Half of each amount moves both opposite edges outward: 5 / 2 is 2, so 10 and 20 become 8 and
  // 22, and -3 / 2 is -1, so the vertical edges move inward to 11 and 19.
  EXPECT_EQ(ScaleRect(Rect(10, 10, 20, 20), 5, -3), Rect(8, 11, 22, 19));
  EXPECT_EQ(ScaleRect(Rect(0, 0, 10, 10), -5, 7), Rect(2, -3, 8, 13));  // halves truncate toward zero
  EXPECT_EQ(ScaleRect(Rect(1, 2, 3, 4), 1, -1), Rect(1, 2, 3, 4));
  // The right edge would be INT32_MAX - 1 + 3. In the next check the top edge would be INT32_MIN +
  // 1 - 2. Both raise an exception instead of wrapping round.
  EXPECT_THROW(ScaleRect(Rect(0, 0, INT32_MAX - 1, 0), 6, 0), EIntOverflow);
  EXPECT_THROW(ScaleRect(Rect(0, INT32_MIN + 1, 0, 0), 0, 4), EIntOverflow);

  EXPECT_TRUE(RectsEqual(Rect(1, 2, 3, 4), Rect(1, 2, 3, 4)));
  // Each of these differs from the first rectangle in one coordinate, so leaving out the
  // comparison of any edge would be noticed.
  for (const TRect& other : {Rect(0, 2, 3, 4), Rect(1, 0, 3, 4), Rect(1, 2, 0, 4), Rect(1, 2, 3, 0)})
    EXPECT_FALSE(RectsEqual(Rect(1, 2, 3, 4), other));

  struct Case {
    // The question is whether R1 lies within R2. An all-zero R1 counts as contained wherever R2
    // is, while another empty rectangle does not, even at a place inside R2.
    TRect R1, R2;
    bool Contained;
  } cases[] = {
      {Rect(10, 10, 20, 20), Rect(10, 10, 20, 20), true},   // itself
      {Rect(12, 12, 18, 18), Rect(10, 10, 20, 20), true},   // inside
      {Rect(10, 10, 20, 20), Rect(12, 12, 18, 18), false},  // around
      {Rect(5, 10, 15, 20), Rect(10, 10, 20, 20), false},   // overlapping
      {Rect(0, 0, 10, 10), Rect(10, 0, 20, 10), false},     // touching at an edge
      {Rect(30, 30, 40, 40), Rect(0, 0, 10, 10), false},    // apart
      {Rect(0, 0, 0, 0), Rect(5, 5, 6, 6), true},           // the all-zero rectangle
      {Rect(5, 5, 5, 5), Rect(0, 0, 10, 10), false},        // empty, but not all zero
  };
  for (const Case& c : cases) EXPECT_EQ(ContainsRect(c.R1, c.R2), c.Contained);
}

TEST(HelperFunctionsNumbers, StreamWriters) {
  TMemoryStream stream;
  EXPECT_EQ(WritePreambleToStream(&stream), 0);  // the default encoding has no byte-order mark
  // Each writer returns the bytes it wrote and continues where the last one stopped, so the order
  // of these calls fixes the expected bytes: 0 + 2 + 4 + 2 + 3 = 11.
  EXPECT_EQ(WritePreambleToStream(&stream, TEncoding::Unicode()), 2);
  EXPECT_EQ(WriteStringToStream(&stream, u"A\u00E9", TEncoding::Unicode()), 4);
  EXPECT_EQ(WriteStringToStream(&stream, u"\u00E9"), 2);  // UTF-8
  EXPECT_EQ(WritePreambleToStream(&stream, TEncoding::UTF8()), 3);
  const uint8_t want[] = {0xFF, 0xFE, 'A', 0, 0xE9, 0, 0xC3, 0xA9, 0xEF, 0xBB, 0xBF};
  // Has to stop the test on a mismatch, as the loop below reads the stream's memory up to the
  // expected size.
  ASSERT_EQ(stream.GetSize(), static_cast<int64_t>(sizeof want));
  for (size_t i = 0; i < sizeof want; ++i) EXPECT_EQ(stream.Memory()[i], want[i]) << i;
  EXPECT_THROW(WriteStringToStream(nullptr, u"x"), EArgumentNilException);
}

namespace {
// A stream that takes at most a few bytes.
class TShortStream : public TMemoryStream {
 public:
  int64_t Write(const void* Buffer, int64_t Count) override {
    // Longer requests are cut to one byte and the smaller count is returned without raising
    // anything, so the caller has to notice the short write.
    return TMemoryStream::Write(Buffer, Count > 1 ? 1 : Count);
  }
};
}  // namespace

TEST(HelperFunctionsNumbers, StreamWritersPassTheWriteError) {
  TShortStream stream;
  // Three bytes are requested and one is taken. The writer must report that as an error and not
  // return 1.
  EXPECT_THROW(WriteStringToStream(&stream, u"abc"), EWriteError);
  EXPECT_THROW(WritePreambleToStream(&stream, TEncoding::UTF8()), EWriteError);
}

TEST(HelperFunctionsNumbers, CopyFormattedStringsKeepsTheStreamForm) {
  // A source read from UTF-16 text saves itself as UTF-16 with its byte-order mark, and the
  // destination reads that form back.
  TMemoryStream utf16;
  WritePreambleToStream(&utf16, TEncoding::Unicode());
  WriteStringToStream(&utf16, u"first \u00E9\r\n\r\nthird\r\n", TEncoding::Unicode());
  // Writing leaves the position at the end, and loading reads from the current position, so
  // without the rewind the source would be empty.
  utf16.SetPosition(0);
  TStringList source;
  source.LoadFromStream(&utf16);
  // Confirms that the source took its encoding from the byte-order mark. If it had not, the checks
  // on the destination would prove nothing about keeping it.
  ASSERT_EQ(source.GetEncoding(), TEncoding::Unicode());

  TStringList dest;
  // This line must be gone afterwards: the copy replaces the destination's content and does not
  // append to it.
  dest.Add(u"old");
  CopyFormattedStrings(&source, &dest);
  EXPECT_TRUE(dest.Equals(&source));
  // The empty middle line is kept, and the final line break does not start a fourth line.
  EXPECT_EQ(dest.GetCount(), 3);
  EXPECT_EQ(dest.GetEncoding(), TEncoding::Unicode());
  EXPECT_THROW(CopyFormattedStrings(&source, nullptr), EArgumentNilException);
}
