/*
 * Checks arrow drawing through a canvas that records calls instead of painting pixels. Each test
 * draws on its own recording canvas and then reads back the call log, or single calls picked by
 * name, to check points, opacity and colours.
 */
#include "graphics/fmx/KvFmxArrows.h"

#include <gtest/gtest.h>

#include "platform/fmx/RecordingCanvas.h"

using namespace kv;
using namespace kv::gfx::fmx;
using kv::fmx::TRecordingCanvas;

namespace {

TEST(KvFmxArrows, OpacityOnTheLineHeadsAtOne) {
  TRecordingCanvas c;
  DrawArrow(&c, 0, 0, 100, 0, 10, u"", {TArrowOption::aoArrowAtEnd, TArrowOption::aoFillHead}, 1, 0.5f, 0);
  // Calls 1 and 2 are matched against their own text, so this pins the line call and the total of
  // three; the filled head is examined below.
  EXPECT_EQ(c.Log(), (std::vector<std::string>{"DrawLine((0,0),(100,0))@0.5", c.Calls()[1].ToString(),
                                              c.Calls()[2].ToString()}));
  const auto head = c.CallsNamed(u"FillPath");
  ASSERT_EQ(head.size(), 1u);
  EXPECT_EQ(head[0].Opacity, 1);
  // The tip sits at (100, 0). With head size 10 the wings lie 10 back, at x = 90, and 10 to either
  // side.
  EXPECT_EQ(head[0].Points[0], (TPointF{90, -10}));
  EXPECT_EQ(head[0].Points[1], (TPointF{100, 0}));
  EXPECT_EQ(head[0].Points[2], (TPointF{90, 10}));
}

TEST(KvFmxArrows, WideBodyIsExactAndAtOpacityOne) {
  TRecordingCanvas c;
  DrawArrow(&c, 0, 0, 100, 0, 10, u"", {}, 3, 0.5f, 0);
  // Half-widths are exact (1.5), not rounded.
  EXPECT_EQ(c.Log(), (std::vector<std::string>{"DrawLine((0,-1.5),(0,1.5))", "DrawLine((0,1.5),(100,1.5))",
                                              "DrawLine((100,1.5),(100,-1.5))", "DrawLine((100,-1.5),(0,-1.5))"}));
  c.Clear();
  // Start and end coincide, so nothing is recorded, not even the requested caption.
  DrawArrow(&c, 5, 5, 5, 5, 10, u"x", {TArrowOption::aoDrawCaption}, 1, 1, 0);
  EXPECT_TRUE(c.Calls().empty());
}

TEST(KvFmxArrows, CaptionInTextColourOnTheMiddleSegment) {
  TRecordingCanvas c;
  c.GetFill()->SetColor(0xFF00FF00u);
  const std::vector<TPointF> pts{{0, 0}, {10, 0}, {10, 10}};
  DrawArrow(&c, pts, 4, u"a\r\nb", {TArrowOption::aoDrawCaption}, 1, -1, 1, 0xFFFF0000u);
  const auto texts = c.CallsNamed(u"FillText");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].Text, u"a");
  EXPECT_EQ(texts[0].Fill.Color, 0xFFFF0000u);
  EXPECT_EQ(texts[0].Args[0], 10);  // segment 1: from (10, 0) to (10, 10)
  EXPECT_EQ(texts[0].Args[1], 5);
  EXPECT_EQ(texts[1].Args[1], 21);  // one text height (16) below
  // The caption's red is temporary: the fill colour set before the call is back afterwards.
  EXPECT_EQ(c.GetFill()->GetColor(), 0xFF00FF00u);
}

}  // namespace
