/*
 * Builds, reshapes and flattens a path held as one flat list of tagged points, in which a curve
 * takes three consecutive CurveTo entries: two controls, then the end. Building calls append their
 * points first and report the change once the whole step is in. Relative and smooth forms work out
 * absolute points from the last stored ones and pass them to the absolute form. Moving, scaling
 * and fitting all come down to one matrix pass. Flatten replaces the path's own curves with lines,
 * while FlattenToPolygon fills a separate polygon and leaves the path alone.
 */
#include "platform/fmx/PathData.h"

#include <algorithm>
#include <cmath>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/PathGeometry.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/SysUtils.h"

namespace kv::fmx {

namespace {
// The floor for a requested flatness: 0, a negative value or 0.01 is raised to 0.05.
constexpr Single kMinFlatness = 0.05f;
// At most this many samples per curve, and at most this many for all the curves of one
// flattening, so that huge or non-finite curves cannot ask for unbounded memory: once the
// budget is spent, further curves are taken as their chords.
constexpr double kMaxSamples = 1 << 20;
constexpr int64_t kMaxPathSamples = int64_t{1} << 22;

using pathgeometry::Pt;

TPointF Plus(const TPointF& A, const TPointF& B) { return {A.X + B.X, A.Y + B.Y}; }

using pathgeometry::TSampleBudget;

Integer SampleCount(const TPointF& S, const TPointF& C1, const TPointF& C2, const TPointF& E, Single f,
                    TSampleBudget& Budget) {
  return pathgeometry::BudgetedSampleCount(S, C1, C2, E, f, kMaxSamples, Budget);
}

pathgeometry::TStep StepOf(const TPathPoint& P) {
  switch (P.Kind) {
    case TPathPointKind::MoveTo: return pathgeometry::TStep::Move;
    case TPathPointKind::LineTo: return pathgeometry::TStep::Line;
    case TPathPointKind::CurveTo: return pathgeometry::TStep::Curve;
    case TPathPointKind::Close: break;
  }
  return pathgeometry::TStep::Close;
}
}  // namespace

TPolygon SampleCubic(const TPointF& S, const TPointF& C1, const TPointF& C2, const TPointF& E, Integer N) {
  return pathgeometry::SampleCubic(S, C1, C2, E, N);
}

void TPathData::DoChanged() {
  if (FOnChanged) FOnChanged(this);
}

void TPathData::DoAssign(TPersistent* Source) {
  if (auto* p = dynamic_cast<TPathData*>(Source)) {
    FPoints = p->FPoints;
    DoChanged();
    return;
  }
  TPersistent::DoAssign(Source);
}

const TPathPoint& TPathData::GetPoint(Integer AIndex) const {
  if (AIndex < 0 || AIndex >= GetCount()) throw EListError(Format(rtlconsts::SListIndexError, {AIndex}));
  return FPoints[static_cast<std::size_t>(AIndex)];
}

// The list is taken unchecked, so a curve may arrive with fewer than three entries; Flatten copes
// with that.
void TPathData::SetPoints(std::vector<TPathPoint> Value) {
  FPoints = std::move(Value);
  DoChanged();
}

TPointF TPathData::LastPoint() const { return FPoints.empty() ? TPointF{} : FPoints.back().Point; }

bool TPathData::IsEmpty() const {
  if (FPoints.empty()) return true;
  const TRectF B = GetBounds();
  // Emptiness is judged by area: a level line from (0,0) to (10,0) has height 0 and so counts as
  // empty although it holds points.
  return B.Width() * B.Height() == 0;
}

TPointF TPathData::FigureStart() const {
  // Searches backwards for the latest figure's MoveTo; a path without one is taken to start at its
  // first point.
  for (auto it = FPoints.rbegin(); it != FPoints.rend(); ++it)
    if (it->Kind == TPathPointKind::MoveTo) return it->Point;
  return FPoints.empty() ? TPointF{} : FPoints.front().Point;
}

void TPathData::MoveTo(const TPointF& P) {
  Add(TPathPointKind::MoveTo, P);
  DoChanged();
}
void TPathData::MoveToRel(const TPointF& P) { MoveTo(Plus(LastPoint(), P)); }
void TPathData::LineTo(const TPointF& P) {
  Add(TPathPointKind::LineTo, P);
  DoChanged();
}
void TPathData::LineToRel(const TPointF& P) { LineTo(Plus(LastPoint(), P)); }
void TPathData::HLineTo(Single X) { LineTo({X, LastPoint().Y}); }
void TPathData::VLineTo(Single Y) { LineTo({LastPoint().X, Y}); }

// Does not report the change, so that a shape made of several curves can report once at its end.
void TPathData::AddCurve(const TPointF& C1, const TPointF& C2, const TPointF& E) {
  Add(TPathPointKind::CurveTo, C1);
  Add(TPathPointKind::CurveTo, C2);
  Add(TPathPointKind::CurveTo, E);
}

void TPathData::CurveTo(const TPointF& ControlPoint1, const TPointF& ControlPoint2, const TPointF& EndPoint) {
  AddCurve(ControlPoint1, ControlPoint2, EndPoint);
  DoChanged();
}

void TPathData::CurveToRel(const TPointF& ControlPoint1, const TPointF& ControlPoint2, const TPointF& EndPoint) {
  const TPointF L = LastPoint();
  CurveTo(Plus(L, ControlPoint1), Plus(L, ControlPoint2), Plus(L, EndPoint));
}

TPointF TPathData::SmoothFirstControl() const {
  const TPointF L = LastPoint();
  if (FPoints.size() > 2 && FPoints.back().Kind != TPathPointKind::MoveTo) {
    // Mirrors the entry before the last point through that point, so the new curve leaves in the
    // direction the old one arrived: last (10,0) and before it (8,3) give (12,-3).
    const TPointF Before = FPoints[FPoints.size() - 2].Point;
    return {2 * L.X - Before.X, 2 * L.Y - Before.Y};
  }
  return L;
}

void TPathData::SmoothCurveTo(const TPointF& ControlPoint2, const TPointF& EndPoint) {
  CurveTo(SmoothFirstControl(), ControlPoint2, EndPoint);
}

void TPathData::SmoothCurveToRel(const TPointF& ControlPoint2, const TPointF& EndPoint) {
  const TPointF L = LastPoint();
  CurveTo(SmoothFirstControl(), Plus(L, ControlPoint2), Plus(L, EndPoint));
}

void TPathData::QuadCurveTo(const TPointF& ControlPoint, const TPointF& EndPoint) {
  const TPointF L = LastPoint();
  const double cx = ControlPoint.X, cy = ControlPoint.Y;
  // Raises the quadratic curve to an equal cubic, each control lying two thirds of the way from an
  // end to the single control. From (0,0) with control (3,6) and end (6,0), the controls are (2,4)
  // and (4,4).
  CurveTo(Pt(L.X / 3.0 + 2.0 * cx / 3.0, L.Y / 3.0 + 2.0 * cy / 3.0),
          Pt(2.0 * cx / 3.0 + EndPoint.X / 3.0, 2.0 * cy / 3.0 + EndPoint.Y / 3.0), EndPoint);
}

void TPathData::ClosePath() {
  // The closing entry stores the figure's start, so a relative call that follows counts from
  // there.
  Add(TPathPointKind::Close, FigureStart());
  DoChanged();
}

void TPathData::Clear() {
  FPoints.clear();
  DoChanged();
}

void TPathData::AddEllipse(const TRectF& ARect) {
  const auto P = pathgeometry::EllipsePoints(ARect);
  Add(TPathPointKind::MoveTo, P[0]);
  for (std::size_t i = 1; i < P.size(); i += 3) AddCurve(P[i], P[i + 1], P[i + 2]);
  DoChanged();
}

void TPathData::AddRectangle(const TRectF& ARect, Single XRadius, Single YRadius, const TCorners& ACorners,
                             TCornerType ACornerType) {
  const double L = ARect.Left, T = ARect.Top, R = ARect.Right, B = ARect.Bottom;
  const double w = R - L, h = B - T;
  double XR = XRadius, YR = YRadius;
  // Radii are cut to half the side: height 10 with radius 8 gives 5. If either radius ends at zero
  // or below, both become 0, so testing XR alone is enough for square corners.
  if (h - 2 * YR < 0) YR = h / 2;
  if (w - 2 * XR < 0) XR = w / 2;
  if (XR <= 0 || YR <= 0) XR = YR = 0;
  // Draws one corner from A to E, where K is the rectangle's true corner and N the point opposite
  // it, inside. For radii of 4 at the origin's top left corner, A is (0,4), K (0,0), E (4,0) and N
  // (4,4). The midpoints towards K are then (0,2) and (2,0), which bulge outwards, and those
  // towards N are (2,4) and (4,2), which cut inwards.
  auto Corner = [&](TCorner C, TPointF A, TPointF K, TPointF E, TPointF N) {
    const TPointF A1 = Pt((A.X + double{K.X}) / 2, (A.Y + double{K.Y}) / 2);
    const TPointF E1 = Pt((E.X + double{K.X}) / 2, (E.Y + double{K.Y}) / 2);
    const TPointF A2 = Pt((A.X + double{N.X}) / 2, (A.Y + double{N.Y}) / 2);
    const TPointF E2 = Pt((E.X + double{N.X}) / 2, (E.Y + double{N.Y}) / 2);
    if (XR == 0 || !ACorners.Contains(C)) {
      // With zero radii A, K and E coincide, and the tests keep repeated points out of the path.
      if (!(K == A)) Add(TPathPointKind::LineTo, K);
      if (!(E == K)) Add(TPathPointKind::LineTo, E);
      return;
    }
    switch (ACornerType) {
      case TCornerType::Bevel:
        Add(TPathPointKind::LineTo, E);
        break;
      case TCornerType::InnerRound:
        AddCurve(A2, E2, E);
        break;
      case TCornerType::Round:
        AddCurve(A1, E1, E);
        break;
      case TCornerType::InnerLine:
        Add(TPathPointKind::LineTo, A2);
        Add(TPathPointKind::LineTo, E2);
        Add(TPathPointKind::LineTo, E);
        break;
    }
  };
  Add(TPathPointKind::MoveTo, Pt(L, T + YR));
  Corner(TCorner::TopLeft, Pt(L, T + YR), Pt(L, T), Pt(L + XR, T), Pt(L + XR, T + YR));
  Add(TPathPointKind::LineTo, Pt(R - XR, T));
  Corner(TCorner::TopRight, Pt(R - XR, T), Pt(R, T), Pt(R, T + YR), Pt(R - XR, T + YR));
  Add(TPathPointKind::LineTo, Pt(R, B - YR));
  Corner(TCorner::BottomRight, Pt(R, B - YR), Pt(R, B), Pt(R - XR, B), Pt(R - XR, B - YR));
  Add(TPathPointKind::LineTo, Pt(L + XR, B));
  Corner(TCorner::BottomLeft, Pt(L + XR, B), Pt(L, B), Pt(L, B - YR), Pt(L + XR, B - YR));
  // Closing draws the left side, from (L, B - YR) back to the start.
  Add(TPathPointKind::Close, Pt(L, T + YR));
  DoChanged();
}

void TPathData::AddArc(const TPointF& Center, const TPointF& Radius, Single StartAngle, Single SweepAngle) {
  bool Any = false;
  pathgeometry::SplitArc(StartAngle, SweepAngle, [&](Single Start, Single Sweep, bool First) {
    const auto P = pathgeometry::ArcPiecePoints(Center.X, Center.Y, Radius.X, Radius.Y, Start, Sweep);
    // On a path that already has points, the arc is joined to the last one by a line. Later pieces
    // carry on from the end of the piece before.
    if (First) Add(FPoints.empty() ? TPathPointKind::MoveTo : TPathPointKind::LineTo, P[0]);
    AddCurve(P[1], P[2], P[3]);
    Any = true;
  });
  if (Any) DoChanged();
}

TRectF TPathData::GetBounds() const {
  TRectF B;
  pathgeometry::PointBounds(FPoints, [](const TPathPoint& P) { return P.Kind == TPathPointKind::Close; }, B);
  return B;
}

void TPathData::Translate(Single DX, Single DY) { ApplyMatrix(MatrixTranslation(DX, DY)); }
void TPathData::Scale(Single SX, Single SY) { ApplyMatrix(MatrixScaling(SX, SY)); }

void TPathData::ApplyMatrix(const TMatrix& M) {
  if (FPoints.empty()) return;
  // Control points and closing entries are transformed too, so curves keep their shape and stored
  // figure starts stay in line.
  for (TPathPoint& P : FPoints) P.Point = MatrixTransform(M, P.Point);
  DoChanged();
}

void TPathData::FitToRect(const TRectF& ARect) {
  const TRectF B = GetBounds();
  const Single W = B.Width(), H = B.Height();
  // A path with no width or height is left as it is, since the scale below divides by both.
  if (W == 0 || H == 0) return;
  // The steps apply from left to right: to the origin, scale, then to the target. With bounds from
  // 10 to 30 fitted to a width of 40 at 100, x = 20 goes to 10, 20 and then 120.
  ApplyMatrix(MatrixMultiply(MatrixMultiply(MatrixTranslation(-B.Left, -B.Top),
                                            MatrixScaling(ARect.Width() / W, ARect.Height() / H)),
                             MatrixTranslation(ARect.Left, ARect.Top)));
}

void TPathData::Flatten(Single Flatness) {
  if (FPoints.empty()) return;
  TSampleBudget Budget{kMaxPathSamples};
  const Single f = Flatness < kMinFlatness ? kMinFlatness : Flatness;
  const std::vector<TPathPoint> Copy = std::move(FPoints);
  // A moved-from vector has unspecified contents, so it is cleared before Add refills it.
  FPoints.clear();
  // Tracks where the pen stands, because a curve's entries do not hold its starting point.
  TPointF Current;
  for (std::size_t i = 0; i < Copy.size(); ++i) {
    const TPointF P = Copy[i].Point;
    switch (Copy[i].Kind) {
      case TPathPointKind::MoveTo:
      case TPathPointKind::LineTo:
        Add(Copy[i].Kind, P);
        Current = P;
        break;
      case TPathPointKind::CurveTo: {
        if (i + 2 >= Copy.size()) {  // a broken curve: its end as a line
          Add(TPathPointKind::LineTo, Copy.back().Point);
          i = Copy.size();
          break;
        }
        const TPointF C1 = P, C2 = Copy[i + 1].Point, E = Copy[i + 2].Point;
        const Integer n = SampleCount(Current, C1, C2, E, f, Budget);
        // Fewer than two samples means the chord alone.
        if (n < 2) {
          Add(TPathPointKind::LineTo, E);
        } else {
          for (const TPointF& Q : SampleCubic(Current, C1, C2, E, n)) Add(TPathPointKind::LineTo, Q);
        }
        Current = E;
        // Skips two entries and the loop skips the third: a curve at 4 to 6 is followed by entry
        // 7.
        i += 2;
        break;
      }
      case TPathPointKind::Close:
        Add(TPathPointKind::Close, P);
        Current = P;
        break;
    }
  }
  DoChanged();
}

TPointF TPathData::FlattenToPolygon(TPolygon& Polygon, Single Flatness) const {
  Polygon.clear();
  if (FPoints.empty()) return {};
  TSampleBudget Budget{kMaxPathSamples};
  const Single f = Flatness < kMinFlatness ? kMinFlatness : Flatness;
  pathgeometry::FlattenToPolygon(FPoints, StepOf, f, kMaxSamples, Budget, ClosePolygon, Polygon);
  // The size comes from the path's own points, controls included, so it can exceed the polygon's:
  // a curve from (0,0) to (10,0) with controls (0,40) and (10,40) gives height 40 but rises only
  // to 30.
  const TRectF B = GetBounds();
  return {std::fabs(B.Width()), std::fabs(B.Height())};
}

}  // namespace kv::fmx
