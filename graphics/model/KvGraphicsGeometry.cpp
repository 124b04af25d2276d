/*
 * Measures, moves, fits and intersects points, rectangles and polygons, and converts points to and
 * from text. Most operations come as an integer and a Single overload: the arithmetic runs in
 * Int64 or double, and ToInteger, RoundI or S narrows the result at the end. Larger operations
 * build on smaller ones: FitRect sizes a rectangle and leaves placing it to CenterRect, the
 * segment-rectangle test runs the segment-segment test on four sides, and the PointInPath
 * overloads send each polygon through EachRing to a single-ring test. Nothing is kept between
 * calls.
 */
#include "graphics/model/KvGraphicsGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <type_traits>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/SysUtils.h"

namespace kv::gfx::KV_GFX_NS {

namespace {

// Narrows a 64-bit result and raises EIntOverflow when it does not fit, so callers widen first and
// never wrap silently.
Integer ToInteger(Int64 v) { return kv::gfx::detail::CheckedInteger(v); }
Single S(double v) { return static_cast<Single>(v); }
// Ties go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
Integer RoundI(double v) { return RoundToInteger(v); }

}  // namespace

// An Epsilon of 0 selects a tolerance of one ten-thousandth of the smaller magnitude, but at least
// 0.0001. So 20000 and 20001 are the same (tolerance 2), while 0.5 and 0.5002 differ (tolerance
// 0.0001). A NaN equals nothing, because both comparisons on it fail.
bool detail::SameValue(double A, double B, double Epsilon) {
  if (Epsilon == 0) Epsilon = std::max(std::min(std::fabs(A), std::fabs(B)) * 0.0001, 0.0001);
  return A > B ? A - B <= Epsilon : B - A <= Epsilon;
}

// --- construction and conversion ---

TPointF KvPoint(const TPoint& P) { return {S(P.X), S(P.Y)}; }
TPointF PointToKvPoint(const TPoint& P) { return KvPoint(P); }
// Rounds in both flavours, unlike KvPointToCanvasPoint, which leaves the point unchanged in the
// FMX build.
TPoint KvPointToPoint(const TPointF& P) { return {RoundI(P.X), RoundI(P.Y)}; }

TKvPoints PointsToKvPoints(const TIntegerPoints& Points) {
  TKvPoints out;
  out.reserve(Points.size());
  for (const TPoint& p : Points) out.push_back(KvPoint(p));
  return out;
}

// The element type follows the flavour: each point is rounded in the VCL build and kept as it is
// in the FMX build.
TCanvasPoints KvPointsToPoints(const TKvPoints& Points) {
  TCanvasPoints out;
  out.reserve(Points.size());
  for (const TPointF& p : Points) out.push_back(KvPointToCanvasPoint(p));
  return out;
}

TRectF KvRect(const TPointF& TopLeft, const TPointF& BottomRight) {
  return {TopLeft.X, TopLeft.Y, BottomRight.X, BottomRight.Y};
}
TRectF KvRect(const TRect& R) { return {S(R.Left), S(R.Top), S(R.Right), S(R.Bottom)}; }
TRectF RectToKvRect(const TRect& R) { return KvRect(R); }
TRectF KvRect(const TRectF& R) { return R; }
// Each side is rounded on its own, so the size can change: sides at 0.5 and 1.5 become 0 and 2,
// and a width of 1 turns into 2.
TRect KvRectToRect(const TRectF& R) { return {RoundI(R.Left), RoundI(R.Top), RoundI(R.Right), RoundI(R.Bottom)}; }

// --- comparison and measure ---

bool PointsEqual(const TPointF& P1, const TPointF& P2) {
  return detail::SameValue(P1.X, P2.X) && detail::SameValue(P1.Y, P2.Y);
}

bool EqualsRect(const TRectF& R1, const TRectF& R2) {
  return detail::SameValue(R1.Left, R2.Left) && detail::SameValue(R1.Top, R2.Top) &&
         detail::SameValue(R1.Right, R2.Right) && detail::SameValue(R1.Bottom, R2.Bottom);
}

// Integer rectangles are compared exactly; the tolerance applies to the Single overload only.
bool EqualsRect(const TRect& R1, const TRect& R2) { return R1 == R2; }

Integer KvRectWidth(const TRect& R) { return ToInteger(R.Width()); }
Integer KvRectHeight(const TRect& R) { return ToInteger(R.Height()); }
// The width is signed: a rectangle whose Right lies left of its Left gives a negative number.
Single KvRectWidth(const TRectF& R) { return S(double{R.Right} - R.Left); }
Single KvRectHeight(const TRectF& R) { return S(double{R.Bottom} - R.Top); }

Single KvDistance(const TPointF& P1, const TPointF& P2) {
  // Squaring in double keeps large distances finite: a difference of 1e20 squares to 1e40, which
  // is beyond the Single range although the distance itself is not.
  const double dx = double{P2.X} - P1.X, dy = double{P2.Y} - P1.Y;
  return S(std::sqrt(dx * dx + dy * dy));
}

// Interpolates from P1 (Fraction 0) to P2 (Fraction 1); other fractions extrapolate along the
// line. With (0, 0), (8, 4) and 0.25 the result is (2, 1).
TPointF KvCenterPoint(const TPointF& P1, const TPointF& P2, Single Fraction) {
  TPointF r = P1;
  // An axis on which both points agree is copied, so it keeps its exact value even for an infinite
  // Fraction, where 0 times infinity would give NaN.
  if (P1.X != P2.X) r.X = S(P1.X + (double{P2.X} - P1.X) * Fraction);
  if (P1.Y != P2.Y) r.Y = S(P1.Y + (double{P2.Y} - P1.Y) * Fraction);
  return r;
}

namespace {
template <class P>
TPointF MeanOf(const std::vector<P>& Points) {
  // Without points the mean would be 0 / 0, so an empty list yields the origin.
  if (Points.empty()) return {0, 0};
  Single sx = 0, sy = 0;
  for (const P& p : Points) {
    // The running sum is narrowed to Single after each addition, so its last digits can depend on
    // the order of the points.
    sx = S(double{sx} + p.X);
    sy = S(double{sy} + p.Y);
  }
  const double n = static_cast<double>(Points.size());
  return {S(sx / n), S(sy / n)};
}
}  // namespace

TPointF KvCenterPoint(const TKvPoints& Points) { return MeanOf(Points); }
TPointF KvCenterPoint(const TIntegerPoints& Points) { return MeanOf(Points); }

TPointF KvCenterPoint(const TRectF& R) {
  return {S((double{R.Right} - R.Left) / 2 + R.Left), S((double{R.Bottom} - R.Top) / 2 + R.Top)};
}
// Halves survive because the division is done in double: a rectangle from 0 to 5 has its centre at
// 2.5, where the integer canvas's centre is 2.
TPointF KvCenterPoint(const TRect& R) {
  return {S(static_cast<double>(R.Width()) / 2 + R.Left), S(static_cast<double>(R.Height()) / 2 + R.Top)};
}

// --- changing rectangles and points ---

void KvInflateRect(TRect& R, Integer DX, Integer DY) {
  // All four sides are computed and checked before R is assigned, so an EIntOverflow leaves the
  // caller's rectangle as it was. Negative deltas shrink the rectangle and may carry its sides
  // past each other.
  const TRect r = {ToInteger(Int64{R.Left} - DX), ToInteger(Int64{R.Top} - DY), ToInteger(Int64{R.Right} + DX),
                   ToInteger(Int64{R.Bottom} + DY)};
  R = r;
}

void KvInflateRect(TRectF& R, Single DX, Single DY) {
  R = {S(double{R.Left} - DX), S(double{R.Top} - DY), S(double{R.Right} + DX), S(double{R.Bottom} + DY)};
}

bool OffsetKvRect(TRectF& R, Single DX, Single DY) {
  R = {S(double{R.Left} + DX), S(double{R.Top} + DY), S(double{R.Right} + DX), S(double{R.Bottom} + DY)};
  // The result is true for any input and tells the caller nothing about the rectangle.
  return true;
}

// DX and DY are amounts added to the size, not factors. Half of each is rounded once and applied
// to both sides, which keeps the growth symmetrical: DX = 5 gives round(2.5) = 2 per side, so the
// width grows by 4, and DX = 3 also gives 2 per side.
TRect ScaleRect(const TRect& R, Single DX, Single DY) {
  const Int64 e = kv::Round(double{DX} / 2), f = kv::Round(double{DY} / 2);
  return {ToInteger(R.Left - e), ToInteger(R.Top - f), ToInteger(R.Right + e), ToInteger(R.Bottom + f)};
}

TRectF ScaleRect(const TRectF& R, Single DX, Single DY) {
  // The halves are not rounded here, so DX = 5 moves each side by 2.5 and widens the rectangle by
  // 5.
  const double e = double{DX} / 2, f = double{DY} / 2;
  return {S(R.Left - e), S(R.Top - f), S(R.Right + e), S(R.Bottom + f)};
}

// SX and SY are factors about the mean of the points, so the mean stays put. The x values 0 and 4
// with SX = 2 become -2 and 6; a negative factor mirrors the points.
TKvPoints ScalePoints(const TKvPoints& Points, Single SX, Single SY) {
  const TPointF c = KvCenterPoint(Points);
  TKvPoints out;
  out.reserve(Points.size());
  for (const TPointF& p : Points)
    out.push_back({S(c.X + (double{p.X} - c.X) * SX), S(c.Y + (double{p.Y} - c.Y) * SY)});
  return out;
}

// The centre stays fractional and only the final coordinates are rounded: x values 0 and 3 have
// the mean 1.5, and SX = 2 gives -1.5 and 4.5, stored as -2 and 4.
TIntegerPoints ScalePoints(const TIntegerPoints& Points, Single SX, Single SY) {
  const TPointF c = KvCenterPoint(Points);
  TIntegerPoints out;
  out.reserve(Points.size());
  for (const TPoint& p : Points)
    out.push_back({RoundI(c.X + (double{static_cast<double>(p.X)} - c.X) * SX),
                   RoundI(c.Y + (static_cast<double>(p.Y) - c.Y) * SY)});
  return out;
}

// Swaps reversed sides so that Left <= Right and Top <= Bottom; the argument itself is not
// changed.
TRect FixRect(const TRect& R) {
  TRect r = R;
  if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
  if (r.Left > r.Right) std::swap(r.Left, r.Right);
  return r;
}

TRectF FixRect(const TRectF& R) {
  TRectF r = R;
  if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
  if (r.Left > r.Right) std::swap(r.Left, r.Right);
  return r;
}

// Halves are truncated, so an odd size loses one unit: X = 10 with Width = 5 gives the sides 8 and
// 12. The parameters are Int64 so that sums of Integer arguments cannot wrap before ToInteger
// checks them.
TRect detail::CenterRectInt(Int64 X, Int64 Y, Int64 Width, Int64 Height) {
  return {ToInteger(X - Width / 2), ToInteger(Y - Height / 2), ToInteger(X + Width / 2), ToInteger(Y + Height / 2)};
}

TRectF detail::CenterRectFloat(double X, double Y, double Width, double Height) {
  return {S(X - Width / 2), S(Y - Height / 2), S(X + Width / 2), S(Y + Height / 2)};
}

TRect CenterRect(const TPoint& P, Integer Width, Integer Height) {
  return detail::CenterRectInt(P.X, P.Y, Width, Height);
}

TRectF CenterRect(const TPointF& P, Single Width, Single Height) {
  return detail::CenterRectFloat(P.X, P.Y, Width, Height);
}

// Moves R to the middle of Bounds, keeps its size, and returns the new value as well. The offset
// is rounded to a whole unit even for floats: width 3 in bounds from 0 to 10 gives 3.5, rounded to
// 4, so R spans 4 to 7. When R is larger than Bounds the offset is negative and R sticks out on
// both sides.
TRectF CenterRect(TRectF& R, const TRectF& Bounds) {
  const double w = double{R.Right} - R.Left, h = double{R.Bottom} - R.Top;
  const double bw = double{Bounds.Right} - Bounds.Left, bh = double{Bounds.Bottom} - Bounds.Top;
  const double left = Bounds.Left + static_cast<double>(kv::Round((bw - w) / 2));
  const double top = Bounds.Top + static_cast<double>(kv::Round((bh - h) / 2));
  R = {S(left), S(top), S(left + w), S(top + h)};
  return R;
}

// Runs through the Single overload and rounds back; Singles hold integers exactly up to 16777216
// in magnitude.
TRect CenterRect(TRect& R, const TRect& Bounds) {
  TRectF r = KvRect(R);
  CenterRect(r, KvRect(Bounds));
  R = KvRectToRect(r);
  return R;
}

// Returns the position before the move, while P receives the new one. If a sum leaves the Integer
// range, the exception comes before the assignment and P is unchanged.
TPoint OffsetPoint(TPoint& P, Integer DX, Integer DY) {
  const TPoint before = P;
  P = {ToInteger(Int64{P.X} + DX), ToInteger(Int64{P.Y} + DY)};
  return before;
}

TPointF OffsetPoint(TPointF& P, Single DX, Single DY) {
  const TPointF before = P;
  P = {S(double{P.X} + DX), S(double{P.Y} + DY)};
  return before;
}

TPoint OffsetPoint(TPoint& P, const TPoint& Target, Single Distance) {
  const TPoint before = P;
  const Int64 dx = Int64{Target.X} - P.X, dy = Int64{Target.Y} - P.Y;
  const Single d = S(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
  // When P already sits on Target there is no direction to move in and the division would be by
  // zero, so P stays. Otherwise P moves Distance along the line: from (0, 0) towards (30, 40), d
  // is 50 and a Distance of 10 gives (6, 8). A negative Distance moves away, and one larger than d
  // passes the target.
  if (d != 0) {
    const Int64 ny = P.Y + kv::Round(static_cast<double>(dy) * (double{Distance} / d));
    const Int64 nx = P.X + kv::Round(double{Distance} / d * static_cast<double>(dx));
    P = {ToInteger(nx), ToInteger(ny)};
  }
  return before;
}

TPointF OffsetPoint(TPointF& P, const TPointF& Target, Single Distance) {
  const TPointF before = P;
  const double dx = double{Target.X} - P.X, dy = double{Target.Y} - P.Y;
  const Single d = S(std::sqrt(dx * dx + dy * dy));
  if (d != 0) P = {S(P.X + double{Distance} / d * dx), S(P.Y + dy * (double{Distance} / d))};
  return before;
}

// --- fitting ---

Single FitRect(TRect& R, const TRect& Bounds, bool Grow) {
  const Int64 bw = Bounds.Width(), bh = Bounds.Height();
  // The product of two 32-bit extents needs 64 bits; a 0 product means no area to fit into.
  if (bw * bh == 0) return 1.0f;
  const Int64 w = R.Width(), h = R.Height();
  // The ratio is the divisor that brings R inside Bounds on its tighter axis. A 200 x 100
  // rectangle in bounds from (0, 0) to (100, 100) has the ratios 2 and 1; dividing by 2 makes it
  // 100 x 50, and centring places it from (0, 25) to (100, 75).
  const Single ratio = S(std::max(static_cast<double>(w) / static_cast<double>(bw),
                                  static_cast<double>(h) / static_cast<double>(bh)));
  if (ratio < 1 && !Grow) {
    // R already fits and may not grow, so it keeps its size and is only centred. The returned
    // ratio is still the measured one, such as 0.5, although no scaling took place. The origin is
    // a placeholder, as CenterRect uses only the size of R.
    R = {0, 0, ToInteger(w), ToInteger(h)};
  } else {
    if (ratio == 0) return 1.0f;  // an empty rectangle cannot grow: 0 / 0
    R = {0, 0, RoundI(static_cast<double>(w) / ratio), RoundI(static_cast<double>(h) / ratio)};
  }
  CenterRect(R, Bounds);
  return ratio;
}

Single FitRect(TRectF& R, const TRectF& Bounds, bool Grow) {
  const double bw = double{Bounds.Right} - Bounds.Left, bh = double{Bounds.Bottom} - Bounds.Top;
  // Bounds without area leave R untouched, neither resized nor centred.
  if (bw * bh == 0) return 1.0f;
  const double w = double{R.Right} - R.Left, h = double{R.Bottom} - R.Top;
  const Single ratio = S(std::max(w / bw, h / bh));
  if (ratio < 1 && !Grow) {
    R = {0, 0, S(w), S(h)};
  } else {
    // Reached only with Grow. A rectangle of zero size stays as it is, since 0 / 0 would make its
    // sides NaN.
    if (ratio == 0) return 1.0f;
    R = {0, 0, S(w / ratio), S(h / ratio)};
  }
  // The size keeps its fractions, but CenterRect still rounds the offset from Bounds to whole
  // units.
  CenterRect(R, Bounds);
  return ratio;
}

// --- intersections and containment ---

bool KvIntersectRect(const TRect& R1, const TRect& R2, TRect& R) {
  // R is written even when the result is false, and then at least one pair of its sides is
  // reversed. The values are complete before the assignment, so R may be the same object as R1 or
  // R2.
  R = {std::max(R1.Left, R2.Left), std::max(R1.Top, R2.Top), std::min(R1.Right, R2.Right),
       std::min(R1.Bottom, R2.Bottom)};
  // Touching counts as intersecting: spans 0 to 10 and 10 to 20 give 10 to 10, a rectangle of zero
  // width.
  return R.Right >= R.Left && R.Bottom >= R.Top;
}

bool KvIntersectRect(const TRectF& R1, const TRectF& R2, TRectF& R) {
  R = {std::max(R1.Left, R2.Left), std::max(R1.Top, R2.Top), std::min(R1.Right, R2.Right),
       std::min(R1.Bottom, R2.Bottom)};
  return R.Right >= R.Left && R.Bottom >= R.Top;
}

bool KvIntersectRect(const TRect& R1, const TRect& R2) {
  TRect r;
  return KvIntersectRect(R1, R2, r);
}

bool KvIntersectRect(const TRectF& R1, const TRectF& R2) {
  TRectF r;
  return KvIntersectRect(R1, R2, r);
}

namespace {
// A zero means the point lies on the line itself. It counts as neither side, so segments that
// merely touch at an end still pass the tests below.
bool SameSide(double a, double b) { return a != 0 && b != 0 && ((a > 0) == (b > 0)); }
}  // namespace

bool KvIntersectLine(const TPointF& P1, const TPointF& P2, const TPointF& P3, const TPointF& P4, TPointF& P) {
  // In doubles: the c terms and the numerators subtract products of coordinates, which in
  // Singles cancel to a few bits near the canvas's range (the crossing of two short segments
  // near 32767 came out a pixel or more away). For integer coordinates up to 65535 every
  // product and sum here is exact, so the crossing is the exact quotient, narrowed once.
  const double x1 = P1.X, y1 = P1.Y, x2 = P2.X, y2 = P2.Y, x3 = P3.X, y3 = P3.Y, x4 = P4.X, y4 = P4.Y;
  // The coefficients describe the line through P1 and P2 as a1*x + b1*y + c1 = 0; the sign of that
  // expression tells on which side a point lies.
  const double a1 = y2 - y1;
  const double b1 = x1 - x2;
  const double c1 = x2 * y1 - x1 * y2;
  // If P3 and P4 lie strictly on one side of the first line, the segments cannot meet. The same
  // test with the roles exchanged follows, and both are needed because each one only treats one
  // segment as an endless line.
  if (SameSide(a1 * x3 + b1 * y3 + c1, a1 * x4 + b1 * y4 + c1)) return false;
  const double a2 = y4 - y3;
  const double b2 = x3 - x4;
  const double c2 = x4 * y3 - x3 * y4;
  if (SameSide(a2 * x1 + b2 * y1 + c2, a2 * x2 + b2 * y2 + c2)) return false;
  const double denom = a1 * b2 - a2 * b1;
  // Parallel segments have no single crossing, so even two that overlap on one line give false. P
  // is left unwritten whenever the result is false.
  if (denom == 0) return false;
  // For (0, 0)-(4, 4) and (0, 4)-(4, 0), c1 is 0, c2 is 16 and denom is -32, so both coordinates
  // are -64 / -32 = 2.
  P = {S((b1 * c2 - b2 * c1) / denom), S((a2 * c1 - a1 * c2) / denom)};
  return true;
}

bool KvIntersectRect(const TPointF& P1, const TPointF& P2, const TRectF& R, TKvPoints& Points) {
  Points.clear();
  // All four borders belong to the rectangle here, unlike in PtInKvRect, which leaves out the
  // right and bottom ones.
  auto inside = [&](const TPointF& p) { return R.Left <= p.X && p.X <= R.Right && R.Top <= p.Y && p.Y <= R.Bottom; };
  // A segment lying wholly inside gives true with an empty Points, so callers must not take an
  // empty list for a miss.
  bool result = inside(P1) && inside(P2);
  const TPointF tl{R.Left, R.Top}, tr{R.Right, R.Top}, bl{R.Left, R.Bottom}, br{R.Right, R.Bottom};
  // Neighbouring sides share a corner, so a segment through a corner reports that point twice:
  // (-5, -5)-(5, 5) against a rectangle from (0, 0) to (10, 10) yields (0, 0) from the top and
  // again from the left side.
  const TPointF sides[4][2] = {{tl, tr}, {tl, bl}, {tr, br}, {bl, br}};
  for (const auto& side : sides) {
    TPointF p;
    if (KvIntersectLine(P1, P2, side[0], side[1], p)) {
      Points.push_back(p);
      result = true;
    }
  }
  return result;
}

bool PtInKvRect(const TPoint& P, const TRectF& R) { return PtInKvRect(KvPoint(P), R); }
bool PtInKvRect(const TPointF& P, const TRectF& R) {
  // Left and top belong to the rectangle, right and bottom do not, so a point on the edge shared
  // by two adjoining rectangles is in only one of them, and a rectangle of zero size contains
  // nothing.
  return R.Left <= P.X && P.X < R.Right && R.Top <= P.Y && P.Y < R.Bottom;
}

TPoint GetPointOnRect(const TRect& R, TConnectionPoint Point) {
  // The half extent is truncated before it is added to the near side: 0 to 5 has its middle at 2,
  // and -5 to 0 at -3.
  const Integer mx = ToInteger(R.Left + R.Width() / 2), my = ToInteger(R.Top + R.Height() / 2);
  switch (Point) {
    case TConnectionPoint::cpTop: return {mx, R.Top};
    case TConnectionPoint::cpTopRight: return {R.Right, R.Top};
    case TConnectionPoint::cpRight: return {R.Right, my};
    case TConnectionPoint::cpBottomRight: return {R.Right, R.Bottom};
    case TConnectionPoint::cpBottom: return {mx, R.Bottom};
    case TConnectionPoint::cpBottomLeft: return {R.Left, R.Bottom};
    case TConnectionPoint::cpLeft: return {R.Left, my};
    case TConnectionPoint::cpTopLeft: return {R.Left, R.Top};
  }
  // Satisfies the path on which Point holds none of the listed values; it then acts as cpTopLeft.
  return {R.Left, R.Top};
}

TPoint GetCanvasPointOnRect(const TRect& R, TConnectionPoint Point) { return GetPointOnRect(R, Point); }

TPointF GetKvPointOnKvRect(const TRectF& R, TConnectionPoint Point) {
  const Single mx = S(R.Left + (double{R.Right} - R.Left) / 2), my = S(R.Top + (double{R.Bottom} - R.Top) / 2);
  switch (Point) {
    case TConnectionPoint::cpTop: return {mx, R.Top};
    case TConnectionPoint::cpTopRight: return {R.Right, R.Top};
    case TConnectionPoint::cpRight: return {R.Right, my};
    case TConnectionPoint::cpBottomRight: return {R.Right, R.Bottom};
    case TConnectionPoint::cpBottom: return {mx, R.Bottom};
    case TConnectionPoint::cpBottomLeft: return {R.Left, R.Bottom};
    case TConnectionPoint::cpLeft: return {R.Left, my};
    case TConnectionPoint::cpTopLeft: return {R.Left, R.Top};
  }
  return {R.Left, R.Top};
}

namespace {
// The incentre in doubles; false when the triangle has no sides at all.
bool InCentre(double ax, double ay, double bx, double by, double cx, double cy, double& x, double& y) {
  // Each length belongs to the side opposite the corner of the same letter, which is the weight
  // that corner gets below. For (0, 0), (4, 0), (0, 3) the lengths are 5, 3 and 4, and the centre
  // is (12 / 12, 12 / 12) = (1, 1).
  const double a = std::hypot(cx - bx, cy - by), b = std::hypot(cx - ax, cy - ay), c = std::hypot(bx - ax, by - ay);
  const double sum = a + b + c;
  if (sum == 0) return false;
  x = (a * ax + b * bx + c * cx) / sum;
  y = (a * ay + b * by + c * cy) / sum;
  return true;
}
}  // namespace

TPoint InCenterPoint(const TPoint& A, const TPoint& B, const TPoint& C) {
  double x, y;
  // The call fails only when the three corners coincide, and then A is the answer.
  if (!InCentre(A.X, A.Y, B.X, B.Y, C.X, C.Y, x, y)) return A;
  return {RoundI(x), RoundI(y)};
}

TPointF InCenterPoint(const TPointF& A, const TPointF& B, const TPointF& C) {
  double x, y;
  if (!InCentre(A.X, A.Y, B.X, B.Y, C.X, C.Y, x, y)) return A;
  return {S(x), S(y)};
}

namespace {
// A polygon array with separators holds several polygons: a point is inside when it is inside
// one of them (each tested on its own, as the path hit test tests its figures), and on the
// border when it lies on one's border. Without a separator Test runs on the whole array.
template <class P, class Test>
auto EachRing(const std::vector<P>& Points, Test&& T) -> decltype(T(Points)) {
  using R = decltype(T(Points));
  if (!HasPolygonSeparator(std::span<const P>(Points))) return T(Points);
  // For the enum this is its zero value, which need not be clOutsidePath; the step after the loop
  // therefore turns anything but a real hit into clOutsidePath.
  R Result{};
  bool Done = false;
  ForEachPolygon(std::span<const P>(Points), [&](std::span<const P> Run) {
    // The callback cannot stop the walk, so once a border hit is final the remaining polygons are
    // skipped here.
    if (Done) return;
    const R Ring = T(std::vector<P>(Run.begin(), Run.end()));
    if constexpr (std::is_same_v<R, bool>) {
      // Polygons are joined by "or", so a point covered by two overlapping ones is inside and does
      // not cancel out.
      Result = Result || Ring;
    } else {
      if (Ring == TPathClickLocation::clOnPath) Done = true;
      // An inside result is kept past later misses but can still be replaced by a border hit,
      // which takes precedence.
      if (Ring != TPathClickLocation::clOutsidePath) Result = Ring;
    }
  });
  if constexpr (std::is_same_v<R, TPathClickLocation>) {
    if (!Done && Result != TPathClickLocation::clInsidePath) Result = TPathClickLocation::clOutsidePath;
  }
  return Result;
}

}  // namespace

bool PointInPath(const TIntegerPoints& Points, Integer X, Integer Y) {
  return EachRing(Points, [X, Y](const TIntegerPoints& Ring) { return detail::EvenOddInside(Ring, X, Y); });
}

bool PointInPath(const TKvPoints& Points, Single X, Single Y) {
  return EachRing(Points, [X, Y](const TKvPoints& Ring) { return detail::EvenOddInside(Ring, X, Y); });
}

bool detail::EvenOddInside(const TIntegerPoints& Points, Integer X, Integer Y) {
  bool result = false;
  const size_t n = Points.size();
  // Casts a ray to the right and flips the result at each edge it crosses; j trails i, so the
  // first pass takes the closing edge. With no points n - 1 wraps, but the loop body never runs
  // and j is not used.
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const TPoint& pi = Points[i];
    const TPoint& pj = Points[j];
    // The lower end of an edge counts and the upper one does not, so a vertex at height Y is not
    // counted twice where the outline passes through it. Horizontal edges never match, which keeps
    // the divisor below from being zero.
    if ((Y >= pi.Y && Y < pj.Y) || (Y >= pj.Y && Y < pi.Y)) {
      // Integer product (64-bit), float division.
      const Int64 num = (Int64{pj.X} - pi.X) * (Int64{Y} - pi.Y);
      const double x = static_cast<double>(num) / static_cast<double>(Int64{pj.Y} - pi.Y) + pi.X;
      // Only crossings strictly to the right count. In a square from 0 to 10 at mid-height, X = 0
      // has one crossing at 10 and is inside, while X = 10 has none and is outside.
      if (x > X) result = !result;
    }
  }
  return result;
}

bool detail::EvenOddInside(const TKvPoints& Points, Single X, Single Y) {
  bool result = false;
  const size_t n = Points.size();
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const TPointF& pi = Points[i];
    const TPointF& pj = Points[j];
    // Same half-open rule as the integer overload, which again rules out a zero divisor.
    if ((Y >= pi.Y && Y < pj.Y) || (Y >= pj.Y && Y < pi.Y)) {
      const double x = (double{pj.X} - pi.X) * (double{Y} - pi.Y) / (double{pj.Y} - pi.Y) + pi.X;
      if (x > X) result = !result;
    }
  }
  return result;
}

namespace {
template <class P>
TPathClickLocation Locate(double px, double py, const std::vector<P>& Points) {
  // Fewer than three points enclose nothing, so not even a point lying on them is reported as on
  // the path.
  if (Points.size() < 3) return TPathClickLocation::clOutsidePath;
  bool inside = false;
  double prevX = Points[0].X, prevY = Points[0].Y;
  const size_t n = Points.size();
  // Running to n inclusive visits Points[0] again and so closes the outline.
  for (size_t i = 1; i <= n; ++i) {
    const P& cur = i == n ? Points[0] : Points[i];
    const double cx = cur.X, cy = cur.Y;
    if (cy == py) {
      // The point is on this vertex, or on a horizontal edge whose ends lie on either side of it.
      if (cx == px || (prevY == py && ((cx > px) == (prevX < px)))) return TPathClickLocation::clOnPath;
    }
    if ((prevY < py) != (cy < py)) {
      // With both ends to the right the crossing must be to the right too, so no determinant is
      // needed. With only one end there, the determinant decides; with neither, the edge cannot
      // cross the ray.
      if (prevX >= px && cx > px) {
        inside = !inside;
      } else if (prevX >= px || cx > px) {
        const double det = (prevX - px) * (cy - py) - (cx - px) * (prevY - py);
        if (det == 0) return TPathClickLocation::clOnPath;
        // The crossing lies to the right when the determinant's sign matches the edge's direction.
        // For the point (0, 0) and the edge (-1, -1) to (3, 1), det is 2 and the edge rises, so
        // the crossing at x = 1 flips the result.
        if ((det > 0) == (cy > prevY)) inside = !inside;
      }
    }
    prevX = cx;
    prevY = cy;
  }
  return inside ? TPathClickLocation::clInsidePath : TPathClickLocation::clOutsidePath;
}
}  // namespace

TPathClickLocation PointInPath(const TPoint& P, const TIntegerPoints& Points) {
  return EachRing(Points, [&P](const TIntegerPoints& Ring) { return Locate(P.X, P.Y, Ring); });
}
TPathClickLocation PointInPath(const TPointF& P, const TKvPoints& Points) {
  return EachRing(Points, [&P](const TKvPoints& Ring) { return Locate(P.X, P.Y, Ring); });
}

// --- point text ---

String KvPointToString(const TPointF& P, StringView Format) {
  // Only text that StringToKvPoint reads back is written: no infinity or NaN, and no number
  // holding one of the separators (a pattern that groups thousands with ",").
  const auto number = [Format](Single V) {
    if (!std::isfinite(V)) throw EConvertError(u"A point that is not finite has no point text");
    String text = KvSingleToText(V, Format);
    if (text.find_first_of(u",()") != String::npos)
      throw EConvertError(u"'%s' is not a valid point number format: '%s' would be misread", {String(Format), text});
    return text;
  };
  return u"(" + number(P.X) + u"," + number(P.Y) + u")";
}

TPointF StringToKvPoint(StringView S) {
  auto isSep = [](Char c) { return c == u',' || c == u'(' || c == u')'; };
  auto nextSep = [&](size_t from) {
    while (from < S.size() && !isSep(S[from])) ++from;
    return from;
  };
  // X is the text between the first and second separators and Y the text between the second and
  // third: in "(1.5,2)" they stand at 0, 4 and 6. Whatever precedes the first or follows the third
  // is ignored, so the opening separator is required: "1,2" would take "2" as X.
  const size_t first = nextSep(0);
  const size_t second = first < S.size() ? nextSep(first + 1) : S.size();
  const StringView xText = first < S.size() ? S.substr(first + 1, second - first - 1) : StringView();
  const size_t third = second < S.size() ? nextSep(second + 1) : S.size();
  const StringView yText = second < S.size() ? S.substr(second + 1, third - second - 1) : StringView();
  // Fixed US settings keep the reading independent of the user's locale, where a decimal comma
  // would clash with the separator.
  const TFormatSettings& us = USFormatSettings();
  const double x = StrToFloat(xText, us);
  const double y = StrToFloat(yText, us);
  // A number beyond the Single range is as unreadable as one with a stray character; one that
  // rounds to the largest single (its 15-digit text) is that single.
  TPointF p;
  if (!KvNarrowToSingle(x, p.X)) throw EConvertError(rtlconsts::SInvalidFloat, {String(xText)});
  if (!KvNarrowToSingle(y, p.Y)) throw EConvertError(rtlconsts::SInvalidFloat, {String(yText)});
  return p;
}

}  // namespace kv::gfx::KV_GFX_NS
