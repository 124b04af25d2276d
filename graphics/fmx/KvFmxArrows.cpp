/*
 * Draws arrows by working out, in double precision, a unit vector along a segment and one across
 * it, and building body and heads from the two. The single-segment overload does the drawing:
 * caption, then body, then heads. The polyline overload calls it for each segment with the options
 * trimmed to suit, and the integer overload converts its points and passes them on.
 */
#include "graphics/fmx/KvFmxArrows.h"

#include <cmath>

#include "graphics/fmx/KvFmxCanvasHelper.h"

namespace kv::gfx::fmx {

namespace {

TPointF Pt(double X, double Y) { return {static_cast<Single>(X), static_cast<Single>(Y)}; }

void Figure(const TFMXCanvasHelper& H, const std::vector<TPointF>& Points, bool Fill) {
  if (Fill) H.Polygon(std::span<const TPointF>(Points), 1);
  else H.Polyline(std::span<const TPointF>(Points), 1);
}

}  // namespace

void DrawArrow(TCanvas* Canvas, Single X1, Single Y1, Single X2, Single Y2, Single HeadSize, const String& Caption,
               const TArrowOptions& Options, Single LineWidth, Single Opacity, TAlphaColor TextColor) {
  const double dx = double{X2} - X1, dy = double{Y2} - Y1;
  // Equal end points give no direction. Leaving here keeps len from being zero in the divisions
  // below, and drops the caption along with the arrow.
  if (dx == 0 && dy == 0) return;
  const TFMXCanvasHelper h(Canvas);
  if (!Caption.empty()) {
    // The guard ends with this block, so body and heads get the caller's fill back.
    const TKvCanvasStateGuard guard(Canvas, {TKvCanvasSavePart::cspFill});
    Canvas->GetFill()->SetColor(TextColor);
    if (Options.Contains(TArrowOption::aoDrawCaption)) {
      const double lineHeight = Canvas->TextHeight(u"A");
      size_t start = 0;
      for (Int64 k = 0;; ++k) {
        const size_t end = Caption.find(u"\r\n", start);
        const String line = Caption.substr(start, end == String::npos ? String::npos : end - start);
        h.TextOut(static_cast<Single>(X1 + dx / 2), static_cast<Single>(Y1 + dy / 2 + static_cast<double>(k) * lineHeight), line, 1);
        if (end == String::npos) break;
        start = end + 2;
      }
    }
  }
  const double len = std::sqrt(dx * dx + dy * dy);
  // (nx, ny) is the direction turned by a right angle. From (0, 0) to (10, 0) it is (0, -1), so a
  // LineWidth of 4 puts the body's long edges at y = -2 and y = 2.
  const double ux = dx / len, uy = dy / len, nx = dy / len, ny = -dx / len;
  const bool fill = Options.Contains(TArrowOption::aoFillHead);
  if (LineWidth == 1) {
    Canvas->DrawLine({X1, Y1}, {X2, Y2}, Opacity);
  } else {
    TPointF S{X1, Y1}, E{X2, Y2};
    if (Options.Contains(TArrowOption::aoArrowAtStart)) S = Pt(X1 + LineWidth * ux, Y1 + LineWidth * uy);
    if (Options.Contains(TArrowOption::aoArrowAtEnd)) E = Pt(X2 - HeadSize * ux, Y2 - HeadSize * uy);
    const double wx = LineWidth * nx / 2, wy = LineWidth * ny / 2;
    // The first corner is repeated because an unfilled figure is drawn as an open polyline.
    Figure(h,
           {Pt(S.X + wx, S.Y + wy), Pt(S.X - wx, S.Y - wy), Pt(E.X - wx, E.Y - wy), Pt(E.X + wx, E.Y + wy),
            Pt(S.X + wx, S.Y + wy)},
           fill);
  }
  const double kx = HeadSize * nx, ky = HeadSize * ny;
  auto head = [&](double BX, double BY, TPointF Apex) {
    // On the same arrow with HeadSize 3 the end head runs (7, -3), (10, 0), (7, 3): HeadSize long
    // and twice as wide.
    std::vector<TPointF> p{Pt(BX + kx, BY + ky), Apex, Pt(BX - kx, BY - ky)};
    if (Options.Contains(TArrowOption::aoClosedHead)) p.push_back(p.front());
    Figure(h, p, fill);
  };
  if (Options.Contains(TArrowOption::aoArrowAtStart)) head(X1 + HeadSize * ux, Y1 + HeadSize * uy, {X1, Y1});
  if (Options.Contains(TArrowOption::aoArrowAtEnd)) head(X2 - HeadSize * ux, Y2 - HeadSize * uy, {X2, Y2});
}

void DrawArrow(TCanvas* Canvas, const std::vector<TPointF>& Points, Single HeadSize, const String& Caption,
               const TArrowOptions& Options, Single LineWidth, Single CaptionSegment, Single Opacity,
               TAlphaColor TextColor) {
  const size_t n = Points.size();
  if (n < 2) return;
  // Four points make segments 0 to 2 and the middle is 3 / 2 = 1. A fractional value in range
  // equals no index below, so no caption appears.
  if (CaptionSegment == -1 || CaptionSegment >= static_cast<Single>(n - 1))
    CaptionSegment = static_cast<Single>((n - 1) / 2);
  for (size_t i = 0; i + 1 < n; ++i) {
    TArrowOptions o = Options;
    // Flags are only taken away, so a segment gets nothing the caller did not ask for. With two
    // points the one segment keeps both heads.
    if (i > 0) o.Exclude(TArrowOption::aoArrowAtStart);
    if (i < n - 2) o.Exclude(TArrowOption::aoArrowAtEnd);
    if (static_cast<Single>(i) != CaptionSegment) o.Exclude(TArrowOption::aoDrawCaption);
    DrawArrow(Canvas, Points[i].X, Points[i].Y, Points[i + 1].X, Points[i + 1].Y, HeadSize, Caption, o, LineWidth,
              Opacity, TextColor);
  }
}

void DrawArrow(TCanvas* Canvas, const std::vector<TPoint>& Points, Single HeadSize, const String& Caption,
               const TArrowOptions& Options, Single LineWidth, Single CaptionSegment, Single Opacity,
               TAlphaColor TextColor) {
  std::vector<TPointF> f;
  f.reserve(Points.size());
  for (const TPoint& p : Points) f.push_back({static_cast<Single>(p.X), static_cast<Single>(p.Y)});
  DrawArrow(Canvas, f, HeadSize, Caption, Options, LineWidth, CaptionSegment, Opacity, TextColor);
}

}  // namespace kv::gfx::fmx
