/*
 * Checks the canvas that stores drawing calls instead of painting them. Each call is kept with the
 * brush, stroke, matrix and opacity in force and can be read as a text line or as a record.
 */
#include "platform/fmx/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kv::fmx {
namespace {

TEST(FmxRecordingCanvas, RecordsCallsWithState) {
  TRecordingCanvas c;
  c.GetFill()->SetColor(TAlphaColors::Red);
  c.SetStrokeThickness(2.5f);
  c.SetMatrix(MatrixTranslation(3, 4));
  c.DrawLine({0, 0}, {5, 5}, 0.5f);
  c.FillRect({1, 2, 3, 4}, 0, 0, AllCorners, 1);
  c.DrawPolygon({{0, 0}, {1, 1}}, 1);
  c.FillText({0, 0, 10, 10}, u"Hi", false, 1, {}, TTextAlign::Leading, TTextAlign::Center);
  // An opacity below 1 is written after the call, as in @0.5; at 1 it is left out.
  EXPECT_EQ(c.Log(), (std::vector<std::string>{"DrawLine((0,0),(5,5))@0.5", "FillRect(1,2,3,4,0,0)",
                                              "DrawPolygon((0,0),(1,1))", "FillText(0,0,10,10,0,0,1,0,\"Hi\")"}));
  const TCanvasCall& line = c.Calls()[0];
  EXPECT_EQ(line.Fill.Color, TAlphaColors::Red);
  EXPECT_EQ(line.Stroke.Thickness, 2.5f);
  // The x part of the translation by (3, 4).
  EXPECT_EQ(line.Matrix.m31, 3);
  EXPECT_EQ(c.CallsNamed(u"FillRect").size(), 1u);
}

TEST(FmxRecordingCanvas, OpacityIsClampedAndClipNarrows) {
  TRecordingCanvas c;
  c.DrawLine({0, 0}, {1, 1}, 2);
  c.DrawLine({0, 0}, {1, 1}, std::nanf(""));
  EXPECT_EQ(c.Calls()[0].Opacity, 1);
  // NaN has no place in the range 0 to 1 and is recorded as 0, so nothing would show.
  EXPECT_EQ(c.Calls()[1].Opacity, 0);
  c.IntersectClipRect({0, 0, 50, 50});
  c.IntersectClipRect({25, -5, 75, 25});
  // The overlap takes the larger left and top, 25 and 0, and the smaller right and bottom, 50 and
  // 25.
  EXPECT_EQ(c.GetClipState(), (TRectF{25, 0, 50, 25}));
}

}  // namespace
}  // namespace kv::fmx
