/*
 * Draws shapes, text and bitmaps on a TBitmap's surface through Cairo. A drawing method typically
 * opens a TContext for that one call, builds a path, then fills and strokes it, so clips,
 * transformations and colours do not carry over to the next call. One-pixel polylines and polygon
 * outlines differ: TPixelWriter sets their pixels directly, TDashWalker choosing which, and Cairo
 * takes over when a line is too long to walk. Shapes with far-off coordinates pass through
 * deviceclip's figure builder before they reach Cairo.
 */
#include "platform/vcl/CairoCanvas.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/rtl/DeviceClip.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/CairoText.h"

namespace kv::vcl {

namespace {

constexpr double kPi = std::numbers::pi;

// A drawing context on the bitmap's surface for one operation, without anti-aliasing.
class TContext {
 public:
  // Stays empty for a bitmap without a surface, which is why callers test the object before using
  // it. The context holds its own reference to the surface until the destructor drops it.
  explicit TContext(const TBitmap& Bitmap) {
    auto* s = static_cast<cairo_surface_t*>(Bitmap.GetSurfaceHandle());
    if (!s) return;
    FCr = cairo_create(s);
    cairo_set_antialias(FCr, CAIRO_ANTIALIAS_NONE);
  }
  ~TContext() {
    if (FCr) cairo_destroy(FCr);
  }
  TContext(const TContext&) = delete;
  TContext& operator=(const TContext&) = delete;
  explicit operator bool() const { return FCr != nullptr; }
  cairo_t* operator*() const { return FCr; }

 private:
  cairo_t* FCr = nullptr;
};

void SetColor(cairo_t* cr, TColor c) {
  const TColor rgb = ColorToRGB(c);
  cairo_set_source_rgb(cr, GetRValue(rgb) / 255.0, GetGValue(rgb) / 255.0, GetBValue(rgb) / 255.0);
}

// The colour as a raw surface pixel, for writes that bypass Cairo: red 255, green 128, blue 0
// gives 0x00FF8000.
uint32_t ToPixel(TColor c) {
  const TColor rgb = ColorToRGB(c);
  return (uint32_t{GetRValue(rgb)} << 16) | (uint32_t{GetGValue(rgb)} << 8) | GetBValue(rgb);
}

// The on/off runs, in pixels, of the dashed styles of one-pixel pens.
std::span<const int> DashRuns(TPenStyle style) {
  // Runs alternate on and off, and each list has an even length, which TDashWalker relies on when
  // it reads the parity of its index. The arrays are static because the returned span merely
  // points at them.
  static const int dash[] = {18, 6}, dot[] = {3, 3}, dashDot[] = {9, 6, 3, 6}, dashDotDot[] = {9, 3, 3, 3, 3, 3};
  switch (style) {
    case TPenStyle::psDash: return dash;
    case TPenStyle::psDot: return dot;
    case TPenStyle::psDashDot: return dashDot;
    case TPenStyle::psDashDotDot: return dashDotDot;
    default: return {};
  }
}

// Walks a dash pattern pixel by pixel; solid when the pattern is empty.
class TDashWalker {
 public:
  explicit TDashWalker(std::span<const int> Runs) : FRuns(Runs), FLeft(Runs.empty() ? 0 : Runs[0]) {}
  // Even indexes are drawn runs. For psDot, pixels 0 to 2 are on, 3 to 5 off, and pixel 6 starts
  // the pattern again.
  bool On() const { return FRuns.empty() || FIndex % 2 == 0; }
  void Step() {
    if (FRuns.empty()) return;
    if (--FLeft <= 0) {
      FIndex = (FIndex + 1) % FRuns.size();
      FLeft = FRuns[FIndex];
    }
  }
  // N steps at once: whole rounds of the pattern change nothing.
  void Skip(Int64 N) {
    if (FRuns.empty()) return;
    Int64 round = 0;
    for (const int r : FRuns) round += r;
    // Less than one round is walked: psDash has a round of 24, so Skip(50) takes 2 steps.
    for (Int64 i = N % round; i > 0; --i) Step();
  }

 private:
  std::span<const int> FRuns;
  size_t FIndex = 0;
  int FLeft;
};

bool HasPen(const TPen& p) { return p.GetStyle() != TPenStyle::psClear; }
// Only a solid brush fills; every other style counts as no brush.
bool HasBrush(const TBrush& b) { return b.GetStyle() == TBrushStyle::bsSolid; }
int PenWidth(const TPen& p) { return std::max(1, p.GetWidth()); }
// Odd widths are centred on pixel centres, even widths on pixel corners.
double PenOffset(const TPen& p) { return PenWidth(p) % 2 == 1 ? 0.5 : 0.0; }

// Only one-pixel pens are dashed; for a solid one the run list is empty, and a count of 0 turns
// dashing off. Wider pens are drawn solid with round ends and corners.
void ApplyPen(cairo_t* cr, const TPen& p) {
  SetColor(cr, p.GetColor());
  const int w = PenWidth(p);
  cairo_set_line_width(cr, w);
  if (w == 1) {
    const std::span<const int> runs = DashRuns(p.GetStyle());
    std::vector<double> d(runs.begin(), runs.end());
    cairo_set_dash(cr, d.data(), static_cast<int>(d.size()), 0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  } else {
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  }
}

// The box (in Cairo's coordinates, pixel edges at integers) that a shape's outline runs
// through, and the box its fill takes when there is no pen.
struct TShapeBoxes {
  double L, T, R, B;
};

// Right and bottom of a TRect lie outside it, hence the 1 taken off. For 0 to 10, a one-pixel pen
// runs from 0.5 to 9.5 and covers pixels 0 to 9. psInsideFrame moves the line in by half its width
// instead: a pen of 4 runs from 2 to 8 and stays between 0 and 10. A pen wider than the rectangle
// gives R below L, which callers must handle.
TShapeBoxes OutlineBox(const TRect& r, const TPen& p) {
  if (p.GetStyle() == TPenStyle::psInsideFrame) {
    const double h = PenWidth(p) / 2.0;
    return {r.Left + h, r.Top + h, r.Right - h, r.Bottom - h};
  }
  const double o = PenOffset(p);
  return {r.Left + o, r.Top + o, r.Right - 1 + o, r.Bottom - 1 + o};
}

// Without a pen the fill stops one pixel short at the right and bottom: 0 to 10 fills pixels 0 to
// 8.
TShapeBoxes NullPenBox(const TRect& r) {
  return {static_cast<double>(r.Left), static_cast<double>(r.Top), r.Right - 1.0, r.Bottom - 1.0};
}

using deviceclip::TDevicePoint;
using deviceclip::TFigureBuilder;

// Puts the builder's figures into Cairo's current path.
void AddFigures(cairo_t* cr, TFigureBuilder& F) {
  // Drops whatever path was there, so figures cannot be added to an earlier path through here.
  cairo_new_path(cr);
  for (const deviceclip::TFigure& f : F.Take()) {
    cairo_move_to(cr, f.Points[0].X, f.Points[0].Y);
    for (size_t i = 1; i < f.Points.size(); ++i) cairo_line_to(cr, f.Points[i].X, f.Points[i].Y);
    if (f.Closed) cairo_close_path(cr);
  }
}

// One far coordinate is enough to send the whole shape through the figure builder. Cairo keeps
// path coordinates in fixed point, so very large ones cannot be represented.
bool Beyond(std::span<const TPoint> Points) {
  for (const TPoint& p : Points)
    if (deviceclip::Beyond(p.X) || deviceclip::Beyond(p.Y)) return true;
  return false;
}

bool Beyond(const TShapeBoxes& b) {
  return deviceclip::Beyond(b.L) || deviceclip::Beyond(b.T) || deviceclip::Beyond(b.R) || deviceclip::Beyond(b.B);
}

// The points as a figure shifted by O.
void AddPoints(TFigureBuilder& F, std::span<const TPoint> Points, double O, bool Closed) {
  F.MoveTo({Points[0].X + O, Points[0].Y + O});
  for (size_t i = 1; i < Points.size(); ++i) F.LineTo({Points[i].X + O, Points[i].Y + O});
  if (Closed) F.Close();
}

// The points as a path shifted by O (closed or open), cut down when they reach beyond Cairo's range.
void AddPolyline(cairo_t* cr, std::span<const TPoint> Points, double O, bool Closed) {
  if (Beyond(Points)) {
    TFigureBuilder f;
    AddPoints(f, Points, O, Closed);
    AddFigures(cr, f);
    return;
  }
  cairo_move_to(cr, Points[0].X + O, Points[0].Y + O);
  for (size_t i = 1; i < Points.size(); ++i) cairo_line_to(cr, Points[i].X + O, Points[i].Y + O);
  if (Closed) cairo_close_path(cr);
}

// The rectangle of the box as a path; one reaching beyond Cairo's range is cut to the surface's
// surroundings, which leaves its fill and the strokes that can be seen as they are.
void RectanglePath(cairo_t* cr, const TShapeBoxes& b) {
  if (Beyond(b)) {
    TFigureBuilder f;
    f.Rectangle(b.L, b.T, b.R, b.B);
    AddFigures(cr, f);
    return;
  }
  cairo_rectangle(cr, b.L, b.T, b.R - b.L, b.B - b.T);
}

void EllipsePath(cairo_t* cr, const TShapeBoxes& b) {
  const double rx = (b.R - b.L) / 2, ry = (b.B - b.T) / 2;
  // A flat box leaves the path empty, and FillAndStroke then paints nothing. The test also keeps
  // zero out of cairo_scale, which would put the context into an error state.
  if (rx <= 0 || ry <= 0) return;
  if (Beyond(b)) {
    TFigureBuilder f;
    deviceclip::EllipseCurves(f, b.L + rx, b.T + ry, rx, ry);
    AddFigures(cr, f);
    return;
  }
  cairo_save(cr);
  cairo_translate(cr, b.L + rx, b.T + ry);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_close_path(cr);
  // The scale is undone before stroking: the path keeps its place, and the pen keeps the same
  // width in both directions.
  cairo_restore(cr);
}

void RoundRectPath(cairo_t* cr, const TShapeBoxes& b, double cx, double cy) {
  const double w = b.R - b.L, h = b.B - b.T;
  if (w <= 0 || h <= 0) return;
  // cx and cy are the full width and height of the corner ellipse, so they are halved, then held
  // to half the box: with w = 9, a cx of 20 gives rx = 4.5.
  const double rx = std::clamp(cx / 2, 0.0, w / 2), ry = std::clamp(cy / 2, 0.0, h / 2);
  if (Beyond(b)) {
    TFigureBuilder f;
    f.MoveTo({b.R - rx, b.T});
    deviceclip::ArcCurves(f, b.R - rx, b.T + ry, rx, ry, -kPi / 2, 0);
    deviceclip::ArcCurves(f, b.R - rx, b.B - ry, rx, ry, 0, kPi / 2);
    deviceclip::ArcCurves(f, b.L + rx, b.B - ry, rx, ry, kPi / 2, kPi);
    deviceclip::ArcCurves(f, b.L + rx, b.T + ry, rx, ry, kPi, 3 * kPi / 2);
    f.Close();
    AddFigures(cr, f);
    return;
  }
  if (rx <= 0 || ry <= 0) {
    cairo_rectangle(cr, b.L, b.T, w, h);
    return;
  }
  // Adds a quarter of an ellipse; cairo_arc itself draws the straight side from the end of the
  // previous corner.
  auto corner = [&](double x, double y, double a0, double a1) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, a0, a1);
    cairo_restore(cr);
  };
  cairo_new_sub_path(cr);
  corner(b.R - rx, b.T + ry, -kPi / 2, 0);
  corner(b.R - rx, b.B - ry, 0, kPi / 2);
  corner(b.L + rx, b.B - ry, kPi / 2, kPi);
  corner(b.L + rx, b.T + ry, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

// Fills the current path with the brush (keeping it) and strokes it with the pen.
void FillAndStroke(cairo_t* cr, const TBrush* brush, const TPen* pen) {
  // The fill comes first so that the outline lies over its edge. Either pointer may be null to
  // leave that step out, and the path is cleared at the end because both steps keep it.
  if (brush) {
    SetColor(cr, brush->GetColor());
    cairo_fill_preserve(cr);
  }
  if (pen) {
    ApplyPen(cr, *pen);
    cairo_stroke_preserve(cr);
  }
  cairo_new_path(cr);
}

// Straight one-pixel lines, pixel by pixel: start included, end excluded.
class TPixelWriter {
 public:
  explicit TPixelWriter(const TBitmap& Bitmap) : FSurface(static_cast<cairo_surface_t*>(Bitmap.GetSurfaceHandle())) {
    if (!FSurface) return;
    // Cairo's pending drawing must be in memory before pixels are set directly; the destructor
    // then reports the change to Cairo.
    cairo_surface_flush(FSurface);
    FData = cairo_image_surface_get_data(FSurface);
    FStride = cairo_image_surface_get_stride(FSurface);
    FWidth = cairo_image_surface_get_width(FSurface);
    FHeight = cairo_image_surface_get_height(FSurface);
  }
  ~TPixelWriter() {
    if (FSurface) cairo_surface_mark_dirty(FSurface);
  }
  // False when the line is too long to walk (far outside the surface): the caller strokes it.
  bool Line(TPoint a, const TPoint& b, uint32_t px, TDashWalker& dash) {
    if (!FData) return true;
    const Int64 dx = std::llabs(Int64{b.X} - a.X), dy = -std::llabs(Int64{b.Y} - a.Y);
    // The longer side is the number of steps and, with the end left out, of pixels visited; a line
    // from a point to itself visits none. On a 100 x 50 surface the limit is 616 steps.
    const Int64 n = std::max(dx, -dy);
    if (n > 4 * (Int64{FWidth} + FHeight) + 16) return false;
    // A line wholly beside the surface sets no pixel: only the dash pattern moves on.
    if (std::max<Int64>(a.X, b.X) < 0 || std::min<Int64>(a.X, b.X) >= FWidth || std::max<Int64>(a.Y, b.Y) < 0 ||
        std::min<Int64>(a.Y, b.Y) >= FHeight) {
      dash.Skip(n);
      return true;
    }
    const int sx = a.X < b.X ? 1 : -1, sy = a.Y < b.Y ? 1 : -1;
    // Bresenham's walk: err decides at each step whether x, y or both move. From (0, 0) to (4, 2),
    // dx is 4, dy is -2 and err starts at 2; the pixels are (0, 0), (1, 1), (2, 1) and (3, 2), and
    // (4, 2) is left out.
    Int64 err = dx + dy, x = a.X, y = a.Y;
    for (Int64 i = 0; i < n; ++i) {
      // Pixels outside the surface are skipped but the dash still moves on, so the pattern does
      // not shift where a line enters the image.
      if (dash.On() && x >= 0 && y >= 0 && x < FWidth && y < FHeight)
        std::memcpy(FData + y * FStride + x * 4, &px, 4);
      dash.Step();
      const Int64 e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y += sy;
      }
    }
    return true;
  }

 private:
  cairo_surface_t* FSurface;
  unsigned char* FData = nullptr;
  Int64 FStride = 0;
  Int64 FWidth = 0, FHeight = 0;
};

// The same line through Cairo, for lines too long to walk: from just before the start pixel
// to just before the end pixel, so the end stays excluded.
void StrokeThinLine(cairo_t* cr, const TPen& pen, const TPoint& a, const TPoint& b) {
  const double dx = static_cast<double>(b.X) - a.X, dy = static_cast<double>(b.Y) - a.Y;
  const double n = std::max(std::fabs(dx), std::fabs(dy));
  if (n == 0) return;
  // Half a step back along the line. From (0, 0) to (10, 0) the stroke runs from x = 0 to x = 10
  // at y = 0.5, so it covers pixels 0 to 9.
  const double sx = dx / n * 0.5, sy = dy / n * 0.5;
  ApplyPen(cr, pen);
  const TPoint ends[2] = {a, b};
  if (Beyond(ends)) {
    TFigureBuilder f;
    f.MoveTo({a.X + 0.5 - sx, a.Y + 0.5 - sy});
    f.LineTo({b.X + 0.5 - sx, b.Y + 0.5 - sy});
    AddFigures(cr, f);
  } else {
    cairo_move_to(cr, a.X + 0.5 - sx, a.Y + 0.5 - sy);
    cairo_line_to(cr, b.X + 0.5 - sx, b.Y + 0.5 - sy);
  }
  cairo_stroke(cr);
}

}  // namespace

TCairoCanvas::TCairoCanvas(TBitmap& Bitmap) : FBitmap(Bitmap) {}

TRect TCairoCanvas::GetClipRect() const { return {0, 0, FBitmap.GetWidth(), FBitmap.GetHeight()}; }

void TCairoCanvas::DoLine(const TPoint& From, const TPoint& To) {
  const TPoint pts[2] = {From, To};
  DoPolyline(pts);
}

void TCairoCanvas::DoPolyline(std::span<const TPoint> Points) {
  const TPen& pen = *GetPen();
  if (!HasPen(pen) || Points.size() < 2) return;
  TContext cr(FBitmap);
  if (!cr) return;
  if (PenWidth(pen) == 1) {
    // One walker serves the segments walked here, so the pattern runs on around corners. A segment
    // leaves out its end, which the next one draws as its start.
    TDashWalker dash(DashRuns(pen.GetStyle()));
    TPixelWriter w(FBitmap);
    for (size_t i = 1; i < Points.size(); ++i)
      if (!w.Line(Points[i - 1], Points[i], ToPixel(pen.GetColor()), dash)) StrokeThinLine(*cr, pen, Points[i - 1], Points[i]);
    return;
  }
  const double o = PenOffset(pen);
  // A wide line is stroked as one path, so its segments meet in round joins.
  AddPolyline(*cr, Points, o, false);
  ApplyPen(*cr, pen);
  cairo_stroke(*cr);
}

void TCairoCanvas::DoPolygon(std::span<const TPoint> Points) {
  if (Points.size() < 2) return;
  TContext cr(FBitmap);
  if (!cr) return;
  const TPen& pen = *GetPen();
  if (HasBrush(*GetBrush())) {
    // The fill runs through the vertices as pixel corners: right and bottom edges stay out.
    AddPolyline(*cr, Points, 0, true);
    cairo_set_fill_rule(*cr, GetPolyFillMode() == TPolyFillMode::pfWinding ? CAIRO_FILL_RULE_WINDING
                                                                           : CAIRO_FILL_RULE_EVEN_ODD);
    SetColor(*cr, GetBrush()->GetColor());
    cairo_fill(*cr);
  }
  if (!HasPen(pen)) return;
  if (PenWidth(pen) == 1) {
    std::vector<TPoint> closed(Points.begin(), Points.end());
    // Repeating the first point adds the closing edge, and each vertex is then the start of one
    // edge.
    closed.push_back(Points[0]);
    TDashWalker dash(DashRuns(pen.GetStyle()));
    TPixelWriter w(FBitmap);
    for (size_t i = 1; i < closed.size(); ++i)
      if (!w.Line(closed[i - 1], closed[i], ToPixel(pen.GetColor()), dash)) StrokeThinLine(*cr, pen, closed[i - 1], closed[i]);
    return;
  }
  AddPolyline(*cr, Points, PenOffset(pen), true);
  ApplyPen(*cr, pen);
  cairo_stroke(*cr);
}

void TCairoCanvas::DoPolyBezier(std::span<const TPoint> Points) {
  const TPen& pen = *GetPen();
  if (!HasPen(pen)) return;
  TContext cr(FBitmap);
  if (!cr) return;
  const double o = PenOffset(pen);
  // The list is one starting point, then three points per curve: 7 points make two curves, at i =
  // 1 and i = 4. Leftover points are ignored. The first is read unchecked, so the list must not be
  // empty.
  if (Beyond(Points)) {
    TFigureBuilder f;
    f.MoveTo({Points[0].X + o, Points[0].Y + o});
    for (size_t i = 1; i + 2 < Points.size(); i += 3)
      f.CurveTo({Points[i].X + o, Points[i].Y + o}, {Points[i + 1].X + o, Points[i + 1].Y + o},
                {Points[i + 2].X + o, Points[i + 2].Y + o});
    AddFigures(*cr, f);
  } else {
    cairo_move_to(*cr, Points[0].X + o, Points[0].Y + o);
    for (size_t i = 1; i + 2 < Points.size(); i += 3)
      cairo_curve_to(*cr, Points[i].X + o, Points[i].Y + o, Points[i + 1].X + o, Points[i + 1].Y + o,
                     Points[i + 2].X + o, Points[i + 2].Y + o);
  }
  ApplyPen(*cr, pen);
  cairo_stroke(*cr);
}

void TCairoCanvas::DoRectangle(const TRect& R) {
  if (R.Right <= R.Left || R.Bottom <= R.Top) return;
  TContext cr(FBitmap);
  if (!cr) return;
  const TPen& pen = *GetPen();
  const TBrush* brush = HasBrush(*GetBrush()) ? GetBrush() : nullptr;
  if (!HasPen(pen)) {
    const TShapeBoxes b = NullPenBox(R);
    if (brush && b.R > b.L && b.B > b.T) {
      RectanglePath(*cr, b);
      FillAndStroke(*cr, brush, nullptr);
    }
    return;
  }
  TShapeBoxes b = OutlineBox(R, pen);
  // A psInsideFrame pen of 6 on a rectangle from 0 to 4 gives L = 3 and R = 1. Such a box is
  // collapsed onto its left or top edge, so the path never has a negative size.
  b.R = std::max(b.R, b.L);
  b.B = std::max(b.B, b.T);
  RectanglePath(*cr, b);
  FillAndStroke(*cr, brush, &pen);
}

void TCairoCanvas::DoEllipse(const TRect& R) {
  if (R.Right <= R.Left || R.Bottom <= R.Top) return;
  TContext cr(FBitmap);
  if (!cr) return;
  const TPen& pen = *GetPen();
  const TBrush* brush = HasBrush(*GetBrush()) ? GetBrush() : nullptr;
  EllipsePath(*cr, HasPen(pen) ? OutlineBox(R, pen) : NullPenBox(R));
  FillAndStroke(*cr, brush, HasPen(pen) ? &pen : nullptr);
}

void TCairoCanvas::DoRoundRect(const TRect& R, Integer CX, Integer CY) {
  if (R.Right <= R.Left || R.Bottom <= R.Top) return;
  TContext cr(FBitmap);
  if (!cr) return;
  const TPen& pen = *GetPen();
  const TBrush* brush = HasBrush(*GetBrush()) ? GetBrush() : nullptr;
  RoundRectPath(*cr, HasPen(pen) ? OutlineBox(R, pen) : NullPenBox(R), CX, CY);
  FillAndStroke(*cr, brush, HasPen(pen) ? &pen : nullptr);
}

void TCairoCanvas::DoArc(TArcKind Kind, const TRect& R, const TPoint& Start, const TPoint& End) {
  if (R.Right <= R.Left || R.Bottom <= R.Top) return;
  TContext cr(FBitmap);
  if (!cr) return;
  const TPen& pen = *GetPen();
  const bool pen1 = HasPen(pen);
  // An open arc has no area to fill, so without a pen nothing is left to draw.
  if (Kind == TArcKind::Arc && !pen1) return;
  const TBrush* brush = Kind != TArcKind::Arc && HasBrush(*GetBrush()) ? GetBrush() : nullptr;
  const TShapeBoxes b = pen1 ? OutlineBox(R, pen) : NullPenBox(R);
  const double rx = (b.R - b.L) / 2, ry = (b.B - b.T) / 2;
  if (rx <= 0 || ry <= 0) return;
  // Counter-clockwise on the screen is towards smaller angles in Cairo (y grows downwards).
  const double a1 = RadialAngle(R, Start.X, Start.Y);
  double a2 = RadialAngle(R, End.X, End.Y);
  // Makes the sweep run upwards from a1: 90 to 0 becomes 90 to 360, a sweep of 270 degrees, and
  // equal angles give the whole ellipse.
  if (a2 <= a1) a2 += 360;
  const double cx = b.L + rx, cy = b.T + ry;
  if (Beyond(b)) {
    TFigureBuilder f;
    if (Kind == TArcKind::Pie) f.MoveTo({cx, cy});
    else f.MoveTo({cx + rx * std::cos(-a1 * kPi / 180), cy + ry * std::sin(-a1 * kPi / 180)});
    deviceclip::ArcCurves(f, cx, cy, rx, ry, -a1 * kPi / 180, -a2 * kPi / 180);
    if (Kind != TArcKind::Arc) f.Close();
    AddFigures(*cr, f);
    FillAndStroke(*cr, brush, pen1 ? &pen : nullptr);
    return;
  }
  cairo_save(*cr);
  cairo_translate(*cr, cx, cy);
  cairo_scale(*cr, rx, ry);
  // From the centre, Cairo draws the first side of a pie up to the arc by itself. Closing the
  // figure adds the second side, or a chord when the path began on the arc.
  if (Kind == TArcKind::Pie) cairo_move_to(*cr, 0, 0);
  else cairo_new_sub_path(*cr);
  cairo_arc_negative(*cr, 0, 0, 1, -a1 * kPi / 180, -a2 * kPi / 180);
  if (Kind != TArcKind::Arc) cairo_close_path(*cr);
  cairo_restore(*cr);
  FillAndStroke(*cr, brush, pen1 ? &pen : nullptr);
}

void TCairoCanvas::DoFillRect(const TRect& R) {
  if (!HasBrush(*GetBrush()) || R.Right <= R.Left || R.Bottom <= R.Top) return;
  TContext cr(FBitmap);
  if (!cr) return;
  // Fills up to the right and bottom bounds, unlike a shape without a pen: 0 to 10 fills pixels 0
  // to 9.
  RectanglePath(*cr, {double{static_cast<double>(R.Left)}, static_cast<double>(R.Top), static_cast<double>(R.Right),
                      static_cast<double>(R.Bottom)});
  SetColor(*cr, GetBrush()->GetColor());
  cairo_fill(*cr);
}

void TCairoCanvas::DoFrameRect(const TRect& R) {
  if (!HasBrush(*GetBrush()) || R.Right <= R.Left || R.Bottom <= R.Top) return;
  TContext cr(FBitmap);
  if (!cr) return;
  // Under the even-odd rule the inner rectangle becomes a hole, leaving a border one pixel wide:
  // 10 x 10 has a hole of 8 x 8. At a width or height of 2 or less there is no inside, and the
  // frame is filled solid.
  const double w = static_cast<double>(R.Right) - R.Left, h = static_cast<double>(R.Bottom) - R.Top;
  const double l = R.Left, t = R.Top;
  if (Beyond(TShapeBoxes{l, t, l + w, t + h})) {
    TFigureBuilder f;
    f.Rectangle(l, t, l + w, t + h);
    if (w > 2 && h > 2) f.Rectangle(l + 1, t + 1, l + w - 1, t + h - 1);
    AddFigures(*cr, f);
  } else {
    cairo_rectangle(*cr, R.Left, R.Top, w, h);
    if (w > 2 && h > 2) cairo_rectangle(*cr, R.Left + 1, R.Top + 1, w - 2, h - 2);
  }
  cairo_set_fill_rule(*cr, CAIRO_FILL_RULE_EVEN_ODD);
  SetColor(*cr, GetBrush()->GetColor());
  cairo_fill(*cr);
}

namespace {
// One line of text with its cell's top-left at (0, 0) of the current transformation.
void ShowText(cairo_t* cr, const TFont& font, const TTextMetric& m, const std::string& utf8, Integer width,
              const TBrush* opaque) {
  if (opaque) {
    cairo_rectangle(cr, 0, 0, width, m.Height);
    SetColor(cr, opaque->GetColor());
    cairo_fill(cr);
  }
  SetColor(cr, font.GetColor());
  // Cairo places text by its baseline, so the start is moved down from the cell's top by the
  // ascent.
  cairo_move_to(cr, 0, m.Ascent);
  cairo_show_text(cr, utf8.c_str());
  cairo_new_path(cr);
  // A sixteenth of the cell's height, at least 1: a height of 40 gives 3.
  const double thick = std::max(1.0, std::round(m.Height / 16.0));
  if (font.GetStyle().Contains(TFontStyle::fsUnderline)) cairo_rectangle(cr, 0, m.Ascent + 1, width, thick);
  if (font.GetStyle().Contains(TFontStyle::fsStrikeOut)) cairo_rectangle(cr, 0, m.Ascent - m.Ascent / 3, width, thick);
  cairo_fill(cr);
}
}  // namespace

void TCairoCanvas::DoTextOut(Integer X, Integer Y, const String& Text, const TRect* Clip, bool Opaque) {
  TContext cr(FBitmap);
  if (!cr) return;
  // The clip is set before the translation and rotation below, so it stays upright on the surface
  // even when the text is turned.
  if (Clip) {
    cairo_rectangle(*cr, Clip->Left, Clip->Top, std::max(0.0, static_cast<double>(Clip->Right) - Clip->Left),
                    std::max(0.0, static_cast<double>(Clip->Bottom) - Clip->Top));
    cairo_clip(*cr);
    if (Opaque) {
      // The rectangle's background, then the text without its own.
      SetColor(*cr, GetBrush()->GetColor());
      cairo_paint(*cr);
      Opaque = false;
    }
  }
  const TTextMetric m = detail::SelectFont(*cr, *GetFont());
  const std::string utf8 = StringToUtf8(Text);
  const Integer width = detail::AdvanceWidth(*cr, utf8);
  cairo_translate(*cr, X, Y);
  // Orientation is in tenths of a degree, counter-clockwise on the screen.
  cairo_rotate(*cr, -GetFont()->GetOrientation() / 10.0 * kPi / 180.0);
  ShowText(*cr, *GetFont(), m, utf8, width, Opaque ? GetBrush() : nullptr);
}

void TCairoCanvas::DoDrawText(const String& Text, const TRect& R, Cardinal Flags) {
  const std::vector<TTextLine> lines = LayoutText(Text, R, Flags);
  TContext cr(FBitmap);
  if (!cr) return;
  if (!(Flags & DT_NOCLIP)) {
    cairo_rectangle(*cr, R.Left, R.Top, std::max(0.0, static_cast<double>(R.Right) - R.Left),
                    std::max(0.0, static_cast<double>(R.Bottom) - R.Top));
    cairo_clip(*cr);
  }
  const TTextMetric m = detail::SelectFont(*cr, *GetFont());
  const TBrush* opaque = HasBrush(*GetBrush()) ? GetBrush() : nullptr;
  for (const TTextLine& line : lines) {
    const std::string utf8 = StringToUtf8(line.Text);
    const Integer width = detail::AdvanceWidth(*cr, utf8);
    // Each line is placed from the surface's origin, so its translation is undone before the next;
    // the clip was set outside and stays.
    cairo_save(*cr);
    cairo_translate(*cr, line.X, line.Y);
    ShowText(*cr, *GetFont(), m, utf8, width, opaque);
    cairo_restore(*cr);
  }
}

void TCairoCanvas::DoDraw(const TRect& Dest, const TBitmap& Bitmap, bool) {
  // Equal edges would give a scale of zero. Reversed edges are let through: Right below Left gives
  // a negative scale and so a mirrored picture.
  if (Bitmap.Empty() || Dest.Right == Dest.Left || Dest.Bottom == Dest.Top) return;
  // Drawing a bitmap onto itself reads from a copy.
  TBitmap copy;
  const TBitmap* source = &Bitmap;
  if (&Bitmap == &FBitmap) {
    copy.SetMaxPixels(Bitmap.GetMaxPixels());
    copy.Assign(const_cast<TBitmap*>(&Bitmap));
    source = &copy;
  }
  TContext cr(FBitmap);
  if (!cr) return;
  auto* s = static_cast<cairo_surface_t*>(source->GetSurfaceHandle());
  // From here one unit is one source pixel: 10 pixels drawn into a width of 20 are scaled by 2,
  // and the nearest filter repeats pixels instead of blending neighbours.
  cairo_translate(*cr, Dest.Left, Dest.Top);
  cairo_scale(*cr, (static_cast<double>(Dest.Right) - Dest.Left) / source->GetWidth(),
              (static_cast<double>(Dest.Bottom) - Dest.Top) / source->GetHeight());
  cairo_set_source_surface(*cr, s, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(*cr), CAIRO_FILTER_NEAREST);
  cairo_rectangle(*cr, 0, 0, source->GetWidth(), source->GetHeight());
  cairo_fill(*cr);
}

void TCairoCanvas::DoGradientFill(std::span<const TTriVertex> Vertices, std::span<const TGradientTriangle> Triangles) {
  if (Triangles.empty()) return;
  TContext cr(FBitmap);
  if (!cr) return;
  cairo_pattern_t* mesh = cairo_pattern_create_mesh();
  // Full intensity is reached at 0xFF00, so 0x7F80 gives 0.5 and larger values than 0xFF00 are
  // held at 1.
  auto channel = [](uint16_t c) { return std::min(1.0, c / 65280.0); };
  for (const TGradientTriangle& t : Triangles) {
    const TTriVertex* v[3] = {&Vertices[t.Vertex1], &Vertices[t.Vertex2], &Vertices[t.Vertex3]};
    cairo_mesh_pattern_begin_patch(mesh);
    cairo_mesh_pattern_move_to(mesh, v[0]->x, v[0]->y);
    cairo_mesh_pattern_line_to(mesh, v[1]->x, v[1]->y);
    cairo_mesh_pattern_line_to(mesh, v[2]->x, v[2]->y);
    for (unsigned i = 0; i < 3; ++i)
      cairo_mesh_pattern_set_corner_color_rgb(mesh, i, channel(v[i]->Red), channel(v[i]->Green), channel(v[i]->Blue));
    cairo_mesh_pattern_end_patch(mesh);
  }
  // The triangles again as an ordinary path, which limits where the mesh is painted. Even-odd
  // filling would leave out an area that two triangles share.
  for (const TGradientTriangle& t : Triangles) {
    cairo_move_to(*cr, Vertices[t.Vertex1].x, Vertices[t.Vertex1].y);
    cairo_line_to(*cr, Vertices[t.Vertex2].x, Vertices[t.Vertex2].y);
    cairo_line_to(*cr, Vertices[t.Vertex3].x, Vertices[t.Vertex3].y);
    cairo_close_path(*cr);
  }
  cairo_set_fill_rule(*cr, CAIRO_FILL_RULE_WINDING);
  cairo_set_source(*cr, mesh);
  cairo_fill(*cr);
  // The context holds its own reference to the pattern, so this one can be released.
  cairo_pattern_destroy(mesh);
}

void TCairoCanvas::DoPath(const TPath& Path, TPathDraw How) {
  TContext cr(FBitmap);
  if (!cr || Path.empty()) return;
  // Builds the path from scratch, moved by o: on pixel corners for the fill, then at the pen's
  // offset for the stroke. A single far-off element sends the whole path through the figure
  // builder, since each element continues from the point where the last one ended.
  auto build = [&](double o) {
    cairo_new_path(*cr);
    bool beyond = false;
    for (const TPathElement& e : Path) beyond = beyond || Beyond(e.Points);
    if (beyond) {
      TFigureBuilder f;
      for (const TPathElement& e : Path) {
        switch (e.Kind) {
          case TPathElement::TKind::Move: f.MoveTo({e.Points[0].X + o, e.Points[0].Y + o}); break;
          case TPathElement::TKind::Line: f.LineTo({e.Points[0].X + o, e.Points[0].Y + o}); break;
          case TPathElement::TKind::Bezier:
            f.CurveTo({e.Points[0].X + o, e.Points[0].Y + o}, {e.Points[1].X + o, e.Points[1].Y + o},
                      {e.Points[2].X + o, e.Points[2].Y + o});
            break;
          case TPathElement::TKind::Close: f.Close(); break;
        }
      }
      AddFigures(*cr, f);
      return;
    }
    for (const TPathElement& e : Path) {
      switch (e.Kind) {
        case TPathElement::TKind::Move: cairo_move_to(*cr, e.Points[0].X + o, e.Points[0].Y + o); break;
        case TPathElement::TKind::Line: cairo_line_to(*cr, e.Points[0].X + o, e.Points[0].Y + o); break;
        case TPathElement::TKind::Bezier:
          cairo_curve_to(*cr, e.Points[0].X + o, e.Points[0].Y + o, e.Points[1].X + o, e.Points[1].Y + o,
                         e.Points[2].X + o, e.Points[2].Y + o);
          break;
        case TPathElement::TKind::Close: cairo_close_path(*cr); break;
      }
    }
  };
  if (How != TPathDraw::Stroke && HasBrush(*GetBrush())) {
    build(0);
    cairo_set_fill_rule(*cr, GetPolyFillMode() == TPolyFillMode::pfWinding ? CAIRO_FILL_RULE_WINDING
                                                                           : CAIRO_FILL_RULE_EVEN_ODD);
    SetColor(*cr, GetBrush()->GetColor());
    cairo_fill(*cr);
  }
  // The stroke follows the fill so that the outline stays on top.
  if (How != TPathDraw::Fill && HasPen(*GetPen())) {
    build(PenOffset(*GetPen()));
    ApplyPen(*cr, *GetPen());
    cairo_stroke(*cr);
  }
}

}  // namespace kv::vcl
