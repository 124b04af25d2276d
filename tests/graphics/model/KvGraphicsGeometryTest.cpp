/*
 * Pins down the numeric behaviour of the geometry helpers: rounding, tolerance, edge rules and the
 * treatment of empty or degenerate input. Many helpers exist in an integer and a floating-point
 * form, and the tests feed both with related input to show where rounding makes them differ.
 * Several helpers change their argument in place and also return a value, so the checks look at
 * both. Random cases use fixed seeds, and the text tests write points, read them back and write
 * them again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

#include <random>

#include <cmath>
#include <limits>

#include "graphics/model/KvGraphicsGeometry.h"
#include "platform/rtl/Exceptions.h"
#include "tests/graphics/GeometryPrinters.h"
#include "tests/RoundTripKit.h"

using namespace kv;
using namespace kv::gfx::vcl;

namespace {

TEST(KvGraphicsGeometry, ConversionsRoundHalvesToEven) {
  EXPECT_EQ(KvRectToRect(TRectF{0.5f, 1.5f, 2.5f, 3.5f}), (TRect{0, 2, 2, 4}));
  EXPECT_EQ(KvPointToPoint(TPointF{-1.5f, 2.5f}), (TPoint{-2, 2}));
  // Here -0.5 goes to 0 and 7.49 to 7.
  EXPECT_EQ(KvPointsToPoints({{0.5f, 1.5f}, {-0.5f, 7.49f}}), (TCanvasPoints{{0, 2}, {0, 7}}));
  EXPECT_EQ(PointsToKvPoints({{1, 2}, {-3, 4}}), (TKvPoints{{1, 2}, {-3, 4}}));
  EXPECT_EQ(KvRect(TPointF{1, 2}, TPointF{3, 4}), (TRectF{1, 2, 3, 4}));
  EXPECT_EQ(RectToKvRect(TRect{1, 2, 3, 4}), (TRectF{1, 2, 3, 4}));
  EXPECT_THROW(KvRectToRect(TRectF{0, 0, 3e9f, 0}), EIntOverflow);
  // The width would be 2147483647 + 2147483648 = 4294967295, too large for a 32-bit result.
  EXPECT_THROW(KvRectWidth(TRect{-2147483647 - 1, 0, 2147483647, 0}), EIntOverflow);
}

TEST(KvGraphicsGeometry, TolerantEquality) {
  EXPECT_TRUE(PointsEqual({1.0f, 0}, {1.00005f, 0}));
  EXPECT_FALSE(PointsEqual({1.0f, 0}, {1.001f, 0}));
  // Large values compare relative to their size.
  EXPECT_TRUE(PointsEqual({100000.0f, 0}, {100009.0f, 0}));
  // A difference of 9 in 100000 passes and 11 fails, so the relative tolerance lies between
  // 0.00009 and 0.00011.
  EXPECT_FALSE(PointsEqual({100000.0f, 0}, {100011.0f, 0}));
  EXPECT_TRUE(EqualsRect(TRectF{0, 0, 1, 1}, TRectF{0.00005f, 0, 1, 1}));
  EXPECT_FALSE(EqualsRect(TRect{0, 0, 1, 1}, TRect{0, 0, 1, 2}));
}

TEST(KvGraphicsGeometry, CentresAndDistances) {
  // An empty list has no mean, and the origin is returned in place of a division by zero.
  EXPECT_EQ(KvCenterPoint(TKvPoints{}), (TPointF{0, 0}));
  // The centre is the mean of the vertices: (0 + 4 + 2) / 3 = 2 and (0 + 0 + 3) / 3 = 1.
  EXPECT_EQ(KvCenterPoint(TIntegerPoints{{0, 0}, {4, 0}, {2, 3}}), (TPointF{2, 1}));
  EXPECT_EQ(KvCenterPoint(TRect{0, 0, 5, 5}), (TPointF{2.5f, 2.5f}));
  EXPECT_EQ(KvCenterPoint(TPointF{0, 3}, TPointF{10, 3}, 0.25f), (TPointF{2.5f, 3}));
  EXPECT_FLOAT_EQ(KvDistance({0, 0}, {3, 4}), 5.0f);
  // The integer form goes half the size to each side, and 3 div 2 is 1, so the result is 2 wide
  // and not 3. The float form below keeps the full 3.
  EXPECT_EQ(CenterRect(5, 5, 3, 3), (TRect{4, 4, 6, 6}));
  EXPECT_EQ(CenterRect(5.0f, 5, 3, 3), (TRectF{3.5f, 3.5f, 6.5f, 6.5f}));
  // A negative width is not corrected: -3 div 2 is -1, which puts the left edge at 1 and the right
  // edge at -1.
  EXPECT_EQ(CenterRect(TPoint{0, 0}, -3, 4), (TRect{1, -2, -1, 2}));
  TRect r{0, 0, 10, 4};
  EXPECT_EQ(CenterRect(r, TRect{100, 100, 121, 111}), (TRect{106, 104, 116, 108}));  // Round(5.5)=6, Round(3.5)=4
  // The argument is moved as well as returned, so callers must not expect r to keep its old
  // position.
  EXPECT_EQ(r, (TRect{106, 104, 116, 108}));
  r = {0, 0, 10, 4};
  EXPECT_EQ(CenterRect(r, TRect{0, 0, 15, 9}), (TRect{2, 2, 12, 6}));  // Round(2.5)=2, Round(2.5)=2
}

TEST(KvGraphicsGeometry, MovingAndScaling) {
  TRect r{10, 10, 20, 20};
  KvInflateRect(r, 2, -1);
  // A positive amount grows both sides and a negative one shrinks them: 10 + 1 = 11 and 20 - 1 =
  // 19.
  EXPECT_EQ(r, (TRect{8, 11, 22, 19}));
  TRectF f{0, 0, 1, 1};
  EXPECT_TRUE(OffsetKvRect(f, 0.5f, -1));
  EXPECT_EQ(f, (TRectF{0.5f, -1, 1.5f, 0}));
  EXPECT_EQ(ScaleRect(TRect{10, 10, 20, 20}, 5, -3), (TRect{8, 12, 22, 18}));  // Round(2.5)=2, Round(-1.5)=-2
  // ScaleRect adds the amount to the total size, half on each side: 3 more in width moves the
  // edges by 1.5.
  EXPECT_EQ(ScaleRect(TRectF{10, 10, 20, 20}, 3, 4), (TRectF{8.5f, 8, 21.5f, 22}));
  // ScalePoints takes factors and not amounts, applied about the centre (1, 1): 1 + (0 - 1) * 2 =
  // -1 and 1 + (0 - 1) * 0.5 = 0.5.
  EXPECT_EQ(ScalePoints(TKvPoints{{0, 0}, {2, 2}}, 2, 0.5f), (TKvPoints{{-1, 0.5f}, {3, 1.5f}}));
  EXPECT_EQ(ScalePoints(TIntegerPoints{{0, 0}, {3, 3}}, 2, 2), (TIntegerPoints{{-2, -2}, {4, 4}}));  // -1.5, 4.5
  EXPECT_EQ(FixRect(TRect{5, 6, 1, 2}), (TRect{1, 2, 5, 6}));
  TPoint p{0, 0};
  // The return value is the point before the move; the new position is in p.
  EXPECT_EQ(OffsetPoint(p, 3, 4), (TPoint{0, 0}));
  EXPECT_EQ(p, (TPoint{3, 4}));
  p = {0, 0};
  // This form moves towards a target by a distance. The target is 10 away, so 5 units go halfway,
  // to (3, 4).
  OffsetPoint(p, TPoint{6, 8}, 5);
  EXPECT_EQ(p, (TPoint{3, 4}));
  TPoint same{2, 2};
  // Coinciding points give no direction to move in, so the point stays where it is.
  OffsetPoint(same, TPoint{2, 2}, 5);
  EXPECT_EQ(same, (TPoint{2, 2}));
  // Far-apart points: the squared distance is summed in 64 bits.
  TPoint far{-40000, 0};
  // The points are 80000 apart, and 80000 squared is 6400000000, which a 32-bit sum could not
  // hold.
  OffsetPoint(far, TPoint{40000, 0}, 10);
  EXPECT_EQ(far, (TPoint{-39990, 0}));
  TPointF pf{0, 0};
  OffsetPoint(pf, TPointF{0, 2}, 0.5f);
  EXPECT_EQ(pf, (TPointF{0, 0.5f}));
}

// FitRect returns the ratio of source to bounds on the tighter side, and the rectangle's size is
// divided by it. For 200 x 100 in 100 x 100 the ratios are 2 and 1, so 2 wins and the result is
// 100 x 50, centred.
TEST(KvGraphicsGeometry, FitRect) {
  TRect r{0, 0, 200, 100};
  EXPECT_FLOAT_EQ(FitRect(r, TRect{0, 0, 100, 100}, false), 2.0f);
  EXPECT_EQ(r, (TRect{0, 25, 100, 75}));
  r = {0, 0, 50, 20};
  // Without growing, a rectangle that already fits is only centred, yet the ratio max(50 / 100, 20
  // / 100) = 0.5 is still returned. Callers cannot take it as the scale that was applied.
  EXPECT_FLOAT_EQ(FitRect(r, TRect{0, 0, 100, 100}, false), 0.5f);
  EXPECT_EQ(r, (TRect{25, 40, 75, 60}));
  r = {0, 0, 50, 20};
  // With growing allowed, the size is divided by 0.5, giving 100 x 40.
  EXPECT_FLOAT_EQ(FitRect(r, TRect{0, 0, 100, 100}, true), 0.5f);
  EXPECT_EQ(r, (TRect{0, 30, 100, 70}));
  TRectF rf{0, 0, 50, 20};
  EXPECT_FLOAT_EQ(FitRect(rf, TRectF{0, 0, 100, 100}, true), 0.5f);
  EXPECT_EQ(rf, (TRectF{0, 30, 100, 70}));
  // Bounds without area: nothing changes.
  r = {1, 2, 3, 4};
  EXPECT_FLOAT_EQ(FitRect(r, TRect{0, 0, 0, 100}, true), 1.0f);
  EXPECT_EQ(r, (TRect{1, 2, 3, 4}));
  // Bounds whose area overflows 32 bits still fit (the product is taken in 64 bits).
  r = {0, 0, 10, 10};
  EXPECT_FLOAT_EQ(FitRect(r, TRect{0, 0, 70000, 70000}, false), 10.0f / 70000.0f);
  EXPECT_EQ(r, (TRect{34995, 34995, 35005, 35005}));
}

// An empty source has the ratio 0 / 100 = 0, and growing would divide by it. The result is 1, and
// the rectangle is not even centred.
TEST(KvGraphicsGeometry, FitRectLeavesAnEmptyRectangleWhenGrowing) {
  TRect r{7, 7, 7, 7};
  EXPECT_FLOAT_EQ(FitRect(r, TRect{0, 0, 100, 100}, true), 1.0f);
  EXPECT_EQ(r, (TRect{7, 7, 7, 7}));
  TRectF rf{3, 3, 3, 3};
  EXPECT_FLOAT_EQ(FitRect(rf, TRectF{0, 0, 100, 100}, true), 1.0f);
  EXPECT_EQ(rf, (TRectF{3, 3, 3, 3}));
}

TEST(KvGraphicsGeometry, RectangleIntersections) {
  TRect r;
  // Touching edges count as an intersection, here one of zero width.
  EXPECT_TRUE(KvIntersectRect(TRect{0, 0, 10, 10}, TRect{10, 0, 20, 10}, r));
  EXPECT_EQ(r, (TRect{10, 0, 10, 10}));
  EXPECT_FALSE(KvIntersectRect(TRect{0, 0, 10, 10}, TRect{11, 0, 20, 10}, r));
  EXPECT_EQ(r, (TRect{11, 0, 10, 10}));  // written even when there is no intersection
  EXPECT_TRUE(KvIntersectRect(TRectF{0, 0, 1, 1}, TRectF{0.5f, 0.5f, 2, 2}));
}

TEST(KvGraphicsGeometry, SegmentIntersections) {
  TPointF p;
  EXPECT_TRUE(KvIntersectLine({0, 0}, {10, 10}, {0, 10}, {10, 0}, p));
  EXPECT_EQ(p, (TPointF{5, 5}));
  EXPECT_FALSE(KvIntersectLine({0, 0}, {10, 0}, {0, 1}, {10, 1}, p));    // parallel
  EXPECT_FALSE(KvIntersectLine({0, 0}, {10, 0}, {5, 0}, {15, 0}, p));    // collinear
  EXPECT_FALSE(KvIntersectLine({0, 0}, {4, 4}, {0, 10}, {10, 0}, p));    // would cross beyond the end
  EXPECT_TRUE(KvIntersectLine({0, 0}, {5, 5}, {0, 10}, {10, 0}, p));     // an end on the other segment
  EXPECT_EQ(p, (TPointF{5, 5}));

  // The list starts with a stray point to show that earlier contents are replaced, not appended
  // to.
  TKvPoints pts{{1, 1}};
  EXPECT_TRUE(KvIntersectRect(TPointF{-5, 5}, TPointF{15, 5}, TRectF{0, 0, 10, 10}, pts));
  EXPECT_EQ(pts, (TKvPoints{{0, 5}, {10, 5}}));
  // True with an empty list means that the segment lies wholly inside, so callers must not read
  // the first point on the strength of the result alone.
  EXPECT_TRUE(KvIntersectRect(TPointF{2, 2}, TPointF{3, 3}, TRectF{0, 0, 10, 10}, pts));  // inside, no crossing
  EXPECT_TRUE(pts.empty());
  EXPECT_FALSE(KvIntersectRect(TPointF{20, 20}, TPointF{30, 30}, TRectF{0, 0, 10, 10}, pts));
  EXPECT_TRUE(KvIntersectRect(TPointF{-5, -5}, TPointF{5, 5}, TRectF{0, 0, 10, 10}, pts));
  EXPECT_EQ(pts, (TKvPoints{{0, 0}, {0, 0}}));  // through a corner: top and left side
}

// Segments with integer ends within the bitmap range cross exactly where they cross: for each
// base, seeded crossings at whole and half points near it, between segments of all slopes.
TEST(KvGraphicsGeometry, SegmentCrossingsAreExactAcrossTheBitmapRange) {
  TPointF p;
  EXPECT_TRUE(KvIntersectLine({32766, 32766}, {32768, 32768}, {32766, 32768}, {32768, 32766}, p));
  EXPECT_EQ(p, (TPointF{32767, 32767}));
  // The fixed seed makes runs repeatable with one standard library. The distribution's algorithm
  // is left to the implementation, so another library may produce other segments.
  std::mt19937 Rng(57);
  auto Pick = [&Rng](int Lo, int Hi) { return std::uniform_int_distribution<int>(Lo, Hi)(Rng); };
  for (const int Base : {0, 10000, 32767, 65535}) {
    SCOPED_TRACE(Base);
    int Wrong = 0;
    for (int i = 0; i < 200; ++i) {
      // Whole crossings between directions of up to 40 units taken 1 to 3 times each way; half
      // crossings between odd directions taken 0.5 to 2.5 times, so every end is whole.
      const bool Half = i % 2 == 1;
      // The half case yields odd numbers from -39 to 39. An odd number times a half-integer ends
      // in .5, which cancels the .5 of the crossing: 100.5 + 1.5 * 3 = 105.
      auto Component = [&] { return Half ? 2 * Pick(-20, 19) + 1 : Pick(-40, 40); };
      auto Times = [&] { return Half ? Pick(0, 2) + 0.5 : Pick(1, 3); };
      int dx1, dy1, dx2, dy2;
      // A zero cross product means parallel directions or a zero-length one, which have no single
      // crossing, so the four components are drawn again.
      do {
        dx1 = Component(), dy1 = Component(), dx2 = Component(), dy2 = Component();
      } while (dx1 * dy2 - dy1 * dx2 == 0);
      // No end lies farther from the crossing than 3 * 40 = 120 units. Clamping the crossing to
      // 120..65415 therefore keeps the ends within 0..65535, even for the bases 0 and 65535.
      const int Reach = 3 * 40;
      const double cx = std::clamp(Base + Pick(-50, 50), Reach, 65535 - Reach) + (Half ? 0.5 : 0);
      const double cy = std::clamp(Base + Pick(-50, 50), Reach, 65535 - Reach) + (Half ? 0.5 : 0);
      auto End = [](double c, double t, int d) { return static_cast<Single>(c + t * d); };
      const double s1 = Times(), e1 = Times(), s2 = Times(), e2 = Times();
      // One end goes backwards and the other forwards from the crossing, which puts it strictly
      // inside both segments.
      const TPointF A{End(cx, -s1, dx1), End(cy, -s1, dy1)}, B{End(cx, e1, dx1), End(cy, e1, dy1)};
      const TPointF C{End(cx, -s2, dx2), End(cy, -s2, dy2)}, D{End(cx, e2, dx2), End(cy, e2, dy2)};
      // Checks the generator and not the helper: the exact comparison below is only fair if
      // rounding to Single left whole ends in range.
      for (const TPointF& Q : {A, B, C, D}) {
        ASSERT_TRUE(Q.X == std::floor(Q.X) && Q.Y == std::floor(Q.Y));
        ASSERT_TRUE(Q.X >= 0 && Q.X <= 65535 && Q.Y >= 0 && Q.Y <= 65535);
      }
      // The comparison is exact, with no tolerance. Misses are counted, so a fault gives one
      // failure per base and not hundreds.
      if (!KvIntersectLine(A, B, C, D, p) || p != TPointF{static_cast<Single>(cx), static_cast<Single>(cy)}) ++Wrong;
    }
    EXPECT_EQ(Wrong, 0);
  }
}

TEST(KvGraphicsGeometry, ContainmentAndBorderPoints) {
  // The right edge is outside, while the left and top edges checked next are inside.
  EXPECT_FALSE(PtInKvRect(TPoint{10, 5}, TRectF{0, 0, 10, 10}));
  EXPECT_TRUE(PtInKvRect(TPointF{0, 0}, TRectF{0, 0, 10, 10}));
  const TRect r{0, 0, 5, 9};
  // The integer middles truncate: 5 div 2 is 2 and 9 div 2 is 4. The float form at the end of the
  // test gives 4.5 for the same height.
  const struct {
    TConnectionPoint Cp;
    TPoint Point;
  } cases[] = {{TConnectionPoint::cpTop, {2, 0}},     {TConnectionPoint::cpTopRight, {5, 0}},
               {TConnectionPoint::cpRight, {5, 4}},   {TConnectionPoint::cpBottomRight, {5, 9}},
               {TConnectionPoint::cpBottom, {2, 9}},  {TConnectionPoint::cpBottomLeft, {0, 9}},
               {TConnectionPoint::cpLeft, {0, 4}},    {TConnectionPoint::cpTopLeft, {0, 0}}};
  for (const auto& c : cases) {
    EXPECT_EQ(GetPointOnRect(r, c.Cp), c.Point);
    EXPECT_EQ(GetCanvasPointOnRect(r, c.Cp), c.Point);
  }
  EXPECT_EQ(GetKvPointOnKvRect(TRectF{0, 0, 5, 9}, TConnectionPoint::cpRight), (TPointF{5, 4.5f}));
}

TEST(KvGraphicsGeometry, InCentre) {
  // Right triangle 3-4-5: incentre at (1, 1) from the right angle.
  EXPECT_EQ(InCenterPoint(TPoint{0, 0}, TPoint{4, 0}, TPoint{0, 3}), (TPoint{1, 1}));
  const TPointF c = InCenterPoint(TPointF{0, 0}, TPointF{4, 0}, TPointF{0, 3});
  EXPECT_FLOAT_EQ(c.X, 1.0f);
  EXPECT_FLOAT_EQ(c.Y, 1.0f);
  // Three equal points have a perimeter of 0, which cannot serve as a divisor; the common point is
  // returned.
  EXPECT_EQ(InCenterPoint(TPoint{2, 3}, TPoint{2, 3}, TPoint{2, 3}), (TPoint{2, 3}));
}

TEST(KvGraphicsGeometry, PointInPolygon) {
  const TIntegerPoints square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const TKvPoints squareF = PointsToKvPoints(square);
  struct TCase {
    TPointF P;
    TPathClickLocation Where;
  };
  using L = TPathClickLocation;
  const TCase cases[] = {
      {{0, 0}, L::clOnPath},    {{10, 10}, L::clOnPath},  {{5, 10}, L::clOnPath},  {{5, 0}, L::clOnPath},
      {{0, 5}, L::clOnPath},    {{10, 5}, L::clOnPath},   {{5, 5}, L::clInsidePath}, {{15, 5}, L::clOutsidePath},
      {{-1, 5}, L::clOutsidePath}, {{5, -1}, L::clOutsidePath},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(PointInPath(c.P, squareF), c.Where) << c.P.X << "," << c.P.Y;
    // The case coordinates are whole numbers, so rounding keeps them and both forms must agree.
    EXPECT_EQ(PointInPath(KvPointToPoint(c.P), square), c.Where) << c.P.X << "," << c.P.Y;
  }
  // Two points enclose nothing, and even (1, 1), which lies on the line between them, counts as
  // outside.
  EXPECT_EQ(PointInPath(TPoint{1, 1}, TIntegerPoints{{0, 0}, {5, 5}}), L::clOutsidePath);
  // Even-odd form: the left and top edges are in, the right and bottom edges out.
  EXPECT_TRUE(PointInPath(square, 5, 5));
  EXPECT_TRUE(PointInPath(square, 0, 0));
  EXPECT_FALSE(PointInPath(square, 10, 5));
  EXPECT_FALSE(PointInPath(square, 5, 10));
  EXPECT_FALSE(PointInPath(TIntegerPoints{}, 0, 0));
  EXPECT_TRUE(PointInPath(squareF, 9.5f, 9.5f));
  // A bow tie: even-odd leaves the crossing's two lobes inside.
  const TKvPoints bow{{0, 0}, {10, 10}, {10, 0}, {0, 10}};
  // A ray to the right from (9, 5) crosses only the edge at x = 10, an odd count, so the point is
  // inside. From (5, 2) it crosses the diagonal at x = 8 and the edge at x = 10, an even count, so
  // that point is outside.
  EXPECT_TRUE(PointInPath(bow, 9, 5));
  EXPECT_FALSE(PointInPath(bow, 5, 2));
}

// A polygon array with separators (as FlattenToPolygon writes it) is tested figure by figure:
// the separator is never a vertex, in the float and the integer forms alike.
TEST(KvGraphicsGeometry, SeparatedPolygonsAreTestedFigureByFigure) {
  using L = TPathClickLocation;
  const TKvPoints Both{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, KvClosePolygon,
                       {20, 0}, {30, 0}, {30, 10}, {20, 10}, {20, 0}, KvClosePolygon};
  std::vector<TPoint> Ints;
  // The separators go through the same rounding as the vertices, and the integer overloads must
  // still recognise them afterwards.
  for (const TPointF& Q : Both) Ints.push_back(KvPointToPoint(Q));
  // The squares span x = 0..10 and 20..30, so the points at x = 15 lie in the gap between them.
  const struct {
    TPointF P;
    L Where;
  } Rows[] = {
      {{5, 5}, L::clInsidePath},   {{25, 5}, L::clInsidePath}, {{15, 5}, L::clOutsidePath},
      {{15, 8}, L::clOutsidePath}, {{10, 5}, L::clOnPath},     {{20, 10}, L::clOnPath},
      {{40, 5}, L::clOutsidePath}, {{25, 20}, L::clOutsidePath},
  };
  for (const auto& R : Rows) {
    SCOPED_TRACE(testing::PrintToString(R.P));
    EXPECT_EQ(PointInPath(R.P, Both), R.Where);
    EXPECT_EQ(PointInPath(KvPointToPoint(R.P), Ints), R.Where);
    // The even-odd form has no answer for a point on the path and puts borders in or out by side,
    // so those rows are skipped.
    if (R.Where != L::clOnPath) {
      EXPECT_EQ(PointInPath(Both, R.P.X, R.P.Y), R.Where == L::clInsidePath);
      EXPECT_EQ(PointInPath(Ints, static_cast<Integer>(R.P.X), static_cast<Integer>(R.P.Y)),
                R.Where == L::clInsidePath);
    }
  }
}

TEST(KvGraphicsGeometry, PointText) {
  EXPECT_EQ(KvPointToString({1.5f, -2}, u"0.##"), u"(1.5,-2)");
  EXPECT_EQ(KvPointToString({0.1f, 1234.5f}, u"0.000"), u"(0.100,1234.500)");
  EXPECT_EQ(StringToKvPoint(u"(1.5,-2)"), (TPointF{1.5f, -2}));
  // Text before the opening bracket is ignored, and the closing bracket may be absent, as the next
  // check shows.
  EXPECT_EQ(StringToKvPoint(u"P(3,4)"), (TPointF{3, 4}));
  EXPECT_EQ(StringToKvPoint(u"(3,4"), (TPointF{3, 4}));
  // The refused texts lack the bracket, a number or the comma, or hold a value outside the finite
  // singles: 1e39 exceeds their maximum of about 3.4e38.
  const char16_t* bad[] = {u"1.5,-2", u"", u"(1,)", u"(a,2)", u"(1;2)", u"(1e39,0)", u"(0,-1e39)", u"(nan,1)"};
  for (const char16_t* t : bad) EXPECT_THROW(StringToKvPoint(t), EConvertError) << StringToUtf8(t);
}

}  // namespace

namespace {

// Point text written for every finite single under exact and coarse patterns reads back, and
// writes again as the same text; a point that is not finite has no text and is refused, and so
// is a number that a pattern grouping thousands writes with a ",".
TEST(KvGraphicsGeometry, PointTextReadsBackWhatItWrites) {
  std::vector<Single> values = roundtrip::EdgeSingles();
  std::mt19937 gen(5);
  // The mask clears the lowest exponent bit. The exponent can then never be all ones, so no random
  // pattern is an infinity or a NaN.
  for (int i = 0; i < 200; ++i) values.push_back(std::bit_cast<Single>(static_cast<uint32_t>(gen()) & 0xFF7FFFFFu));
  for (const char16_t* pattern : {u"0.#########", u"0", u"0.000E-0", u"0.0E-0", u"#,##0.00"}) {
    for (const Single v : values) {
      SCOPED_TRACE(StringToUtf8(pattern) + " " + std::to_string(v));
      const TPointF p{v, -v};
      // Only the grouping pattern starts with "#". With two decimals, 999.995 rounds up to
      // 1,000.00, which already has the comma that would clash with the one between the
      // coordinates.
      if (pattern[0] == u'#' && std::fabs(v) >= 999.995f && std::fabs(v) <= 1e38f) {
        EXPECT_THROW(KvPointToString(p, pattern), EConvertError);
        continue;
      }
      const String text = KvPointToString(p, pattern);
      try {
        // Texts are compared, not values, because a coarse pattern loses digits: under "0" the
        // value 2.7 is written as 3, and 3 must then be written as 3 again.
        EXPECT_EQ(KvPointToString(StringToKvPoint(text), pattern), text);
      } catch (const EConvertError& e) {
        // The exception becomes a recorded failure, so the remaining values are still tried.
        ADD_FAILURE() << StringToUtf8(text) << ": " << e.what();
      }
    }
  }
  for (const Single bad : {std::numeric_limits<Single>::infinity(), -std::numeric_limits<Single>::infinity(),
                           std::numeric_limits<Single>::quiet_NaN()}) {
    // Each coordinate is bad in turn, so a check of just one of them would not pass.
    EXPECT_THROW(KvPointToString({bad, 0}, u"0.##"), EConvertError);
    EXPECT_THROW(KvPointToString({0, bad}, u"0.##"), EConvertError);
  }
}

}  // namespace
