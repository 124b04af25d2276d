/*
 * Checks how a TGValue converts what it holds: the tests store a value through one setter, read it
 * back through getters of other kinds, and compare the result or the exact error text. Most tests
 * reuse one object, and a new setter call replaces both the kind and the content, so the
 * assertions depend on the last setter above them. Failures are checked through MessageOf where
 * the wording matters and through EXPECT_THROW where the exception class is enough. The last tests
 * cover equality and copying, including that a copy survives changes to its source.
 */
#include "common/text/GValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace kv {
namespace {

// Runs f and returns the message of the Exception it raises. The fallback text matches no expected
// message, so a call that fails to raise shows up as an ordinary string mismatch. Other exception
// types pass through to the test framework.
template <class F>
String MessageOf(F&& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return u"(nothing raised)";
}

TEST(GValue, UnassignedRefusesEveryRead) {
  TGValue v;
  EXPECT_TRUE(v.GetUnassigned());
  EXPECT_EQ(MessageOf([&] { v.GetAsInteger(); }), u"Value is unassigned");
  EXPECT_EQ(MessageOf([&] { v.GetAsString(); }), u"Value is unassigned");
  EXPECT_EQ(MessageOf([&] { v.GetAsVariant(); }), u"Value is unassigned");
  EXPECT_EQ(MessageOf([&] { v.GetAsPointer(); }), u"Value is unassigned");
  // Both sides are unassigned here, yet the call raises instead of reporting equality.
  TGValue w;
  EXPECT_EQ(MessageOf([&] { v.Equals(&w); }), u"Value is unassigned");
}

TEST(GValue, ConversionTable) {
  TGValue v;
  // Reading as an integer cuts toward zero: 2.7 gives 2, and -2.7 below gives -2 where a floor
  // would give -3.
  v.SetAsFloat(2.7);
  EXPECT_EQ(v.GetAsInteger(), 2);
  EXPECT_TRUE(v.GetAsBoolean());
  EXPECT_EQ(v.GetAsString(), FloatToStr(2.7));
  // A number becomes the character with that code, not its digit; text such as "42" gives its
  // first character instead.
  EXPECT_EQ(v.GetAsChar(), Char(2));
  EXPECT_EQ(v.GetAsVariant().VarType(), varDouble);
  // 0.4 is nonzero but cuts to 0, so it reads as false.
  v.SetAsFloat(0.4);
  EXPECT_FALSE(v.GetAsBoolean());
  v.SetAsFloat(-2.7);
  EXPECT_EQ(v.GetAsInteger(), -2);

  v.SetAsBoolean(true);
  EXPECT_EQ(v.GetAsString(), u"True");
  EXPECT_EQ(v.GetAsChar(), u'T');
  EXPECT_EQ(v.GetAsInteger(), 1);
  EXPECT_EQ(v.GetAsFloat(), 1.0);

  v.SetAsString(u"true");
  EXPECT_TRUE(v.GetAsBoolean());
  EXPECT_EQ(v.GetValueType(), TVarRecType::vtAnsiString);
  v.SetAsString(u"F");
  EXPECT_FALSE(v.GetAsBoolean());
  v.SetAsString(u"yes");
  EXPECT_EQ(MessageOf([&] { v.GetAsBoolean(); }), u"Error converting value");
  v.SetAsString(u"");
  EXPECT_EQ(MessageOf([&] { v.GetAsChar(); }), u"Error converting value");
  v.SetAsString(u"42");
  EXPECT_EQ(v.GetAsInteger(), 42);
  EXPECT_EQ(v.GetAsFloat(), 42.0);
  EXPECT_EQ(v.GetAsChar(), u'4');
  v.SetAsString(u"x1");
  EXPECT_THROW(v.GetAsInteger(), EConvertError);
  EXPECT_THROW(v.GetAsFloat(), EConvertError);

  v.SetAsChar(Char(0x141));  // keeps the low 8 bits
  EXPECT_EQ(v.GetAsInteger(), 0x41);
  EXPECT_EQ(v.GetAsString(), u"A");

  // 0x10041 is 65601. The character read keeps only the low 16 bits, 0x41, while text and variant
  // keep the whole number.
  v.SetAsInteger(0x10041);
  EXPECT_EQ(v.GetAsChar(), Char(0x41));
  EXPECT_EQ(v.GetAsString(), u"65601");
  EXPECT_EQ(v.GetAsVariant().AsInteger(), 0x10041);

  TGValue obj;
  obj.SetAsObject(&v);
  EXPECT_EQ(obj.GetAsString(), u"TGValue");
  EXPECT_EQ(obj.GetAsObject(), &v);
  EXPECT_EQ(MessageOf([&] { obj.GetAsClass(); }), u"Error converting value");
  obj.SetAsClass(TGValue::StaticClass());
  EXPECT_EQ(obj.GetAsString(), u"TGValue");
  EXPECT_EQ(obj.GetAsClass(), TGValue::StaticClass());

  // The low 32 bits are 7, so the integer read drops the high part without raising, while the text
  // and variant reads keep all 64 bits.
  const int64_t big = int64_t{5} << 40 | 7;
  const String text = u"\u00e9t\u00e9 \u4e2d";
  TGValue refs(TVarRecord::Int64(big));
  EXPECT_EQ(refs.GetAsInteger(), 7);
  EXPECT_EQ(refs.GetAsString(), IntToStr(big));
  EXPECT_EQ(refs.GetAsVariant().VarType(), varInt64);
  refs.AssignVarRec(TVarRecord::UnicodeString(text));
  EXPECT_EQ(refs.GetAsWideString(), text);
  EXPECT_EQ(String(refs.GetAsPChar()), text);
}

TEST(GValue, ReferenceReadersRefuseOtherKindsAndBadFloatsRaise) {
  TGValue v;
  v.SetAsInteger(12345);
  EXPECT_THROW(v.GetAsPointer(), EConvertError);
  EXPECT_THROW(v.GetAsObject(), EConvertError);
  EXPECT_THROW(v.GetAsInterface(), EConvertError);
  v.SetAsPointer(&v);
  EXPECT_THROW(v.GetAsInterface(), EConvertError);
  EXPECT_EQ(v.GetAsPointer(), &v);
  v.SetAsInterface(nullptr);
  EXPECT_THROW(v.GetAsObject(), EConvertError);
  v.SetAsWideString(u"w");
  EXPECT_THROW(v.GetAsPointer(), EConvertError);
  // 3e9 and -3e9 are finite but lie outside the 32-bit range, which ends at 2147483647; they must
  // raise, not wrap.
  for (double bad : {std::nan(""), 3e9, -3e9, std::numeric_limits<double>::infinity()}) {
    v.SetAsFloat(bad);
    EXPECT_EQ(MessageOf([&] { v.GetAsInteger(); }), u"Error converting value") << bad;
    EXPECT_THROW(v.GetAsBoolean(), EConvertError) << bad;
  }
  v.SetAsFloat(1e300);
  EXPECT_THROW(v.GetAsCurrency(), EConvertError);
}

TEST(GValue, CurrencyRoundsHalfToEven) {
  TGValue v;
  // Currency counts ten-thousandths, so 1.2345 is held as 12345.
  v.SetAsCurrency(Currency::FromDouble(1.2345));
  EXPECT_EQ(v.GetAsFloat(), 1.2345);
  EXPECT_EQ(v.GetAsCurrency().Scaled(), 12345);
  EXPECT_EQ(v.GetAsCurrency(), Currency::FromScaled(12345));
  EXPECT_EQ(Currency::FromDouble(0.00005).Scaled(), 0);   // 0.5 → 0
  EXPECT_EQ(Currency::FromDouble(0.00035).Scaled(), 4);   // 3.5 → 4
  EXPECT_EQ(Currency::FromDouble(0.12345).Scaled(), 1234);  // 1234.5 → 1234
  EXPECT_EQ(Currency::FromDouble(-0.00025).Scaled(), -2);  // -2.5 → -2
  EXPECT_THROW(Currency::FromDouble(std::nan("")), EConvertError);
}

TEST(GValue, SetAsVariantByTypeCode) {
  TGValue v;
  v.SetAsVariant(Variant(int32_t{7}));
  EXPECT_EQ(v.GetValueType(), TVarRecType::vtInteger);
  EXPECT_EQ(v.GetAsInteger(), 7);
  v.SetAsVariant(Variant(2.5));
  EXPECT_EQ(v.GetValueType(), TVarRecType::vtFloat);
  EXPECT_EQ(v.GetAsFloat(), 2.5);
  v.SetAsVariant(Variant(true));
  EXPECT_EQ(v.GetValueType(), TVarRecType::vtBoolean);
  EXPECT_TRUE(v.GetAsBoolean());
  // 2^40 does not fit the 32-bit integer kind, so a 64-bit variant is stored as its decimal text.
  v.SetAsVariant(Variant(int64_t{1} << 40));
  EXPECT_EQ(v.GetValueType(), TVarRecType::vtAnsiString);
  EXPECT_EQ(v.GetAsString(), u"1099511627776");
  v.SetAsVariant(Variant(String(u"\u4e2d")));
  EXPECT_EQ(v.GetAsString(), u"\u4e2d");  // text is kept losslessly
  v.SetAsVariant(Variant());
  EXPECT_EQ(v.GetValueType(), TVarRecType::vtAnsiString);
  EXPECT_EQ(v.GetAsString(), u"");
  v.SetAsVariant(Variant::Null());
  EXPECT_EQ(v.GetAsString(), u"");
}

TEST(GValue, EqualsByKind) {
  TGValue a, b;
  // Both floats cut to 1, and they compare as equal despite their different fractions.
  a.SetAsFloat(1.2);
  b.SetAsFloat(1.7);
  EXPECT_TRUE(a.Equals(&b));
  a.SetAsString(u"a");
  b.SetAsString(u"A");
  EXPECT_FALSE(a.Equals(&b));
  b.SetAsString(u"a");
  EXPECT_TRUE(a.Equals(&b));
  // The kinds must match too: integer 1 and float 1.0 are not equal.
  a.SetAsInteger(1);
  b.SetAsFloat(1.0);
  EXPECT_FALSE(a.Equals(&b));
  TGValue unset;
  EXPECT_FALSE(a.Equals(&unset));
}

TEST(GValue, CopiesHoldTheirOwnText) {
  TGValue a;
  a.SetAsString(u"hello");
  std::unique_ptr<TGCustomValue> copy = a.Clone();
  EXPECT_EQ(copy->ClassType(), TGValue::StaticClass());
  EXPECT_TRUE(copy->Equals(&a));
  // Different pointers show that the clone has its own text buffer, so releasing the source's text
  // cannot leave the clone dangling.
  EXPECT_NE(copy->GetValue().VAnsiString, a.GetValue().VAnsiString);
  a.SetAsInteger(3);  // gives up its text; the copy keeps its own
  EXPECT_EQ(copy->GetAsString(), u"hello");

  TGValue w;
  w.SetAsWideString(u"wide");
  TGValue dest;
  EXPECT_EQ(w.Clone(&dest), &dest);
  w.SetAsBoolean(false);
  EXPECT_EQ(dest.GetValueType(), TVarRecType::vtWideString);
  EXPECT_EQ(dest.GetAsWideString(), u"wide");
  // Assigning null resets the value to unassigned.
  dest.Assign(nullptr);
  EXPECT_TRUE(dest.GetUnassigned());

  TGValue made(TVarRecord::Integer(7));
  EXPECT_FALSE(made.GetUnassigned());
  EXPECT_EQ(made.GetAsInteger(), 7);
}

}  // namespace
}  // namespace kv
