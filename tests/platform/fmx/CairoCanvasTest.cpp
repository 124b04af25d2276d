#include "platform/fmx/CairoCanvas.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <limits>

namespace kv::fmx {
namespace {

// A white 60 x 40 bitmap with a scene open on its canvas.
struct Surface {
  TBitmap Bitmap{60, 40};
  TCanvas& Canvas = *Bitmap.GetCanvas();
  Surface() {
    Canvas.BeginScene();
    Canvas.Clear(TAlphaColors::White);
  }
  TAlphaColorRec At(int x, int y) const { return TAlphaColorRec::From(Bitmap.GetPixel(x, y)); }
};

bool Near(int a, int b, int tol = 3) { return std::abs(a - b) <= tol; }

TEST(FmxCairoCanvas, OpacityBlendsEachCallOnce) {
  Surface s;
  s.Canvas.GetStroke()->SetColor(TAlphaColors::Black);
  s.Canvas.SetStrokeThickness(6);
  // A polygon whose segments overlap near the joint: drawn as one call at 0.5, the overlap is
  // no darker than the rest.
  s.Canvas.DrawPolygon({{5, 20}, {50, 20}, {10, 21}}, 0.5f);
  const auto mid = s.At(30, 20), joint = s.At(45, 20);
  EXPECT_TRUE(Near(mid.R, 128, 4)) << int(mid.R);
  EXPECT_TRUE(Near(joint.R, mid.R, 4)) << int(joint.R);
}

TEST(FmxCairoCanvas, AnOpenPolylineStaysOpen) {
  Surface s;
  s.Canvas.SetStrokeThickness(2);
  s.Canvas.DrawPolygon({{10, 5}, {10, 35}, {50, 35}}, 1);
  EXPECT_LT(s.At(10, 20).R, 128);   // on the first segment
  EXPECT_EQ(s.At(30, 20).R, 255);   // where a closing line would run
  s.Canvas.GetFill()->SetColor(TAlphaColors::Red);
  s.Canvas.FillPolygon({{10, 5}, {10, 35}, {50, 35}}, 1);  // a fill closes the figure
  EXPECT_EQ(s.Bitmap.GetPixel(18, 28), TAlphaColors::Red);
}

TEST(FmxCairoCanvas, GradientStopsAppearInPlace) {
  Surface s;
  TBrush& fill = *s.Canvas.GetFill();
  fill.SetKind(TBrushKind::Gradient);
  fill.GetGradient()->AddPoint(TAlphaColors::Red, 0);
  fill.GetGradient()->AddPoint(TAlphaColors::Blue, 1);
  fill.GetGradient()->SetStartPosition({0, 0});
  fill.GetGradient()->SetStopPosition({1, 0});
  s.Canvas.FillRect({0, 0, 60, 40}, 0, 0, AllCorners, 1);
  EXPECT_GT(s.At(2, 20).R, 240);
  EXPECT_LT(s.At(2, 20).B, 20);
  EXPECT_GT(s.At(57, 20).B, 240);
  EXPECT_TRUE(Near(s.At(30, 20).R, 128, 8));
}

TEST(FmxCairoCanvas, DashedStrokeLeavesGaps) {
  Surface s;
  s.Canvas.GetStroke()->SetColor(TAlphaColors::Black);
  s.Canvas.SetStrokeThickness(4);
  s.Canvas.SetStrokeDash(TStrokeDash::Dash);  // 12 on, 4 off at thickness 4
  s.Canvas.DrawLine({0, 20}, {60, 20}, 1);
  EXPECT_LT(s.At(6, 20).R, 30);
  EXPECT_GT(s.At(14, 20).R, 225);
  EXPECT_LT(s.At(22, 20).R, 30);
}

TEST(FmxCairoCanvas, ClipAndMatrix) {
  Surface s;
  s.Canvas.GetFill()->SetColor(TAlphaColors::Red);
  s.Canvas.SetMatrix(MatrixTranslation(10, 0));
  s.Canvas.IntersectClipRect({0, 0, 20, 40});  // device 10..30
  s.Canvas.FillRect({-10, 0, 50, 40}, 0, 0, AllCorners, 1);
  EXPECT_EQ(s.At(5, 20).R, 255);
  EXPECT_EQ(s.At(5, 20).G, 255);  // left of the clip: still white
  EXPECT_EQ(s.Bitmap.GetPixel(20, 20), TAlphaColors::Red);
  EXPECT_EQ(s.At(35, 20).G, 255);  // right of the clip
}

TEST(FmxCairoCanvas, FillsByTheCanvasFillRule) {
  // A square inside a square, both the same way round: the even-odd rule leaves the inner one
  // empty, the non-zero rule fills it; the ring between them is filled either way. The second
  // outer square reaches far beyond Cairo's coordinate range.
  for (const Single Outer : {5.0f, 1e12f}) {
    const TPolygon Nested = {{5, 5}, {Outer * 7, 5}, {Outer * 7, Outer * 7}, {5, Outer * 7}, ClosePolygon,
                             {15, 15}, {25, 15}, {25, 25}, {15, 25}};
    for (const TFillRule Rule : {TFillRule::EvenOdd, TFillRule::NonZero}) {
      Surface s;
      s.Canvas.GetFill()->SetColor(TAlphaColors::Red);
      s.Canvas.SetFillRule(Rule);
      s.Canvas.FillPolygon(Nested, 1);
      const bool NonZero = Rule == TFillRule::NonZero;
      EXPECT_EQ(s.Bitmap.GetPixel(10, 10), TAlphaColors::Red) << Outer << NonZero;
      EXPECT_EQ(s.Bitmap.GetPixel(20, 20), NonZero ? TAlphaColors::Red : TAlphaColors::White) << Outer << NonZero;
    }
  }
}

TEST(FmxCairoCanvas, BrushThatPaintsNothingLeavesPixels) {
  Surface s;
  s.Canvas.GetFill()->SetKind(TBrushKind::Gradient);  // no stops
  s.Canvas.FillEllipse({0, 0, 60, 40}, 1);
  s.Canvas.GetFill()->SetKind(TBrushKind::None);
  s.Canvas.FillRect({0, 0, 60, 40}, 0, 0, AllCorners, 1);
  EXPECT_EQ(s.Bitmap.GetPixel(30, 20), TAlphaColors::White);
}

TEST(FmxCairoCanvas, DrawsBitmapsAndText) {
  Surface s;
  TBitmap red(4, 4);
  red.Clear(TAlphaColors::Red);
  s.Canvas.DrawBitmap(red, red.BoundsF(), {10, 10, 30, 30}, 0.5f);
  const auto c = s.At(20, 20);
  EXPECT_EQ(c.R, 255);
  EXPECT_TRUE(Near(c.G, 128, 3));
  // A source larger than the bitmap: only the bitmap's own area is painted.
  s.Canvas.DrawBitmap(red, {0, 0, 8, 8}, {40, 0, 56, 16}, 1);
  EXPECT_EQ(s.Bitmap.GetPixel(43, 3), TAlphaColors::Red);
  EXPECT_EQ(s.Bitmap.GetPixel(52, 12), TAlphaColors::White);
  s.Canvas.GetFill()->SetColor(TAlphaColors::Black);
  EXPECT_GT(s.Canvas.TextWidth(u"Hello"), 10);
  EXPECT_GT(s.Canvas.TextHeight(u"Hello"), 8);
  s.Canvas.FillText({0, 0, 60, 10}, u"WWW", false, 1, {}, TTextAlign::Leading, TTextAlign::Leading);
  int dark = 0;
  for (int x = 0; x < 30; ++x)
    for (int y = 0; y < 10; ++y) dark += s.At(x, y).R < 128;
  EXPECT_GT(dark, 5);
}

// Shapes reaching far past the range of Cairo's fixed-point coordinates (also through the
// matrix, and to infinity) draw the part on the bitmap as a shape of ordinary size would: each
// row probes a pixel whose colour the geometry decides (black stroke, blue fill on white).
TEST(FmxCairoCanvas, HugeShapesDrawTheirVisiblePart) {
  constexpr Single Big = 1e30f, Inf = std::numeric_limits<Single>::infinity();
  const struct {
    const char* Case;
    std::function<void(TCanvas&)> Draw;
    int X, Y;
    TAlphaColor Expected;
  } rows[] = {
      {"FillRect across 2e30", [](TCanvas& c) { c.FillRect({-Big, -10, Big, 20}, 0, 0, AllCorners, 1); }, 30, 19,
       TAlphaColors::Blue},
      {"FillRect to infinity", [](TCanvas& c) { c.FillRect({0, -Inf, Inf, 20}, 0, 0, AllCorners, 1); }, 59, 0,
       TAlphaColors::Blue},
      {"FillEllipse round the bitmap", [](TCanvas& c) { c.FillEllipse({-Big, -Big, Big, Big}, 1); }, 59, 39,
       TAlphaColors::Blue},
      {"DrawRect's bottom edge", [](TCanvas& c) { c.DrawRect({-Big, -10, Big, 20.5f}, 0, 0, AllCorners, 1); }, 30, 20,
       TAlphaColors::Black},
      {"DrawLine across", [](TCanvas& c) { c.DrawLine({-Big, 20.5f}, {Big, 20.5f}, 1); }, 30, 20, TAlphaColors::Black},
      {"FillPolygon's wedge", [](TCanvas& c) { c.FillPolygon({{-Big, -Big}, {Big, 20}, {-Big, Big}}, 1); }, 50, 20,
       TAlphaColors::Blue},
      {"FillEllipse scaled round the bitmap", [](TCanvas& c) {
         c.SetMatrix(MatrixScaling(1e30f, 1e30f));
         c.FillEllipse({-1, -1, 1, 1}, 1);
       }, 59, 39, TAlphaColors::Blue},
  };
  for (const auto& row : rows) {
    Surface s;
    s.Canvas.GetFill()->SetColor(TAlphaColors::Blue);
    s.Canvas.GetStroke()->SetColor(TAlphaColors::Black);
    s.Canvas.SetStrokeThickness(1);
    row.Draw(s.Canvas);
    EXPECT_EQ(s.Bitmap.GetPixel(row.X, row.Y), row.Expected) << row.Case;
  }
}

}  // namespace
}  // namespace kv::fmx
