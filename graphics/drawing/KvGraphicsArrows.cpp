/*
 * Draws arrows as polygons or polylines built from a direction and its normal. The point-list
 * overloads end in the single-segment one: float points are converted first, then each segment is
 * drawn with the options meant for other segments taken out. Corners are worked out in double and
 * 64-bit arithmetic and brought back to Integer at the end.
 */
#include "graphics/drawing/KvGraphicsArrows.h"

#if defined(KV_GFX_VCL)
#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/model/KvGraphicsGeometry.h"
#include "graphics/drawing/KvGraphicsRestore.h"
#include "graphics/vcl/KvVclCanvasHelper.h"
#include "platform/vcl/Canvas.h"
#endif

namespace kv::gfx::KV_GFX_NS {

#if defined(KV_GFX_VCL)

namespace {

using kv::vcl::TBrush;

// Saturates instead of wrapping: 2147483647 + 1 stays 2147483647.
Integer ToInt(Int64 V) { return static_cast<Integer>(std::clamp<Int64>(V, INT32_MIN, INT32_MAX)); }
TPoint Add(const TPoint& A, const TPoint& B) { return {ToInt(Int64{A.X} + B.X), ToInt(Int64{A.Y} + B.Y)}; }
TPoint Sub(const TPoint& A, const TPoint& B) { return {ToInt(Int64{A.X} - B.X), ToInt(Int64{A.Y} - B.Y)}; }
TPoint Scaled(double Length, double X, double Y) { return {ToInt(kv::Round(Length * X)), ToInt(kv::Round(Length * Y))}; }

void DrawFigure(TCanvas* Canvas, const std::vector<TPoint>& Points, bool Filled) {
  if (Filled) Canvas->Polygon(Points);
  else Canvas->Polyline(Points);
}

void WriteCaption(TCanvas* Canvas, const String& Caption, Integer X, Integer Y) {
  const Int64 h = Canvas->TextHeight(u"A");
  Int64 k = 0;
  size_t from = 0;
  // The text after the last CR LF is written before the loop ends, so a caption without a break
  // gives one line.
  for (;;) {
    const size_t at = Caption.find(u"\r\n", from);
    const String line = Caption.substr(from, at == String::npos ? String::npos : at - from);
    Canvas->TextOut(X, ToInt(Y + k * h), line);
    if (at == String::npos) break;
    from = at + 2;
    ++k;
  }
}

}  // namespace

void DrawArrow(TCanvas* Canvas, Integer X1, Integer Y1, Integer X2, Integer Y2, Integer HeadSize,
               const String& Caption, TArrowOptions Options, Integer LineWidth, Single /*Opacity*/) {
  const Int64 dx = Int64{X2} - X1, dy = Int64{Y2} - Y1;
  // Also keeps len above zero for the divisions below.
  if (dx == 0 && dy == 0) return;
  if (!Caption.empty()) {
    TBrush saved;
    saved.Assign(Canvas->GetBrush());
    // Runs at the end of this block, so the body and heads are filled with the caller's brush
    // again.
    TRestoreOnExit restore([&] { Canvas->SetBrush(&saved); });
    Canvas->GetBrush()->SetStyle(kv::vcl::TBrushStyle::bsClear);
    if (Options.Contains(TArrowOption::aoDrawCaption)) WriteCaption(Canvas, Caption, ToInt(X1 + dx / 2), ToInt(Y1 + dy / 2));
  }
  const double len = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
  const double ux = dx / len, uy = dy / len;
  // The direction turned a quarter: an arrow pointing right has direction (1, 0) and normal (0,
  // -1).
  const double nx = dy / len, ny = -dx / len;
  const TPoint p1{X1, Y1}, p2{X2, Y2};
  const bool atStart = Options.Contains(TArrowOption::aoArrowAtStart);
  const bool atEnd = Options.Contains(TArrowOption::aoArrowAtEnd);
  const bool filled = Options.Contains(TArrowOption::aoFillHead);
  if (LineWidth == 1) {
    TVclCanvasHelper(Canvas).DrawLine(p1, p2);
  } else {
    const TPoint s = atStart ? Add(p1, Scaled(LineWidth, ux, uy)) : p1;
    const TPoint e = atEnd ? Sub(p2, Scaled(HeadSize, ux, uy)) : p2;
    // Half the width to each side: LineWidth 4 on an arrow pointing right gives (0, -2), so the
    // body is 4 across.
    const TPoint w = Scaled(LineWidth, nx / 2, ny / 2);
    // The first corner is repeated because a polyline, unlike a polygon, does not close itself.
    DrawFigure(Canvas, {Add(s, w), Sub(s, w), Sub(e, w), Add(e, w), Add(s, w)}, filled);
  }
  // A full HeadSize to each side: size 10 with the tip at (100, 0), pointing right, has base
  // corners (90, -10) and (90, 10).
  const TPoint k = Scaled(HeadSize, nx, ny);
  auto head = [&](const TPoint& tip, const TPoint& base) {
    std::vector<TPoint> points{Add(base, k), tip, Sub(base, k)};
    if (Options.Contains(TArrowOption::aoClosedHead)) points.push_back(points.front());
    DrawFigure(Canvas, points, filled);
  };
  if (atStart) head(p1, Add(p1, Scaled(HeadSize, ux, uy)));
  if (atEnd) head(p2, Sub(p2, Scaled(HeadSize, ux, uy)));
}

void DrawArrow(TCanvas* Canvas, const TCanvasPoints& Points, Integer HeadSize, const String& Caption,
               TArrowOptions Options, Integer LineWidth, Integer CaptionSegment, Single Opacity) {
  const Int64 n = static_cast<Int64>(Points.size());
  if (n < 2) return;
  Int64 captionSegment = CaptionSegment;
  // Five points make segments 0 to 3, and the middle one is 4 / 2 = 2. Other negative values match
  // no segment, so no caption is written.
  if (captionSegment == -1 || captionSegment >= n - 1) captionSegment = (n - 1) / 2;
  for (Int64 i = 0; i <= n - 2; ++i) {
    // A fresh copy per segment, since the exclusions must not carry over to the next.
    TArrowOptions options = Options;
    if (i > 0) options.Exclude(TArrowOption::aoArrowAtStart);
    if (i < n - 2) options.Exclude(TArrowOption::aoArrowAtEnd);
    if (i != captionSegment) options.Exclude(TArrowOption::aoDrawCaption);
    const TPoint& a = Points[static_cast<size_t>(i)];
    const TPoint& b = Points[static_cast<size_t>(i + 1)];
    DrawArrow(Canvas, a.X, a.Y, b.X, b.Y, HeadSize, Caption, options, LineWidth, Opacity);
  }
}

void DrawArrow(TCanvas* Canvas, const TKvPoints& Points, Integer HeadSize, const String& Caption,
               TArrowOptions Options, Integer LineWidth, Integer CaptionSegment, Single Opacity) {
  DrawArrow(Canvas, KvPointsToPoints(Points), HeadSize, Caption, Options, LineWidth, CaptionSegment, Opacity);
}

#endif

}  // namespace kv::gfx::KV_GFX_NS
