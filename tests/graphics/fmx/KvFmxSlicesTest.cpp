/*
 * Checks pie and donut slices by their recorded points and by rendered pixels. A slice is one
 * figure, first filled and then outlined at the same opacity, and a slice without sweep or area
 * makes no canvas call. Angles start at the right-hand end and grow counter-clockwise.
 */
#include "graphics/fmx/KvFmxSlices.h"

#include <gtest/gtest.h>

#include "platform/fmx/Bitmap.h"
#include "platform/fmx/RecordingCanvas.h"

using namespace kv;
using namespace kv::gfx::fmx;
using kv::fmx::TRecordingCanvas;

namespace {

TEST(KvFmxSlices, FilledThenOutlinedAtTheOpacity) {
  TRecordingCanvas c;
  DrawPieSlice(&c, {0, 0, 100, 50}, 0, 90, 0, 0.5f);
  ASSERT_EQ(c.Calls().size(), 2u);
  EXPECT_EQ(c.Calls()[0].Name, u"FillPath");
  EXPECT_EQ(c.Calls()[1].Name, u"DrawPath");
  EXPECT_EQ(c.Calls()[0].Opacity, 0.5f);
  // From the centre to the right-hand end, counter-clockwise up to the top.
  const auto& p = c.Calls()[0].Points;
  EXPECT_EQ(p[0], (TPointF{50, 25}));
  EXPECT_NEAR(p[1].X, 100, 1e-4);
  EXPECT_NEAR(p[1].Y, 25, 1e-4);
  // The last entry only brings the figure back to its start, so the arc's end is the one before
  // it.
  EXPECT_NEAR(p[p.size() - 2].X, 50, 1e-3);
  EXPECT_NEAR(p[p.size() - 2].Y, 0, 1e-3);

  c.Clear();
  DrawDonutSlice(&c, {0, 0, 200, 200}, 0, 90, 0, 0.5, 1, 0.25f);
  ASSERT_EQ(c.Calls().size(), 2u);
  EXPECT_EQ(c.Calls()[1].Opacity, 0.25f);
  EXPECT_NEAR(c.Calls()[0].Points[0].X, 200, 1e-3);  // outer radius at 0 degrees
}

TEST(KvFmxSlices, NothingForEqualAnglesOrNoArea) {
  TRecordingCanvas c;
  DrawPieSlice(&c, {0, 0, 100, 50}, 30, 30, 0, 1);
  // This rectangle has no width, and the last one below has no height.
  DrawPieSlice(&c, {0, 0, 0, 50}, 0, 90, 0, 1);
  DrawDonutSlice(&c, {0, 0, 100, 100}, 45, 45, 0, 0.5, 1, 1);
  DrawDonutSlice(&c, {0, 10, 100, 10}, 0, 90, 0, 0.5, 1, 1);
  EXPECT_TRUE(c.Calls().empty());
}

TEST(KvFmxSlices, SizeRatioShrinksAboutTheCentre) {
  TRecordingCanvas c;
  // The ratio 0.5 halves the radius of 50 to 25, so the arc starts at x = 50 + 25 = 75 while the
  // centre stays.
  DrawPieSlice(&c, {0, 0, 100, 100}, 0, 90, 0.5, 0, 1);
  EXPECT_EQ(c.Calls()[0].Points[0], (TPointF{50, 50}));
  EXPECT_NEAR(c.Calls()[0].Points[1].X, 75, 1e-4);
}

TEST(KvFmxSlices, RenderedPieAtHalfOpacity) {
  kv::fmx::TBitmap bmp(40, 40);
  kv::fmx::TCanvas& c = *bmp.GetCanvas();
  c.Clear(0xFFFFFFFFu);
  c.GetFill()->SetColor(0xFF0000FFu);
  c.GetStroke()->SetKind(kv::fmx::TBrushKind::None);
  DrawPieSlice(&c, {0, 0, 40, 40}, 0, 90, 0, 0.5f);
  const auto in = kv::fmx::TAlphaColorRec::From(bmp.GetPixel(28, 12));  // upper right quarter
  // Blue at half opacity over white halves the red channel to about 128; the blue channel is 255
  // in both colours and stays so.
  EXPECT_NEAR(in.R, 128, 4);
  EXPECT_EQ(in.B, 255);
  EXPECT_EQ(bmp.GetPixel(12, 28), 0xFFFFFFFFu);  // lower left: untouched
}

}  // namespace
