/*
 * Shapes are drawn onto a recording canvas, and the tests compare the logged calls, the pen and
 * brush held at each call, and the rectangle left inside the bevel. Frame3DExt and Frame3DEllipse
 * shrink the rectangle passed to them, while DrawShape returns it. A canvas keeps its pen and
 * brush from one drawing to the next, so within a test later expectations depend on what earlier
 * drawings left behind. The last test renders to a bitmap instead and samples single pixels.
 */
#include "graphics/drawing/KvGraphicsShapes.h"

#include <gtest/gtest.h>

#include "platform/vcl/Bitmap.h"
#include "platform/vcl/RecordingCanvas.h"
#include "tests/graphics/DrawingTestKit.h"

using namespace kv;
using namespace kv::gfx::vcl;
using kv::gfx::testkit::Names;
using kv::vcl::TPenStyle;
using kv::vcl::TRecordingCanvas;
using Log = std::vector<std::string>;

namespace {
// Three different colours, so the colour recorded with a call shows which argument or canvas
// setting reached it.
constexpr TColor Hi = kv::vcl::clWhite, Lo = kv::vcl::clGray, Face = kv::vcl::clYellow;
}

// Each one-pixel ring takes two polylines, top-left and then bottom-right. The right and bottom
// edges are exclusive, so a side of 10 is drawn at 9. A GDI polyline leaves out its end point,
// which is why the second line runs on to x = -1: pixel (0,9) is still painted.
TEST(KvGraphicsShapes, SquareBevelDrawsRingsAndLeavesThePenInTheBottomColour) {
  TRecordingCanvas c;
  // A width other than 1 shows that the bevel sets the pen width itself and does not put the old
  // one back.
  c.GetPen()->SetWidth(5);
  TRect r{0, 0, 10, 10};
  Frame3DExt(&c, r, Hi, Lo, 2, false, 0, 0);
  EXPECT_EQ(c.Log(), (Log{"Polyline((0,9),(0,0),(9,0))", "Polyline((9,0),(9,9),(-1,9))",
                          "Polyline((1,8),(1,1),(8,1))", "Polyline((8,1),(8,8),(0,8))"}));
  EXPECT_EQ(c.Calls()[0].Pen.Color, Hi);
  EXPECT_EQ(c.Calls()[1].Pen.Color, Lo);
  // Two rings move every side in by 2, so 10 becomes 8.
  EXPECT_EQ(r, (TRect{2, 2, 8, 8}));
  EXPECT_EQ(c.GetPen()->GetWidth(), 1);
  EXPECT_EQ(c.GetPen()->GetColor(), Lo);

  // In the square form a width of 0 means no rings: nothing is drawn and the rectangle stays as it
  // was.
  TRecordingCanvas none;
  TRect same{3, 4, 30, 40};
  Frame3DExt(&none, same, Hi, Lo, 0, false, 0, 0);
  EXPECT_TRUE(none.Calls().empty());
  EXPECT_EQ(same, (TRect{3, 4, 30, 40}));
}

// The rounded form covers a highlight RoundRect with shadow pieces. With radii of 8 the corner
// pieces sit in 8 by 8 boxes, such as (32,0)-(40,8). The two strips are half a radius thick and
// run between the corner centres, hence 40 - 4 = 36 and 20 - 4 = 16.
TEST(KvGraphicsShapes, RoundedBevelPaintsItsPiecesEvenAtWidthZero) {
  TRecordingCanvas c;
  c.GetBrush()->SetColor(Face);
  TRect r{0, 0, 40, 20};
  Frame3DExt(&c, r, Hi, Lo, 0, true, 8, 8);
  EXPECT_EQ(c.Log(), (Log{"RoundRect(0,0,40,20,8,8)", "Chord(32,0,40,8,32,8,40,0)", "Chord(0,12,8,20,0,20,8,12)",
                          "Ellipse(32,12,40,20)", "Rectangle(36,4,40,16)", "Rectangle(4,16,36,20)"}));
  EXPECT_EQ(c.Calls()[0].Brush.Color, Hi);
  EXPECT_EQ(c.Calls()[0].Pen.Style, TPenStyle::psSolid);
  // Call 0 is the highlight; the pieces after it use the shadow colour and a clear pen, so they
  // get no outline.
  for (size_t i = 1; i < c.Calls().size(); ++i) {
    EXPECT_EQ(c.Calls()[i].Brush.Color, Lo);
    EXPECT_EQ(c.Calls()[i].Pen.Style, TPenStyle::psClear);
  }
  EXPECT_EQ(r, (TRect{0, 0, 40, 20}));
  // The brush colour is put back but the pen style is not, so a caller that needs an outline
  // afterwards must set the style again.
  EXPECT_EQ(c.GetBrush()->GetColor(), Face);
  EXPECT_EQ(c.GetPen()->GetStyle(), TPenStyle::psClear);

  // The width only affects the rectangle handed back here: 40 - 3 = 37 and 20 - 3 = 17.
  r = {0, 0, 40, 20};
  Frame3DExt(&c, r, Hi, Lo, 3, true, 8, 8);
  EXPECT_EQ(r, (TRect{3, 3, 37, 17}));
}

// Both chords use the full ellipse and the same two corners in swapped order. GDI draws a chord
// counter-clockwise from the first point to the second, so the first fills the upper-left half and
// the second the lower-right. The width of 4 does not change the chords, only the rectangle left
// for the face.
TEST(KvGraphicsShapes, EllipseBevelFillsTwoHalves) {
  TRecordingCanvas c;
  c.GetBrush()->SetColor(Face);
  TRect r{0, 0, 30, 20};
  Frame3DEllipse(&c, r, Hi, Lo, 4);
  EXPECT_EQ(c.Log(), (Log{"Chord(0,0,30,20,30,0,0,20)", "Chord(0,0,30,20,0,20,30,0)"}));
  EXPECT_EQ(c.Calls()[0].Brush.Color, Hi);
  EXPECT_EQ(c.Calls()[1].Brush.Color, Lo);
  EXPECT_EQ(r, (TRect{4, 4, 26, 16}));
  EXPECT_EQ(c.GetBrush()->GetColor(), Face);
  EXPECT_EQ(c.GetPen()->GetStyle(), TPenStyle::psClear);
}

TEST(KvGraphicsShapes, ShapeTypesBevelInTwoGreysByOrientation) {
  TRecordingCanvas c;
  c.GetBrush()->SetColor(Face);
  EXPECT_EQ(DrawShape(&c, {0, 0, 10, 10}, TKvShapeType::sRect, TKvShapeOrientation::soUp, true, 1),
            (TRect{1, 1, 9, 9}));
  EXPECT_EQ(c.Log(), (Log{"Polyline((0,9),(0,0),(9,0))", "Polyline((9,0),(9,9),(-1,9))", "FillRect(1,1,9,9)"}));
  EXPECT_EQ(c.Calls()[0].Pen.Color, KvBevelLight);  // raised: light top-left
  EXPECT_EQ(c.Calls()[1].Pen.Color, KvBevelDark);
  EXPECT_EQ(c.Calls()[2].Brush.Color, Face);
  // Clear empties the log, so indexes start at 0 again, but the pen and brush keep their settings.
  c.Clear();
  DrawShape(&c, {0, 0, 10, 10}, TKvShapeType::sRect, TKvShapeOrientation::soDown, true, 1);
  EXPECT_EQ(c.Calls()[0].Pen.Color, KvBevelDark);  // sunken
  EXPECT_EQ(c.Calls()[1].Pen.Color, KvBevelLight);

  c.Clear();
  // The dash style makes it visible that the bevel's clear pen is replaced by the caller's pen
  // before the face is drawn.
  c.GetPen()->SetStyle(TPenStyle::psDash);
  EXPECT_EQ(DrawShape(&c, {0, 0, 20, 20}, TKvShapeType::sCircle, TKvShapeOrientation::soLeft, true, 3),
            (TRect{3, 3, 17, 17}));
  EXPECT_EQ(c.Log(), (Log{"Chord(0,0,20,20,20,0,0,20)", "Chord(0,0,20,20,0,20,20,0)", "Ellipse(3,3,17,17)"}));
  EXPECT_EQ(c.Calls()[0].Brush.Color, KvBevelLight);
  EXPECT_EQ(c.Calls()[1].Brush.Color, KvBevelDark);
  EXPECT_EQ(c.Calls()[1].Pen.Style, TPenStyle::psClear);
  EXPECT_EQ(c.Calls()[2].Pen.Style, TPenStyle::psDash);
  EXPECT_EQ(c.Calls()[2].Brush.Color, Face);

  c.Clear();
  // The three bevel polygons share the middle of the rectangle, (10,10), and each has one side of
  // the triangle as its base. The face comes last, with its corners on the rectangle inset by 2.
  DrawShape(&c, {0, 0, 20, 20}, TKvShapeType::sIsoscelesTriangle, TKvShapeOrientation::soUp, true, 2);
  EXPECT_EQ(c.Log(), (Log{"Polygon((10,0),(0,20),(10,10))", "Polygon((20,20),(10,0),(10,10))",
                          "Polygon((0,20),(20,20),(10,10))", "Polygon((10,2),(2,18),(18,18))"}));
  EXPECT_EQ(c.Calls()[0].Brush.Color, KvBevelLight);
  EXPECT_EQ(c.Calls()[1].Brush.Color, KvBevelDark);
  EXPECT_EQ(c.Calls()[3].Pen.Style, TPenStyle::psDash);

  c.Clear();
  // Each row gives the corners with the tip first. The isosceles tip lies in the middle of a side
  // and the right triangle's tip in a corner. The bevel is switched off, so the width of 2 is
  // ignored and the corners reach the full rectangle.
  const struct {
    TKvShapeOrientation Orientation;
    const char* Iso;
    const char* Right;
  } faces[] = {
      {TKvShapeOrientation::soUp, "Polygon((10,0),(0,20),(20,20))", "Polygon((20,0),(0,20),(20,20))"},
      {TKvShapeOrientation::soDown, "Polygon((10,20),(0,0),(20,0))", "Polygon((0,20),(0,0),(20,0))"},
      {TKvShapeOrientation::soLeft, "Polygon((0,10),(20,0),(20,20))", "Polygon((0,0),(20,0),(20,20))"},
      {TKvShapeOrientation::soRight, "Polygon((20,10),(0,0),(0,20))", "Polygon((20,20),(0,0),(0,20))"},
  };
  for (const auto& f : faces) {
    c.Clear();
    DrawShape(&c, {0, 0, 20, 20}, TKvShapeType::sIsoscelesTriangle, f.Orientation, false, 2);
    DrawShape(&c, {0, 0, 20, 20}, TKvShapeType::sRightTriangle, f.Orientation, false, 2);
    EXPECT_EQ(c.Log(), (Log{f.Iso, f.Right}));
  }
  c.Clear();
  EXPECT_EQ(DrawShape(&c, {0, 0, 20, 20}, TKvShapeType::sRightTriangle, TKvShapeOrientation::soUp, true, 2),
            (TRect{2, 2, 18, 18}));
  EXPECT_EQ(c.Calls().back().ToString(), "Polygon((18,2),(2,18),(18,18))");
  // After all these drawings, bevelled or not, the caller's pen style and brush colour are still
  // in place.
  EXPECT_EQ(c.GetPen()->GetStyle(), TPenStyle::psDash);
  EXPECT_EQ(c.GetBrush()->GetColor(), Face);
}

TEST(KvGraphicsShapes, EveryStyleDrawsItsCallsAndReturnsItsFace) {
  using S = TKvShapeStyle;
  // A bevel width of 2 gives two rings of two polylines each.
  const Log bevel = {"Polyline", "Polyline", "Polyline", "Polyline"};
  // The list is taken by value, so appending the face call leaves the shared one unchanged.
  auto with = [](Log a, std::initializer_list<std::string> b) {
    a.insert(a.end(), b);
    return a;
  };
  // Six bevel pieces, followed by the RoundRect of the face.
  const Log rounded = {"RoundRect", "Chord", "Chord", "Ellipse", "Rectangle", "Rectangle", "RoundRect"};
  // Square and circle styles use a centred square with the shorter side: (40 - 20) / 2 = 10 gives
  // 10 to 30, and a bevel of 2 then gives 12 to 28. Bevelled diamonds and triangles return the
  // whole rectangle, not their inset face. The image styles draw nothing because no bitmap is
  // passed.
  const struct {
    S Style;
    Log Calls;
    TRect Face;
  } cases[] = {
      {S::ssRectangle, {"Rectangle"}, {0, 0, 40, 20}},
      {S::ssEllipse, {"Ellipse"}, {0, 0, 40, 20}},
      {S::ssImage, {}, {0, 0, 40, 20}},
      {S::ssDiamond, {"Polygon"}, {0, 0, 40, 20}},
      {S::ssLeftTriangle, {"Polygon"}, {0, 0, 40, 20}},
      {S::ssRightTriangle, {"Polygon"}, {0, 0, 40, 20}},
      {S::ssUpTriangle, {"Polygon"}, {0, 0, 40, 20}},
      {S::ssDownTriangle, {"Polygon"}, {0, 0, 40, 20}},
      {S::ssRoundRect, {"RoundRect"}, {0, 0, 40, 20}},
      {S::ssSquare, {"Rectangle"}, {10, 0, 30, 20}},
      {S::ssCircle, {"Ellipse"}, {10, 0, 30, 20}},
      {S::ssRoundSquare, {"RoundRect"}, {10, 0, 30, 20}},
      {S::ss3DRectangle, with(bevel, {"Rectangle"}), {2, 2, 38, 18}},
      {S::ss3DEllipse, {"Chord", "Chord", "Ellipse"}, {2, 2, 38, 18}},
      {S::ss3DImage, {}, {0, 0, 40, 20}},
      {S::ss3DDiamond, {"Polygon", "Polygon", "Polygon"}, {0, 0, 40, 20}},
      {S::ss3DLeftTriangle, {"Polygon", "Polygon", "Polygon"}, {0, 0, 40, 20}},
      {S::ss3DRightTriangle, {"Polygon", "Polygon", "Polygon", "Polygon"}, {0, 0, 40, 20}},
      {S::ss3DUpTriangle, {"Polygon", "Polygon", "Polygon", "Polygon"}, {0, 0, 40, 20}},
      {S::ss3DDownTriangle, {"Polygon", "Polygon", "Polygon"}, {0, 0, 40, 20}},
      {S::ss3DRoundRect, rounded, {2, 2, 38, 18}},
      {S::ss3DSquare, with(bevel, {"Rectangle"}), {12, 2, 28, 18}},
      {S::ss3DCircle, {"Chord", "Chord", "Ellipse"}, {12, 2, 28, 18}},
      {S::ss3DRoundSquare, rounded, {12, 2, 28, 18}},
  };
  for (const auto& k : cases) {
    // A new canvas per style, since some bevels leave the pen style clear and that would carry
    // over.
    TRecordingCanvas c;
    c.GetBrush()->SetColor(Face);
    // Given reversed: the style routine normalises first.
    EXPECT_EQ(DrawShape(&c, TRect{40, 20, 0, 0}, nullptr, k.Style, true, Hi, Lo, 2, 1), k.Face)
        << static_cast<int>(k.Style);
    EXPECT_EQ(Names(c), k.Calls) << static_cast<int>(k.Style);
    EXPECT_EQ(c.GetBrush()->GetColor(), Face);
  }
}

TEST(KvGraphicsShapes, RoundedStylesUseAQuarterOfTheShorterSide) {
  TRecordingCanvas c;
  DrawShape(&c, {0, 0, 40, 20}, nullptr, TKvShapeStyle::ssRoundSquare, false, Hi, Lo, 2, 1);
  DrawShape(&c, {0, 0, 40, 20}, nullptr, TKvShapeStyle::ssRoundRect, false, Hi, Lo, 2, 1);
  // The shorter side is 20 for both, so the radius is 20 / 4 = 5.
  EXPECT_EQ(c.Log(), (Log{"RoundRect(10,0,30,20,5,5)", "RoundRect(0,0,40,20,5,5)"}));
  c.Clear();
  DrawShape(&c, {0, 0, 40, 20}, nullptr, TKvShapeStyle::ss3DRoundRect, false, Hi, Lo, 2, 1);
  EXPECT_EQ(c.Log().front(), "RoundRect(0,0,40,20,5,5)");
  // The face is only 16 high, a quarter of which would be 4, yet it keeps the outer 5.
  EXPECT_EQ(c.Log().back(), "RoundRect(2,2,38,18,5,5)");  // M is not recomputed
  EXPECT_EQ(c.Calls().back().Pen.Style, TPenStyle::psClear);
}

TEST(KvGraphicsShapes, BevelledTrianglesMoveTheirCornersTowardsTheIncentre) {
  TRecordingCanvas c;
  c.GetBrush()->SetColor(Face);
  // Each corner moves 2 pixels along its line to the incentre: (0,20) shifts by about (1.9, -0.8)
  // and rounds to (2,19), while the apex goes straight down to (20,2).
  DrawShape(&c, {0, 0, 40, 20}, nullptr, TKvShapeStyle::ss3DUpTriangle, false, Hi, Lo, 2, 1);
  // The incentre of (0,20), (20,0), (40,20) is (20, 11.7), rounded to (20, 12).
  EXPECT_EQ(c.Log(), (Log{"Polygon((0,20),(20,0),(40,20))", "Polygon((20,0),(20,12),(40,20))",
                          "Polygon((0,20),(20,12),(40,20))", "Polygon((2,19),(20,2),(38,19))"}));
  // The first polygon paints the whole triangle in the highlight colour. The next two cover its
  // right and bottom parts with shadow, so only the left part stays light; the order matters.
  EXPECT_EQ(c.Calls()[0].Brush.Color, Hi);
  EXPECT_EQ(c.Calls()[1].Brush.Color, Lo);
  EXPECT_EQ(c.Calls()[2].Brush.Color, Lo);
  EXPECT_EQ(c.Calls()[3].Brush.Color, Face);
  EXPECT_EQ(c.Calls()[3].Pen.Style, TPenStyle::psClear);
  EXPECT_EQ(c.GetPen()->GetStyle(), TPenStyle::psClear);

  c.Clear();
  // The diamond is split into a left and a right half at x = 20, and the face corners move 3
  // pixels along the axes.
  DrawShape(&c, {0, 0, 40, 20}, nullptr, TKvShapeStyle::ss3DDiamond, false, Hi, Lo, 3, 1);
  EXPECT_EQ(c.Log(), (Log{"Polygon((0,10),(20,0),(20,20))", "Polygon((40,10),(20,0),(20,20))",
                          "Polygon((3,10),(20,3),(37,10),(20,17))"}));
}

TEST(KvGraphicsShapes, ImageStyleDrawsTheBitmapStretchedOrAtItsSize) {
  kv::vcl::TBitmap bitmap(8, 6);
  TRecordingCanvas c;
  DrawShape(&c, {5, 5, 45, 25}, &bitmap, TKvShapeStyle::ssImage, true, Hi, Lo, 2, 1);
  DrawShape(&c, {5, 5, 45, 25}, &bitmap, TKvShapeStyle::ssImage, false, Hi, Lo, 2, 1);
  DrawShape(&c, {5, 5, 45, 25}, &bitmap, TKvShapeStyle::ss3DImage, true, Hi, Lo, 2, 1);
  // Three drawings give two entries: the 3D image style draws nothing even with a bitmap.
  // Unstretched, the bitmap starts at the top-left corner and is not centred.
  EXPECT_EQ(c.Log(), (Log{"StretchDraw(5,5,45,25,8,6)", "Draw(5,5,8,6)"}));
}

TEST(KvGraphicsShapes, CopyCanvasStateCopiesBrushPenAndFont) {
  TRecordingCanvas source, target;
  source.GetBrush()->SetColor(kv::vcl::clNavy);
  source.GetBrush()->SetStyle(kv::vcl::TBrushStyle::bsClear);
  source.GetPen()->SetWidth(4);
  source.GetPen()->SetColor(kv::vcl::clRed);
  source.GetFont()->SetName(u"DejaVu Serif");
  source.GetFont()->SetHeight(-20);
  // Kept to show that the settings are copied into the target's own brush, which is not swapped
  // for another object.
  kv::vcl::TBrush* ownBrush = target.GetBrush();
  CopyCanvasState(&target, &source);
  EXPECT_EQ(target.GetBrush(), ownBrush);
  EXPECT_EQ(target.GetBrush()->GetColor(), kv::vcl::clNavy);
  EXPECT_EQ(target.GetBrush()->GetStyle(), kv::vcl::TBrushStyle::bsClear);
  EXPECT_EQ(target.GetPen()->GetWidth(), 4);
  EXPECT_EQ(target.GetPen()->GetColor(), kv::vcl::clRed);
  EXPECT_EQ(target.GetFont()->GetName(), u"DejaVu Serif");
  EXPECT_EQ(target.GetFont()->GetHeight(), -20);
  EXPECT_EQ(source.GetPen()->GetWidth(), 4);
}

TEST(KvGraphicsShapes, RenderedBevelsShowLightAndShadeAroundTheFace) {
  gfx::testkit::TRenderedBitmap b(60, 60);
  kv::vcl::TCanvas* c = b.Canvas();
  c->GetBrush()->SetColor(Face);
  c->GetPen()->SetColor(kv::vcl::clBlack);
  DrawShape(c, {0, 0, 30, 30}, nullptr, TKvShapeStyle::ss3DRectangle, false, kv::vcl::clRed, kv::vcl::clBlue, 3, 1);
  DrawShape(c, {30, 30, 60, 60}, TKvShapeType::sRect, TKvShapeOrientation::soUp, true, 3);
  b.Render();
  // A bevel of 3 covers columns 0 to 2 and 27 to 29, so 1 and 28 lie in the middle of it. The
  // second shape starts at 30, which makes these columns 31 and 58.
  EXPECT_EQ(b.At(1, 10), kv::vcl::clRed);    // left bevel
  EXPECT_EQ(b.At(10, 1), kv::vcl::clRed);    // top bevel
  EXPECT_EQ(b.At(28, 10), kv::vcl::clBlue);  // right bevel
  EXPECT_EQ(b.At(10, 28), kv::vcl::clBlue);  // bottom bevel
  EXPECT_EQ(b.At(15, 15), Face);
  EXPECT_EQ(b.At(31, 45), KvBevelLight);
  EXPECT_EQ(b.At(58, 45), KvBevelDark);
  EXPECT_EQ(b.At(45, 45), Face);
}
