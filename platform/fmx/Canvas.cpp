/*
 * Turns the canvas's public drawing calls into a few virtual ones that a render target implements.
 * Figures become a path and go to DoShape with a fill or outline flag; clearing, lines, text and
 * bitmaps have their own Do methods. Opacity is clamped on the way, so targets receive a value
 * from 0 to 1. Brushes, font, matrix and clip are canvas state that the target reads while it
 * draws, so they must be set before the call.
 */
#include "platform/fmx/Canvas.h"

#include <algorithm>
#include <cmath>

namespace kv::fmx {

Single ClampOpacity(Single AOpacity) {
  // NaN would pass through std::clamp unchanged, since its comparisons are false, and would then
  // slip past a target's tests for 0 and 1. It counts as invisible instead.
  if (std::isnan(AOpacity)) return 0;
  return std::clamp(AOpacity, 0.0f, 1.0f);
}

TCanvas::TCanvas()
    : FFill(std::make_unique<TBrush>(TBrushKind::Solid, TAlphaColors::White)),
      FStroke(std::make_unique<TStrokeBrush>(TBrushKind::Solid, TAlphaColors::Black)),
      FFont(std::make_unique<TFont>()) {}

TCanvas::~TCanvas() = default;

// The clip is kept in device coordinates, so later matrix changes do not move it. It is the
// upright box around the transformed corners: a 10 by 10 square turned by 45 degrees gives a box
// about 14.1 wide.
void TCanvas::IntersectClipRect(const TRectF& R) {
  const TPointF c[4] = {MatrixTransform(FMatrix, {R.Left, R.Top}), MatrixTransform(FMatrix, {R.Right, R.Top}),
                        MatrixTransform(FMatrix, {R.Left, R.Bottom}), MatrixTransform(FMatrix, {R.Right, R.Bottom})};
  TRectF d{c[0].X, c[0].Y, c[0].X, c[0].Y};
  // All four corners are compared because a rotation or mirroring changes which one is outermost:
  // scaled by -1, the range 0 to 10 becomes -10 to 0.
  for (const TPointF& p : c) {
    d.Left = std::min(d.Left, p.X);
    d.Top = std::min(d.Top, p.Y);
    d.Right = std::max(d.Right, p.X);
    d.Bottom = std::max(d.Bottom, p.Y);
  }
  if (FClip) {
    d.Left = std::max(d.Left, FClip->Left);
    d.Top = std::max(d.Top, FClip->Top);
    d.Right = std::min(d.Right, FClip->Right);
    d.Bottom = std::min(d.Bottom, FClip->Bottom);
    // Rectangles that do not meet would give a negative size. A clip of 0 to 10 cut with 20 to 30
    // gives Left 20 and Right 10, and Right is raised to 20. The result is an empty clip, which
    // differs from having no clip.
    if (d.Right < d.Left) d.Right = d.Left;
    if (d.Bottom < d.Top) d.Bottom = d.Top;
  }
  FClip = d;
  DoNote(u"IntersectClipRect");
}

// Scenes may be nested, as they are merely counted. The drawing methods here do not look at the
// count.
bool TCanvas::BeginScene() {
  ++FSceneCount;
  return true;
}

void TCanvas::EndScene() {
  // A surplus EndScene is ignored, so the count cannot go below zero and upset the next scene.
  if (FSceneCount > 0) --FSceneCount;
}

void TCanvas::Clear(TAlphaColor Color) { DoClear(Color); }

void TCanvas::DrawLine(const TPointF& APt1, const TPointF& APt2, Single AOpacity) {
  DoDrawLine(APt1, APt2, ClampOpacity(AOpacity));
}

void TCanvas::FillRect(const TRectF& ARect, Single XRadius, Single YRadius, const TCorners& ACorners,
                       Single AOpacity, TCornerType ACornerType) {
  TPathData p;
  p.AddRectangle(ARect, XRadius, YRadius, ACorners, ACornerType);
  // The rectangle and radii go along beside the path, so a target can use the plain numbers
  // instead of the outline.
  DoShape(u"FillRect", p, true, ClampOpacity(AOpacity), {ARect.Left, ARect.Top, ARect.Right, ARect.Bottom, XRadius, YRadius},
          nullptr);
}

void TCanvas::DrawRect(const TRectF& ARect, Single XRadius, Single YRadius, const TCorners& ACorners,
                       Single AOpacity, TCornerType ACornerType) {
  TPathData p;
  p.AddRectangle(ARect, XRadius, YRadius, ACorners, ACornerType);
  DoShape(u"DrawRect", p, false, ClampOpacity(AOpacity), {ARect.Left, ARect.Top, ARect.Right, ARect.Bottom, XRadius, YRadius},
          nullptr);
}

void TCanvas::FillEllipse(const TRectF& ARect, Single AOpacity) {
  TPathData p;
  p.AddEllipse(ARect);
  p.ClosePath();
  DoShape(u"FillEllipse", p, true, ClampOpacity(AOpacity), {ARect.Left, ARect.Top, ARect.Right, ARect.Bottom}, nullptr);
}

void TCanvas::DrawEllipse(const TRectF& ARect, Single AOpacity) {
  TPathData p;
  p.AddEllipse(ARect);
  // Closing joins the outline's ends, so the stroke has a join there and not two caps.
  p.ClosePath();
  DoShape(u"DrawEllipse", p, false, ClampOpacity(AOpacity), {ARect.Left, ARect.Top, ARect.Right, ARect.Bottom}, nullptr);
}

// The arc is added without closing the path, so its two ends are not connected.
void TCanvas::DrawArc(const TPointF& Center, const TPointF& Radius, Single StartAngle, Single SweepAngle,
                      Single AOpacity) {
  TPathData p;
  p.AddArc(Center, Radius, StartAngle, SweepAngle);
  DoShape(u"DrawArc", p, false, ClampOpacity(AOpacity), {Center.X, Center.Y, Radius.X, Radius.Y, StartAngle, SweepAngle},
          nullptr);
}

void TCanvas::FillArc(const TPointF& Center, const TPointF& Radius, Single StartAngle, Single SweepAngle,
                      Single AOpacity) {
  TPathData p;
  // The centre goes in before the arc and the path is closed after it, so the filled figure takes
  // in the centre, as a pie slice does.
  p.MoveTo(Center);
  p.AddArc(Center, Radius, StartAngle, SweepAngle);
  p.ClosePath();
  DoShape(u"FillArc", p, true, ClampOpacity(AOpacity), {Center.X, Center.Y, Radius.X, Radius.Y, StartAngle, SweepAngle},
          nullptr);
}

namespace {
// The polygon as a path: ClosePolygon points end a figure (closed), the rest are lines.
void PolygonPath(TPathData& p, const TPolygon& Points, bool CloseLast) {
  // True while no figure is open. For A, B, C, marker, D, E the path is a closed figure A B C,
  // then D to E, which is closed only with CloseLast. A marker at the start or directly after
  // another adds nothing.
  bool start = true;
  for (const TPointF& q : Points) {
    if (q == ClosePolygon) {
      if (!start) p.ClosePath();
      start = true;
      continue;
    }
    if (start) p.MoveTo(q);
    else p.LineTo(q);
    start = false;
  }
  if (CloseLast && !start) p.ClosePath();
}
}  // namespace

void TCanvas::DrawPolygon(const TPolygon& Points, Single AOpacity) {
  TPathData p;
  // The last figure stays open unless a marker ends it, so an outline can be a plain polyline;
  // FillPolygon closes it.
  PolygonPath(p, Points, false);
  // The target gets a pointer to the caller's points, to be used during the call only.
  DoShape(u"DrawPolygon", p, false, ClampOpacity(AOpacity), {}, &Points);
}

void TCanvas::FillPolygon(const TPolygon& Points, Single AOpacity) {
  TPathData p;
  PolygonPath(p, Points, true);
  DoShape(u"FillPolygon", p, true, ClampOpacity(AOpacity), {}, &Points);
}

void TCanvas::DrawPath(const TPathData& APath, Single AOpacity) {
  DoShape(u"DrawPath", APath, false, ClampOpacity(AOpacity), {}, nullptr);
}

void TCanvas::FillPath(const TPathData& APath, Single AOpacity) {
  DoShape(u"FillPath", APath, true, ClampOpacity(AOpacity), {}, nullptr);
}

void TCanvas::FillText(const TRectF& ARect, const String& AText, bool WordWrap, Single AOpacity,
                       const TFillTextFlags& Flags, TTextAlign ATextAlign, TTextAlign AVTextAlign) {
  DoFillText(ARect, AText, WordWrap, ClampOpacity(AOpacity), Flags, ATextAlign, AVTextAlign);
}

void TCanvas::DrawBitmap(const TBitmap& ABitmap, const TRectF& SrcRect, const TRectF& DstRect, Single AOpacity,
                         bool HighSpeed) {
  DoDrawBitmap(ABitmap, SrcRect, DstRect, ClampOpacity(AOpacity), HighSpeed);
}

}  // namespace kv::fmx
