// The FMX build's spline drawing: the curve goes through the FMX canvas helper at the given
// opacity, the integer form rounding the curve's points.
#include "graphics/drawing/KvGraphicsSplines.h"

#include <gtest/gtest.h>

#include "platform/fmx/RecordingCanvas.h"

using namespace kv;
using namespace kv::gfx::fmx;
using kv::fmx::TRecordingCanvas;

namespace {

// The expected points come from BezierPolygonPoints with the same points, flags and last number as
// the drawing call, so the test compares drawing with calculation and holds no fixed coordinates.
// Both the outline and the fill must carry the full curve.
TEST(KvFmxSplines, FilledCurveIsOnePolygonPathAtTheOpacity) {
  const TKvPoints Tri = {{0, 0}, {30, 0}, {15, 20}};
  const TKvPoints Curve = BezierPolygonPoints(Tri, true, true, 2);
  TRecordingCanvas C;
  DrawBezierPolygon(&C, Tri, true, true, true, 2, 0.5f);
  // A wrong count stops the test here, before Calls()[1] is read.
  ASSERT_EQ(C.Calls().size(), 2u);
  EXPECT_EQ(C.Calls()[0].Name, u"DrawPath");  // outline, then fill
  EXPECT_EQ(C.Calls()[1].Name, u"FillPath");
  for (const auto& Call : C.Calls()) {
    EXPECT_EQ(Call.Opacity, 0.5f);
    // The polygon's points, then the line back to the first.
    ASSERT_EQ(Call.Points.size(), Curve.size() + 1);
    for (std::size_t i = 0; i < Curve.size(); ++i) EXPECT_EQ(Call.Points[i], Curve[i]) << i;
    EXPECT_EQ(Call.Points.back(), Curve.front());
  }
}

TEST(KvFmxSplines, IntegerCurveIsRoundedAndDrawnAsLines) {
  const std::vector<TPoint> Tri = {{0, 0}, {30, 0}, {15, 20}};
  const std::vector<TPoint> Curve = BezierPolygonPoints(Tri, false, false, 3);
  const TKvPoints Float = BezierPolygonPoints(TKvPoints{{0, 0}, {30, 0}, {15, 20}}, false, false, 3);
  // The loop indexes both lists with one counter, so unequal sizes must end the test first.
  ASSERT_EQ(Curve.size(), Float.size());
  for (std::size_t i = 0; i < Curve.size(); ++i) {
    EXPECT_EQ(Curve[i].X, RoundToInteger(Float[i].X)) << i;
    EXPECT_EQ(Curve[i].Y, RoundToInteger(Float[i].Y)) << i;
  }
  TRecordingCanvas C;
  DrawBezierPolygon(&C, Tri, false, false, false, 3, 1);
  const auto Lines = C.CallsNamed(u"DrawLine");
  // An open curve of n points gives n - 1 lines, each starting where the one before ended. The
  // total checked next shows that nothing but lines was recorded.
  ASSERT_EQ(Lines.size(), Curve.size() - 1);
  EXPECT_EQ(C.Calls().size(), Lines.size());
  for (std::size_t i = 0; i < Lines.size(); ++i) {
    EXPECT_EQ(Lines[i].Points[0], (TPointF{static_cast<Single>(Curve[i].X), static_cast<Single>(Curve[i].Y)})) << i;
    EXPECT_EQ(Lines[i].Points[1], (TPointF{static_cast<Single>(Curve[i + 1].X), static_cast<Single>(Curve[i + 1].Y)}))
        << i;
  }
}

// One canvas serves all four calls, so a single recorded call fails the test. The first two have
// opacity 0 and -1, the last two have one point and none at full opacity.
TEST(KvFmxSplines, NoOpacityOrNoCurveDrawsNothing) {
  TRecordingCanvas C;
  DrawBezierPolygon(&C, TKvPoints{{0, 0}, {30, 0}, {15, 20}}, true, true, true, 2, 0);
  DrawBezierPolygon(&C, std::vector<TPoint>{{0, 0}, {30, 0}}, true, false, false, 2, -1);
  DrawBezierPolygon(&C, TKvPoints{{1, 1}}, true, false, true, 2, 1);
  DrawBezierPolygon(&C, std::vector<TPoint>{}, true, false, true, 2, 1);
  EXPECT_TRUE(C.Calls().empty());
}

}  // namespace
