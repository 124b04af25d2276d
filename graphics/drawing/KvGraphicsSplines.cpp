// B-spline and Catmull-Rom polygons: the four blending weights, the pieces and the drawing.
#include "graphics/drawing/KvGraphicsSplines.h"

#include <cmath>
#include <span>
#include <type_traits>

#include "graphics/model/KvGraphicsGeometry.h"
#include "platform/rtl/SysUtils.h"

#include KV_GFX_CANVAS_HELPER_H
#if defined(KV_GFX_VCL)
#include "platform/vcl/Canvas.h"
#endif

namespace kv::gfx::KV_GFX_NS {

namespace {

// At most this many points per piece, so a huge or non-finite chord cannot ask for unbounded
// memory or time.
constexpr double kMaxPiecePoints = 1 << 20;

// The weight of control point k of a piece at t: 0 to 3 the B-spline, 10 to 13 Catmull-Rom.
double Weight(int k, double t) {
  const double u = 1 - t;
  switch (k) {
    case 0: return u * u * u / 6;
    case 1: return t * t * (t / 2 - 1) + 2.0 / 3;
    case 2: return t * (t * u + 1) / 2 + 1.0 / 6;
    case 3: return t * t * t / 6;
    case 10: return -u * u * t / 2;
    case 11: return t * t * (3 * t - 5) / 2 + 1;
    case 12: return t * (t * (4 - 3 * t) + 1) / 2;
    case 13: return -u * t * t / 2;
    default: return 0;
  }
}

struct TDoublePoint {
  double X, Y;
};

// The parameter step of the piece on the edge B .. C.
double PieceStep(const TDoublePoint& B, const TDoublePoint& C, Integer Steps) {
  double len = std::hypot(C.X - B.X, C.Y - B.Y);
  if (len == 0) len = 1;
  double dt = static_cast<double>(Steps) / len;
  if (!(dt >= 1 / kMaxPiecePoints)) dt = std::isnan(dt) ? 2 : 1 / kMaxPiecePoints;
  return dt;
}

// Samples one piece; Emit receives each point in double precision.
template <class Emit>
void Piece(const TDoublePoint& A, const TDoublePoint& B, const TDoublePoint& C, const TDoublePoint& D, int Base,
           Integer Steps, double Widen, Emit&& Out) {
  const double dt = PieceStep(B, C, Steps) * Widen;
  for (double t = 0; t <= 1; t += dt) {
    const double wa = Weight(Base, t), wb = Weight(Base + 1, t), wc = Weight(Base + 2, t), wd = Weight(Base + 3, t);
    Out(TDoublePoint{wa * A.X + wb * B.X + wc * C.X + wd * D.X, wa * A.Y + wb * B.Y + wc * C.Y + wd * D.Y});
  }
}

// The pieces of the whole polygon (see the header for the open and closed forms).
template <class P, class Emit>
void Curve(const std::vector<P>& Points, bool BSpline, bool Closed, Integer Steps, Emit&& Out) {
  const std::size_t Count = Points.size();
  if (Count < 2) return;
  if (Steps < 1) Steps = 1;
  std::vector<TDoublePoint> Q;
  Q.reserve(Count + 2);
  if (!Closed) Q.push_back({static_cast<double>(Points.front().X), static_cast<double>(Points.front().Y)});
  for (const P& Pt : Points) Q.push_back({static_cast<double>(Pt.X), static_cast<double>(Pt.Y)});
  if (!Closed) Q.push_back({static_cast<double>(Points.back().X), static_cast<double>(Points.back().Y)});
  const std::size_t n = Q.size();
  const int Base = BSpline ? 0 : 10;
  // The whole curve has one budget: the points its pieces would take (as many as whole steps
  // fit in the parameter range) are counted before any is made, and a curve over the budget
  // widens every piece's step in the same proportion. Curves within it are left as they are.
  double total = 0;
  for (std::size_t i = Closed ? 0 : 1; i + (Closed ? 1 : 2) < n; ++i)
    total += std::floor(1 / PieceStep(Q[i], Q[i + 1], Steps));
  const double widen = total > KvMaxCurvePoints ? total / KvMaxCurvePoints : 1;
  if (Closed) {
    // Pieces on the edges Q[i] .. Q[i + 1] for i = 0 .. n - 2, blending their cyclic
    // neighbours: the first wraps from the last vertex, the last runs on towards the first.
    for (std::size_t i = 0; i + 1 < n; ++i)
      Piece(Q[(i + n - 1) % n], Q[i], Q[i + 1], Q[(i + 2) % n], Base, Steps, widen, Out);
  } else {
    for (std::size_t i = 1; i + 2 < n; ++i) Piece(Q[i - 1], Q[i], Q[i + 1], Q[i + 2], Base, Steps, widen, Out);
  }
}

}  // namespace

namespace {
// The curve of each polygon of Points (separators end one and start the next), the curves
// separated by Separator in the result as in the input.
template <class P, class Emit>
std::vector<P> Curves(const std::vector<P>& Points, bool BSpline, bool Closed, Integer Steps, const P& Separator,
                      Emit&& Out) {
  std::vector<P> Result;
  auto Add = [&Result, &Out](const TDoublePoint& D) { Result.push_back(Out(D)); };
  const std::span<const P> All(Points);
  if (!HasPolygonSeparator(All)) {
    Curve(Points, BSpline, Closed, Steps, Add);
    return Result;
  }
  ForEachPolygon(All, [&](std::span<const P> Run) {
    const std::size_t Before = Result.size();
    Curve(std::vector<P>(Run.begin(), Run.end()), BSpline, Closed, Steps, Add);
    if (Result.size() > Before) Result.push_back(Separator);
  });
  if (!Result.empty()) Result.pop_back();
  return Result;
}
}  // namespace

TKvPoints BezierPolygonPoints(const TKvPoints& Points, bool BSpline, bool Closed, Integer Steps) {
  return Curves(Points, BSpline, Closed, Steps, KvClosePolygon, [](const TDoublePoint& D) {
    return TPointF{static_cast<Single>(D.X), static_cast<Single>(D.Y)};
  });
}

std::vector<TPoint> BezierPolygonPoints(const std::vector<TPoint>& Points, bool BSpline, bool Closed, Integer Steps) {
  return Curves(Points, BSpline, Closed, Steps, TPoint{65535, 65535},
                [](const TDoublePoint& D) { return TPoint{RoundToInteger(D.X), RoundToInteger(D.Y)}; });
}

namespace {
// The curve as a filled polygon or an open polyline; nothing for an empty curve.
template <class Points>
void DrawPoints(TCanvas* Canvas, const Points& Curve, bool Fill, [[maybe_unused]] Single Opacity) {
  if (Curve.empty()) return;
#if defined(KV_GFX_VCL)
  if constexpr (std::is_same_v<Points, TKvPoints>) {
    const TVclCanvasHelper Helper(Canvas);
    if (Fill) Helper.Polygon(Curve);
    else Helper.Polyline(Curve);
  } else {
    // Integer curves: each polygon between separators on its own, as the helper draws floats.
    ForEachPolygon(std::span<const TPoint>(Curve), [Canvas, Fill](std::span<const TPoint> Run) {
      if (Fill) Canvas->Polygon(Run);
      else Canvas->Polyline(Run);
    });
  }
#else
  const TFMXCanvasHelper Helper(*Canvas);
  const std::span<const typename Points::value_type> P(Curve);
  if (Fill) Helper.Polygon(P, Opacity);
  else Helper.Polyline(P, Opacity);
#endif
}
}  // namespace

void DrawBezierPolygon(TCanvas* Canvas, const std::vector<TPoint>& Points, bool BSpline, bool Closed, bool Fill,
                       Integer Steps, Single Opacity) {
  if (Opacity <= 0) return;
  DrawPoints(Canvas, BezierPolygonPoints(Points, BSpline, Closed, Steps), Fill, Opacity);
}

void DrawBezierPolygon(TCanvas* Canvas, const TKvPoints& Points, bool BSpline, bool Closed, bool Fill,
                       Integer Steps, Single Opacity) {
  if (Opacity <= 0) return;
  DrawPoints(Canvas, BezierPolygonPoints(Points, BSpline, Closed, Steps), Fill, Opacity);
}

}  // namespace kv::gfx::KV_GFX_NS
