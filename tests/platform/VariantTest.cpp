/*
 * Pins the type codes, text, arithmetic, comparisons, conversions and copying of the variant value
 * type. Arithmetic results are reduced to one string of kind and text, so a single comparison
 * checks both. The text of a Double and the reading of a number from a string follow the
 * process-wide number settings; one test changes these and sets the invariant ones again, and the
 * others expect a decimal point.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"

using namespace kv;

namespace {

std::string Utf8(const String& s) { return StringToUtf8(s); }

// The kind and text of a result, as one string: "Integer:5".
std::string Show(const Variant& v) { return Utf8(Variant::TypeName(v.VarType()) + u":" + VarToStr(v)); }

}  // namespace

TEST(Variant, TypeCodesAndText) {
  struct TCase {
    Variant Value;
    // The table gives the codes as plain numbers, so a constant that changed its value would fail
    // here. Empty and Null have the same empty text and differ only by this code.
    TVarType Type;
    const char16_t* Text;
  };
  const std::vector<TCase> cases = {
      {Variant(), 0x0000, u""},
      {Variant::Null(), 0x0001, u""},
      {Variant(int32_t{-7}), 0x0003, u"-7"},
      {Variant(2.5), 0x0005, u"2.5"},
      {Variant(0.1 + 0.2), 0x0005, u"0.3"},  // the platform's 15-digit text
      {Variant(true), 0x000B, u"True"},
      {Variant(false), 0x000B, u"False"},
      {Variant(int64_t{1} << 40), 0x0014, u"1099511627776"},
      {Variant(u"abc"), 0x0102, u"abc"},
      {Variant(String()), 0x0102, u""},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(c.Value.VarType(), c.Type) << Utf8(c.Text);
    EXPECT_EQ(VarToStr(c.Value), c.Text);
  }
}

TEST(Variant, DoubleTextFollowsTheProcessNumberSettings) {
  TFormatSettings comma;
  comma.DecimalSeparator = u',';
  SetFormatSettings(comma);
  const String text = VarToStr(Variant(0.5));
  const double back = Variant(u"0,25").AsDouble();
  // Both conversions have run under the comma by now; the results are checked after the invariant
  // settings are back.
  SetFormatSettings(TFormatSettings::Invariant());
  EXPECT_EQ(text, u"0,5");
  EXPECT_EQ(back, 0.25);
}

TEST(Variant, ArithmeticOverEachPairOfKinds) {
  // Only + joins two strings; the other operators convert them, so s * s is 4. Division gives a
  // Double even for 3 / 3. True counts as -1, which makes s - t equal to 2 - (-1) = 3.
  const Variant empty, null = Variant::Null(), i(int32_t{3}), l(int64_t{5}), d(0.5), t(true), f(false),
                       s(u"2"), word(u"ab");
  struct TCase {
    const char* Expr;
    // Computed while the table is built, so an operator that raises ends the test before any row
    // is compared.
    Variant Result;
    const char* Expected;
  };
  const std::vector<TCase> cases = {
      // Null propagates, whatever the other side.
      {"null+i", null + i, "Null:"},
      {"s*null", s * null, "Null:"},
      {"null/d", null / d, "Null:"},
      {"-null", -null, "Null:"},
      // Empty acts as 0 or "".
      {"empty+empty", empty + empty, "Integer:0"},
      {"empty+i", empty + i, "Integer:3"},
      {"empty-d", empty - d, "Double:-0.5"},
      {"empty+word", empty + word, "UnicodeString:ab"},
      {"word+empty", word + empty, "UnicodeString:ab"},
      // Strings concatenate with strings and convert against numbers.
      {"word+s", word + s, "UnicodeString:ab2"},
      {"s+i", s + i, "Double:5"},
      {"s*s", s * s, "Double:4"},
      {"s-t", s - t, "Double:3"},
      // Integers stay integral; mixed with Double they become Double.
      {"i+i", i + i, "Integer:6"},
      {"i*l", i * l, "Int64:15"},
      {"l-l", l - l, "Int64:0"},
      {"i+d", i + d, "Double:3.5"},
      {"l*d", l * d, "Double:2.5"},
      {"i/i", i / i, "Double:1"},
      {"l/i", l / i, "Double:1.66666666666667"},
      // Boolean counts as -1/0.
      {"t+t", t + t, "Integer:-2"},
      {"t*i", t * i, "Integer:-3"},
      {"f-d", f - d, "Double:-0.5"},
      {"-t", -t, "Integer:1"},
      {"-i", -i, "Integer:-3"},
      {"-s", -s, "Double:-2"},
      {"-empty", -empty, "Integer:0"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Show(c.Result), c.Expected) << c.Expr;
}

TEST(Variant, IntegersWidenOnOverflow) {
  // A result moves to the next wider kind only when it no longer fits: 2147483647 + 1 becomes
  // Int64, and so does the square of 2147483647, which is still below 2^63. Past 64 bits the
  // result is a Double and may lose low digits.
  const Variant big(std::numeric_limits<int32_t>::max());
  EXPECT_EQ(Show(big + Variant(int32_t{1})), "Int64:2147483648");
  EXPECT_EQ(Show(big * big), "Int64:4611686014132420609");
  EXPECT_EQ(Show(-Variant(std::numeric_limits<int32_t>::min())), "Int64:2147483648");
  const Variant huge(std::numeric_limits<int64_t>::max());
  const Variant sum = huge + huge;
  EXPECT_EQ(sum.VarType(), varDouble);
  EXPECT_DOUBLE_EQ(sum.AsDouble(), 2.0 * 9223372036854775807.0);
  EXPECT_EQ((-Variant(std::numeric_limits<int64_t>::min())).VarType(), varDouble);
}

TEST(Variant, ErrorsOfConversionAndDivision) {
  EXPECT_THROW(Variant(u"x1") + Variant(int32_t{1}), EVariantTypeCastError);
  EXPECT_THROW(Variant(u"abc") * Variant(u"2"), EVariantTypeCastError);
  // The word "nan" does not count as a number, so it raises and does not give a NaN.
  EXPECT_THROW(Variant(u"nan") - Variant(1.0), EVariantTypeCastError);
  try {
    (void)Variant::Null().AsDouble();
    FAIL() << "Null has no number";
  } catch (const EVariantTypeCastError& e) {
    EXPECT_EQ(e.Message(), u"Could not convert variant of type (Null) into type (Double)");
  }
  EXPECT_THROW(Variant(int64_t{1} << 40).AsInteger(), EVariantOverflowError);
  EXPECT_THROW(Variant(1e300).AsInt64(), EVariantOverflowError);
  // Empty acts as 0, so this is 1 / 0. The next line is 0 / 0, as False is 0 too, and raises a
  // different class.
  EXPECT_THROW(Variant(int32_t{1}) / Variant(), EZeroDivide);
  EXPECT_THROW(Variant(0.0) / Variant(false), EInvalidOp);
  EXPECT_THROW(Variant(u"maybe").AsBoolean(), EVariantTypeCastError);
}

TEST(Variant, ConversionsToNumbersAndBoolean) {
  EXPECT_EQ(Variant(2.5).AsInt64(), 2);  // half to even
  EXPECT_EQ(Variant(3.5).AsInteger(), 4);
  EXPECT_EQ(Variant(u"12").AsInteger(), 12);
  EXPECT_EQ(Variant(true).AsInteger(), -1);
  EXPECT_TRUE(Variant(u"true").AsBoolean());
  EXPECT_FALSE(Variant(u"0").AsBoolean());
  // A number other than 0 is True, not just -1.
  EXPECT_TRUE(Variant(int64_t{-2}).AsBoolean());
  // Null has a text, the empty one, although asking it for a number raises.
  EXPECT_EQ(Variant::Null().AsString(), u"");
}

TEST(Variant, Comparisons) {
  EXPECT_TRUE(Variant(int32_t{2}) == Variant(2.0));
  EXPECT_TRUE(Variant(u"10") > Variant(int32_t{9}));  // the string converts: 10 > 9
  EXPECT_TRUE(Variant(u"10") < Variant(u"9"));        // two strings compare as text
  EXPECT_TRUE(Variant() == Variant(int32_t{0}));
  EXPECT_TRUE(Variant() == Variant(u""));
  EXPECT_TRUE(Variant(true) < Variant(false));  // -1 < 0
  EXPECT_TRUE(Variant::Null() == Variant::Null());
  EXPECT_FALSE(Variant::Null() == Variant());
  // Null sorts below numbers, negative ones included, and equals only another Null; Empty does not
  // match it.
  EXPECT_TRUE(Variant::Null() < Variant(int32_t{-100}));
  // NaN is neither below, equal to nor above 1.0, so the result needs a value of its own.
  EXPECT_EQ(VarCompareValue(Variant(std::nan("")), Variant(1.0)), TVariantRelationship::vrNotEqual);
  EXPECT_TRUE(Variant(int64_t{5}) >= Variant(int32_t{5}));
  // Text that is no number raises when compared with one; the answer is not simply false.
  EXPECT_THROW((void)(Variant(u"x") == Variant(int32_t{1})), EVariantTypeCastError);
}

TEST(Variant, CopiesShareOneStringAndStayIndependentValues) {
  Variant a(u"shared text");
  Variant b = a;
  // Equal addresses show that the copy shares the string and does not duplicate it.
  EXPECT_EQ(&a.StringRef(), &b.StringRef());
  // The append must give b a string of its own, as a still refers to the shared one.
  b += Variant(u"!");
  EXPECT_EQ(VarToStr(a), u"shared text");
  EXPECT_EQ(VarToStr(b), u"shared text!");
  Variant c = std::move(b);
  EXPECT_TRUE(b.IsEmpty());  // NOLINT(bugprone-use-after-move): a moved-from variant is Empty
  a = c;
  const Variant& same = a;  // a self-assignment the compilers do not flag
  a = same;
  EXPECT_EQ(VarToStr(a), u"shared text!");
}
