/*
 * Runs one set of conversion checks against both canvas flavours and compares the results with
 * expectations kept per flavour. The typed tests take a flavour as parameter and look up the
 * converter and the matching TExpected specialisation, so one test body covers integer and
 * floating-point canvases. Checks that hold for one flavour only, such as integer overflow, stand
 * in plain tests or behind a compile-time branch. A further flavour needs its own TExpected
 * specialisation and an entry in the type list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "graphics/model/KvCanvasFlavours.h"
#include "platform/rtl/Exceptions.h"

using namespace kv;
using namespace kv::gfx;

namespace {

// The expected results of one flavour, one row per case of the shared table below.
template <class F>
struct TExpected;

// Integer results. Rounding takes halves to the even neighbour, while division of integers
// truncates, so 7 / 2 is 3 from integers but 4 from doubles.
template <>
struct TExpected<TVclFlavour> {
  static TRect HalvesRect() { return {0, 2, 2, 0}; }  // halves to the even neighbour
  static TRect FourSingles() { return {0, 2, 2, 4}; }
  static TPoint Point() { return {2, -2}; }
  static Int64 Div7By2() { return 3; }
  static Int64 DivMinus7By2() { return -3; }
  static Int64 Div7By2Float() { return 4; }  // Round(3.5)
  static Int64 Div5By2Float() { return 2; }  // Round(2.5)
  static Int64 DivMinus7By2Float() { return -4; }
  static Int64 Round2_5() { return 2; }
  static Int64 TruncMinus2_7() { return -2; }
  static TPoint Center() { return {2, 2}; }
  static TPoint CenterNegative() { return {-2, -2}; }  // (-5 - 0) div 2 truncates towards zero
};

// Floating-point results: the values pass through unrounded, and even Round and Trunc return their
// argument as it is.
template <>
struct TExpected<TFmxFlavour> {
  static TRectF HalvesRect() { return {0.5f, 1.5f, 2.5f, -0.5f}; }
  static TRectF FourSingles() { return {0.5f, 1.5f, 2.5f, 3.5f}; }
  static TPointF Point() { return {2.5f, -2.5f}; }
  static Double Div7By2() { return 3.5; }
  static Double DivMinus7By2() { return -3.5; }
  static Double Div7By2Float() { return 3.5; }
  static Double Div5By2Float() { return 2.5; }
  static Double DivMinus7By2Float() { return -3.5; }
  static Double Round2_5() { return 2.5; }
  static Double TruncMinus2_7() { return -2.7; }
  static TPointF Center() { return {2.5f, 2.5f}; }
  static TPointF CenterNegative() { return {-2.5f, -2.5f}; }
};

template <class F>
class CanvasConversion : public ::testing::Test {};
using Flavours = ::testing::Types<TVclFlavour, TFmxFlavour>;
TYPED_TEST_SUITE(CanvasConversion, Flavours);

TYPED_TEST(CanvasConversion, RectanglesAndPoints) {
  using C = TCanvasConversion<TypeParam>;
  using E = TExpected<TypeParam>;
  // The bottom edge of -0.5 becomes 0 in the integer flavour, since 0 is the even neighbour.
  EXPECT_EQ(C::Rect(TRectF{0.5f, 1.5f, 2.5f, -0.5f}), E::HalvesRect());
  EXPECT_EQ(C::Rect(0.5f, 1.5, 2.5f, 3.5), E::FourSingles());
  EXPECT_EQ(C::Point(2.5, -2.5f), E::Point());
  // Integer arguments build the rectangle unchanged in both flavours.
  const auto r = C::Rect(1, 2, 3, 4);
  EXPECT_EQ(r.Left, 1);
  EXPECT_EQ(r.Bottom, 4);
  const auto fromInt = C::Rect(TRect{-3, 4, 5, 6});
  EXPECT_EQ(fromInt.Left, -3);
  EXPECT_EQ(fromInt.Right, 5);
}

TYPED_TEST(CanvasConversion, DivisionRoundingAndCentre) {
  using C = TCanvasConversion<TypeParam>;
  using E = TExpected<TypeParam>;
  EXPECT_EQ(C::Div(7, 2), E::Div7By2());
  EXPECT_EQ(C::Div(-7, 2), E::DivMinus7By2());
  // A 64-bit dividend with a 32-bit divisor must still choose the integer division, giving 3 and
  // not 4 in the VCL flavour.
  EXPECT_EQ(C::Div(Int64{7}, 2), E::Div7By2());
  EXPECT_EQ(C::Div(7.0, 2.0), E::Div7By2Float());
  EXPECT_EQ(C::Div(5.0, 2), E::Div5By2Float());
  EXPECT_EQ(C::Div(-7.0, 2.0), E::DivMinus7By2Float());
  EXPECT_EQ(C::Round(2.5), E::Round2_5());
  EXPECT_EQ(C::Trunc(-2.7), E::TruncMinus2_7());
  EXPECT_EQ(C::Max({3}), 3);
  EXPECT_EQ(C::Max({1, 7, -2}), 7);
  EXPECT_EQ(C::Min({1, 7, -2}), -2);
  // An empty list yields 0 and raises nothing.
  EXPECT_EQ(C::Max({}), 0);
  EXPECT_EQ(C::CenterPoint(C::Rect(0, 0, 5, 5)), E::Center());
  EXPECT_EQ(C::CenterPoint(C::Rect(0, 0, -5, -5)), E::CenterNegative());
}

TYPED_TEST(CanvasConversion, ZeroDivisorRaises) {
  using C = TCanvasConversion<TypeParam>;
  // The operand types decide the exception: on an integer canvas 7 / 0 raises EDivByZero, while
  // 7.0 / 0.0 raises EZeroDivide in both flavours.
  if constexpr (IntegerCanvas<TypeParam>) {
    EXPECT_THROW(C::Div(7, 0), EDivByZero);
    // The quotient would be 2^63, one more than the largest Int64.
    EXPECT_THROW(C::Div(std::numeric_limits<Int64>::min(), Int64{-1}), EIntOverflow);
  } else {
    EXPECT_THROW(C::Div(7, 0), EZeroDivide);
  }
  EXPECT_THROW(C::Div(7.0, 0.0), EZeroDivide);
  // Negative zero counts as a zero divisor, and a zero dividend does not turn the result into NaN.
  EXPECT_THROW(C::Div(0.0, -0.0), EZeroDivide);
}

TEST(CanvasConversionVcl, UnroundableValuesRaiseInsteadOfWrapping) {
  using C = TCanvasConversion<TVclFlavour>;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_THROW(C::Rect(TRectF{nan, 0, 0, 0}), EIntOverflow);
  EXPECT_THROW(C::Rect(TRectF{0, 0, inf, 0}), EIntOverflow);
  EXPECT_THROW(C::Point(3e9, 0), EIntOverflow);
  // The range check covers integer arguments too: 2^40 does not fit a 32-bit coordinate.
  EXPECT_THROW(C::Point(Int64{1} << 40, 0), EIntOverflow);
  EXPECT_THROW(C::Round(std::nan("")), EIntOverflow);
  EXPECT_THROW(C::Trunc(1e300), EIntOverflow);
  // These are the outermost singles that fit: 2147483520 is 2^31 - 128, the largest single below
  // 2^31, and -2^31 is the smallest Integer. That one is written as a subtraction because the
  // literal 2147483648 does not fit an int.
  EXPECT_EQ(C::Point(2147483520.0f, -2147483648.0f), (TPoint{2147483520, -2147483647 - 1}));
  EXPECT_EQ(C::FromKvPoint(TPointF{-0.5f, 1.5f}), (TPoint{0, 2}));
}

TEST(CanvasFlavours, ColoursFromRgb) {
  // The VCL value keeps red in the lowest byte, and the FMX value keeps it above green and blue
  // with a full alpha byte on top.
  EXPECT_EQ(TVclFlavour::FromRGB(0x11, 0x22, 0x33), 0x00332211);
  EXPECT_EQ(TFmxFlavour::FromRGB(0x11, 0x22, 0x33), 0xFF112233u);
}

}  // namespace
