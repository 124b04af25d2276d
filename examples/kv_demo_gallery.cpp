/*
 * Paints one tall bitmap panel by panel and saves it to a file. DrawGallery owns the bitmap and
 * lends its canvas to the section helpers; PanelAt draws each frame and returns the inner area,
 * from which the section computes its coordinates. All helpers share the canvas's one font, pen
 * and brush, and their settings stay in force from one call to the next. Label leaves the brush
 * clear, so a section calls Brush again before its next filled shape. The last panel scales the
 * fitness history to its own axes and draws it as two curves.
 */
#include "kv_demo_gallery.h"

#include <algorithm>
#include <cmath>

#include "graphics/model/KvGraphicsPathData.h"
#include "graphics/vcl/KvVclGraphics.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/ImgList.h"

namespace kv::demo {

namespace {

using namespace kv::gfx::vcl;
using kv::vcl::TBitmap;
using kv::vcl::TBrushStyle;
using kv::vcl::TPenStyle;
using C = kv::vcl::TCanvas;

constexpr TColor Ink = 0x333333, Panel = 0xFAF6F2, Frame = 0xC8BEB4;

// Sets every font attribute used here, so that nothing carries over from the previous text. Height
// is given as a positive number and negated, because a negative height in the VCL means the
// character height without the internal leading.
void Font(C* c, int Height, bool Bold = false, TColor Color = Ink) {
  c->GetFont()->SetName(u"Default");
  c->GetFont()->SetHeight(-Height);
  c->GetFont()->SetStyle(Bold ? kv::vcl::TFontStyles{kv::vcl::TFontStyle::fsBold} : kv::vcl::TFontStyles{});
  c->GetFont()->SetColor(Color);
  // Undoes an earlier RotateFont. Without it, the labels after a turned text would be turned as
  // well.
  c->GetFont()->SetOrientation(0);
}

// Resets style and width along with the colour, so the dashed pen of the fitness plot or a wide
// pen does not leak into later lines.
void Pen(C* c, TColor Color, int Width = 1) {
  c->GetPen()->SetStyle(TPenStyle::psSolid);
  c->GetPen()->SetColor(Color);
  c->GetPen()->SetWidth(Width);
}

// The style has to be set as well as the colour, because Label and PanelAt leave the brush clear.
void Brush(C* c, TColor Color) {
  c->GetBrush()->SetStyle(TBrushStyle::bsSolid);
  c->GetBrush()->SetColor(Color);
}

// A text with a clear background.
void Label(C* c, int X, int Y, const String& Text, int Height = 11, TColor Color = Ink) {
  Font(c, Height, false, Color);
  c->GetBrush()->SetStyle(TBrushStyle::bsClear);
  c->TextOut(X, Y, Text);
}

// A framed panel with its caption; returns the area below the caption.
TRect PanelAt(C* c, const TRect& R, const String& Caption) {
  // The returned area lies 10 pixels inside the left, right and bottom edges and 32 below the top:
  // {20, 50, 630, 320} gives {30, 82, 620, 310}. On return the font is bold and the brush is
  // clear, so a section must choose its own before it draws.
  Pen(c, Frame);
  Brush(c, Panel);
  c->Rectangle(R);
  Font(c, 15, true);
  c->GetBrush()->SetStyle(TBrushStyle::bsClear);
  c->TextOut(R.Left + 10, R.Top + 6, Caption);
  return {R.Left + 10, R.Top + 32, R.Right - 10, R.Bottom - 10};
}

// Draws a row of five cells, 105 wide and 12 apart, above a row of eight smaller ones. The number
// passed after each colour array is the index of its last colour, not its length: the four sunset
// colours go with 3, the three sea colours with 2.
void Gradients(C* c, const TRect& area) {
  const TColor sunset[] = {0x3C14DC, 0x00A5FF, 0x00D7FF, 0x8B0000};
  const TColor sea[] = {0x8B0000, 0xD4FF7F, 0xFFFFFF};
  int x = area.Left;
  const int y = area.Top, w = 105, h = 85;
  Brush(c, 0xFFFFFF);  // the routines paint with the canvas's brush, which must be solid
  LineGradient(c, {x, y, x + w, y + h}, sunset, 3, 2, TGradientOrientation::diHorizontal, 1);
  Label(c, x, y + h + 3, u"Line, across");
  x += w + 12;
  // Label has just cleared the brush, so it is made solid again before each further gradient.
  Brush(c, 0xFFFFFF);
  LineGradient(c, {x, y, x + w, y + h}, sunset, 3, 2, TGradientOrientation::diVertical, 1);
  Label(c, x, y + h + 3, u"Line, down");
  x += w + 12;
  Brush(c, 0xFFFFFF);
  EllipseGradient(c, {x, y, x + w, y + h}, 0.3f, 0.35f, sea, 2, 1.5f, 1);
  Label(c, x, y + h + 3, u"Ellipse, centre");
  x += w + 12;
  Brush(c, 0xFFFFFF);
  EllipseGradient(c, {x, y, x + w, y + h}, sea, 2, 2, 1);
  Label(c, x, y + h + 3, u"Ellipse, middle");
  x += w + 12;
  Pen(c, Ink);
  Brush(c, 0xFFFFFF);  // the centre is filled with the brush, so it must be solid too
  RectGradient(c, {x, y, x + w, y + h}, sunset, 3, 3, 1);
  Label(c, x, y + h + 3, u"RectGradient");
  // The eight compass directions.
  static const char16_t* names[] = {u"DownRight", u"Down", u"DownLeft", u"Right", u"Left", u"UpRight", u"Up", u"UpLeft"};
  const TColor pair[] = {0x1E69D2, 0xF0F8FF};
  for (int i = 0; i < 8; ++i) {
    const int gx = area.Left + i * 71, gy = y + h + 26;
    Brush(c, 0xFFFFFF);
    // The loop index serves both as the direction's enumerator value and as the index into names.
    // The two must keep the same order, or the cells get wrong captions without any compile error.
    DirectionGradient(c, {gx, gy, gx + 62, gy + 48}, pair, 1, static_cast<TGradientDirection>(i), 2, 1);
    Label(c, gx, gy + 50, names[i], 10);
  }
}

void ShapeStyles(C* c, const TRect& area, const TBitmap& image) {
  static const char16_t* names[] = {
      u"Rectangle", u"Ellipse", u"Image", u"Diamond", u"LeftTriangle", u"RightTriangle", u"UpTriangle", u"DownTriangle",
      u"RoundRect", u"Square", u"Circle", u"RoundSquare", u"3DRectangle", u"3DEllipse", u"3DImage", u"3DDiamond",
      u"3DLeftTriangle", u"3DRightTriangle", u"3DUpTriangle", u"3DDownTriangle", u"3DRoundRect", u"3DSquare",
      u"3DCircle", u"3DRoundSquare"};
  for (int i = 0; i < 24; ++i) {
    // Eight styles to a row: style 14 falls in column 6 of row 1, so its cell starts 456 pixels
    // right of and 76 below the area's corner. The names array must follow the order of
    // TKvShapeStyle, because the same index is cast to the style.
    const int col = i % 8, row = i / 8;
    const int x = area.Left + col * 76, y = area.Top + row * 76;
    Pen(c, 0x4F2F2F);
    Brush(c, row == 0 ? 0x7FFF00 : (row == 1 ? 0xEBCE87 : 0x7AA0FF));
    DrawShape(c, {x + 4, y, x + 66, y + 48}, &image, static_cast<TKvShapeStyle>(i), true, 0xFFFFFF, 0x696969, 4, 1);
    Label(c, x, y + 52, names[i], 8);
    if (static_cast<TKvShapeStyle>(i) == TKvShapeStyle::ss3DImage) {
      // This style paints nothing: the cell says so rather than look forgotten.
      Label(c, x + 4, y + 10, u"draws no", 9, 0x808080);
      Label(c, x + 4, y + 22, u"picture of", 9, 0x808080);
      Label(c, x + 4, y + 34, u"its own", 9, 0x808080);
    }
  }
}

void Frames(C* c, const TRect& area) {
  TRect r{area.Left, area.Top, area.Left + 90, area.Top + 70};
  Brush(c, 0xDCDCDC);
  Frame3DExt(c, r, 0xFFFFFF, 0x808080, 5, false, 0, 0);
  Brush(c, 0xDCDCDC);
  // The fill uses r as the bevel routine leaves it. An r still at its outer bounds would paint
  // over the bevel, which is also why r is assigned afresh before each of the next two frames.
  c->FillRect(r);
  Label(c, area.Left, area.Top + 74, u"square bevel");
  r = {area.Left + 110, area.Top, area.Left + 200, area.Top + 70};
  Frame3DExt(c, r, 0xFFFFFF, 0x808080, 5, true, 24, 24);
  Pen(c, 0xDCDCDC);
  Brush(c, 0xDCDCDC);
  c->RoundRect(r, 20, 20);
  Label(c, area.Left + 110, area.Top + 74, u"rounded bevel");
  r = {area.Left + 220, area.Top, area.Left + 310, area.Top + 70};
  Frame3DEllipse(c, r, 0xFFFFFF, 0x808080, 5);
  Brush(c, 0xDCDCDC);
  c->Ellipse(r);
  Label(c, area.Left + 220, area.Top + 74, u"ellipse bevel");
  // The four shape types in their four orientations, with a bevel.
  static const char16_t* orientation[] = {u"Up", u"Down", u"Left", u"Right"};
  // The type picks the row and the orientation the column: t = 2, o = 3 lands 504 pixels right of
  // and 96 below the area's corner.
  for (int t = 0; t < 4; ++t)
    for (int o = 0; o < 4; ++o) {
      const int x = area.Left + 330 + o * 58, y = area.Top + t * 48;
      Pen(c, 0x8B3D48);
      Brush(c, 0xEED8AE);
      DrawShape(c, {x, y, x + 44, y + 40}, static_cast<TKvShapeType>(t), static_cast<TKvShapeOrientation>(o), true, 3);
      // The orientation is the same all the way down a column, so it is written just once, under
      // the bottom row.
      if (t == 3) Label(c, x + 4, y + 42, orientation[o], 10);
    }
  Label(c, area.Left, area.Top + 110, u"DrawShape by type (rectangle, circle,");
  Label(c, area.Left, area.Top + 126, u"isosceles and right triangle) in four");
  Label(c, area.Left, area.Top + 142, u"orientations with a two-grey bevel");
}

void Arrows(C* c, const TRect& area) {
  Pen(c, 0x8B0000);
  Brush(c, 0xFF901E);
  // DrawArrow is given a caption but no font, so the captions depend on the canvas's font. PanelAt
  // left that bold and larger.
  Font(c, 11);
  const int x = area.Left, y = area.Top;
  DrawArrow(c, x, y + 10, x + 240, y + 10, 10, u"", {TArrowOption::aoArrowAtEnd}, 1, 1);
  DrawArrow(c, x, y + 45, x + 240, y + 45, 12, u"", {TArrowOption::aoArrowAtEnd, TArrowOption::aoClosedHead}, 1, 1);
  DrawArrow(c, x, y + 85, x + 240, y + 85, 14, u"",
            {TArrowOption::aoArrowAtStart, TArrowOption::aoArrowAtEnd, TArrowOption::aoFillHead}, 8, 1);
  DrawArrow(c, x, y + 200, x + 240, y + 120, 12, u"filled head,\r\na caption",
            {TArrowOption::aoArrowAtEnd, TArrowOption::aoFillHead, TArrowOption::aoDrawCaption}, 1, 1);
  Pen(c, 0x006400, 2);
  Brush(c, 0x90EE90);
  // The casts are required: inside braces, converting an int variable to a floating-point type is
  // a narrowing conversion, which does not compile.
  const TKvPoints path{{static_cast<Single>(x + 290), static_cast<Single>(y + 200)},
                       {static_cast<Single>(x + 330), static_cast<Single>(y + 20)},
                       {static_cast<Single>(x + 450), static_cast<Single>(y + 120)},
                       {static_cast<Single>(x + 570), static_cast<Single>(y + 10)}};
  DrawArrow(c, path, 12, u"polyline arrow",
            {TArrowOption::aoArrowAtEnd, TArrowOption::aoFillHead, TArrowOption::aoClosedHead,
             TArrowOption::aoDrawCaption},
            1, -1, 1);
}

void Slices(C* c, const TRect& area) {
  const TColor colors[] = {0x3C14DC, 0x00A5FF, 0x32CD32, 0xE16941, 0x9314FF};
  // Percentages that add up to 100, so that the slices close the circle.
  const double shares[] = {30, 25, 20, 15, 10};
  double start = 0;
  for (int i = 0; i < 5; ++i) {
    Pen(c, 0xFFFFFF, 2);
    Brush(c, colors[i]);
    // One percent is 3.6 degrees: 30 becomes 108, so the first slice runs from 0 to 108 and the
    // next, with 25, from 108 to 198. The pie and the donut get the same start and end angles.
    const double sweep = shares[i] * 3.6;
    DrawPieSlice(c, {area.Left, area.Top, area.Left + 180, area.Top + 180}, start, start + sweep, 0, 1);
    DrawDonutSlice(c, {area.Left + 200, area.Top, area.Left + 380, area.Top + 180}, start, start + sweep, 90, 0.55,
                   1.0, 1);
    start += sweep;
  }
  Pen(c, Ink);
  Brush(c, 0xD0E0FF);
  // Running from 30 to 330 degrees leaves a gap of 60 degrees in this pie.
  DrawPieSlice(c, {area.Left + 400, area.Top, area.Left + 580, area.Top + 180}, 30, 330, 0.8, 0, 1);
  Label(c, area.Left + 30, area.Top + 188, u"DrawPieSlice");
  Label(c, area.Left + 240, area.Top + 188, u"DrawDonutSlice");
  Label(c, area.Left + 420, area.Top + 188, u"pie, size ratio 0.8");
}

void Progress(C* c, const TRect& area) {
  const TColors colors{0x32CD32, 0x00D7FF, 0x0000FF};
  Brush(c, 0xFFFFFF);
  Pen(c, Ink);
  ProgressCircle(c, {area.Left, area.Top, area.Left + 150, area.Top + 150}, 4, 70, 0, 100, colors, true, 12,
                 TKvShapeType::sCircle, TKvShapeOrientation::soUp, true, 2, 2, TProgressDirection::pdForward,
                 TProgressDisplayType::dtAllProgress);
  Pen(c, 0xFFFFFF);
  ProgressPie(c, {area.Left + 170, area.Top, area.Left + 320, area.Top + 150}, 0, 60, 0, 100, colors, false, 10, 6,
              TProgressDirection::pdBackward, TProgressDisplayType::dtAllProgress);
  Pen(c, Ink);
  ProgressRect(c, {area.Left + 340, area.Top + 10, area.Left + 580, area.Top + 50}, 3, 80, 0, 100, colors, false, 10,
               TKvShapeType::sRect, TKvShapeOrientation::soUp, true, 2, 3, TProgressOrientation::poHorizontal,
               TProgressDirection::pdForward, TProgressDisplayType::dtAllProgress);
  ProgressRect(c, {area.Left + 340, area.Top + 70, area.Left + 580, area.Top + 110}, 3, 40, 0, 100, colors, false, 8,
               TKvShapeType::sIsoscelesTriangle, TKvShapeOrientation::soRight, true, 2, 4,
               TProgressOrientation::poHorizontal, TProgressDirection::pdBackward,
               TProgressDisplayType::dtAllProgress);
  ProgressRect(c, {area.Left + 340, area.Top + 125, area.Left + 580, area.Top + 150}, 2, 55, 0, 100, colors, false,
               10, TKvShapeType::sRect, TKvShapeOrientation::soUp, false, 0, 2, TProgressOrientation::poHorizontal,
               TProgressDirection::pdForward, TProgressDisplayType::dtCurrentProgress);
  // The captions are written after all the indicators, because Label would clear the solid brush
  // set at the start of the panel.
  Label(c, area.Left + 20, area.Top + 158, u"ProgressCircle 70%");
  Label(c, area.Left + 190, area.Top + 158, u"ProgressPie 60%");
  Label(c, area.Left + 340, area.Top + 158, u"ProgressRect 80%, 40% backward, current");
}

void Text(C* c, const TRect& area) {
  const String sample =
      u"Text is wrapped by measured width: \"a quoted passage\" stays together, and a line-break starts a new line.";
  const TRect box{area.Left, area.Top, area.Left + 250, area.Top + 190};
  Pen(c, Frame);
  Brush(c, 0xFFFFFF);
  c->Rectangle(box);
  Font(c, 13);
  DrawTextLabel(c, sample, kv::vcl::DT_WORDBREAK | kv::vcl::DT_VCENTER, {box.Left + 8, box.Top, box.Right - 8, box.Bottom});
  Label(c, area.Left, area.Top + 194, u"DrawTextLabel, wrapped, centred vertically");
  // Rotated text: the font turned about the start of each text, which sits on a small circle.
  const int cx = area.Left + 430, cy = area.Top + 92;
  for (int angle = 0; angle < 360; angle += 45) {
    // Font must come before RotateFont, since it sets the orientation back to 0. Each pass
    // therefore turns an upright font by the full angle instead of adding to the previous turn.
    Font(c, 11, true, angle % 90 == 0 ? 0x8B0000 : 0x006400);
    RotateFont(c->GetFont(), static_cast<Single>(angle));
    c->GetBrush()->SetStyle(TBrushStyle::bsClear);
    const double a = angle * 3.14159265358979 / 180;
    // The sine is subtracted because y grows downwards on the canvas. With the radius of 18, an
    // angle of 90 starts the text at (cx, cy - 18), and 45 at (cx + 13, cy - 13) after rounding.
    c->TextOut(cx + static_cast<int>(std::lround(18 * std::cos(a))), cy - static_cast<int>(std::lround(18 * std::sin(a))),
               u"rotated " + IntToStr(angle));
  }
  Font(c, 11);
  Label(c, area.Left + 340, area.Top + 194, u"RotateFont in steps of 45 degrees");
}

void PathString(C* c, const TRect& area) {
  TKvPathData path;
  path.SetPathString(
      u"M20,90 C20,40 80,20 110,60 S190,110 210,50 L250,50 A40,40 0 1,1 330,50 Q370,0 410,60 T490,60 L560,120 "
      u"L20,120 Z");
  // The path's coordinates count from its own origin, so it is moved into the panel first. Its
  // lowest points, at y = 120, end up 140 below the area's top, just above the captions at 150.
  path.Translate(static_cast<Single>(area.Left), static_cast<Single>(area.Top + 20));
  // Replaces the curves and the arc by short line segments, with 0.25 as the tolerance, before the
  // path is taken apart into polygons.
  path.Flatten(0.25f);
  Pen(c, 0x8B0000, 2);
  Brush(c, 0xE6E0B0);
  for (const TKvPoints& polygon : path.ToPolygons()) TVclCanvasHelper(c).Polygon(polygon);
  Label(c, area.Left, area.Top + 150, u"M20,90 C20,40 80,20 110,60 S190,110 210,50 L250,50");
  Label(c, area.Left, area.Top + 166, u"A40,40 0 1,1 330,50 Q370,0 410,60 T490,60 L560,120 L20,120 Z");
}

void FitnessPlot(C* c, const TRect& area, const std::vector<TFitnessPoint>& history) {
  const TColor back[] = {0xFFFFFF, 0xFFF4E8};
  LineGradient(c, area, back, 1, 2, TGradientOrientation::diVertical, 1);
  // Without any entries the panel shows just its background; the code below can rely on at least
  // one point.
  if (history.empty()) return;
  // The margins hold the axis title and values on the left, the legend on the right and the
  // generation numbers below.
  const int left = area.Left + 60, right = area.Right - 170, top = area.Top + 20, bottom = area.Bottom - 40;
  double hi = 0;
  for (const TFitnessPoint& p : history) hi = std::max({hi, p.Best, p.Average});
  // Rounds the axis up to a full hundred: a highest value of 634.5 gives 700, while 600 stays 600.
  // If all values are 0 the result is 1, which keeps the division by hi in at() valid.
  hi = std::max(1.0, std::ceil(hi / 100) * 100);
  // One step per generation run, across both components (the second one counts its own).
  const int first = 1, last = std::max(static_cast<int>(history.size()), 2);
  // Maps a step and a fitness to canvas coordinates: step first lies on left and step last on
  // right, fitness 0 on bottom and hi on top.
  auto at = [&](int g, double f) {
    return TPointF{static_cast<Single>(left + (right - left) * double(g - first) / (last - first)),
                   static_cast<Single>(bottom - (bottom - top) * f / hi)};
  };
  // Grid lines and their values.
  Font(c, 10);
  for (int i = 0; i <= 4; ++i) {
    // Multiplying before dividing keeps the integer arithmetic close: a height of 328 puts the
    // first line above the axis at 82. With hi at 700 the values beside the lines are 0, 175, 350,
    // 525 and 700.
    const int y = bottom - (bottom - top) * i / 4;
    Pen(c, 0xE0D8D0);
    TVclCanvasHelper(c).DrawLine(TPoint{left, y}, TPoint{right, y});
    Label(c, area.Left + 24, y - 7, IntToStr(static_cast<int>(hi * i / 4)), 10);
  }
  // The y axis's title, turned to run upwards beside the values and centred on the axis.
  Font(c, 11);
  const String yTitle = u"fitness";
  // Measured while the font is still upright, so this is the text's length along its own
  // direction.
  const int yTitleWidth = c->TextWidth(yTitle);
  RotateFont(c->GetFont(), 90);
  c->GetBrush()->SetStyle(TBrushStyle::bsClear);
  // The turned text runs upwards from its starting point, so it starts half its length below the
  // middle of the axis.
  c->TextOut(area.Left + 2, (top + bottom) / 2 + yTitleWidth / 2, yTitle);
  // Aims at about eight intervals: 40 entries give 39 / 8 = 4 and the numbers 1, 5, 9 up to 37.
  // For fewer than eight intervals the division gives 0, and without the minimum of 1 the loop
  // would never end.
  for (int g = first; g <= last; g += std::max(1, (last - first) / 8)) {
    const TPointF p = at(g, 0);
    Label(c, static_cast<int>(p.X) - 6, bottom + 6, IntToStr(g), 10);
  }
  Pen(c, Ink);
  Brush(c, Ink);
  DrawArrow(c, left, bottom, right + 20, bottom, 7, u"", {TArrowOption::aoArrowAtEnd, TArrowOption::aoFillHead}, 1, 1);
  DrawArrow(c, left, bottom, left, top - 10, 7, u"", {TArrowOption::aoArrowAtEnd, TArrowOption::aoFillHead}, 1, 1);
  Label(c, right - 60, bottom + 22, u"generations run", 11);
  TKvPoints best, average;
  int step = 0, secondStart = 0;
  for (size_t i = 0; i < history.size(); ++i) {
    const TFitnessPoint& p = history[i];
    ++step;
    // A generation number that does not rise marks the point where another component began
    // counting: 1 to 25 followed by 1 sets secondStart to 26. Equal numbers count too, which
    // covers a first run of one generation. Steps start at 1, so 0 can mean that there was no
    // change.
    if (i > 0 && p.Generation <= history[i - 1].Generation) secondStart = step;
    best.push_back(at(step, p.Best));
    average.push_back(at(step, p.Average));
  }
  if (secondStart > 0) {
    const TPointF s0 = at(secondStart, 0), s1 = at(secondStart, hi);
    // The style is set directly because Pen would make the line solid. The Pen call before the
    // curves ends the dashes.
    c->GetPen()->SetStyle(TPenStyle::psDash);
    c->GetPen()->SetColor(0x808080);
    TVclCanvasHelper(c).DrawLine(s0, s1);
    Label(c, static_cast<int>(s1.X) + 6, static_cast<int>(s1.Y), u"the second component takes over", 10);
  }
  Pen(c, 0x2020C0, 3);
  TVclCanvasHelper(c).Polyline(best);
  Pen(c, 0xC06020, 3);
  TVclCanvasHelper(c).Polyline(average);
  // The markers come after both curves so that their white centres lie on top of the lines.
  for (const TPointF& p : best) {
    Pen(c, 0x2020C0);
    Brush(c, 0xFFFFFF);
    c->Ellipse(static_cast<int>(p.X) - 3, static_cast<int>(p.Y) - 3, static_cast<int>(p.X) + 4, static_cast<int>(p.Y) + 4);
  }
  // The legend.
  const int lx = right + 40;
  Pen(c, 0x2020C0, 3);
  TVclCanvasHelper(c).DrawLine(TPoint{lx, top + 20}, TPoint{lx + 30, top + 20});
  Label(c, lx + 38, top + 12, u"best fitness", 12);
  Pen(c, 0xC06020, 3);
  TVclCanvasHelper(c).DrawLine(TPoint{lx, top + 46}, TPoint{lx + 30, top + 46});
  Label(c, lx + 38, top + 38, u"average fitness", 12);
  Pen(c, Ink);
  Label(c, lx, top + 70, u"one step per generation;", 10);
  Label(c, lx, top + 84, u"the second component goes", 10);
  Label(c, lx, top + 98, u"on from the saved domain", 10);
}

}  // namespace

void DrawGallery(const std::vector<TFitnessPoint>& History, const std::string& FileName) {
  TBitmap bitmap(1280, 1560);
  // The canvas belongs to the bitmap, so the pointer is good just as long as bitmap exists.
  C* c = bitmap.GetCanvas();
  Brush(c, 0xFFFFFF);
  c->FillRect({0, 0, 1280, 1560});
  Font(c, 22, true);
  c->GetBrush()->SetStyle(TBrushStyle::bsClear);
  c->TextOut(20, 10, u"The drawing routines at work");

  // A small picture for the shape styles that show an image. ShapeStyles receives it by reference,
  // so it has to be painted before that call.
  TBitmap image(48, 32);
  const TColor imageColors[] = {0x00008B, 0x00FFFF};
  EllipseGradient(image.GetCanvas(), {0, 0, 48, 32}, 0.5f, 0.5f, imageColors, 1, 1, 1);

  // PanelAt runs first, as the argument of the call, so frame and background are in place before
  // the section draws over them. The other panels depend on the same order.
  Gradients(c, PanelAt(c, {20, 50, 630, 320}, u"Gradients"));
  ShapeStyles(c, PanelAt(c, {650, 50, 1260, 320}, u"The 24 shape styles"), image);
  Frames(c, PanelAt(c, {20, 340, 630, 560}, u"3-D frames and shape types"));
  Arrows(c, PanelAt(c, {650, 340, 1260, 590}, u"Arrows"));
  Slices(c, PanelAt(c, {20, 580, 630, 820}, u"Slices and donuts"));
  Progress(c, PanelAt(c, {650, 610, 1260, 820}, u"Progress indicators"));
  Text(c, PanelAt(c, {20, 840, 630, 1090}, u"Wrapped and rotated text"));
  PathString(c, PanelAt(c, {650, 840, 1260, 1090}, u"A path from a path string"));
  FitnessPlot(c, PanelAt(c, {20, 1110, 1260, 1540}, u"The genetic algorithm's run: fitness per generation"), History);
  bitmap.SaveToFile(Utf8ToString(FileName));
}

}  // namespace kv::demo
