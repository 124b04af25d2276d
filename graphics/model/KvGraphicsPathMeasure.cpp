// TKvPathData's measures and reshaping: bounds, transforms, flattening, figure polygons and
// lengths, with their caches.
#include <algorithm>
#include <cmath>

#include "graphics/model/KvGraphicsMatrix.h"
#include "graphics/model/KvGraphicsPathData.h"
#include "platform/rtl/PathGeometry.h"

namespace kv::gfx::KV_GFX_NS {

namespace {

constexpr Single kMinFlatness = 0.05f;
// The flatness of the curves in the figure polygons behind lengths and hit tests.
constexpr Single kPolygonFlatness = 0.25f;

// At most this many samples per curve, and at most this many for all the curves of one
// flattening, so that huge or non-finite curves (from a stream or a path string) cannot ask
// for unbounded memory: once the budget is spent, further curves are taken as their chords.
// Ordinary paths stay far below both (at flatness 0.25 a single curve reaches the first at a
// length of 65536 units, and all the curves of a path reach the second at 262144 units).
constexpr double kMaxSamples = 1 << 18;
constexpr int64_t kMaxPathSamples = int64_t{1} << 20;

using pathgeometry::TSampleBudget;

// The number of samples for a curve: its estimated length over the flatness, halves to even,
// within the budget (fewer than 2 means: take the chord).
Integer SampleCount(const TPointF& S, const TPointF& C1, const TPointF& C2, const TPointF& E, Single f,
                    TSampleBudget& Budget) {
  return pathgeometry::BudgetedSampleCount(S, C1, C2, E, f, kMaxSamples, Budget);
}

using pathgeometry::Distance;

pathgeometry::TStep StepOf(const TKvPathPoint& P) {
  switch (P.Kind) {
    case TKvPathPointKind::ppMoveTo: return pathgeometry::TStep::Move;
    case TKvPathPointKind::ppLineTo: return pathgeometry::TStep::Line;
    case TKvPathPointKind::ppCurveTo: return pathgeometry::TStep::Curve;
    case TKvPathPointKind::ppClose: break;
  }
  return pathgeometry::TStep::Close;
}

}  // namespace

TKvPoints KvSampleCubic(const TPointF& S, const TPointF& C1, const TPointF& C2, const TPointF& E, Integer N) {
  return pathgeometry::SampleCubic(S, C1, C2, E, N);
}

Single KvCubicLengthEstimate(const TPointF& S, const TPointF& C1, const TPointF& C2, const TPointF& E) {
  return pathgeometry::CubicLengthEstimate(S, C1, C2, E);
}

TRectF TKvPathData::GetBounds() {
  if (FPathData.empty()) return {};
  if (!FRecalcBounds) return FBounds;
  TRectF B;
  const bool Seeded =
      pathgeometry::PointBounds(FPathData, [](const TKvPathPoint& P) { return P.Kind == TKvPathPointKind::ppClose; }, B);
  // A path of points only still has an area; a path of close points only has none.
  if (Seeded) {
    if (B.Right - B.Left == 0) B.Right = B.Left + 0.001f;
    if (B.Bottom - B.Top == 0) B.Bottom = B.Top + 0.001f;
  }
  FBounds = B;
  FRecalcBounds = false;
  return FBounds;
}

bool TKvPathData::IsEmpty() {
  if (FPathData.empty()) return true;
  const TRectF B = GetBounds();
  return (B.Right - B.Left) * (B.Bottom - B.Top) == 0;
}

void TKvPathData::Scale(Single scaleX, Single scaleY) {
  if (FPathData.empty()) return;
  for (TKvPathPoint& P : FPathData) SetPointOf(P, {P.Point.X * scaleX, P.Point.Y * scaleY});
  DeriveStartPoint();
  Change();
}

void TKvPathData::Translate(Single dX, Single dY) {
  if (FPathData.empty()) return;
  for (TKvPathPoint& P : FPathData) SetPointOf(P, {P.Point.X + dX, P.Point.Y + dY});
  DeriveStartPoint();
  Change();
}

void TKvPathData::ApplyMatrix(const TMatrix& M) {
  if (FPathData.empty()) return;
  for (TKvPathPoint& P : FPathData) SetPointOf(P, KvPoint(KvMatrixTransform(M, KvVector(PointOf(P), 1))));
  DeriveStartPoint();
  Change();
}

void TKvPathData::FitToRect(const TRectF& ARect) {
  const TRectF B = GetBounds();
  const Single W = B.Right - B.Left, H = B.Bottom - B.Top;
  if (W == 0 || H == 0) return;
  const TMatrix M = KvMatrixMultiply(
      KvMatrixMultiply(CreateTranslateKvMatrix(-B.Left, -B.Top),
                       CreateScaleKvMatrix((ARect.Right - ARect.Left) / W, (ARect.Bottom - ARect.Top) / H)),
      CreateTranslateKvMatrix(ARect.Left, ARect.Top));
  ApplyMatrix(M);
}

void TKvPathData::Flatten(Single Flatness) {
  TSampleBudget Budget{kMaxPathSamples};
  if (FPathData.empty()) return;
  const Single f = Flatness < kMinFlatness ? kMinFlatness : Flatness;
  const std::vector<TKvPathPoint> Copy = std::move(FPathData);
  FPathData.clear();
  TPointF Current;
  for (std::size_t i = 0; i < Copy.size(); ++i) {
    const TPointF P = PointOf(Copy[i]);
    switch (Copy[i].Kind) {
      case TKvPathPointKind::ppMoveTo:
        MoveTo(P);
        Current = P;
        break;
      case TKvPathPointKind::ppLineTo:
        LineTo(P);
        Current = P;
        break;
      case TKvPathPointKind::ppCurveTo: {
        if (i + 2 >= Copy.size()) {  // a broken curve (never built by this class): its end as a line
          LineTo(PointOf(Copy.back()));
          Current = PointOf(Copy.back());
          i = Copy.size();
          break;
        }
        const TPointF C1 = P, C2 = PointOf(Copy[i + 1]), E = PointOf(Copy[i + 2]);
        const Integer n = SampleCount(Current, C1, C2, E, f, Budget);
        if (n < 2) {
          LineTo(E);
        } else {
          for (const TPointF& Q : KvSampleCubic(Current, C1, C2, E, n)) LineTo(Q);
        }
        Current = E;
        i += 2;
        break;
      }
      case TKvPathPointKind::ppClose:
        ClosePath();
        Current = LastPoint();  // the pen is back at the figure's start
        break;
    }
  }
  Change();
}

TPointF TKvPathData::FlattenToPolygon(TKvPoints& Polygon, Single Flatness) {
  TSampleBudget Budget{kMaxPathSamples};
  Polygon.clear();
  if (FPathData.empty()) return {};
  const Single f = Flatness < kMinFlatness ? kMinFlatness : Flatness;
  pathgeometry::FlattenToPolygon(FPathData, StepOf, f, kMaxSamples, Budget, KvClosePolygon, Polygon);
  const TRectF B = GetBounds();
  return {std::fabs(B.Right - B.Left), std::fabs(B.Bottom - B.Top)};
}

TKvPolygons TKvPathData::ToPolygons() {
  TSampleBudget Budget{kMaxPathSamples};
  if (FLength > 0 || FPolygonsValid) return FPolygons;
  TKvPolygons Result;
  TKvPoints Current;
  // A close leaves the pen at the figure's start: a line or curve after it begins the next
  // figure there, as the canvases draw it.
  bool Resume = false;
  TPointF Start;
  for (std::size_t i = 0; i < FPathData.size(); ++i) {
    const TPointF P = PointOf(FPathData[i]);
    switch (FPathData[i].Kind) {
      case TKvPathPointKind::ppMoveTo:
        if (!Current.empty()) Result.push_back(std::move(Current));
        Current = {P};
        Resume = false;
        break;
      case TKvPathPointKind::ppLineTo:
        if (Resume) Current = {Start};
        Resume = false;
        Current.push_back(P);
        break;
      case TKvPathPointKind::ppCurveTo: {
        if (i + 2 >= FPathData.size()) {
          i = FPathData.size();
          break;
        }
        // The curve follows the true cubic, sampled as Flatten does, from the pen's point.
        const TPointF S = Resume ? Start : i == 0 ? TPointF{} : PointOf(FPathData[i - 1]);
        Resume = false;
        const TPointF C2 = PointOf(FPathData[i + 1]), E = PointOf(FPathData[i + 2]);
        const Integer n = SampleCount(S, P, C2, E, kPolygonFlatness, Budget);
        if (n >= 2) {
          for (const TPointF& Q : KvSampleCubic(S, P, C2, E, n)) Current.push_back(Q);
        } else {
          Current.push_back(S);
          Current.push_back(E);
        }
        i += 2;
        break;
      }
      case TKvPathPointKind::ppClose:
        // (A close with no figure under way leaves the pen where it is.)
        if (!Current.empty()) {
          Start = Current.front();
          Current.push_back(Start);
          Resume = true;
        }
        Result.push_back(std::move(Current));
        Current.clear();
        break;
    }
  }
  if (!Current.empty()) Result.push_back(std::move(Current));
  FPolygons = Result;
  FPolygonsValid = true;
  FHitIndex.reset();  // it pointed into the polygons just replaced
  return Result;
}

double TKvPathData::CalculateDistances() {
  FLength = 0;
  const TKvPolygons Polys = ToPolygons();
  FDistances.assign(Polys.size(), {});
  double T = 0;
  for (std::size_t k = 0; k < Polys.size(); ++k) {
    const TKvPoints& Poly = Polys[k];
    std::vector<Single>& D = FDistances[k];
    D.resize(Poly.size());
    if (Poly.empty()) continue;
    D[0] = static_cast<Single>(T);
    for (std::size_t i = 1; i < Poly.size(); ++i) {
      T += Distance(Poly[i - 1], Poly[i]);
      D[i] = static_cast<Single>(T);
    }
  }
  if (!Polys.empty()) FLength = T;
  return T;
}

double TKvPathData::GetLength() {
  if (FLength == 0) CalculateDistances();
  return FLength;
}

TKvPathData::TDistances TKvPathData::GetDistances() {
  if (FLength == 0 && !FPathData.empty()) CalculateDistances();
  return FDistances;
}

}  // namespace kv::gfx::KV_GFX_NS
