/*
 * Pins the exact text and the errors of the number formatting, parsing, rounding and
 * checked-arithmetic routines. Tables of inputs are compared with literal strings, and refused
 * inputs are checked for the exception they raise. Routines called without a settings argument
 * read process-wide number settings, so a test that needs a decimal comma installs it through a
 * guard object, which puts the former settings back when its scope ends. The other tests expect a
 * decimal point and a comma between thousands.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <limits>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

using namespace kv;

namespace {

// Installs number settings for one test and restores the previous ones.
class TSettingsGuard {
 public:
  // FSaved is initialised before the constructor body runs, so it holds the settings that were in
  // force before the new ones go in.
  explicit TSettingsGuard(const TFormatSettings& fs) : FSaved(FormatSettings()) { SetFormatSettings(fs); }
  // Runs also when a failed ASSERT returns early from the test, so the comma does not leak into
  // later tests of the same process.
  ~TSettingsGuard() { SetFormatSettings(FSaved); }

 private:
  TFormatSettings FSaved;
};

TFormatSettings CommaDecimal() {
  TFormatSettings fs;
  fs.DecimalSeparator = u',';
  fs.ThousandSeparator = u'.';
  return fs;
}

struct TTextCase {
  // Already formatted when the table is built: every call in a table runs before its first row is
  // compared, and an exception from one of them ends the test with no row checked.
  String Got;
  const char16_t* Want;
};

void ExpectTable(const std::vector<TTextCase>& cases) {
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    // EXPECT lets the loop go on after a wrong row; the trace names the row, counted from 0.
    EXPECT_EQ(cases[i].Got, cases[i].Want);
  }
}

}  // namespace

// The meaning of the precision depends on the directive. For %d it is the least number of digits
// without the sign, so -42 under %.4d gives -0042. For %s it cuts the text. For %e it counts
// significant digits, so 1234.5 under %.3e gives 1.23E+003. A negative value that rounds to zero
// loses its sign, and -1 under %u or %x is read as 32 bits.
TEST(Format, Directives) {
  const String name = u"abc";
  int dummy = 0;
  ExpectTable({
      {Format(u"%d|%5d|%-5d|%.4d", {42, 42, 42, -42}), u"42|   42|42   |-0042"},
      {Format(u"%d", {std::numeric_limits<int64_t>::min()}), u"-9223372036854775808"},
      {Format(u"%u %u", {-1, 7u}), u"4294967295 7"},
      {Format(u"%x %.4x %x %X", {255, 255, -1, 0xABCu}), u"FF 00FF FFFFFFFF ABC"},
      {Format(u"%s|%.2s|%5s|%-5s|%s", {name, name, name, name, u'c'}), u"abc|ab|  abc|abc  |c"},
      {Format(u"%f|%.3f|%.0f|%8.2f|%-8.1f|", {3.14159, 3.14159, 3.7, -3.14159, 0.25 + 0.01}),
       u"3.14|3.142|4|   -3.14|0.3     |"},
      {Format(u"%.2f", {-0.001}), u"0.00"},
      {Format(u"%g|%.3g|%g", {0.5, 3.14159, 1234.5}), u"0.5|3.14|1234.5"},
      {Format(u"%e|%.3e|%.2e", {1234.5, 1234.5, -0.000123}), u"1.23450000000000E+003|1.23E+003|-1.2E-004"},
      {Format(u"%n|%.0n|%n", {1234567.891, 1234.4, -1234.0}), u"1,234,567.89|1,234|-1,234.00"},
      {Format(u"%m", {3.5}), u"3.50"},
      {Format(u"%%|%D|%S", {7, name}), u"%|7|abc"},
  });
  // The address differs from run to run, so only the length is checked: two characters for each
  // byte of a pointer.
  EXPECT_EQ(Format(u"%p", {static_cast<const void*>(&dummy)}).size(), sizeof(void*) * 2);
}

// A star takes its number from the arguments ahead of the value: {8, 3, 3.14159} under %*.*f means
// width 8 and precision 3. An index also moves the place from which later directives go on: after
// %1:s a plain %s takes argument 2, so {a, b, c} gives "b c a".
TEST(Format, StarWidthPrecisionAndIndexes) {
  ExpectTable({
      {Format(u"%*d", {5, 42}), u"   42"},
      {Format(u"%-*d|", {4, 7}), u"7   |"},
      {Format(u"%.*f", {2, 3.14159}), u"3.14"},
      {Format(u"%*.*f", {8, 3, 3.14159}), u"   3.142"},
      {Format(u"%1:s %0:s", {u"a", u"b"}), u"b a"},
      {Format(u"%1:s %s %0:s", {u"a", u"b", u"c"}), u"b c a"},
      {Format(u"%0:s%0:s", {u"x"}), u"xx"},
  });
}

TEST(Format, MalformedOrMismatchedRaises) {
  const char16_t* formats[] = {u"%d", u"%s", u"%f", u"%", u"%q", u"%5", u"%2:d", u"%*d", u"%p", u"%9999999d"};
  const String text = u"t";
  for (const char16_t* f : formats) {
    SCOPED_TRACE(StringToUtf8(f));
    // Every format gets an argument of a kind it cannot take (or too few arguments).
    try {
      // The arguments are chosen to suit the format: %s and %p get an integer, %*d gets text where
      // the width belongs, and %2:d asks for the third argument of a list of one. The others get
      // text.
      if (String(f) == u"%s" || String(f) == u"%p") Format(f, {1});
      else if (String(f) == u"%*d") Format(f, {text, 1});
      else if (String(f) == u"%2:d") Format(f, {1});
      else Format(f, {text});
      // FAIL returns from the whole test, so formats after the first one accepted are not tried.
      FAIL() << "no exception";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), u"Format '" + String(f) + u"' invalid or incompatible with argument");
    }
  }
  // The second directive finds no argument left.
  EXPECT_THROW(Format(u"%d %d", {1}), EConvertError);
}

TEST(Format, HonoursDecimalSeparator) {
  TSettingsGuard guard(CommaDecimal());
  EXPECT_EQ(Format(u"%.2f|%n", {3.14159, 1234.5}), u"3,14|1.234,50");
  // Settings passed in win over the guard's comma. 1.25 is exact in binary, so this is a true tie,
  // and here it goes to the even digit 2.
  EXPECT_EQ(Format(u"%.1f", {1.25}, TFormatSettings::Invariant()), u"1.2");
}

TEST(NumberText, IntegersToAndFromText) {
  EXPECT_EQ(IntToStr(-123), u"-123");
  EXPECT_EQ(IntToStr(std::numeric_limits<int64_t>::min()), u"-9223372036854775808");
  EXPECT_EQ(IntToHex(255, 4), u"00FF");
  // Decimal text must fit the signed 32-bit range, while hexadecimal text may fill all 32 bits:
  // $FFFFFFFF reads as -1, but $100000000 needs a 33rd bit and is refused below. Blanks around the
  // number are skipped; a blank inside it, as in "1 2", is an error.
  struct Case { const char16_t* Text; int32_t Value; } good[] = {
      {u"42", 42}, {u" -17 ", -17}, {u"+5", 5}, {u"-2147483648", INT32_MIN}, {u"2147483647", INT32_MAX},
      {u"$FF", 255}, {u"0x1f", 31}, {u"-$10", -16}, {u"+$FF", 255}, {u"$FFFFFFFF", -1},
  };
  for (const auto& c : good) {
    SCOPED_TRACE(StringToUtf8(c.Text));
    EXPECT_EQ(StrToInt(c.Text), c.Value);
  }
  for (const char16_t* bad : {u"", u"abc", u"2147483648", u"-2147483649", u"12a", u"-", u"$", u"1 2", u"$100000000"}) {
    SCOPED_TRACE(StringToUtf8(bad));
    try {
      StrToInt(bad);
      FAIL() << "accepted";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), u"'" + String(bad) + u"' is not a valid integer value");
    }
  }
  EXPECT_EQ(StrToInt64(u"-9223372036854775808"), std::numeric_limits<int64_t>::min());
  EXPECT_THROW(StrToInt64(u"9223372036854775808"), EConvertError);
  EXPECT_EQ(StrToIntDef(u"x", -7), -7);
}

// General text keeps 15 significant digits, which hides the binary error of 0.1 + 0.2. The
// exponent form starts where plain digits would run too long: 123456789012345 stays plain but
// 1e15, with 16 digits, does not, and 0.00001 stays plain but 0.000001 becomes 1E-6. Negative zero
// is written without its sign.
TEST(NumberText, FloatToStrGeneralFormat) {
  ExpectTable({
      {FloatToStr(0.0), u"0"},
      {FloatToStr(-0.0), u"0"},
      {FloatToStr(1.5), u"1.5"},
      {FloatToStr(-2.25), u"-2.25"},
      {FloatToStr(0.1 + 0.2), u"0.3"},
      {FloatToStr(1.0 / 3), u"0.333333333333333"},
      {FloatToStr(123456789012345.0), u"123456789012345"},
      {FloatToStr(1e15), u"1E15"},
      {FloatToStr(0.0001), u"0.0001"},
      {FloatToStr(0.00001), u"0.00001"},
      {FloatToStr(0.000001), u"1E-6"},
      {FloatToStr(-1.5e-300), u"-1.5E-300"},
      {FloatToStr(std::numeric_limits<double>::quiet_NaN()), u"NAN"},
      {FloatToStr(-std::numeric_limits<double>::infinity()), u"-INF"},
      {FloatToStrF(1234.5, TFloatFormat::ffFixed, 15, 3), u"1234.500"},
      // Precision counts significant digits before the decimals are written.
      {FloatToStrF(98.6, TFloatFormat::ffFixed, 2, 2), u"99.00"},
      {FloatToStrF(33.3333, TFloatFormat::ffFixed, 2, 2), u"33.00"},
      {FloatToStrF(0.1, TFloatFormat::ffFixed, 2, 2), u"0.10"},
      {FloatToStrF(1e20, TFloatFormat::ffFixed, 15, 2), u"1.00000000000000E+020"},
      {FloatToStrF(1234567.5, TFloatFormat::ffNumber, 15, 1), u"1,234,567.5"},
      {FloatToStrF(0.0, TFloatFormat::ffExponent, 4, 2), u"0.000E+00"},
  });
}

TEST(NumberText, FloatToStrOutputReadsBack) {
  // The largest double, rounded to 15 digits, would be 1.79769313486232E308, which is above the
  // range of a double; its text must still be one that can be read back. 9.99999999999999e-6 lies
  // just below 1e-5.
  const double values[] = {
      0.0, 1.0, -1.0, 0.1, 0.1 + 0.2, 1.0 / 3, M_PI, -M_E, 123456.789, 1e22, 9007199254740993.0,
      1e-5, 9.99999999999999e-6, 1e300, -1e-300,
      std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
      std::numeric_limits<double>::min(), std::numeric_limits<double>::denorm_min(),
  };
  // Writer and reader both take the separator from the process settings, so the round trip is run
  // under each of the two.
  for (const TFormatSettings& fs : {TFormatSettings::Invariant(), CommaDecimal()}) {
    TSettingsGuard guard(fs);
    for (double v : values) {
      SCOPED_TRACE(v);
      const String text = FloatToStr(v);
      double back = 0;
      ASSERT_TRUE(TryStrToFloat(text, back)) << StringToUtf8(text);
      EXPECT_EQ(FloatToStr(back), text);  // the text names one double and says it again
      // Fifteen digits hold a value to within a relative 1e-14. For zero and for the smallest
      // denormal the bound itself comes to 0, so those two must return exactly.
      EXPECT_LE(std::fabs(back - v), std::fabs(v) * 1e-14);
      // 17 significant digits are exact.
      EXPECT_EQ(StrToFloat(FloatToStrF(v, TFloatFormat::ffGeneral, 17, 0)), v);
    }
  }
}

TEST(NumberText, StrToFloatAcceptsAndRejects) {
  // Too small and too large are treated differently: 1e-400 is accepted as 0, while 1e400 is
  // refused below. The digits may be missing on one side of the point, as in "-.5" and "1.", but
  // not on both. NAN and -INF are refused although FloatToStr writes them.
  struct Case { const char16_t* Text; double Value; } good[] = {
      {u" 1.5 ", 1.5}, {u"+1.5", 1.5}, {u"-.5", -0.5}, {u"1.", 1.0}, {u"1E3", 1000.0}, {u"2.5e-3", 0.0025},
      {u"1e-400", 0.0},
  };
  for (const auto& c : good) {
    SCOPED_TRACE(StringToUtf8(c.Text));
    EXPECT_EQ(StrToFloat(c.Text), c.Value);
  }
  for (const char16_t* bad : {u"", u"abc", u"nan", u"NAN", u"inf", u"-INF", u"1e", u"1e+", u"--1", u"+-1",
                              u"1.2.3", u"1,5", u".", u"e5", u"1e400", u"0x10", u"1 000", u"1e+-1",
                              u"1e++1", u"-2E+-5"}) {
    SCOPED_TRACE(StringToUtf8(bad));
    try {
      StrToFloat(bad);
      FAIL() << "accepted";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), u"'" + String(bad) + u"' is not a valid floating point value");
    }
  }
}

TEST(NumberText, DecimalSeparatorFromSettings) {
  TSettingsGuard guard(CommaDecimal());
  EXPECT_EQ(FloatToStr(1.5), u"1,5");
  EXPECT_EQ(StrToFloat(u"1,5"), 1.5);
  // The point is no second choice while the comma is in force.
  EXPECT_THROW(StrToFloat(u"1.5"), EConvertError);
  EXPECT_EQ(StrToFloat(u"1.5", TFormatSettings::Invariant()), 1.5);
}

TEST(Rounding, HalfToEvenAndOverflow) {
  struct Case { double Value; int64_t Want; } cases[] = {
      {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3},
      {1e18, 1000000000000000000}, {-9223372036854775808.0, std::numeric_limits<int64_t>::min()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Value);
    EXPECT_EQ(Round(c.Value), c.Want);
  }
  // 9223372036854775808.0 is 2^63, the first double above the int64_t range; the next lower one is
  // 2^63 - 1024. INT64_MAX itself has no double and converts to 2^63, so a range check has to
  // exclude that value. At the other end -2^63 is exact and was accepted above.
  for (double v : {9223372036854775808.0, -9.3e18, 1e300, std::numeric_limits<double>::quiet_NaN(),
                   std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(v);
    EXPECT_THROW(Round(v), EIntOverflow);
    EXPECT_THROW(Trunc(v), EIntOverflow);
  }
  EXPECT_EQ(Trunc(-2.7), -2);
}

TEST(CheckedArithmetic, OverflowAndDivisionByZeroRaise) {
  constexpr int32_t imax = INT32_MAX, imin = INT32_MIN;
  constexpr int64_t lmax = INT64_MAX, lmin = INT64_MIN;
  EXPECT_EQ(CheckedAdd(imax - 1, 1), imax);
  EXPECT_EQ(CheckedMul(-46341, 46340), -2147441940);
  EXPECT_EQ(CheckedDiv(-7, 2), -3);
  EXPECT_EQ(CheckedMod(-7, 2), -1);
  // The built-in operator is undefined for this pair because the quotient overflows; the checked
  // one gives the true remainder.
  EXPECT_EQ(CheckedMod(imin, -1), 0);
  EXPECT_EQ(CheckedSub(lmin + 1, int64_t{1}), lmin);
  EXPECT_THROW(CheckedAdd(imax, 1), EIntOverflow);
  EXPECT_THROW(CheckedSub(imin, 1), EIntOverflow);
  // The product is 2^31, one above the int32_t maximum.
  EXPECT_THROW(CheckedMul(65536, 32768), EIntOverflow);
  EXPECT_THROW(CheckedDiv(imin, -1), EIntOverflow);
  EXPECT_THROW(CheckedAdd(lmax, int64_t{1}), EIntOverflow);
  EXPECT_THROW(CheckedSub(lmin, int64_t{1}), EIntOverflow);
  // The left factor is 2^62, so the product is 2^63, one above the int64_t maximum.
  EXPECT_THROW(CheckedMul(lmax / 2 + 1, int64_t{2}), EIntOverflow);
  EXPECT_THROW(CheckedDiv(lmin, int64_t{-1}), EIntOverflow);
  try {
    CheckedDiv(1, 0);
    FAIL();
  } catch (const EDivByZero& e) {
    EXPECT_EQ(e.Message(), u"Division by zero");
  }
  EXPECT_THROW(CheckedMod(1, 0), EDivByZero);
  EXPECT_THROW(CheckedDiv(int64_t{1}, int64_t{0}), EDivByZero);
}

TEST(SysErrorMessage, GivesTheSystemText) {
  EXPECT_EQ(SysErrorMessage(ENOENT), u"No such file or directory");
}

namespace {

TEST(SysUtilsPattern, DigitPlaceholdersAndSections) {
  TSettingsGuard g(CommaDecimal());
  EXPECT_EQ(FormatFloat(u"0.00", 1.5), u"1,50");  // the process's separator by default
  EXPECT_EQ(FormatFloat(u"#,##0.00", 1234567.891), u"1.234.567,89");
  EXPECT_EQ(FormatFloat(u"0.##", 2.0, TFormatSettings::Invariant()), u"2");
  EXPECT_EQ(FormatFloat(u"", 2.5, TFormatSettings::Invariant()), u"2.5");
  EXPECT_EQ(FormatFloat(u"0", std::nan(""), TFormatSettings::Invariant()), u"NAN");
  // Semicolons part the sections for positive, negative and zero values; quoted text is copied as
  // it stands.
  EXPECT_EQ(FormatFloat(u"0;;'none'", 0.0, TFormatSettings::Invariant()), u"none");
  // The negative section supplies its own sign text, so no "-" is added. The tie 0.25 goes away
  // from zero to 0.3 here, whereas Format took 1.25 to 1.2.
  EXPECT_EQ(FormatFloat(u"0.0;'minus '0.0", -0.25, TFormatSettings::Invariant()), u"minus 0.3");
  // Two integer placeholders give the mantissa two integer digits: 123456 is 12.3456 times 10^4.
  EXPECT_EQ(FormatFloat(u"00.0E+00", 123456, TFormatSettings::Invariant()), u"12.3E+04");
}

// Patterns of many placeholders: the leading zeros of the integer part and of the exponent are
// padded in one step (a benchmark shows the time), and every one is written.
TEST(SysUtilsPattern, LongPatternsPadEveryPlaceholder) {
  const TFormatSettings fs = TFormatSettings::Invariant();
  const String zeros(100000, u'0');
  // 2000 is 2 times 10^3, so the 3 takes one of the 100000 exponent places and 99999 zeros remain.
  // In the same way 42 leaves 99998 zeros, and the sign of -7.5 takes up no place.
  const String e = FormatFloat(u"0E+" + zeros, 2000, fs);
  EXPECT_EQ(FormatFloat(zeros, 42, fs), String(99998, u'0') + u"42");
  EXPECT_EQ(FormatFloat(zeros + u".00", -7.5, fs), u"-" + String(99999, u'0') + u"7.50");
  EXPECT_EQ(e, u"2E+" + String(99999, u'0') + u"3");
}

// The range check applies to the rounded value: -2147483648.4 lies below the minimum but rounds to
// it and passes, while 2147483647.5 is a tie that goes up to the even 2^31 and raises.
TEST(SysUtilsPattern, CheckedIntegerRounding) {
  EXPECT_EQ(RoundToInteger(2.5), 2);
  EXPECT_EQ(RoundToInteger(-2.5), -2);
  EXPECT_EQ(RoundToInteger(3.5), 4);
  EXPECT_EQ(TruncToInteger(-2.9), -2);
  EXPECT_EQ(RoundToInteger(2147483647.4), 2147483647);
  EXPECT_EQ(RoundToInteger(-2147483648.4), -2147483647 - 1);
  EXPECT_THROW(RoundToInteger(2147483647.5), EIntOverflow);  // rounds to 2^31
  EXPECT_THROW(TruncToInteger(-2147483649.0), EIntOverflow);
  EXPECT_THROW(RoundToInteger(std::nan("")), EIntOverflow);
  EXPECT_THROW(TruncToInteger(std::numeric_limits<double>::infinity()), EIntOverflow);
}

}  // namespace
