#include "graphics/fmx/KvFmxShapes.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/fmx/Bitmap.h"
#include "platform/fmx/RecordingCanvas.h"

using namespace kv;
using namespace kv::gfx::fmx;
using kv::fmx::TAlphaColorRec;
using kv::fmx::TRecordingCanvas;

namespace {

TEST(KvFmxShapes, SquareFrameDrawsOneRingPerStartedUnitAndEnds) {
  TRecordingCanvas c;
  TRectF r{0, 0, 20, 20};
  Frame3DExt(&c, r, 0xFFFFFFFFu, 0xFF000000u, 2.5f, false, 0, 0);
  EXPECT_EQ(c.CallsNamed(u"DrawLine").size(), 12u);  // three rings of two two-segment polylines
  EXPECT_EQ(r, (TRectF{3, 3, 17, 17}));
  EXPECT_EQ(c.GetStroke()->GetColor(), 0xFF000000u);
  EXPECT_EQ(c.GetStrokeThickness(), 1);

  // A width that does not shrink in single precision, and one far wider than the rectangle,
  // still end after a bounded number of rings.
  c.Clear();
  TRectF big{0, 0, 10, 10};
  Frame3DExt(&c, big, 0xFFFFFFFFu, 0xFF000000u, 1e9f, false, 0, 0);
  EXPECT_LE(c.Calls().size(), 4u * 6u);
  TRectF none{0, 0, 10, 10};
  Frame3DExt(&c, none, 0xFFFFFFFFu, 0xFF000000u, 0, false, 0, 0);
  EXPECT_EQ(none, (TRectF{0, 0, 10, 10}));
}

TEST(KvFmxShapes, RoundedFramePutsTheStateBack) {
  TRecordingCanvas c;
  c.GetFill()->SetColor(0xFF123456u);
  TRectF r{0, 0, 40, 20};
  Frame3DExt(&c, r, 0xFFFFFFFFu, 0xFF000000u, 0, true, 8, 8);
  EXPECT_EQ(r, (TRectF{0, 0, 40, 20}));
  EXPECT_EQ(c.GetFill()->GetColor(), 0xFF123456u);
  EXPECT_EQ(c.GetStroke()->GetKind(), kv::fmx::TBrushKind::Solid);
  EXPECT_FALSE(c.CallsNamed(u"FillPath").empty());  // the round rectangle
}

TEST(KvFmxShapes, ThreeDStylesAtHalfOpacityCompositeOnce) {
  TRecordingCanvas c;
  const TRectF face = DrawShape(&c, {10, 10, 50, 40}, nullptr, TKvShapeStyle::ss3DRectangle, false, 0xFFFFFFFFu,
                                0xFF000000u, 3, 0.5f);
  ASSERT_EQ(c.Calls().size(), 1u);
  EXPECT_EQ(c.Calls()[0].ToString(), "DrawBitmap(0,0,40,30,10,10,50,40,0,40,30)@0.5");
  EXPECT_EQ(face, (TRectF{13, 13, 47, 37}));

  c.Clear();
  DrawShape(&c, {10, 10, 50, 40}, nullptr, TKvShapeStyle::ssRectangle, false, 0, 0, 3, 0.5f);
  EXPECT_EQ(c.Log(), (std::vector<std::string>{"DrawRect(10,10,50,40,0,0)@0.5", "FillRect(10,10,50,40,0,0)@0.5"}));

  c.Clear();
  const TRectF img = DrawShape(&c, {50, 40, 10, 10}, nullptr, TKvShapeStyle::ss3DImage, false, 0, 0, 3, 1);
  EXPECT_TRUE(c.Calls().empty());
  EXPECT_EQ(img, (TRectF{10, 10, 50, 40}));
}

TEST(KvFmxShapes, ThreeDRectangleBlendsAsOneImage) {
  kv::fmx::TBitmap bmp(60, 60);
  kv::fmx::TCanvas& c = *bmp.GetCanvas();
  c.Clear(0xFFFFFFFFu);
  c.GetFill()->SetColor(0xFF000000u);
  c.GetStroke()->SetColor(0xFF000000u);
  c.SetMatrix(kv::fmx::MatrixTranslation(5, 5));
  DrawShape(&c, {10, 10, 50, 50}, nullptr, TKvShapeStyle::ss3DRectangle, false, 0xFF000000u, 0xFF000000u, 4, 0.5f);
  // Bevel and face overlap where the face's outline meets the bevel: blended once, no pixel is
  // darker than one blend at half opacity, and the shape sits where the canvas matrix puts it.
  EXPECT_NEAR(TAlphaColorRec::From(bmp.GetPixel(35, 35)).R, 128, 3);
  int darkest = 255;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) darkest = std::min<int>(darkest, TAlphaColorRec::From(bmp.GetPixel(x, y)).R);
  EXPECT_GE(darkest, 125);
  EXPECT_EQ(bmp.GetPixel(12, 12), 0xFFFFFFFFu);

  // Under a scaled canvas the image is drawn at the device's resolution and lands in place.
  c.Clear(0xFFFFFFFFu);
  c.SetMatrix(kv::fmx::MatrixScaling(2, 2));
  DrawShape(&c, {5, 5, 25, 25}, nullptr, TKvShapeStyle::ss3DRectangle, false, 0xFF000000u, 0xFF000000u, 2, 0.5f);
  EXPECT_NEAR(TAlphaColorRec::From(bmp.GetPixel(30, 30)).R, 128, 3);
  EXPECT_EQ(bmp.GetPixel(8, 30), 0xFFFFFFFFu);
  EXPECT_EQ(bmp.GetPixel(52, 30), 0xFFFFFFFFu);
  EXPECT_NEAR(TAlphaColorRec::From(bmp.GetPixel(12, 30)).R, 128, 40);
}

TEST(KvFmxShapes, SquareStylesAndPointedShapes) {
  TRecordingCanvas c;
  const TRectF sq = DrawShape(&c, {0, 0, 40, 20}, nullptr, TKvShapeStyle::ssRoundSquare, false, 0, 0, 0, 1);
  EXPECT_EQ(sq, (TRectF{10, 0, 30, 20}));
  c.Clear();
  DrawShape(&c, {0, 0, 40, 20}, nullptr, TKvShapeStyle::ss3DUpTriangle, false, 0xFFFFFFFFu, 0xFF000000u, 2, 1);
  // Lit and two shaded facets (outline none), then the face outlined with the restored stroke.
  const auto fills = c.CallsNamed(u"FillPath");
  ASSERT_EQ(fills.size(), 4u);
  EXPECT_EQ(fills[0].Fill.Color, 0xFFFFFFFFu);
  EXPECT_EQ(fills[1].Fill.Color, 0xFF000000u);
  const auto draws = c.CallsNamed(u"DrawPath");
  ASSERT_EQ(draws.size(), 4u);
  EXPECT_EQ(draws[0].Stroke.Brush.Kind, kv::fmx::TBrushKind::None);
  EXPECT_EQ(draws[3].Stroke.Brush.Kind, kv::fmx::TBrushKind::Solid);
}

TEST(KvFmxShapes, ShapeTypeBevelRestoresTheState) {
  TRecordingCanvas c;
  c.GetFill()->SetColor(0xFF00FF00u);
  const TRectF face = DrawShape(&c, {0, 0, 30, 30}, TKvShapeType::sIsoscelesTriangle, TKvShapeOrientation::soUp,
                                true, 2.5f);
  EXPECT_EQ(face, (TRectF{2.5f, 2.5f, 27.5f, 27.5f}));
  EXPECT_EQ(c.GetFill()->GetColor(), 0xFF00FF00u);
  const auto fills = c.CallsNamed(u"FillPath");
  ASSERT_EQ(fills.size(), 4u);
  EXPECT_EQ(fills[0].Fill.Color, BevelLightGrey);
  EXPECT_EQ(fills[3].Fill.Color, 0xFF00FF00u);
}

TEST(KvFmxShapes, IndexToColorStaysInRange) {
  const std::vector<TAlphaColor> bw{0xFF000000u, 0xFF0000FFu};
  EXPECT_EQ(IndexToColor(4, 10, bw), 0xFF000080u);
  EXPECT_EQ(IndexToColor(9, 10, bw), 0xFF0000FFu);
  EXPECT_EQ(IndexToColor(10, 10, bw), 0xFF0000FFu);  // full progress
  EXPECT_EQ(IndexToColor(1000, 10, bw), 0xFF0000FFu);
  EXPECT_EQ(IndexToColor(3, 10, {}), 0xFF000000u);
  EXPECT_EQ(IndexToColor(3, 10, {0x80FF0000u}), 0x80FF0000u);
  // Alpha blends like the colour channels.
  EXPECT_EQ(IndexToColor(4, 10, {0x00000000u, 0xFF000000u}), 0x80000000u);
  EXPECT_EQ(IndexToColor(2, 0, bw), 0xFF0000FFu);
}

}  // namespace
