#include "platform/fmx/PathData.h"

#include <gtest/gtest.h>

#include "platform/rtl/Exceptions.h"

namespace kv::fmx {
namespace {

TEST(FmxPathData, BuildsAndNotifiesPerOperation) {
  TPathData p;
  int events = 0;
  p.SetOnChanged([&](TObject*) { ++events; });
  p.MoveTo({1, 2});
  p.LineToRel({2, 0});
  p.CurveTo({4, 4}, {5, 5}, {6, 2});
  p.SmoothCurveTo({8, 0}, {9, 2});
  p.ClosePath();
  EXPECT_EQ(events, 5);
  ASSERT_EQ(p.GetCount(), 9);
  EXPECT_EQ(p.GetPoint(1).Point, (TPointF{3, 2}));
  // The smooth curve mirrors the previous control point about the current point.
  EXPECT_EQ(p.GetPoint(5).Point, (TPointF{7, -1}));
  EXPECT_EQ(p.GetPoint(8).Kind, TPathPointKind::Close);
  EXPECT_EQ(p.GetPoint(8).Point, (TPointF{1, 2}));
  EXPECT_EQ(p.LastPoint(), (TPointF{1, 2}));
  EXPECT_THROW(p.GetPoint(9), EListError);
}

TEST(FmxPathData, SmoothCurveAfterAMoveStartsAtTheCurrentPoint) {
  TPathData p;
  p.MoveTo({0, 0});
  p.LineTo({10, 0});
  p.MoveTo({20, 20});
  p.SmoothCurveTo({30, 30}, {40, 20});
  EXPECT_EQ(p.GetPoint(3).Point, (TPointF{20, 20}));
}

TEST(FmxPathData, ArcsTurnClockwiseInQuarterPieces) {
  TPathData p;
  p.AddArc({0, 0}, {10, 10}, 0, 90);
  ASSERT_EQ(p.GetCount(), 4);
  EXPECT_EQ(p.GetPoint(0).Kind, TPathPointKind::MoveTo);
  EXPECT_NEAR(p.GetPoint(0).Point.X, 10, 1e-4);
  EXPECT_NEAR(p.GetPoint(3).Point.Y, 10, 1e-4);  // y grows downwards: clockwise on screen
  TPathData full;
  full.AddArc({0, 0}, {10, 10}, 0, 360);
  EXPECT_EQ(full.GetCount(), 13);
  TPathData none;
  none.AddArc({0, 0}, {10, 10}, 0, 0);
  EXPECT_EQ(none.GetCount(), 0);
}

TEST(FmxPathData, BoundsTransformsAndFlattening) {
  TPathData p;
  p.AddEllipse({0, 0, 20, 10});
  const TRectF b = p.GetBounds();
  EXPECT_EQ(b, (TRectF{0, 0, 20, 10}));
  p.Translate(5, 5);
  EXPECT_EQ(p.GetBounds(), (TRectF{5, 5, 25, 15}));
  p.FitToRect({0, 0, 40, 40});
  EXPECT_NEAR(p.GetBounds().Right, 40, 1e-3);
  int events = 0;
  p.SetOnChanged([&](TObject*) { ++events; });
  p.Flatten(0.5f);
  EXPECT_EQ(events, 1);
  for (const TPathPoint& q : p.Points()) EXPECT_NE(q.Kind, TPathPointKind::CurveTo);
  TPolygon poly;
  const TPointF size = p.FlattenToPolygon(poly);
  EXPECT_GT(poly.size(), 8u);
  EXPECT_NEAR(size.X, 40, 1e-3);
}

// After a close the pen is back at the figure's start: the next line begins a figure there.
TEST(FmxPathData, ALineAfterACloseStartsAtTheFiguresStart) {
  TPathData p;
  p.MoveTo({10, 10});
  p.LineTo({20, 20});
  p.ClosePath();
  p.LineTo({30, 10});
  TPolygon poly;
  p.FlattenToPolygon(poly);
  EXPECT_EQ(poly, (TPolygon{{10, 10}, {20, 20}, {10, 10}, ClosePolygon, {10, 10}, {30, 10}}));
}

// Each curve is capped, and so are all the curves of one flattening together: sixteen curves a
// billion units long flatten to a bounded number of points (the rest become their chords).
TEST(FmxPathData, FlatteningManyHugeCurvesStaysBounded) {
  TPathData p;
  p.MoveTo({0, 0});
  for (int i = 0; i < 16; ++i) p.CurveTo({1e9f, 1e9f}, {-1e9f, 1e9f}, {0, 0});
  TPolygon poly;
  p.FlattenToPolygon(poly);
  EXPECT_LE(poly.size(), (std::size_t{1} << 22) + 64);
  p.Flatten(0.5f);
  EXPECT_LE(p.Points().size(), (std::size_t{1} << 22) + 64);
}

TEST(FmxPathData, RectangleCornersAndAssign) {
  TPathData p;
  p.AddRectangle({0, 0, 10, 10}, 0, 0, AllCorners);
  EXPECT_EQ(p.GetCount(), 5);  // move, three lines, close
  TPathData r;
  r.AddRectangle({0, 0, 10, 10}, 2, 2, {TCorner::TopLeft});
  EXPECT_EQ(r.GetPoint(1).Kind, TPathPointKind::CurveTo);
  TPathData copy;
  copy.Assign(&r);
  EXPECT_EQ(copy.Points(), r.Points());
}

}  // namespace
}  // namespace kv::fmx
