/*
 * Runs DrawArrow on a canvas that records its calls as text and compares that log with the
 * expected one, so the order of drawing is checked along with the coordinates. Single arrows come
 * first, then captions, then arrows along a list of points. One canvas often serves several calls
 * and is cleared where a fresh log is needed.
 */
#include "graphics/drawing/KvGraphicsArrows.h"

#include <gtest/gtest.h>

#include "platform/vcl/RecordingCanvas.h"
#include "tests/graphics/DrawingTestKit.h"

using namespace kv;
using namespace kv::gfx::vcl;
using kv::vcl::TRecordingCanvas;
using Log = std::vector<std::string>;
using O = TArrowOption;

// A line width of 1 gives a plain line, while 4 gives an outline two units to either side of the
// axis. The wings of a head lie one head size back from the tip and one to each side: for the tip
// (100,0) and size 10, (90,-10) and (90,10).
TEST(KvGraphicsArrows, LineBodyAndHeadPoints) {
  const struct {
    TArrowOptions Options;
    Integer LineWidth;
    Log Calls;
  } cases[] = {
      {{O::aoArrowAtEnd, O::aoFillHead}, 1, {"MoveTo(0,0)", "LineTo(100,0)", "Polygon((90,-10),(100,0),(90,10))"}},
      {{O::aoArrowAtEnd, O::aoClosedHead}, 1,
       {"MoveTo(0,0)", "LineTo(100,0)", "Polyline((90,-10),(100,0),(90,10),(90,-10))"}},
      {{O::aoArrowAtEnd}, 1, {"MoveTo(0,0)", "LineTo(100,0)", "Polyline((90,-10),(100,0),(90,10))"}},
      {{}, 4, {"Polyline((0,-2),(0,2),(100,2),(100,-2),(0,-2))"}},
      // With heads the body starts a line width in and ends a head size short.
      {{O::aoArrowAtStart, O::aoArrowAtEnd, O::aoFillHead}, 4,
       {"Polygon((4,-2),(4,2),(90,2),(90,-2),(4,-2))", "Polygon((10,-10),(0,0),(10,10))",
        "Polygon((90,-10),(100,0),(90,10))"}},
  };
  for (const auto& k : cases) {
    TRecordingCanvas c;
    DrawArrow(&c, 0, 0, 100, 0, 10, u"", k.Options, k.LineWidth, 1);
    EXPECT_EQ(c.Log(), k.Calls) << k.Options.Bits() << " " << k.LineWidth;
  }
  TRecordingCanvas diagonal;
  DrawArrow(&diagonal, 0, 0, 30, 40, 5, u"", {O::aoArrowAtEnd}, 1, 1);
  // u = (0.6, 0.8), n = (0.8, -0.6): base (27, 36), k = (4, -3).
  EXPECT_EQ(diagonal.Log().back(), "Polyline((31,33),(30,40),(23,39))");
}

TEST(KvGraphicsArrows, CaptionLinesAtTheMidpointWithAClearBrush) {
  TRecordingCanvas c;
  c.GetBrush()->SetColor(kv::vcl::clAqua);
  DrawArrow(&c, 0, 0, 101, 51, 10, u"a\r\nb", {O::aoDrawCaption}, 1, 1);
  // The exact midpoint is (50.5, 25.5), and the second caption line lies 16 lower. The text comes
  // before the line.
  EXPECT_EQ(c.Log(), (Log{"TextOut(50,25,\"a\")", "TextOut(50,41,\"b\")", "MoveTo(0,0)", "LineTo(101,51)"}));
  EXPECT_EQ(c.Calls()[0].Brush.Style, kv::vcl::TBrushStyle::bsClear);
  EXPECT_EQ(c.GetBrush()->GetStyle(), kv::vcl::TBrushStyle::bsSolid);
  EXPECT_EQ(c.GetBrush()->GetColor(), kv::vcl::clAqua);

  c.Clear();
  DrawArrow(&c, 0, 0, 10, 10, 3, u"text", {}, 1, 1);
  EXPECT_EQ(c.Log(), (Log{"MoveTo(0,0)", "LineTo(10,10)"}));
  EXPECT_EQ(c.GetBrush()->GetStyle(), kv::vcl::TBrushStyle::bsSolid);

  c.Clear();
  // Equal end points give the arrow no direction, so even the caption is left out.
  DrawArrow(&c, 5, 5, 5, 5, 3, u"text", {O::aoDrawCaption, O::aoArrowAtEnd}, 1, 1);
  EXPECT_TRUE(c.Calls().empty());
}

TEST(KvGraphicsArrows, PolylineArrowsSplitHeadsAndCaptionOverTheSegments) {
  const TCanvasPoints points{{0, 0}, {10, 0}, {10, 10}};
  const TArrowOptions all{O::aoArrowAtStart, O::aoArrowAtEnd, O::aoDrawCaption};
  TRecordingCanvas c;
  DrawArrow(&c, points, 2, u"c", all, 1, -1, 1);
  EXPECT_EQ(c.Log(), (Log{"MoveTo(0,0)", "LineTo(10,0)", "Polyline((2,-2),(0,0),(2,2))", "TextOut(10,5,\"c\")",
                          "MoveTo(10,0)", "LineTo(10,10)", "Polyline((12,8),(10,10),(8,8))"}));
  // Segment 5 does not exist, and the caption falls back to the second piece, at x = 10.
  for (const Integer segment : {0, 5}) {
    c.Clear();
    DrawArrow(&c, points, 2, u"c", all, 1, segment, 1);
    EXPECT_EQ(c.CallsNamed(u"TextOut").size(), 1u);
    EXPECT_EQ(c.CallsNamed(u"TextOut")[0].Args[0], segment == 0 ? 5 : 10);
  }
  c.Clear();
  DrawArrow(&c, points, 2, u"c", all, 1, -2, 1);
  EXPECT_TRUE(c.CallsNamed(u"TextOut").empty());
  c.Clear();
  // Coordinates are rounded: 0.6 gives 1 and 9.5 gives 10. The next two calls have fewer than two
  // points and add nothing.
  DrawArrow(&c, TKvPoints{{0.4f, 0.6f}, {9.5f, 0}}, 2, u"", {}, 1, -1, 1);
  DrawArrow(&c, TKvPoints{{1, 1}}, 2, u"", {}, 1, -1, 1);
  DrawArrow(&c, TCanvasPoints{}, 2, u"", {}, 1, -1, 1);
  EXPECT_EQ(c.Log(), (Log{"MoveTo(0,1)", "LineTo(10,0)"}));
}
