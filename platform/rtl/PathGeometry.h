// The geometry of paths made of lines and cubic curves, free of any canvas or path class:
// sampling a cubic, estimating its length, the four curves of an ellipse and elliptical arcs
// split into cubic pieces of at most a quarter turn. The FMX framework path and the graphics
// model's path (in both its builds) construct their shapes and flatten their curves with these
// routines, so all of them agree point for point. Header-only, so that layers which do not
// link each other can share it. Stateless functions: safe from any thread.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "platform/rtl/Geometry.h"

namespace kv::pathgeometry {

inline TPointF Pt(double X, double Y) { return {static_cast<Single>(X), static_cast<Single>(Y)}; }

inline Single Distance(const TPointF& A, const TPointF& B) {
  return static_cast<Single>(std::hypot(static_cast<double>(B.X) - A.X, static_cast<double>(B.Y) - A.Y));
}

// N points (at least 2) of the cubic from S through C1 and C2 to E, at t = 0, 1/(N - 1), ...:
// the polynomial coefficients and t's powers are Singles, t grows by the Single step.
inline std::vector<TPointF> SampleCubic(const TPointF& S, const TPointF& C1, const TPointF& C2, const TPointF& E,
                                        Integer N) {
  const Single cx = 3 * (C1.X - S.X), cy = 3 * (C1.Y - S.Y);
  const Single bx = 3 * (C2.X - C1.X) - cx, by = 3 * (C2.Y - C1.Y) - cy;
  const Single ax = E.X - S.X - cx - bx, ay = E.Y - S.Y - cy - by;
  std::vector<TPointF> Result;
  if (N < 2) N = 2;
  Result.reserve(static_cast<std::size_t>(N));
  const Single dt = 1.0f / static_cast<Single>(N - 1);
  Single t = 0;
  for (Integer i = 0; i < N; ++i) {
    const Single t2 = t * t, t3 = t2 * t;
    Result.push_back({ax * t3 + bx * t2 + cx * t + S.X, ay * t3 + by * t2 + cy * t + S.Y});
    t += dt;
  }
  return Result;
}

// The cubic's length estimated as the sum of the 5 chords between 6 samples.
inline Single CubicLengthEstimate(const TPointF& S, const TPointF& C1, const TPointF& C2, const TPointF& E) {
  const std::vector<TPointF> P = SampleCubic(S, C1, C2, E, 6);
  Single L = 0;
  for (std::size_t i = 1; i < P.size(); ++i) L += Distance(P[i - 1], P[i]);
  return L;
}

// The samples one flattening may still take, shared by all its curves, so that many huge
// curves together cannot ask for unbounded memory either.
struct TSampleBudget {
  int64_t Left;
};

// The number of samples for a cubic when flattening at flatness F: its estimated length over F,
// halves to even, at most MaxPerCurve, taken from Budget. Fewer than 2 (also for NaN, and for a
// curve the budget no longer holds) means: take the chord.
inline Integer BudgetedSampleCount(const TPointF& S, const TPointF& C1, const TPointF& C2, const TPointF& E, Single F,
                                   double MaxPerCurve, TSampleBudget& Budget) {
  const double n = std::nearbyint(static_cast<double>(CubicLengthEstimate(S, C1, C2, E)) / F);
  if (std::isnan(n) || n < 2) return 0;
  const auto Count = static_cast<int64_t>(std::min(n, MaxPerCurve));
  if (Count > Budget.Left) return 0;
  Budget.Left -= Count;
  return static_cast<Integer>(Count);
}

// The ellipse inscribed in R as 13 points: the start at the middle of the left side, then four
// cubic curves (two controls and an end each), through the top, right and bottom back to the
// start.
inline std::array<TPointF, 13> EllipsePoints(const TRectF& R) {
  constexpr double kEllipseK = 0.5522847498;
  const double L = R.Left, T = R.Top, Rt = R.Right, B = R.Bottom;
  const double cx = (L + Rt) / 2, cy = (T + B) / 2;
  const double kx = (Rt - L) / 2 * kEllipseK, ky = (B - T) / 2 * kEllipseK;
  return {Pt(L, cy),
          Pt(L, cy - ky), Pt(cx - kx, T), Pt(cx, T),
          Pt(cx + kx, T), Pt(Rt, cy - ky), Pt(Rt, cy),
          Pt(Rt, cy + ky), Pt(cx + kx, B), Pt(cx, B),
          Pt(cx - kx, B), Pt(L, cy + ky), Pt(L, cy)};
}

// One arc piece round (cx, cy) with radii rx, ry from StartAngle through SweepAngle (radians,
// at most a quarter turn): its start point, then the cubic's two controls and end.
inline std::array<TPointF, 4> ArcPiecePoints(double cx, double cy, double rx, double ry, Single StartAngle,
                                            Single SweepAngle) {
  const double h = SweepAngle / 2.0;
  const double v = (1 - std::cos(h)) * 4 / 3;
  const double k = std::sin(h) - v * std::cos(h) / std::sin(h);
  const double U[4][2] = {{std::cos(h), -std::sin(h)}, {std::cos(h) + v, -k}, {std::cos(h) + v, k},
                          {std::cos(h), std::sin(h)}};
  const double r = StartAngle + h;
  std::array<TPointF, 4> P;
  for (int i = 0; i < 4; ++i)
    P[static_cast<std::size_t>(i)] = Pt(cx + rx * (U[i][0] * std::cos(r) - U[i][1] * std::sin(r)),
                                        cy + ry * (U[i][0] * std::sin(r) + U[i][1] * std::cos(r)));
  return P;
}

// Splits the arc from StartAngle through SweepAngle (degrees; the sweep is held to one full
// turn either way) into pieces of a quarter turn, the last one taking the rest (a rest below
// 0.01 radians joins the piece before it). Piece(Start, Sweep, First) receives each piece in
// radians, in order. A sweep below 1e-10 radians in size, or not a number, gives no piece.
template <class F>
void SplitArc(Single StartAngle, Single SweepAngle, F&& Piece) {
  constexpr double kPi = std::numbers::pi;
  constexpr double kTwoPi = 6.283185307179586;
  double s = StartAngle * kPi / 180.0;
  const double w = std::clamp(SweepAngle * kPi / 180.0, -kTwoPi, kTwoPi);
  if (!(std::fabs(w) >= 1E-10)) return;
  s -= std::trunc(s / kTwoPi) * kTwoPi;
  double total = 0;
  bool First = true;
  for (;;) {
    double piece = w - total;
    bool Last;
    if (w >= 0) {
      total += kPi / 2;
      Last = total >= w - 0.01;
      if (!Last) piece = kPi / 2;
    } else {
      total -= kPi / 2;
      Last = w + 0.01 >= total;
      if (!Last) piece = -kPi / 2;
    }
    Piece(static_cast<Single>(s), static_cast<Single>(piece), First);
    First = false;
    s += piece;
    if (Last) break;
  }
}

// The bounds of the points of a path, those for which Skip(point) holds left out (close
// points); false when no point counts.
template <class Points, class SkipFn>
bool PointBounds(const Points& Path, SkipFn&& Skip, TRectF& Bounds) {
  bool Seeded = false;
  for (const auto& P : Path) {
    if (Skip(P)) continue;
    if (!Seeded) {
      Bounds = {P.Point.X, P.Point.Y, P.Point.X, P.Point.Y};
      Seeded = true;
      continue;
    }
    Bounds.Left = std::min(Bounds.Left, P.Point.X);
    Bounds.Top = std::min(Bounds.Top, P.Point.Y);
    Bounds.Right = std::max(Bounds.Right, P.Point.X);
    Bounds.Bottom = std::max(Bounds.Bottom, P.Point.Y);
  }
  return Seeded;
}

// What a stored path point does, for the walks below that both path classes share.
enum class TStep { Move, Line, Curve, Close };

// The whole path as one polygon, as the canvases draw it: figures separated by one Separator
// point, a closed figure ending with its start point, curves sampled at flatness F (at most
// MaxPerCurve samples each, from Budget) and a point equal to the one before it left out. A
// close leaves the pen at the figure's start, so a line or curve after it begins a new figure
// there; a path that begins with a line begins its first figure at that line's end, as a canvas
// does without a current point. Step(point) tells what each point does.
template <class Points, class StepFn>
void FlattenToPolygon(const Points& Path, StepFn&& Step, Single F, double MaxPerCurve, TSampleBudget& Budget,
                      const TPointF& Separator, std::vector<TPointF>& Polygon) {
  Polygon.clear();
  TPointF Current, Start;
  bool Drawing = false;  // a figure is under way (the pen has a current point)
  bool Resume = false;   // a close left the pen at Start, where the next line or curve begins
  auto Add = [&Polygon](const TPointF& Q) {
    if (Polygon.empty() || !(Polygon.back() == Q)) Polygon.push_back(Q);
  };
  // A line or curve begins a figure when none is under way.
  auto Begin = [&](const TPointF& At) {
    if (Resume) {
      Add(Current);
    } else if (!Drawing) {
      Current = Start = At;
    }
    Resume = false;
    Drawing = true;
  };
  for (std::size_t i = 0; i < Path.size(); ++i) {
    const TPointF P{Path[i].Point.X, Path[i].Point.Y};
    switch (Step(Path[i])) {
      case TStep::Move:
        if (!Polygon.empty()) Add(Separator);
        Add(P);
        Current = Start = P;
        Drawing = true;
        Resume = false;
        break;
      case TStep::Line:
        Begin(P);
        Add(P);
        Current = P;
        break;
      case TStep::Curve: {
        if (i + 2 >= Path.size()) {  // a broken curve (never built by the path classes)
          i = Path.size();
          break;
        }
        Begin(Current);
        const TPointF C1 = P, C2{Path[i + 1].Point.X, Path[i + 1].Point.Y}, E{Path[i + 2].Point.X, Path[i + 2].Point.Y};
        const Integer n = BudgetedSampleCount(Current, C1, C2, E, F, MaxPerCurve, Budget);
        if (n >= 2) {
          for (const TPointF& Q : SampleCubic(Current, C1, C2, E, n)) Add(Q);
        } else {
          Add(Current);
          Add(E);
        }
        Current = E;
        i += 2;
        break;
      }
      case TStep::Close:
        Add(Start);
        Add(Separator);
        Current = Start;
        Resume = Drawing;  // a close before any figure leaves no pen to resume from
        break;
    }
  }
}

}  // namespace kv::pathgeometry
