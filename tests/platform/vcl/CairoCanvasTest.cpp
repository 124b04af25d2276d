#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <cstdio>
#include <string>

#include "platform/rtl/Streams.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/CairoCanvas.h"

using namespace kv;
using namespace kv::vcl;

namespace {

// Draws on a white bitmap, then reads the pixels back from the PNG it writes: the checks see
// what a file shows, not only the surface in memory.
class CairoCanvas : public ::testing::Test {
 protected:
  static constexpr TColor kBack = clWhite;
  TBitmap Bitmap{60, 60};
  TCanvas* C = Bitmap.GetCanvas();
  TBitmap Png;

  void Render() {
    TMemoryStream stream;
    Bitmap.SaveToStream(&stream);
    stream.SetPosition(0);
    Png.LoadFromStream(&stream);
    ASSERT_EQ(Png.GetWidth(), Bitmap.GetWidth());
  }
  TColor At(Integer x, Integer y) const { return Png.GetPixel(x, y); }
  // The box of the pixels that are not the background.
  TRect Painted() const {
    TRect r{Png.GetWidth(), Png.GetHeight(), -1, -1};
    for (Integer y = 0; y < Png.GetHeight(); ++y)
      for (Integer x = 0; x < Png.GetWidth(); ++x)
        if (At(x, y) != kBack) {
          r.Left = std::min(r.Left, x);
          r.Top = std::min(r.Top, y);
          r.Right = std::max(r.Right, x + 1);
          r.Bottom = std::max(r.Bottom, y + 1);
        }
    return r;
  }
};

TEST_F(CairoCanvas, RectangleEdgesAreExclusive) {
  C->GetPen()->SetColor(clRed);
  C->GetBrush()->SetColor(clBlue);
  C->Rectangle(10, 10, 20, 20);
  Render();
  EXPECT_EQ(At(10, 10), clRed);
  EXPECT_EQ(At(19, 19), clRed);  // the outline's last pixel
  EXPECT_EQ(At(20, 15), kBack);  // right edge excluded
  EXPECT_EQ(At(15, 20), kBack);  // bottom edge excluded
  EXPECT_EQ(At(12, 12), clBlue);
  EXPECT_EQ(At(17, 17), clBlue);
  EXPECT_EQ(Painted(), (TRect{10, 10, 20, 20}));
}

TEST_F(CairoCanvas, ClearPenShrinksTheShape) {
  C->GetPen()->SetStyle(TPenStyle::psClear);
  C->GetBrush()->SetColor(clGreen);
  C->Rectangle(10, 10, 20, 20);
  C->Ellipse(30, 30, 50, 50);
  Render();
  EXPECT_EQ(At(10, 10), clGreen);
  EXPECT_EQ(At(18, 18), clGreen);
  EXPECT_EQ(At(19, 15), kBack);  // one pixel less on the right
  EXPECT_EQ(At(15, 19), kBack);  // and at the bottom
  EXPECT_EQ(At(40, 40), clGreen);
  EXPECT_EQ(At(40, 32), clGreen);  // 2 px inside the top
  EXPECT_EQ(At(40, 49), kBack);
  EXPECT_EQ(At(49, 40), kBack);
  EXPECT_EQ(At(31, 31), kBack);  // the box's corner is outside the ellipse
}

TEST_F(CairoCanvas, FillRectAndFrameRectUseTheBrushExactly) {
  C->GetBrush()->SetColor(clNavy);
  C->FillRect({5, 5, 9, 8});
  C->FrameRect({20, 20, 30, 30});
  C->GetBrush()->SetStyle(TBrushStyle::bsClear);
  C->FillRect({40, 40, 50, 50});
  Render();
  EXPECT_EQ(At(5, 5), clNavy);
  EXPECT_EQ(At(8, 7), clNavy);
  EXPECT_EQ(At(9, 7), kBack);
  EXPECT_EQ(At(8, 8), kBack);
  EXPECT_EQ(At(20, 25), clNavy);
  EXPECT_EQ(At(29, 25), clNavy);
  EXPECT_EQ(At(25, 25), kBack);
  EXPECT_EQ(At(30, 25), kBack);
  EXPECT_EQ(At(45, 45), kBack);
}

TEST_F(CairoCanvas, LinesExcludeTheirEndPixel) {
  C->GetPen()->SetColor(clBlack);
  C->MoveTo(5, 5);
  C->LineTo(15, 5);
  C->MoveTo(5, 10);
  C->LineTo(15, 20);  // 45 degrees: one pixel per column
  const TPoint zig[] = {{30, 30}, {40, 30}, {40, 40}};
  C->Polyline(zig);
  Render();
  EXPECT_EQ(At(5, 5), clBlack);
  EXPECT_EQ(At(14, 5), clBlack);
  EXPECT_EQ(At(15, 5), kBack);
  EXPECT_EQ(At(5, 4), kBack);
  EXPECT_EQ(At(5, 6), kBack);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(At(5 + i, 10 + i), clBlack) << i;
    EXPECT_EQ(At(6 + i, 10 + i), kBack) << i;
  }
  EXPECT_EQ(At(15, 20), kBack);
  EXPECT_EQ(At(40, 30), clBlack);  // the corner belongs to the second segment
  EXPECT_EQ(At(40, 39), clBlack);
  EXPECT_EQ(At(40, 40), kBack);  // only the polyline's last pixel is left out
}

TEST_F(CairoCanvas, WidePensAndDashes) {
  C->GetPen()->SetWidth(3);
  C->MoveTo(10, 10);
  C->LineTo(40, 10);  // three rows centred on row 10
  C->GetPen()->SetWidth(1);
  C->GetPen()->SetStyle(TPenStyle::psDash);
  C->MoveTo(0, 30);
  C->LineTo(60, 30);
  C->GetPen()->SetStyle(TPenStyle::psClear);
  C->MoveTo(0, 50);
  C->LineTo(60, 50);
  Render();
  EXPECT_EQ(At(20, 9), clBlack);
  EXPECT_EQ(At(20, 11), clBlack);
  EXPECT_EQ(At(20, 8), kBack);
  EXPECT_EQ(At(20, 12), kBack);
  // Dash: 18 on, 6 off, 18 on.
  EXPECT_EQ(At(0, 30), clBlack);
  EXPECT_EQ(At(17, 30), clBlack);
  EXPECT_EQ(At(18, 30), kBack);
  EXPECT_EQ(At(23, 30), kBack);
  EXPECT_EQ(At(24, 30), clBlack);
  EXPECT_EQ(At(30, 50), kBack);
}

TEST_F(CairoCanvas, PolygonFillRules) {
  C->GetPen()->SetStyle(TPenStyle::psClear);
  C->GetBrush()->SetColor(clMaroon);
  // A square drawn twice around: alternate leaves it empty, winding fills it.
  const TPoint twice[] = {{10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}, {30, 10}, {30, 30}, {10, 30}};
  C->Polygon(twice);
  C->SetPolyFillMode(TPolyFillMode::pfWinding);
  const TPoint shifted[] = {{35, 10}, {55, 10}, {55, 30}, {35, 30}, {35, 10}, {55, 10}, {55, 30}, {35, 30}};
  C->Polygon(shifted);
  const TPoint tri[] = {{10, 40}, {30, 40}, {10, 59}};
  C->Polygon(tri);
  Render();
  EXPECT_EQ(At(20, 20), kBack);
  EXPECT_EQ(At(45, 20), clMaroon);
  EXPECT_EQ(At(35, 10), clMaroon);
  EXPECT_EQ(At(54, 29), clMaroon);
  EXPECT_EQ(At(55, 20), kBack);  // right edge excluded
  EXPECT_EQ(At(12, 42), clMaroon);
  EXPECT_EQ(At(28, 55), kBack);
}

TEST_F(CairoCanvas, PieRunsCounterClockwiseBetweenItsRadialPoints) {
  C->GetPen()->SetStyle(TPenStyle::psClear);
  C->GetBrush()->SetColor(clTeal);
  C->Pie(0, 0, 60, 60, 60, 30, 30, 0);  // from 0 to 90 degrees: the top-right quarter
  Render();
  EXPECT_EQ(At(45, 15), clTeal);
  EXPECT_EQ(At(15, 15), kBack);
  EXPECT_EQ(At(45, 45), kBack);
  EXPECT_EQ(At(15, 45), kBack);
  // The other way round is the remaining three quarters.
  Bitmap.SetSize(60, 60);
  C->Pie(0, 0, 60, 60, 30, 0, 60, 30);
  C->GetBrush()->SetColor(clOlive);
  C->Chord(0, 0, 60, 60, 0, 60, 60, 0);  // from 225 to 45 degrees: the half below the diagonal
  Render();
  EXPECT_EQ(At(15, 15), clTeal);
  EXPECT_EQ(At(40, 8), kBack);  // top-right quarter, above the chord's diagonal
  EXPECT_EQ(At(45, 45), clOlive);
  EXPECT_EQ(At(20, 45), clOlive);
}

TEST_F(CairoCanvas, ArcsRoundRectsAndBeziersStayInTheirBoxes) {
  C->GetPen()->SetColor(clPurple);
  C->Arc(10, 10, 50, 50, 50, 30, 10, 30);  // the upper half, outline only
  C->RoundRect(5, 52, 55, 59, 4, 4);
  Render();
  const TRect p = Painted();
  EXPECT_GE(p.Left, 5);
  EXPECT_LE(p.Right, 55);
  EXPECT_GE(p.Top, 10);
  EXPECT_LE(p.Bottom, 59);
  EXPECT_EQ(At(30, 10), clPurple);  // the arc's top
  EXPECT_EQ(At(30, 48), kBack);     // the lower half is not drawn
  EXPECT_EQ(At(30, 30), kBack);     // nor filled
  EXPECT_EQ(At(30, 55), clWhite);   // the round rectangle's default white brush
  EXPECT_EQ(At(30, 52), clPurple);
}

TEST_F(CairoCanvas, PathBracketStrokesAndFills) {
  C->GetBrush()->SetColor(clYellow);
  C->GetPen()->SetColor(clBlack);
  C->BeginPath();
  C->MoveTo(10, 10);
  C->LineTo(40, 10);
  C->LineTo(40, 40);
  C->LineTo(10, 40);
  C->CloseFigure();
  C->EndPath();
  C->StrokeAndFillPath();
  Render();
  EXPECT_EQ(At(25, 25), clYellow);
  EXPECT_EQ(At(25, 10), clBlack);
  EXPECT_EQ(At(40, 25), clBlack);  // a path's outline passes through its points
  EXPECT_EQ(At(41, 25), kBack);
}

TEST_F(CairoCanvas, GradientTrianglesBlendTheirCorners) {
  const TTriVertex v[] = {{0, 0, 0xFF00, 0, 0, 0}, {60, 0, 0xFF00, 0, 0, 0}, {60, 60, 0, 0, 0xFF00, 0},
                          {0, 60, 0, 0, 0xFF00, 0}};
  const TGradientTriangle t[] = {{0, 1, 3}, {1, 2, 3}};
  C->GradientFill(v, t);
  Render();
  const TColor top = At(30, 2), middle = At(30, 30), bottom = At(30, 57);
  EXPECT_GT(GetRValue(top), 230);
  EXPECT_LT(GetBValue(top), 25);
  EXPECT_GT(GetBValue(bottom), 230);
  EXPECT_NEAR(GetRValue(middle), 128, 12);
  EXPECT_NEAR(GetBValue(middle), 128, 12);
}

TEST_F(CairoCanvas, BitmapsDrawAtTheirSizeOrStretched) {
  TBitmap small(2, 2);
  small.SetPixel(0, 0, clRed);
  small.SetPixel(1, 1, clBlue);
  C->Draw(10, 10, small);
  C->StretchDraw({20, 20, 40, 40}, small);
  Render();
  EXPECT_EQ(At(10, 10), clRed);
  EXPECT_EQ(At(11, 11), clBlue);
  EXPECT_EQ(At(12, 12), kBack);
  EXPECT_EQ(At(22, 22), clRed);    // nearest pixel, no blending
  EXPECT_EQ(At(37, 37), clBlue);
  EXPECT_EQ(At(37, 22), clWhite);
  EXPECT_EQ(At(40, 40), kBack);
}

TEST_F(CairoCanvas, TextHasItsCellAndTurnsWithTheFont) {
  C->GetFont()->SetHeight(-16);
  C->GetFont()->SetColor(clBlack);
  C->GetBrush()->SetStyle(TBrushStyle::bsClear);
  const TSize extent = C->TextExtent(u"HHHH");
  EXPECT_GT(extent.cx, 20);
  EXPECT_GT(extent.cy, 12);
  C->TextOut(5, 5, u"HHHH");
  Render();
  TRect p = Painted();
  EXPECT_GE(p.Left, 5);
  EXPECT_LE(p.Right, 5 + extent.cx);
  EXPECT_GE(p.Top, 5);
  EXPECT_LE(p.Bottom, 5 + extent.cy);
  EXPECT_GT(p.Right - p.Left, extent.cx / 2);
  // At 90 degrees the text runs upwards from (5, 55): its ink is tall and narrow.
  Bitmap.SetSize(60, 60);
  C->GetFont()->SetOrientation(900);
  C->TextOut(5, 55, u"HHHH");
  Render();
  p = Painted();
  EXPECT_GT(p.Bottom - p.Top, extent.cx / 2);
  EXPECT_LE(p.Bottom - p.Top, extent.cx);
  EXPECT_LE(p.Right - p.Left, extent.cy);
  EXPECT_GE(p.Left, 5);
  EXPECT_LE(p.Bottom, 55);
  // A solid brush fills the text's cell.
  Bitmap.SetSize(60, 60);
  C->GetFont()->SetOrientation(0);
  C->GetBrush()->SetStyle(TBrushStyle::bsSolid);
  C->GetBrush()->SetColor(clAqua);
  C->TextOut(0, 0, u"H");
  Render();
  EXPECT_EQ(At(0, 0), clAqua);
  EXPECT_EQ(At(0, extent.cy), kBack);
}

// Shapes reaching far past the range of Cairo's fixed-point coordinates draw the part on the
// bitmap as a shape of ordinary size would: each row probes pixels whose colour the geometry
// decides (red pen, blue brush, white background).
TEST_F(CairoCanvas, HugeShapesDrawTheirVisiblePart) {
  constexpr Integer Lo = INT32_MIN, Hi = INT32_MAX;
  const TPoint across[] = {{Lo, 30}, {Hi, 30}};
  const TPoint wedge[] = {{Lo, Lo}, {Hi, 30}, {Lo, Hi}};
  const TPoint curve[] = {{Lo, 40}, {Lo / 2, 40}, {Hi / 2, 40}, {Hi, 40}};
  const struct {
    const char* Case;
    std::function<void(TCanvas*)> Draw;
    TPoint Probe;
    TColor Expected;
  } rows[] = {
      {"FillRect over the Integer range", [](TCanvas* c) { c->FillRect({Lo, Lo, Hi, 30}); }, {59, 29}, clBlue},
      {"Rectangle's bottom edge", [](TCanvas* c) { c->Rectangle(Lo, -10, Hi, 30); }, {30, 29}, clRed},
      {"Rectangle's inside", [](TCanvas* c) { c->Rectangle(Lo, -10, Hi, 30); }, {30, 28}, clBlue},
      {"FrameRect's bottom edge", [](TCanvas* c) { c->FrameRect({Lo, -10, Hi, 30}); }, {30, 29}, clBlue},
      {"Ellipse's far edge, outside", [](TCanvas* c) { c->Ellipse(-2000000000, 30, 2000000000, 1000000000); },
       {30, 29}, kBack},
      {"RoundRect rounded to an ellipse, outside", [](TCanvas* c) { c->RoundRect(Lo, -10, 60, Hi, Hi, Hi); }, {59, 0},
       kBack},
      {"Pie's lower half", [](TCanvas* c) { c->Pie(-300000000, -300000000, 300000060, 300000060, 0, 30, 60, 30); },
       {30, 40}, clBlue},
      {"Chord far below", [](TCanvas* c) { c->Chord(Lo, 30, Hi, Hi, Lo, 0, Hi, 0); }, {30, 40}, kBack},
      {"thin line across", [&](TCanvas* c) { c->Polyline(across); }, {30, 30}, clRed},
      {"wide line across", [&](TCanvas* c) {
         c->GetPen()->SetWidth(3);
         c->Polyline(across);
       }, {30, 31}, clRed},
      {"Polygon's wedge", [&](TCanvas* c) { c->Polygon(wedge); }, {50, 30}, clBlue},
      {"PolyBezier across", [&](TCanvas* c) { c->PolyBezier(curve); }, {30, 40}, clRed},
      {"filled path", [&](TCanvas* c) {
         c->BeginPath();
         c->Polygon(wedge);
         c->EndPath();
         c->FillPath();
       }, {55, 30}, clBlue},
  };
  for (const auto& row : rows) {
    Bitmap.SetSize(0, 0);
    Bitmap.SetSize(60, 60);
    C->GetBrush()->SetColor(kBack);
    C->FillRect({0, 0, 60, 60});
    C->GetPen()->SetColor(clRed);
    C->GetPen()->SetWidth(1);
    C->GetBrush()->SetColor(clBlue);
    row.Draw(C);
    Render();
    EXPECT_EQ(At(row.Probe.X, row.Probe.Y), row.Expected) << row.Case;
  }
}

TEST_F(CairoCanvas, DrawTextClipsToItsRectangle) {
  C->GetFont()->SetHeight(-20);
  C->GetBrush()->SetStyle(TBrushStyle::bsClear);
  TRect r{10, 10, 30, 20};
  C->DrawText(u"WWWWWWWW", r, DT_LEFT);
  Render();
  const TRect p = Painted();
  EXPECT_GE(p.Left, 10);
  EXPECT_LE(p.Right, 30);
  EXPECT_GE(p.Top, 10);
  EXPECT_LE(p.Bottom, 20);
  EXPECT_GT(p.Right, p.Left);
}

TEST(Bitmap, PngFilesRoundTripAndBadDataIsRefused) {
  TBitmap b(3, 2);
  b.SetPixel(2, 1, clFuchsia);
  const std::string dir = ::testing::TempDir();
  const String file = Utf8ToString(dir + "kv_bitmap_test_" + std::to_string(::getpid()) + ".png");
  b.SaveToFile(file);
  TBitmap back;
  back.LoadFromFile(file);
  std::remove(StringToUtf8(file).c_str());
  EXPECT_EQ(back.GetWidth(), 3);
  EXPECT_EQ(back.GetPixel(2, 1), clFuchsia);
  EXPECT_EQ(back.GetPixel(0, 0), clWhite);
  EXPECT_EQ(back.GetPixel(3, 0), clNone);

  TMemoryStream junk;
  junk.WriteBuffer("not a png at all, not at all", 28);
  junk.SetPosition(0);
  EXPECT_THROW(back.LoadFromStream(&junk), EInvalidGraphic);
  EXPECT_EQ(back.GetWidth(), 3);  // unchanged

  // A valid header that declares a huge image is refused before decoding.
  TMemoryStream png;
  b.SaveToStream(&png);
  png.Memory()[16] = 0x00;
  png.Memory()[17] = 0x01;  // width 65536 + 3
  png.SetPosition(0);
  EXPECT_THROW(back.LoadFromStream(&png), EInvalidGraphic);
  // A truncated image fails cleanly.
  TMemoryStream cut;
  b.SaveToStream(&cut);
  cut.SetSize(40);
  cut.SetPosition(0);
  EXPECT_THROW(back.LoadFromStream(&cut), EInvalidGraphic);

  EXPECT_THROW(TBitmap(-1, 5), EInvalidGraphic);
  EXPECT_THROW(TBitmap(40000, 1), EInvalidGraphic);
  TBitmap limited;
  limited.SetMaxPixels(100);
  EXPECT_THROW(limited.SetSize(11, 10), EInvalidGraphic);
  limited.SetSize(10, 10);
  TBitmap empty;
  TMemoryStream s;
  EXPECT_THROW(empty.SaveToStream(&s), EInvalidGraphic);
}

TEST(Bitmap, RealFontsMeasureAndRotate) {
  TFontTextMetrics metrics;
  TFont font;
  font.SetHeight(-20);
  const TTextMetric m = metrics.GetTextMetric(font);
  EXPECT_GE(m.Height, 20);
  EXPECT_EQ(m.Height, m.Ascent + m.Descent);
  EXPECT_TRUE(m.TrueType);
  const TSize one = metrics.TextExtent(font, u"W");
  const TSize two = metrics.TextExtent(font, u"WW");
  EXPECT_EQ(two.cx, 2 * one.cx);
  EXPECT_EQ(metrics.TextExtent(font, u"").cx, 0);
  font.SetStyle({TFontStyle::fsBold});
  EXPECT_GE(metrics.TextExtent(font, u"WWWW").cx, 4 * one.cx);
  font.SetName(u"Default");
  EXPECT_GT(metrics.TextExtent(font, u"W").cx, 0);
  // A positive height is the cell height.
  font.SetHeight(30);
  EXPECT_NEAR(metrics.GetTextMetric(font).Height, 30, 1);
}

}  // namespace
