/*
 * Checks how a position within a range becomes a number of reached segments, and how bars, circles
 * and pies draw those segments. The drawing functions run on a recording canvas, so the number of
 * calls shows which segments were drawn and the arguments show where.
 */
#include "graphics/fmx/KvFmxProgress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "graphics/fmx/KvFmxShapes.h"
#include "platform/fmx/RecordingCanvas.h"

using namespace kv;
using namespace kv::gfx::fmx;
using kv::fmx::TRecordingCanvas;

namespace {

const std::vector<TAlphaColor> kTwo{0xFF000000u, 0xFF0000FFu};

TEST(KvFmxProgress, ReachedSegmentsAreClamped) {
  EXPECT_EQ(ProgressReachedSegments(50, 0, 100, 10), 5);
  EXPECT_EQ(ProgressReachedSegments(100, 0, 100, 10), 10);
  // An empty range counts as complete, even with a position below it, so there is no division by
  // zero. Positions outside a normal range are held between 0 and the segment count.
  EXPECT_EQ(ProgressReachedSegments(5, 7, 7, 10), 10);
  EXPECT_EQ(ProgressReachedSegments(500, 0, 100, 10), 10);
  EXPECT_EQ(ProgressReachedSegments(-5, 0, 100, 10), 0);
  EXPECT_EQ(ProgressReachedSegments(50, 0, 100, 0), 0);
}

TEST(KvFmxProgress, BarBoxesInBothDirections) {
  TRecordingCanvas c;
  // All three segments are reached, and each box is 90 / 3 = 30 wide, so the last one runs from 60
  // to 90.
  ProgressRect(&c, {0, 0, 90, 10}, 0, 100, 0, 100, kTwo, false, 3, TKvShapeType::sRect, TKvShapeOrientation::soUp,
               false, 0, 0, TProgressOrientation::poHorizontal, TProgressDirection::pdForward,
               TProgressDisplayType::dtAllProgress);
  const auto boxes = c.CallsNamed(u"FillRect");
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].ToString(), "FillRect(0,0,30,10,0,0)");
  EXPECT_EQ(boxes[2].ToString(), "FillRect(60,0,90,10,0,0)");
  EXPECT_EQ(boxes[0].Fill.Color, kTwo[0]);
  c.Clear();
  ProgressRect(&c, {0, 0, 90, 10}, 0, 100, 0, 100, kTwo, false, 3, TKvShapeType::sRect, TKvShapeOrientation::soUp,
               false, 0, 0, TProgressOrientation::poHorizontal, TProgressDirection::pdBackward,
               TProgressDisplayType::dtCurrentProgress);
  ASSERT_EQ(c.Calls().size(), 1u);
  EXPECT_EQ(c.Calls()[0].ToString(), "FillRect(0,0,30,10,0,0)");  // only the last reached box
  // The segment's colour must not stay behind in the canvas's fill.
  EXPECT_EQ(c.GetFill()->GetColor(), 0xFFFFFFFFu);
}

TEST(KvFmxProgress, CircleBoxesAreNotTruncated) {
  TRecordingCanvas c;
  // A quarter of the range reaches one of four segments, hence a single box.
  ProgressCircle(&c, {0, 0, 100, 100}, 0, 25, 0, 100, kTwo, true, 4, TKvShapeType::sRect, TKvShapeOrientation::soUp,
                 false, 0, 0, TProgressDirection::pdForward, TProgressDisplayType::dtAllProgress);
  ASSERT_EQ(c.Calls().size(), 1u);
  // The box side is the circumference divided by the segment count, about 78.54, which puts its
  // left edge near 10.73. The tolerance is tight enough to reject whole numbers.
  const double sw = 100 * std::numbers::pi / 4;
  const auto& a = c.Calls()[0].Args;
  EXPECT_NEAR(a[0], (100 - sw) / 2, 1e-3);
  EXPECT_NEAR(a[1], 0, 1e-3);
  EXPECT_NEAR(a[2] - a[0], sw, 1e-3);
}

TEST(KvFmxProgress, PieSkipsSweepsTheSpacingUsesUp) {
  TRecordingCanvas c;
  // Each of the four segments has 360 / 4 = 90 degrees. A spacing of 90 leaves nothing to draw,
  // while the spacing of 10 below leaves 80 for each.
  ProgressPie(&c, {0, 0, 100, 100}, 0, 100, 0, 100, kTwo, false, 4, 90, TProgressDirection::pdForward,
              TProgressDisplayType::dtAllProgress);
  EXPECT_TRUE(c.Calls().empty());
  ProgressPie(&c, {0, 0, 100, 100}, 0, 100, 0, 100, kTwo, false, 4, 10, TProgressDirection::pdForward,
              TProgressDisplayType::dtAllProgress);
  EXPECT_EQ(c.CallsNamed(u"FillPath").size(), 4u);
  EXPECT_EQ(c.Calls()[0].Opacity, 1);
  ProgressPie(&c, {0, 0, 100, 100}, 0, 100, 0, 100, {}, false, 4, 10, TProgressDirection::pdForward,
              TProgressDisplayType::dtAllProgress);
  // The canvas was not cleared, so a count still at 4 means that an empty colour list drew
  // nothing.
  EXPECT_EQ(c.CallsNamed(u"FillPath").size(), 4u);
}

}  // namespace
