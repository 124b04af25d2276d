#include "graphics/fmx/KvFmxGradients.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "graphics/fmx/KvFmxCompositing.h"
#include "platform/fmx/Bitmap.h"
#include "platform/fmx/RecordingCanvas.h"

using namespace kv;
using namespace kv::gfx::fmx;
using kv::fmx::TAlphaColorRec;
using kv::fmx::TGradientPoint;
using kv::fmx::TRecordingCanvas;

namespace {

constexpr TAlphaColor Red = 0xFFFF0000u, Blue = 0xFF0000FFu, Lime = 0xFF00FF00u;

TEST(KvFmxGradients, StopsForThreeOneAndNoColours) {
  kv::fmx::TGradient g;
  const TAlphaColor three[] = {Red, Lime, Blue};
  SetGradientColors(g, three, 2);
  EXPECT_EQ(g.GetPoints(), (std::vector<TGradientPoint>{{Red, 0}, {Lime, 0.5f}, {Blue, 1}}));
  SetGradientColors(g, three, 0);
  EXPECT_EQ(g.GetPoints(), (std::vector<TGradientPoint>{{Red, 0}}));
  SetGradientColors(g, three, -1);
  EXPECT_EQ(g.GetCount(), 0);

  // No colours draw nothing; the fill is left as it was.
  TRecordingCanvas c;
  DrawGradient(&c, {0, 0, 10, 10}, three, -1, kv::fmx::TGradientStyle::Linear, {0, 0}, {1, 0}, true, 1);
  LineGradient(&c, {0, 0, 10, 10}, three, -1, 4, TGradientOrientation::diHorizontal, 1);
  EXPECT_TRUE(c.Calls().empty());
  EXPECT_EQ(c.GetFill()->GetKind(), kv::fmx::TBrushKind::Solid);
}

TEST(KvFmxGradients, NativeGradientForNarrowBandsAndStateRestored) {
  TRecordingCanvas c;
  const TAlphaColor two[] = {Red, Blue};
  LineGradient(&c, {0, 0, 100, 10}, two, 1, 1, TGradientOrientation::diVertical, 0.5f);
  ASSERT_EQ(c.Calls().size(), 1u);
  const auto& call = c.Calls()[0];
  EXPECT_EQ(call.ToString(), "FillRect(0,0,100,10,0,0)@0.5");
  EXPECT_EQ(call.Fill.Kind, kv::fmx::TBrushKind::Gradient);
  EXPECT_EQ(call.Fill.StopPosition, (TPointF{0, 1}));
  EXPECT_EQ(c.GetFill()->GetKind(), kv::fmx::TBrushKind::Solid);
  EXPECT_EQ(c.GetFill()->GetGradient()->GetCount(), 0);

  c.Clear();
  const TAlphaColor three[] = {Red, Lime, Blue};
  DirectionGradient(&c, {0, 0, 10, 10}, three, 2, TGradientDirection::gdDownLeft, 4, 1);
  ASSERT_EQ(c.Calls().size(), 1u);
  EXPECT_EQ(c.Calls()[0].Fill.StartPosition, (TPointF{1, 0}));  // first colour at the top right
  EXPECT_EQ(c.Calls()[0].Fill.StopPosition, (TPointF{0, 1}));
  EXPECT_EQ(c.Calls()[0].Fill.Stops.size(), 3u);
}

TEST(KvFmxGradients, BandsStepAllFourChannelsAndStopAtTheFarEdge) {
  TRecordingCanvas c;
  const TAlphaColor two[] = {0x00FF0000u, 0xFF0000FFu};  // transparent red to opaque blue
  LineGradient(&c, {100, 0, 0, 10}, two, 1, 25, TGradientOrientation::diHorizontal, 1);  // reversed
  const auto bands = c.CallsNamed(u"FillRect");
  ASSERT_EQ(bands.size(), 4u);  // 0, 25, 50, 75: none at the far edge
  EXPECT_EQ(bands[3].Args[2], 100);
  for (size_t i = 0; i < bands.size(); ++i) {
    const auto col = TAlphaColorRec::From(bands[i].Fill.Color);
    const int expected = static_cast<int>(i) * 255 / 4;
    EXPECT_NEAR(col.A, expected, 1) << i;
    EXPECT_NEAR(col.B, expected, 1) << i;
    EXPECT_NEAR(col.R, 255 - expected, 1) << i;
    EXPECT_EQ(bands[i].Args[0], 25.0 * static_cast<double>(i));
  }
  EXPECT_EQ(c.GetFill()->GetColor(), 0xFFFFFFFFu);

  // A band width that makes no progress in single precision still ends.
  c.Clear();
  LineGradient(&c, {1e9f, 0, 1e9f + 512, 10}, two, 1, 2, TGradientOrientation::diHorizontal, 1);
  EXPECT_LE(c.Calls().size(), 1u);
}

TEST(KvFmxGradients, NoAreaDrawsNothingButAnEdgeAtZeroStillDraws) {
  TRecordingCanvas c;
  const TAlphaColor two[] = {Red, Blue};
  EllipseGradient(&c, {0, 0, 0, 10}, two, 1, 4, 1);
  EllipseGradient(&c, {5, 5, 20, 5}, 0.5f, 0.5f, two, 1, 4, 1);
  RectGradient(&c, {10, 0, 10, 10}, two, 1, 4, 1);
  EXPECT_TRUE(c.Calls().empty());
  // Moved onto the canvas: only what reaches the canvas is drawn.
  c.SetMatrix(kv::fmx::MatrixTranslation(30, 30));
  EllipseGradient(&c, {-20, -20, 0, 0}, two, 1, 4, 1);
  EXPECT_FALSE(c.Calls().empty());

  // A reversed rectangle paints as the normal one.
  for (const bool centred : {false, true}) {
    TRecordingCanvas normal, reversed;
    if (centred) {
      EllipseGradient(&normal, {0, 0, 40, 20}, 0.25f, 0.5f, two, 1, 4, 1);
      EllipseGradient(&reversed, {40, 20, 0, 0}, 0.25f, 0.5f, two, 1, 4, 1);
    } else {
      EllipseGradient(&normal, {0, 0, 40, 20}, two, 1, 4, 1);
      EllipseGradient(&reversed, {40, 20, 0, 0}, two, 1, 4, 1);
    }
    EXPECT_EQ(reversed.Log(), normal.Log());
    EXPECT_FALSE(normal.Calls().empty());
  }
}

TEST(KvFmxGradients, RectGradientDrawsRingsOnly) {
  TRecordingCanvas c;
  const TAlphaColor two[] = {Red, Blue};
  c.SetStrokeThickness(3);
  RectGradient(&c, {0, 0, 40, 20}, two, 1, 4, 1);
  for (const auto& call : c.Calls()) EXPECT_EQ(call.Name, u"DrawRect");
  EXPECT_EQ(c.Calls().size(), 3u);  // rings at 0, 4 and 8: the centre stays untouched
  EXPECT_EQ(c.Calls()[0].Stroke.Thickness, 4);
  EXPECT_EQ(c.GetStrokeThickness(), 3);
}

TEST(KvFmxGradients, EllipsesAtHalfOpacityBlendOnce) {
  kv::fmx::TBitmap bmp(60, 60);
  kv::fmx::TCanvas& c = *bmp.GetCanvas();
  c.Clear(0xFFFFFFFFu);
  const TAlphaColor black[] = {0xFF000000u, 0xFF000000u};
  // Under a moved canvas: the blended image lands where the rectangle is.
  c.SetMatrix(kv::fmx::MatrixTranslation(10, 10));
  EllipseGradient(&c, {0, 0, 40, 40}, black, 1, 4, 0.5f);
  const auto centre = TAlphaColorRec::From(bmp.GetPixel(30, 30));
  const auto ring = TAlphaColorRec::From(bmp.GetPixel(13, 30));
  EXPECT_NEAR(centre.R, 128, 4);  // many ellipses overlap at the centre, blended once
  EXPECT_NEAR(ring.R, 128, 6);
  EXPECT_EQ(bmp.GetPixel(5, 30), 0xFFFFFFFFu);  // outside the moved rectangle

  // The recording shows one bitmap drawn from the rectangle to the rectangle.
  TRecordingCanvas r;
  EllipseGradient(&r, {0, 0, 40, 40}, 0.5f, 0.5f, black, 1, 4, 0.5f);
  ASSERT_EQ(r.Calls().size(), 1u);
  EXPECT_EQ(r.Calls()[0].ToString(), "DrawBitmap(0,0,40,40,0,0,40,40,0,40,40)@0.5");
}

TEST(KvFmxGradients, HugeRectanglesTakeABoundedBitmap) {
  TRecordingCanvas r;
  const TAlphaColor two[] = {Red, Blue};
  EllipseGradient(&r, {0, 0, 1e6f, 1e6f}, two, 1, 200000, 0.5f);
  ASSERT_EQ(r.Calls().size(), 1u);
  const auto& a = r.Calls()[0].Args;
  EXPECT_LE(a[9] * a[10], static_cast<double>(MaxCompositePixels));
  // The bitmap covers the part of the rectangle that reaches the canvas, a little beyond its edge.
  EXPECT_GE(a[6], r.GetWidth());
  EXPECT_LE(a[6], r.GetWidth() + 4);

  // A long thin rectangle: each side of the bitmap stays within a bitmap's limits.
  r.Clear();
  EllipseGradient(&r, {0, 0, 1e9f, 0.01f}, two, 1, 4, 0.5f);
  ASSERT_EQ(r.Calls().size(), 1u);
  EXPECT_LE(r.Calls()[0].Args[9], kv::fmx::TBitmap::MaxSide);
}

}  // namespace
