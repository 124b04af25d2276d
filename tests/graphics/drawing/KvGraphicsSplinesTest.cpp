#include <gtest/gtest.h>

#include <cmath>

#include "graphics/model/KvGraphicsGeometry.h"
#include "graphics/drawing/KvGraphicsSplines.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/RecordingCanvas.h"
#include "tests/graphics/GeometryPrinters.h"

using namespace kv;
using namespace kv::gfx::vcl;

namespace {

// Catmull-Rom runs through the vertices: on a straight edge every point lies on it, from the
// first vertex onwards; the B-spline starts at (5 P0 + P1) / 6 and heads for (P0 + 5 P1) / 6.
TEST(KvGraphicsSplines, OpenTwoPointEnds) {
  const TKvPoints Line = {{0, 0}, {12, 6}};
  const TKvPoints CR = BezierPolygonPoints(Line, false, false, 1);
  ASSERT_GT(CR.size(), 10u);
  EXPECT_EQ(CR.front(), (TPointF{0, 0}));
  for (const TPointF& P : CR) {
    EXPECT_NEAR(P.Y, P.X / 2, 1e-4) << P.X;  // on the segment
    EXPECT_GE(P.X, -1e-4);
    EXPECT_LE(P.X, 12 + 1e-4);
  }
  const TKvPoints BS = BezierPolygonPoints(Line, true, false, 1);
  EXPECT_FLOAT_EQ(BS.front().X, 2);  // (5 * 0 + 12) / 6
  EXPECT_FLOAT_EQ(BS.front().Y, 1);
  // The piece runs up to t <= 1: its last point is at most at (P0 + 5 P1) / 6 = (10, 5).
  EXPECT_LE(BS.back().X, 10 + 1e-4);
  EXPECT_GT(BS.back().X, 9);
}

TEST(KvGraphicsSplines, PointCountsFollowSteps) {
  const TKvPoints Sq = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  // Open: 3 pieces of chord 10 with step 1 give t = 0, 0.1, ... 11 or 10 points each
  // depending on rounding of the running t; step 5 gives t = 0, 0.5, 1 at most.
  const std::size_t Fine = BezierPolygonPoints(Sq, false, false, 1).size();
  EXPECT_GE(Fine, 30u);
  EXPECT_LE(Fine, 33u);
  EXPECT_EQ(BezierPolygonPoints(Sq, false, false, 5).size(), 9u);
  // A step beyond every chord: one point (t = 0) per piece; closed has n - 1 pieces.
  EXPECT_EQ(BezierPolygonPoints(Sq, true, false, 100).size(), 3u);
  EXPECT_EQ(BezierPolygonPoints(Sq, true, true, 100).size(), 3u);
  // A step below 1 counts as 1 (and so ends).
  EXPECT_EQ(BezierPolygonPoints(Sq, false, false, 0).size(), Fine);
  EXPECT_EQ(BezierPolygonPoints(Sq, false, false, -3).size(), Fine);
  // Fewer than two points: nothing.
  EXPECT_TRUE(BezierPolygonPoints(TKvPoints{{1, 1}}, true, false, 1).empty());
  EXPECT_TRUE(BezierPolygonPoints(TKvPoints{}, true, true, 1).empty());
  // Coincident neighbours count as a chord of 1.
  EXPECT_EQ(BezierPolygonPoints(TKvPoints{{3, 3}, {3, 3}}, false, false, 1).size(), 2u);
  // A closed polygon of two points is allowed.
  EXPECT_FALSE(BezierPolygonPoints(TKvPoints{{0, 0}, {4, 0}}, true, true, 1).empty());
}

TEST(KvGraphicsSplines, ClosedCurveWrapsRound) {
  // The closed Catmull-Rom curve of a square passes through each vertex at the start of its
  // piece, and its first piece leaves the first vertex along the diagonal of its neighbours.
  const TKvPoints Sq = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const TKvPoints C = BezierPolygonPoints(Sq, false, true, 1);
  ASSERT_FALSE(C.empty());
  EXPECT_EQ(C.front(), (TPointF{0, 0}));
  auto Has = [&C](TPointF V) {
    for (const TPointF& P : C)
      if (std::fabs(P.X - V.X) < 1e-4 && std::fabs(P.Y - V.Y) < 1e-4) return true;
    return false;
  };
  EXPECT_TRUE(Has({10, 0}));
  EXPECT_TRUE(Has({10, 10}));
  EXPECT_TRUE(Has({0, 10}));
  // Tangent at the first vertex: (P1 - P3) / 2 = (5, -5), so the curve bulges upwards first.
  EXPECT_LT(C[1].Y, 0);
}

TEST(KvGraphicsSplines, IntegerFormRoundsHalvesToEven) {
  // The open B-spline of (0,0)-(3,0) starts at 0.5 (rounds to 0) and of (0,0)-(9,0) at 1.5 (2).
  EXPECT_EQ(BezierPolygonPoints(TCanvasPoints{{0, 0}, {3, 0}}, true, false, 100).front(), (TPoint{0, 0}));
  EXPECT_EQ(BezierPolygonPoints(TCanvasPoints{{0, 0}, {9, 0}}, true, false, 100).front(), (TPoint{2, 0}));
  // The float form keeps the blended values.
  EXPECT_FLOAT_EQ(BezierPolygonPoints(TKvPoints{{0, 0}, {3, 0}}, true, false, 100).front().X, 0.5f);
  // The integer and float forms agree up to rounding.
  const TCanvasPoints I = BezierPolygonPoints(TCanvasPoints{{0, 0}, {20, 5}, {40, -7}}, false, false, 2);
  const TKvPoints F = BezierPolygonPoints(TKvPoints{{0, 0}, {20, 5}, {40, -7}}, false, false, 2);
  ASSERT_EQ(I.size(), F.size());
  for (std::size_t i = 0; i < I.size(); ++i) {
    EXPECT_LE(std::fabs(I[i].X - F[i].X), 0.5f);
    EXPECT_LE(std::fabs(I[i].Y - F[i].Y), 0.5f);
  }
  // Beyond the Integer range the integer form raises instead of wrapping.
  // (Catmull-Rom overshoots its vertex on the way back down.)
  const Integer Max = 2147483647;
  EXPECT_THROW(BezierPolygonPoints(TCanvasPoints{{Max - 20, 0}, {Max - 10, 0}, {Max, 0}, {Max - 1000, 0}}, false,
                                   false, 1),
               EIntOverflow);
}

TEST(KvGraphicsSplines, DrawingUsesPolygonOrPolylineAndOpacitySwitch) {
  const TCanvasPoints Tri = {{0, 0}, {30, 0}, {15, 20}};
  kv::vcl::TRecordingCanvas C;
  DrawBezierPolygon(&C, Tri, true, true, true, 2, 0.5f);
  DrawBezierPolygon(&C, Tri, true, false, false, 2, 1);
  DrawBezierPolygon(&C, PointsToKvPoints(Tri), false, false, false, 2, 1);
  DrawBezierPolygon(&C, Tri, true, true, true, 2, 0);            // opacity 0: nothing
  DrawBezierPolygon(&C, TCanvasPoints{{1, 1}}, true, false, true, 2, 1);  // no curve: nothing
  ASSERT_EQ(C.Calls().size(), 3u);
  EXPECT_EQ(C.Calls()[0].Name, u"Polygon");
  EXPECT_EQ(C.Calls()[0].Points, BezierPolygonPoints(Tri, true, true, 2));
  EXPECT_EQ(C.Calls()[1].Name, u"Polyline");
  EXPECT_EQ(C.Calls()[1].Points, BezierPolygonPoints(Tri, true, false, 2));
  EXPECT_EQ(C.Calls()[2].Name, u"Polyline");
  EXPECT_EQ(C.Calls()[2].Points, KvPointsToPoints(BezierPolygonPoints(PointsToKvPoints(Tri), false, false, 2)));
}

}  // namespace
