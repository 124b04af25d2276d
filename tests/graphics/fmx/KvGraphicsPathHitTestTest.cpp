// The FMX build's path outlines: the same hit tests and outline figures as the model's, on a
// path that notifies per point.
#include "graphics/KvGraphicsPathData.h"

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::gfx::fmx;
using K = TKvPathPointKind;

namespace {

TEST(KvFmxPathHitTest, OutlineHitTestFollowsLinesAndCurves) {
  TKvPathData Line;
  Line.MoveTo({0, 0});
  EXPECT_FALSE(Line.PointInPathOutline(0, 0, 4));  // fewer than 2 points
  Line.LineTo({10, 0});
  EXPECT_TRUE(Line.PointInPathOutline(5, 1, 4));
  EXPECT_FALSE(Line.PointInPathOutline({5, 3}, 4));
  EXPECT_FALSE(Line.PointInPathOutline(12, 0, 4));  // no caps
  EXPECT_EQ(Line.GetCount(), 2);                    // not changed
  TKvPathData Circle;
  Circle.AddEllipse({0, 0, 100, 100});
  EXPECT_TRUE(Circle.PointInPathOutline(50 + 35.36f, 50 + 35.36f, 2));
  EXPECT_FALSE(Circle.PointInPathOutline(50, 50, 2));
}

TEST(KvFmxPathHitTest, OutlineAddsOneRectanglePerSegmentInOneNotification) {
  TKvPathData Line;
  Line.MoveTo({0, 0});
  Line.LineTo({10, 0});
  TKvPathData Out;
  int Changes = 0;
  Out.SetOnChanged([&Changes](TObject*) { ++Changes; });
  Out.AddPathOutline(&Line, 2);
  EXPECT_EQ(Changes, 1);
  const std::vector<std::pair<K, TPointF>> Expected = {
      {K::ppMoveTo, {0, -1}}, {K::ppLineTo, {0, 1}}, {K::ppLineTo, {10, 1}}, {K::ppLineTo, {10, -1}}, {K::ppClose, {0, -1}}};
  ASSERT_EQ(Out.GetCount(), 5);
  for (Integer i = 0; i < 5; ++i) {
    EXPECT_EQ(Out.GetPoint(i).Kind, Expected[static_cast<std::size_t>(i)].first) << i;
    EXPECT_EQ(PointOf(Out.GetPoint(i)), Expected[static_cast<std::size_t>(i)].second) << i;
  }
  EXPECT_TRUE(Out.PointInPath(5, 0.5f));
  EXPECT_FALSE(Out.PointInPath(5, 1.5f));
}

}  // namespace
