// TKvPathData's shapes: ellipses, corner-shaped rectangles and elliptical arcs made of cubic
// pieces of at most a quarter turn.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/model/KvGraphicsMatrix.h"
#include "platform/rtl/UpdateScope.h"
#include "graphics/model/KvGraphicsPathData.h"
#include "platform/rtl/PathGeometry.h"

namespace kv::gfx::KV_GFX_NS {

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 6.283185307179586;
using kv::pathgeometry::Pt;
}  // namespace

// The list must hold one start point and then whole triples of two control points and an end
// point: 13 points give one move and four curves.
void TKvPathData::AddEllipse(const TRectF& ARect) {
  const auto P = pathgeometry::EllipsePoints(ARect);
  MoveTo(P[0]);
  for (std::size_t i = 1; i < P.size(); i += 3) CurveTo(P[i], P[i + 1], P[i + 2]);
}

#if defined(KV_GFX_VCL)
void TKvPathData::AddRectangle(const TRectF& ARect, Single XRadius, Single YRadius, const TKvCorners& ACorners,
                               TKvCornerType ACornerType) {
  const double L = ARect.Left, T = ARect.Top, R = ARect.Right, B = ARect.Bottom;
  const double w = R - L, h = B - T;
  double XR = XRadius, YR = YRadius;
  // Each radius is limited to half its own side: a height of 40 with YRadius 30 gives YR = 20, so
  // two corners meet in the middle of the side instead of overlapping.
  if (h - 2 * YR < 0) YR = h / 2;
  if (w - 2 * XR < 0) XR = w / 2;
  // One corner from A round K to E; A1/E1 halfway towards K, A2/E2 halfway towards N.
  auto Corner = [&](TKvCorner C, TPointF A, TPointF K, TPointF E, TPointF N) {
    const TPointF A1 = Pt((A.X + static_cast<double>(K.X)) / 2, (A.Y + static_cast<double>(K.Y)) / 2);
    const TPointF E1 = Pt((E.X + static_cast<double>(K.X)) / 2, (E.Y + static_cast<double>(K.Y)) / 2);
    const TPointF A2 = Pt((A.X + static_cast<double>(N.X)) / 2, (A.Y + static_cast<double>(N.Y)) / 2);
    const TPointF E2 = Pt((E.X + static_cast<double>(N.X)) / 2, (E.Y + static_cast<double>(N.Y)) / 2);
    if (!ACorners.Contains(C)) {
      LineTo(K);
      LineTo(E);
      return;
    }
    switch (ACornerType) {
      case TKvCornerType::ctBevel:
        LineTo(E);
        break;
      // The control points lean towards N, inside the rectangle, so the corner curves inwards.
      // With A (0,10), K (0,0), E (10,0) and N (10,10) they are (5,10) and (10,5).
      case TKvCornerType::ctInnerRound:
        CurveTo(A2, E2, E);
        break;
      // For the same corner the control points are (0,5) and (5,0) and the curve passes through
      // (3.125,3.125), slightly flatter than a true quarter circle, which passes near (2.93,2.93).
      case TKvCornerType::ctRound:
        CurveTo(A1, E1, E);
        break;
      case TKvCornerType::ctInnerLine:
        LineTo(A2);
        LineTo(E2);
        LineTo(E);
        break;
    }
  };
  MoveTo(Pt(L, T + YR));
  Corner(TKvCorner::crTopLeft, Pt(L, T + YR), Pt(L, T), Pt(L + XR, T), Pt(L + XR, T + YR));
  LineTo(Pt(R - XR, T));
  Corner(TKvCorner::crTopRight, Pt(R - XR, T), Pt(R, T), Pt(R, T + YR), Pt(R - XR, T + YR));
  LineTo(Pt(R, B - YR));
  Corner(TKvCorner::crBottomRight, Pt(R, B - YR), Pt(R, B), Pt(R - XR, B), Pt(R - XR, B - YR));
  LineTo(Pt(L + XR, B));
  Corner(TKvCorner::crBottomLeft, Pt(L + XR, B), Pt(L, B), Pt(L, B - YR), Pt(L + XR, B - YR));
  ClosePath();
}
#endif

void TKvPathData::AddArcPiece(Single cx, Single cy, Single rx, Single ry, Single StartAngle, Single SweepAngle,
                              bool Connect) {
  const auto P = pathgeometry::ArcPiecePoints(cx, cy, rx, ry, StartAngle, SweepAngle);
  // With Connect the piece is joined by a line, or by a move in an empty path. Without it P[0] is
  // dropped, so the current point must already be the start of the piece.
  if (Connect) FPathData.empty() ? MoveTo(P[0]) : LineTo(P[0]);
  CurveTo(P[1], P[2], P[3]);
}

void TKvPathData::SplitArc(const TPointF& Center, const TPointF& Radius, Single StartAngle, Single SweepAngle,
                           bool Connect) {
  pathgeometry::SplitArc(StartAngle, SweepAngle, [&](Single Start, Single Sweep, bool First) {
    AddArcPiece(Center.X, Center.Y, Radius.X, Radius.Y, Start, Sweep, Connect && First);
  });
}

void TKvPathData::AddArc(const TPointF& Center, const TPointF& Radius, Single StartAngle, Single SweepAngle) {
  SplitArc(Center, Radius, StartAngle, SweepAngle, true);
}

// Turns the end-point form of an arc into centre, start angle and sweep, which SplitArc then
// builds. Start only enters the calculation and is never added, so it must be the path's current
// point.
void TKvPathData::AddArcSvg(const TPointF& Start, const TPointF& Radius, Single Rotation, bool LargeArc, bool Sweep,
                            const TPointF& EndPoint) {
  // An arc whose end points coincide is no arc at all.
  if (Start == EndPoint) return;
  double rx = std::fabs(static_cast<double>(Radius.X)), ry = std::fabs(static_cast<double>(Radius.Y));
  if (rx == 0 || ry == 0) {
    LineTo(EndPoint);
    return;
  }
  const double phi = Rotation * kPi / 180.0;
  const double dx = (static_cast<double>(Start.X) - EndPoint.X) / 2, dy = (static_cast<double>(Start.Y) - EndPoint.Y) / 2;
  const double x1 = std::cos(phi) * dx + std::sin(phi) * dy;
  const double y1 = -std::sin(phi) * dx + std::cos(phi) * dy;
  // Above 1 the radii are too short to span the chord, and both grow by one factor until they just
  // do. From (0,0) to (10,0) with radii of 3, Lambda is 25/9 and both become 5.
  const double Lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
  if (Lambda > 1) {
    rx *= std::sqrt(Lambda);
    ry *= std::sqrt(Lambda);
  }
  // In general two ellipses fit through both points; the sign picks the centre that gives the
  // wanted size of arc in the wanted direction.
  const double sign = LargeArc == Sweep ? -1 : 1;
  const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
  double q = den == 0 ? 0 : (rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1) / den;
  // Once the radii have grown, rounding can leave q slightly below zero, and its root would be
  // NaN.
  if (q < 0) q = 0;
  const double c = sign * std::sqrt(q);
  const double cx1 = c * rx * y1 / ry, cy1 = -c * ry * x1 / rx;
  const double cx = (static_cast<double>(Start.X) + EndPoint.X) / 2 + std::cos(phi) * cx1 - std::sin(phi) * cy1;
  const double cy = (static_cast<double>(Start.Y) + EndPoint.Y) / 2 + std::sin(phi) * cx1 + std::cos(phi) * cy1;
  const double ux = (x1 - cx1) / rx, uy = (y1 - cy1) / ry;
  const double vx = (-x1 - cx1) / rx, vy = (-y1 - cy1) / ry;
  const double nu = std::hypot(ux, uy), nv = std::hypot(vx, vy);
  // The clamp keeps rounding errors inside the domain of acos, which yields only 0 to pi; the sign
  // of uy supplies the other half turn.
  double theta1 = std::acos(std::clamp(ux / nu, -1.0, 1.0));
  if (uy < 0) theta1 = -theta1;
  double dtheta = std::acos(std::clamp((ux * vx + uy * vy) / (nu * nv), -1.0, 1.0));
  if (ux * vy - uy * vx < 0) dtheta = -dtheta;
  // From (10,0) to (0,10) with radii of 10 and Sweep set, the small arc has its centre at (0,0)
  // and sweeps 90 degrees; the large one has it at (10,10), where -90 becomes 270.
  if (!Sweep && dtheta > 0) dtheta -= kTwoPi;
  if (Sweep && dtheta < 0) dtheta += kTwoPi;

  // The arc is built round the origin, then turned by the rotation and moved to the centre.
  TMatrix Move = KvIdentityMatrix;
  Move.m31 = static_cast<Single>(cx);
  Move.m32 = static_cast<Single>(cy);
  const TMatrix M = KvMatrixMultiply(CreateRotationKvMatrix(static_cast<Single>(phi)), Move);
  const auto Place = [&M](std::vector<TKvPathPoint>& Pts, std::size_t From) {
    for (std::size_t i = From; i < Pts.size(); ++i)
      SetPointOf(Pts[i], KvPoint(KvMatrixTransform(M, KvVector(PointOf(Pts[i]), 1))));
  };
  const Single Start1 = static_cast<Single>(theta1 * 180.0 / kPi), Sweep1 = static_cast<Single>(dtheta * 180.0 / kPi);
#if defined(KV_GFX_FMX)
  // The float canvas's path tells of every curve added: the arc is placed in a scratch path
  // and each of its curves is then added here with its final points, one change event each.
  TKvPathData Arc;
  // Without Connect the scratch path holds no leading move, only three points to a curve, as the
  // loop below expects.
  Arc.SplitArc({0, 0}, Pt(rx, ry), Start1, Sweep1, false);
  Place(Arc.FPathData, 0);
  const auto& A = Arc.FPathData;
  for (std::size_t i = 0; i + 2 < A.size(); i += 3) CurveTo(PointOf(A[i]), PointOf(A[i + 1]), PointOf(A[i + 2]));
#else
  // The integer canvas's path tells once, after the last point is in place.
  TUpdateScope update(*this);
  // New points lie round the origin until Place has run; c0 keeps it off the points that were
  // there before.
  const std::size_t c0 = FPathData.size();
  SplitArc({0, 0}, Pt(rx, ry), Start1, Sweep1, false);
  Place(FPathData, c0);
#endif
}

}  // namespace kv::gfx::KV_GFX_NS
