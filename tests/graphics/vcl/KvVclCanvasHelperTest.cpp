#include "graphics/vcl/KvVclCanvasHelper.h"

#include <gtest/gtest.h>

#include "platform/vcl/RecordingCanvas.h"

using namespace kv;
using namespace kv::gfx::vcl;
using kv::vcl::TRecordingCanvas;

TEST(KvVclCanvasHelper, LinesRoundFloatPointsHalfToEven) {
  TRecordingCanvas c;
  const TVclCanvasHelper h(&c);
  h.DrawLine(TPointF{0.5f, 0.5f}, TPointF{1.5f, 2.5f});
  h.DrawLine(TPoint{3, 4}, TPoint{-5, 6});
  EXPECT_EQ(c.Log(), (std::vector<std::string>{"MoveTo(0,0)", "LineTo(2,2)", "MoveTo(3,4)", "LineTo(-5,6)"}));
}

TEST(KvVclCanvasHelper, PolygonsAndPolylinesOfFloatPoints) {
  TRecordingCanvas c;
  const TVclCanvasHelper h(&c);
  h.Polygon({{0.4f, 1.6f}, {2.5f, 3.5f}, {-1.5f, 0}});
  h.Polyline({{1, 1}, {2.6f, 2}});
  h.Polygon({});
  h.Polyline({});
  EXPECT_EQ(c.Log(), (std::vector<std::string>{"Polygon((0,2),(2,4),(-2,0))", "Polyline((1,1),(3,2))", "Polygon()",
                                               "Polyline()"}));
}

TEST(KvVclCanvasHelper, PenWidthReadsAndWritesThePen) {
  TRecordingCanvas c;
  const TVclCanvasHelper h(&c);
  h.SetPenWidth(3);
  EXPECT_EQ(h.GetPenWidth(), 3);
  EXPECT_EQ(c.GetPen()->GetWidth(), 3);
}
