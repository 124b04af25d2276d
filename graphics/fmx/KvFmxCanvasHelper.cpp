/*
 * Turns VCL-style drawing calls into calls on an FMX canvas. Integer overloads mostly convert
 * their arguments and forward to the Single ones, which draw directly or through a path built by
 * PointsToPath. Methods that change the canvas for a while do so under a state guard: it takes a
 * snapshot through SaveState on entry and puts it back through RestoreState on exit. The free
 * functions at the end read the canvas's matrix, and for the visible box its size and clip too, to
 * tell which drawing coordinates can be seen and how large a unit may become.
 */
#include "graphics/fmx/KvFmxCanvasHelper.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "graphics/model/KvGraphicsTypes.h"
#include "platform/rtl/SysUtils.h"

namespace kv::gfx::fmx {

using kv::fmx::AllCorners;
using kv::fmx::MatrixMultiply;
using kv::fmx::MatrixRotation;
using kv::fmx::MatrixTransform;
using kv::fmx::MatrixTranslation;
using kv::fmx::TBrushKind;
using kv::fmx::TFont;
using kv::fmx::TPolygon;
using kv::fmx::TStrokeDash;

namespace {
// Single holds whole numbers exactly up to 16777216, so larger coordinates may be rounded here.
// The integer separator value 65535 passes through these conversions unchanged.
TRectF F(const TRect& R) {
  return {static_cast<Single>(R.Left), static_cast<Single>(R.Top), static_cast<Single>(R.Right),
          static_cast<Single>(R.Bottom)};
}
TPointF F(const TPoint& P) { return {static_cast<Single>(P.X), static_cast<Single>(P.Y)}; }
std::vector<TPointF> F(std::span<const TPoint> Points) {
  std::vector<TPointF> r;
  r.reserve(Points.size());
  for (const TPoint& p : Points) r.push_back(F(p));
  return r;
}
}  // namespace

// --- TKvCanvasSaveState ---

TKvCanvasSaveState::TKvCanvasSaveState(TKvCanvasSaveParts Parts) : FParts(Parts) {
  // Objects are made just for the chosen parts, and DoAssign and AssignTo later take a non-null
  // pointer as the sign that the part was chosen. The colours are starting values that taking the
  // snapshot overwrites; a snapshot put back without being taken would set them on the canvas.
  if (Parts.Contains(TKvCanvasSavePart::cspFill)) FFill = std::make_unique<TBrush>(TBrushKind::Solid, 0xFF000000u);
  if (Parts.Contains(TKvCanvasSavePart::cspFont)) FFont = std::make_unique<TFont>();
  if (Parts.Contains(TKvCanvasSavePart::cspStrokeFill))
    FStroke = std::make_unique<TBrush>(TBrushKind::Solid, 0xFFFFFFFFu);
}

TKvCanvasSaveState::~TKvCanvasSaveState() = default;

// Reached through Assign. A source that is not a canvas, null included, is left to the base class.
void TKvCanvasSaveState::DoAssign(TPersistent* Source) {
  auto* c = dynamic_cast<TCanvas*>(Source);
  if (!c) {
    TPersistent::DoAssign(Source);
    return;
  }
  // The snapshot copies into brushes and a font of its own, so later changes to the canvas's
  // objects do not reach it.
  if (FFill) FFill->Assign(c->GetFill());
  if (FStroke) {
    // The brush part only: a plain brush assigned from the stroke takes what they share.
    FStroke->Assign(static_cast<TBrush*>(c->GetStroke()));
  }
  if (FFont) FFont->Assign(c->GetFont());
  // A plain TBrush has no place for thickness, cap, join and dash, so they are kept as separate
  // values. They have no pointer to test, hence the check on FParts.
  if (FParts.Contains(TKvCanvasSavePart::cspStrokeProps)) {
    FStrokeThickness = c->GetStroke()->GetThickness();
    FStrokeCap = c->GetStroke()->GetCap();
    FStrokeJoin = c->GetStroke()->GetJoin();
    FStrokeDash = c->GetStroke()->GetDash();
  }
  if (FParts.Contains(TKvCanvasSavePart::cspMatrix)) FMatrix = c->GetMatrix();
}

// The way back, reached when a canvas is assigned from the snapshot. It changes none of the
// snapshot's own members.
void TKvCanvasSaveState::AssignTo(TPersistent* Dest) {
  auto* c = dynamic_cast<TCanvas*>(Dest);
  if (!c) {
    TPersistent::AssignTo(Dest);
    return;
  }
  if (FParts.Contains(TKvCanvasSavePart::cspMatrix)) c->SetMatrix(FMatrix);
  if (FFill) c->SetFill(FFill.get());
  if (FStroke) c->SetStroke(FStroke.get());
  if (FFont) c->SetFont(FFont.get());
  // Set after SetStroke, so the saved thickness, cap, join and dash have the last word whatever
  // assigning the brush does to the stroke.
  if (FParts.Contains(TKvCanvasSavePart::cspStrokeProps)) {
    c->SetStrokeThickness(FStrokeThickness);
    c->SetStrokeCap(FStrokeCap);
    c->SetStrokeJoin(FStrokeJoin);
    c->SetStrokeDash(FStrokeDash);
  }
}

// --- PointsToPath ---

namespace {
// One figure of PointsToPath: a run of points without a separator.
void AddFigure(TPathData* path, std::span<const TPointF> Points, bool Closed, bool Bezier) {
  const size_t N = Points.size();
  if (N < 2) return;
  path->MoveTo(Points[0]);
  size_t i = 1;
  while (i < N) {
    if (Bezier) {
      // The point reached so far is the curve's start, so a full run has 1 + 3k points: seven
      // points give curves over 1, 2, 3 and 4, 5, 6. The step is 3 even when no curve fits, which
      // ends the loop and which the closing code below relies on.
      if (i + 2 < N) path->CurveTo(Points[i], Points[i + 1], Points[i + 2]);
      i += 3;
    } else {
      path->LineTo(Points[i]);
      ++i;
    }
  }
  if (Closed) {
    if (!Bezier) {
      path->LineTo(Points[0]);
    } else {
      // The loop ran at least once, so i is at least 4 and the subtraction cannot wrap. With 7
      // points i ends at 7 and j is 4: the closing curve has control points 4 and 5. With 9 points
      // j is 7 and the two left-over points 7 and 8 serve instead. With 8 points j + 1 is 8, past
      // the end, and no closing curve is added.
      const size_t j = i - 3;  // the first control point of the last triple tried
      if (j + 1 < N) path->CurveTo(Points[j], Points[j + 1], Points[0]);
    }
  }
}
}  // namespace

std::unique_ptr<TPathData> PointsToPath(std::span<const TPointF> Points, bool Closed, bool Bezier) {
  auto path = std::make_unique<TPathData>();
  // The runs are gathered in one path, so a single draw or fill call handles all the figures
  // together.
  ForEachPolygon(Points, [&](std::span<const TPointF> Run) { AddFigure(path.get(), Run, Closed, Bezier); });
  return path;
}

std::unique_ptr<TPathData> PointsToPath(std::span<const TPoint> Points, bool Closed, bool Bezier) {
  // The span passed on only refers to these points, so the vector has to live until the call
  // returns.
  const std::vector<TPointF> f = F(Points);
  return PointsToPath(std::span<const TPointF>(f), Closed, Bezier);
}

// --- TFMXCanvasHelper ---

void TFMXCanvasHelper::AngleArc(Integer X, Integer Y, uint32_t Radius, Single StartAngle, Single SweepAngle,
                                Single Opacity) const {
  AngleArc(static_cast<Single>(X), static_cast<Single>(Y), static_cast<Single>(Radius), StartAngle, SweepAngle,
           Opacity);
}

void TFMXCanvasHelper::AngleArc(Single X, Single Y, Single Radius, Single StartAngle, Single SweepAngle,
                                Single Opacity) const {
  FCanvas.DrawArc({X, Y}, {Radius, Radius}, StartAngle + 90, SweepAngle, Opacity);
}

void TFMXCanvasHelper::BrushCopy(const TRect& Dest, const TBitmap& Bitmap, const TRect& Source, TAlphaColor Color,
                                 Single Opacity) const {
  BrushCopy(F(Dest), Bitmap, F(Source), Color, Opacity);
}

void TFMXCanvasHelper::BrushCopy(const TRectF& Dest, const TBitmap& Bitmap, const TRectF& Source,
                                 TAlphaColor /*Color*/, Single Opacity) const {
  FCanvas.DrawBitmap(Bitmap, Source, Dest, Opacity, false);
}

void TFMXCanvasHelper::Draw(Integer X, Integer Y, const TBitmap& Bitmap, Single Opacity) const {
  Draw(static_cast<Single>(X), static_cast<Single>(Y), Bitmap, Opacity);
}

void TFMXCanvasHelper::Draw(Single X, Single Y, const TBitmap& Bitmap, Single Opacity) const {
  const Single W = static_cast<Single>(FCanvas.GetWidth()), H = static_cast<Single>(FCanvas.GetHeight());
  // Source and destination have equal size, which keeps the scale at 1. On a 200 by 100 canvas
  // with (X, Y) = (50, 20), the 150 by 80 area from the bitmap's corner goes to (50, 20)-(200,
  // 100). The extent comes from the canvas; the bitmap's own size is not consulted.
  FCanvas.DrawBitmap(Bitmap, {0, 0, W - X, H - Y}, {X, Y, W, H}, Opacity, false);
}

void TFMXCanvasHelper::StretchDraw(const TRect& Rect, const TBitmap& Bitmap, Single Opacity) const {
  StretchDraw(F(Rect), Bitmap, Opacity);
}

void TFMXCanvasHelper::StretchDraw(const TRectF& Rect, const TBitmap& Bitmap, Single Opacity) const {
  FCanvas.DrawBitmap(Bitmap, Bitmap.BoundsF(), Rect, Opacity, false);
}

void TFMXCanvasHelper::DrawLine(const TPointF& Pt1, const TPointF& Pt2) const { FCanvas.DrawLine(Pt1, Pt2, 1); }

void TFMXCanvasHelper::DrawLine(const TPoint& Pt1, const TPoint& Pt2, Single Opacity) const {
  FCanvas.DrawLine(F(Pt1), F(Pt2), Opacity);
}

void TFMXCanvasHelper::DrawFocusRect(const TRect& Rect, Single Opacity) const { DrawFocusRect(F(Rect), Opacity); }

void TFMXCanvasHelper::DrawFocusRect(const TRectF& Rect, Single Opacity) const {
  // The default set of parts is needed here: thickness and dash belong to cspStrokeProps, the kind
  // to the brush saved by cspStrokeFill.
  const TKvCanvasStateGuard guard(FCanvas);
  FCanvas.SetStrokeThickness(1);
  FCanvas.SetStrokeDash(TStrokeDash::Dash);
  FCanvas.GetStroke()->SetKind(TBrushKind::Solid);
  FCanvas.DrawRect(Rect, 0, 0, AllCorners, Opacity);
}

void TFMXCanvasHelper::Ellipse(const TRectF& Rect, Single Opacity) const {
  // The fill comes last and so paints over whatever part of the outline it overlaps. Rectangle and
  // Polygon use the same order, RoundRect the opposite one.
  FCanvas.DrawEllipse(Rect, Opacity);
  FCanvas.FillEllipse(Rect, Opacity);
}
void TFMXCanvasHelper::Ellipse(const TRect& Rect, Single Opacity) const { Ellipse(F(Rect), Opacity); }
void TFMXCanvasHelper::Ellipse(Integer X1, Integer Y1, Integer X2, Integer Y2, Single Opacity) const {
  Ellipse(TRect{X1, Y1, X2, Y2}, Opacity);
}
void TFMXCanvasHelper::Ellipse(Single X1, Single Y1, Single X2, Single Y2, Single Opacity) const {
  Ellipse(TRectF{X1, Y1, X2, Y2}, Opacity);
}

void TFMXCanvasHelper::Rectangle(const TRectF& Rect, Single Opacity) const {
  FCanvas.DrawRect(Rect, 0, 0, AllCorners, Opacity);
  FCanvas.FillRect(Rect, 0, 0, AllCorners, Opacity);
}
void TFMXCanvasHelper::Rectangle(const TRect& Rect, Single Opacity) const { Rectangle(F(Rect), Opacity); }
void TFMXCanvasHelper::Rectangle(Integer X1, Integer Y1, Integer X2, Integer Y2, Single Opacity) const {
  Rectangle(TRect{X1, Y1, X2, Y2}, Opacity);
}
void TFMXCanvasHelper::Rectangle(Single X1, Single Y1, Single X2, Single Y2, Single Opacity) const {
  Rectangle(TRectF{X1, Y1, X2, Y2}, Opacity);
}

void TFMXCanvasHelper::RoundRect(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3,
                                 Single Opacity) const {
  RoundRect(F(TRect{X1, Y1, X2, Y2}), static_cast<Single>(X3), static_cast<Single>(Y3), Opacity);
}
void TFMXCanvasHelper::RoundRect(const TRect& Rect, Integer CX, Integer CY, Single Opacity) const {
  RoundRect(F(Rect), static_cast<Single>(CX), static_cast<Single>(CY), Opacity);
}
void TFMXCanvasHelper::RoundRect(const TRectF& Rect, Single CX, Single CY, Single Opacity) const {
  if (Rect.Width() == 0 || Rect.Height() == 0) return;
  TPathData path;
  path.AddRectangle(Rect, CX, CY, AllCorners, kv::fmx::TCornerType::Round);
  // Outlining after the fill leaves the whole stroke visible on top.
  FCanvas.FillPath(path, Opacity);
  FCanvas.DrawPath(path, Opacity);
}

void TFMXCanvasHelper::FillRect(const TRectF& Rect, Single Opacity) const {
  FCanvas.FillRect(Rect, 0, 0, AllCorners, Opacity);
}
void TFMXCanvasHelper::FillRect(const TRect& Rect, Single Opacity) const { FillRect(F(Rect), Opacity); }
void TFMXCanvasHelper::FrameRect(const TRectF& Rect, Single Opacity) const {
  FCanvas.DrawRect(Rect, 0, 0, AllCorners, Opacity);
}
void TFMXCanvasHelper::FrameRect(const TRect& Rect, Single Opacity) const { FrameRect(F(Rect), Opacity); }

void TFMXCanvasHelper::Polygon(std::span<const TPointF> Points, Single Opacity) const {
  // One closed path serves both calls, so outline and fill follow exactly the same points.
  const auto path = PointsToPath(Points, true, false);
  FCanvas.DrawPath(*path, Opacity);
  FCanvas.FillPath(*path, Opacity);
}
void TFMXCanvasHelper::Polygon(std::span<const TPoint> Points, Single Opacity) const {
  const std::vector<TPointF> f = F(Points);
  Polygon(std::span<const TPointF>(f), Opacity);
}

void TFMXCanvasHelper::Polyline(std::span<const TPoint> Points, Single Opacity) const {
  if (Points.size() < 2) return;
  // A pair is skipped when either end is a separator: A, B, separator, C, D gives the lines A-B
  // and C-D and nothing between B and C. This overload goes pair by pair at every opacity.
  for (size_t i = 1; i < Points.size(); ++i)
    if (!IsPolygonSeparator(Points[i - 1]) && !IsPolygonSeparator(Points[i])) DrawLine(Points[i - 1], Points[i], Opacity);
}

void TFMXCanvasHelper::Polyline(std::span<const TPointF> Points, Single Opacity) const {
  if (Points.size() < 2) return;
  if (Opacity < 1) {
    // Separated polylines go as open figures of one path (the canvas's polygon outline would
    // close each of them).
    if (HasPolygonSeparator(Points)) FCanvas.DrawPath(*PointsToPath(Points, false, false), Opacity);
    else FCanvas.DrawPolygon(TPolygon(Points.begin(), Points.end()), Opacity);
    return;
  }
  for (size_t i = 1; i < Points.size(); ++i)
    if (!IsPolygonSeparator(Points[i - 1]) && !IsPolygonSeparator(Points[i]))
      FCanvas.DrawLine(Points[i - 1], Points[i], Opacity);
}

void TFMXCanvasHelper::PolyBezier(std::span<const TPointF> Points, Single Opacity) const {
  FCanvas.DrawPath(*PointsToPath(Points, false, true), Opacity);
}
void TFMXCanvasHelper::PolyBezier(std::span<const TPoint> Points, Single Opacity) const {
  FCanvas.DrawPath(*PointsToPath(Points, false, true), Opacity);
}
void TFMXCanvasHelper::PolyBezierTo(std::span<const TPointF> Points, Single Opacity) const {
  // Closed is true here, so where the points allow it a further curve leads back to the first
  // point, unlike in PolyBezier.
  FCanvas.DrawPath(*PointsToPath(Points, true, true), Opacity);
}
void TFMXCanvasHelper::PolyBezierTo(std::span<const TPoint> Points, Single Opacity) const {
  FCanvas.DrawPath(*PointsToPath(Points, true, true), Opacity);
}

void TFMXCanvasHelper::FillText(const TRectF& ARect, const String& AText, bool WordWrap, Single AOpacity,
                                const TFillTextFlags& Flags, Single Angle, TTextAlign ATextAlign,
                                TTextAlign AVTextAlign) const {
  // A copy is put in order, so callers may pass the corners either way round.
  TRectF R = ARect;
  if (R.Top > R.Bottom) std::swap(R.Top, R.Bottom);
  if (R.Left > R.Right) std::swap(R.Left, R.Right);
  // Unturned text needs no matrix change, so saving and restoring are skipped.
  if (Angle == 0) {
    FCanvas.FillText(R, AText, WordWrap, AOpacity, Flags, ATextAlign, AVTextAlign);
    return;
  }
  // The turn is about the rectangle's centre where the canvas matrix puts it on the device, so
  // a scaled or turned canvas turns the text in place too.
  const TKvCanvasStateGuard guard(FCanvas, {TKvCanvasSavePart::cspMatrix});
  const TMatrix M = FCanvas.GetMatrix();
  // The centre in drawing coordinates, for example (20, 40) for the rectangle (10, 20)-(30, 60).
  // Under a matrix that only scales by 2, c below becomes (40, 80) on the device.
  const TPointF local{static_cast<Single>((double{R.Right} - R.Left) / 2 + R.Left),
                      static_cast<Single>((double{R.Bottom} - R.Top) / 2 + R.Top)};
  const TPointF c = MatrixTransform(M, local);
  const Single radians = static_cast<Single>(-double{Angle} * std::numbers::pi / 180.0);
  // With row vectors the leftmost matrix acts first: M takes the text to the device, then c is
  // moved to the origin, the turn is made, and c is moved back. Putting the turn before M would
  // let an uneven scale distort the turned text.
  FCanvas.SetMatrix(MatrixMultiply(MatrixMultiply(MatrixMultiply(M, MatrixTranslation(-c.X, -c.Y)),
                                                  MatrixRotation(radians)),
                                   MatrixTranslation(c.X, c.Y)));
  FCanvas.FillText(R, AText, WordWrap, AOpacity, Flags, ATextAlign, AVTextAlign);
}

TSize TFMXCanvasHelper::TextExtent(const String& Text) const {
  // An empty text is answered without asking the canvas to measure it.
  if (Text.empty()) return {0, 0};
  return {RoundToInteger(FCanvas.TextWidth(Text)), RoundToInteger(FCanvas.TextHeight(Text))};
}

void TFMXCanvasHelper::TextOut(Integer X, Integer Y, const String& Text, Single Opacity) const {
  TextOut(static_cast<Single>(X), static_cast<Single>(Y), Text, Opacity);
}

void TFMXCanvasHelper::TextOut(Single X, Single Y, const String& Text, Single Opacity) const {
  // The box has exactly the measured size, taken unrounded from the canvas and not from
  // TextExtent, so centring vertically still leaves the text's top at Y.
  const TRectF R{X, Y, X + FCanvas.TextWidth(Text), Y + FCanvas.TextHeight(Text)};
  FCanvas.FillText(R, Text, false, Opacity, {}, TTextAlign::Leading, TTextAlign::Center);
}

void TFMXCanvasHelper::TextRect(const TRect& Rect, Integer X, Integer Y, const String& Text) const {
  TextRect(F(Rect), static_cast<Single>(X), static_cast<Single>(Y), Text);
}

void TFMXCanvasHelper::TextRect(const TRectF& Rect, Single X, Single Y, const String& Text) const {
  // The clip is not part of the saved state: it is taken and put back on its own.
  struct TClipBack {
    TCanvas& C;
    kv::fmx::TClipState Saved;
    ~TClipBack() { C.SetClipState(Saved); }
  } clipBack{FCanvas, FCanvas.GetClipState()};
  // Declared after clipBack and therefore destroyed before it: the state returns first, the clip
  // last, also when drawing raises. Both must be in place before the clip is narrowed below.
  const TKvCanvasStateGuard guard(FCanvas);
  FCanvas.IntersectClipRect(Rect);
  // The text box starts at (X, Y) but ends at Rect's right and bottom edges. Without word wrap a
  // long line may run past them, and the clip cuts it off.
  FCanvas.FillText({X, Y, Rect.Right, Rect.Bottom}, Text, false, 1, {}, TTextAlign::Leading, TTextAlign::Leading);
}

std::unique_ptr<TKvCanvasSaveState> TFMXCanvasHelper::SaveState(TKvCanvasSaveParts Parts) const {
  auto s = std::make_unique<TKvCanvasSaveState>(Parts);
  // Assign leads to DoAssign, which reads the canvas. The caller owns the result.
  s->Assign(&FCanvas);
  return s;
}

void TFMXCanvasHelper::RestoreState(const TKvCanvasSaveState& State) const {
  // Assign takes a non-const pointer, hence the cast; AssignTo leaves the snapshot's members as
  // they were, so one snapshot can be put back several times.
  FCanvas.Assign(const_cast<TKvCanvasSaveState*>(&State));
}

void TFMXCanvasHelper::RestoreState(std::unique_ptr<TKvCanvasSaveState> State) const {
  // Null is accepted and does nothing. The parameter owns the snapshot, so it is freed even if
  // putting it back raises.
  if (State) RestoreState(*State);
}

// --- TKvCanvasStateGuard ---

TKvCanvasStateGuard::TKvCanvasStateGuard(TCanvas& Canvas, TKvCanvasSaveParts Parts)
    : FCanvas(Canvas), FState(TFMXCanvasHelper(Canvas).SaveState(Parts)) {}

// The canvas is held by reference and must outlive the guard. Nested guards unwind from the inside
// out, so the outermost snapshot is the one that remains.
TKvCanvasStateGuard::~TKvCanvasStateGuard() {
  // Putting back copies brushes and a font and cannot sensibly fail; a failure here must not
  // replace the exception that may be leaving the scope.
  try {
    TFMXCanvasHelper(FCanvas).RestoreState(*FState);
  } catch (...) {
  }
}

// --- TKvStrokeHelper ---

Integer TKvStrokeHelper::GetWidth() const { return RoundToInteger(FStroke.GetThickness()); }
// Writing back what GetWidth returned can change the stroke: a thickness of 2.5 reads as 2 and is
// then stored as 2.
void TKvStrokeHelper::SetWidth(Integer Value) const { FStroke.SetThickness(static_cast<Single>(Value)); }

steps::TStepBox VisibleBounds(const TCanvas& Canvas) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  // The fallback for a matrix that gives no usable box. It errs towards too much, so a caller that
  // skips what lies outside loses nothing visible.
  const steps::TStepBox everything{-inf, -inf, inf, inf};
  double l = 0, t = 0, r = Canvas.GetWidth(), b = Canvas.GetHeight();
  if (const auto& clip = Canvas.GetClipState()) {
    l = std::max<double>(l, clip->Left);
    t = std::max<double>(t, clip->Top);
    r = std::min<double>(r, clip->Right);
    b = std::min<double>(b, clip->Bottom);
  }
  l -= 2, t -= 2, r += 2, b += 2;
  // Points are row vectors: device = (x * m11 + y * m21 + m31, x * m12 + y * m22 + m32).
  const TMatrix& m = Canvas.GetMatrix();
  // The inverse below holds for affine matrices only. A NaN in these entries also fails the
  // comparisons and ends up here.
  if (m.m13 != 0 || m.m23 != 0 || m.m33 != 1) return everything;
  const double det = double{m.m11} * m.m22 - double{m.m12} * m.m21;
  if (det == 0 || !std::isfinite(det)) return everything;
  // Starts inside out, so the first corner sets all four sides.
  steps::TStepBox out{inf, inf, -inf, -inf};
  // All four corners are needed, since under a turn, shear or mirroring any of them may become an
  // extreme.
  for (const double x : {l, r})
    for (const double y : {t, b}) {
      const double dx = x - m.m31, dy = y - m.m32;
      // The 2 by 2 part is inverted after the shift is taken off. With scale 2, shift (10, 0) and
      // an unclipped 100 by 50 canvas, x runs from -2 to 102 and y from -2 to 52, det is 4, and
      // the box becomes (-6, -1)-(46, 26).
      const double u = (dx * m.m22 - dy * m.m21) / det, v = (dy * m.m11 - dx * m.m12) / det;
      out = {std::min(out.Left, u), std::min(out.Top, v), std::max(out.Right, u), std::max(out.Bottom, v)};
    }
  // A tiny determinant can pass the test above and still make the quotients overflow.
  if (!(std::isfinite(out.Left) && std::isfinite(out.Top) && std::isfinite(out.Right) && std::isfinite(out.Bottom)))
    return everything;
  return out;
}

double PixelsPerUnit(const TCanvas& Canvas) {
  const TMatrix& m = Canvas.GetMatrix();
  // Under perspective the scale changes from place to place, so no finite bound is offered.
  if (m.m13 != 0 || m.m23 != 0 || m.m33 != 1) return std::numeric_limits<double>::infinity();
  // The root of the squares' sum bounds the longest a unit vector can become.
  const double s = std::sqrt(double{m.m11} * m.m11 + double{m.m12} * m.m12 + double{m.m21} * m.m21 +
                             double{m.m22} * m.m22);
  return std::isfinite(s) ? s : std::numeric_limits<double>::infinity();
}

}  // namespace kv::gfx::fmx
