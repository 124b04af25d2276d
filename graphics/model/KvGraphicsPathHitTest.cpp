// TKvPathData's hit tests and stroke outlines.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "graphics/model/KvGraphicsGeometry.h"
#include "platform/rtl/UpdateScope.h"
#include "graphics/model/KvGraphicsPathData.h"

namespace kv::gfx::KV_GFX_NS {

namespace {

// The flatness of the copies that outlines and outline hit tests walk.
constexpr Single kOutlineFlatness = 0.25f;

// The four corners of the rectangle of width 2 HalfWidth round the segment P1-P2, in the
// order the outline figure takes them; false for a segment of no length.
bool SegmentRectangle(const TPointF& P1, const TPointF& P2, Single HalfWidth, TPointF (&Corners)[4]) {
  const Single dx = P2.X - P1.X, dy = P2.Y - P1.Y;
  if (dx == 0 && dy == 0) return false;
  const Single Len = static_cast<Single>(std::hypot(static_cast<double>(dx), static_cast<double>(dy)));
  const Single nx = dy / Len * HalfWidth, ny = -dx / Len * HalfWidth;
  Corners[0] = {P1.X + nx, P1.Y + ny};
  Corners[1] = {P1.X - nx, P1.Y - ny};
  Corners[2] = {P2.X - nx, P2.Y - ny};
  Corners[3] = {P2.X + nx, P2.Y + ny};
  return true;
}

// Walks the segments of a flattened path: each line, and for a close the segment to the close
// point and on to the figure start. Visit returns true to stop the walk; the result says
// whether it stopped.
template <class Visit>
bool WalkSegments(const std::vector<TKvPathPoint>& Pts, Visit&& V) {
  if (Pts.size() < 2) return false;
  TPointF Prev = PointOf(Pts[0]);
  TPointF FigureStart = Prev;
  for (std::size_t i = 1; i < Pts.size(); ++i) {
    const TPointF Cur = PointOf(Pts[i]);
    switch (Pts[i].Kind) {
      case TKvPathPointKind::ppMoveTo:
        FigureStart = Cur;
        break;
      case TKvPathPointKind::ppLineTo:
      case TKvPathPointKind::ppCurveTo:  // none after flattening
        if (V(Prev, Cur)) return true;
        break;
      case TKvPathPointKind::ppClose:
        if (V(Prev, Cur) || V(Cur, FigureStart)) return true;
        FigureStart = Cur;
        break;
    }
    Prev = Cur;
  }
  return false;
}

}  // namespace

// One figure's edges by height. Edge k joins Points[k] and Points[k - 1] (the last point for
// k = 0), exactly as the even-odd polygon test pairs them, and is listed in every band its
// height range touches; a test at height Y reads the edges of Y's band and applies the same
// crossing rule to them, so it gives the polygon test's answer without reading the others.
// Bands are equal slices of the figure's height; floor((y - Top) / Height) never decreases as
// y grows, so an edge whose range holds Y is always listed in Y's band.
namespace hitindex {
struct TFigure {
  const TKvPoints* Points = nullptr;
  bool Banded = false;  // false: test every edge (few edges, or a height that is not finite)
  double Top = 0, Bottom = 0, BandHeight = 1;
  std::vector<std::uint32_t> First;  // the edges of band b: Edges[First[b] .. First[b + 1])
  std::vector<std::uint32_t> Edges;
};
}  // namespace hitindex

struct TKvPathData::THitIndex {
  std::vector<hitindex::TFigure> Figures;
};

namespace {

constexpr std::size_t kMinBandedEdges = 64;
constexpr std::size_t kMaxBands = 4096;
// The band lists together hold at most this many entries per edge.
constexpr std::size_t kMaxEntriesPerEdge = 8;

std::size_t BandOf(double Y, double Top, double BandHeight, std::size_t Bands) {
  const double B = std::floor((Y - Top) / BandHeight);
  if (!(B > 0)) return 0;
  return B >= static_cast<double>(Bands - 1) ? Bands - 1 : static_cast<std::size_t>(B);
}

void BuildFigure(hitindex::TFigure& F) {
  const TKvPoints& P = *F.Points;
  const std::size_t n = P.size();
  if (n < kMinBandedEdges) return;
  double Top = INFINITY, Bottom = -INFINITY;
  for (const TPointF& Q : P) {
    Top = std::min(Top, static_cast<double>(Q.Y));
    Bottom = std::max(Bottom, static_cast<double>(Q.Y));
  }
  if (!std::isfinite(Top) || !std::isfinite(Bottom) || Bottom <= Top) return;
  // Fewer bands while long edges would make the lists too big.
  std::size_t Bands = std::min(kMaxBands, n / 8);
  std::vector<std::uint32_t> Count;
  for (;;) {
    const double H = (Bottom - Top) / static_cast<double>(Bands);
    Count.assign(Bands + 1, 0);
    std::size_t Total = 0;
    for (std::size_t k = 0; k < n; ++k) {
      const double A = P[k].Y, B = P[k == 0 ? n - 1 : k - 1].Y;
      if (!(A != B)) continue;  // level edges (and NaN) never cross
      const std::size_t b0 = BandOf(std::min(A, B), Top, H, Bands), b1 = BandOf(std::max(A, B), Top, H, Bands);
      for (std::size_t b = b0; b <= b1; ++b) ++Count[b + 1];
      Total += b1 - b0 + 1;
    }
    if (Total <= kMaxEntriesPerEdge * n || Bands == 1) {
      F.BandHeight = H;
      break;
    }
    Bands /= 2;
  }
  F.Top = Top;
  F.Bottom = Bottom;
  F.First.assign(Bands + 1, 0);
  for (std::size_t b = 0; b < Bands; ++b) F.First[b + 1] = F.First[b] + Count[b + 1];
  F.Edges.resize(F.First[Bands]);
  std::vector<std::uint32_t> Fill(F.First.begin(), F.First.end() - 1);
  for (std::size_t k = 0; k < n; ++k) {
    const double A = P[k].Y, B = P[k == 0 ? n - 1 : k - 1].Y;
    if (!(A != B)) continue;
    const std::size_t b0 = BandOf(std::min(A, B), Top, F.BandHeight, Bands),
                      b1 = BandOf(std::max(A, B), Top, F.BandHeight, Bands);
    for (std::size_t b = b0; b <= b1; ++b) F.Edges[Fill[b]++] = static_cast<std::uint32_t>(k);
  }
  F.Banded = true;
}

// The even-odd rule of the polygon test, over the edges at the point's height.
bool InsideFigure(const hitindex::TFigure& F, Single X, Single Y) {
  if (!F.Banded) return detail::EvenOddInside(*F.Points, X, Y);
  if (!(Y >= F.Top && Y <= F.Bottom)) return false;
  const TKvPoints& P = *F.Points;
  const std::size_t n = P.size();
  const std::size_t b = BandOf(Y, F.Top, F.BandHeight, F.First.size() - 1);
  bool Result = false;
  for (std::uint32_t e = F.First[b]; e < F.First[b + 1]; ++e) {
    const std::size_t i = F.Edges[e], j = i == 0 ? n - 1 : i - 1;
    const TPointF& pi = P[i];
    const TPointF& pj = P[j];
    if ((Y >= pi.Y && Y < pj.Y) || (Y >= pj.Y && Y < pi.Y)) {
      const double x = (double{pj.X} - pi.X) * (double{Y} - pi.Y) / (double{pj.Y} - pi.Y) + pi.X;
      if (x > X) Result = !Result;
    }
  }
  return Result;
}

}  // namespace

const TKvPolygons& TKvPathData::CachedPolygons() {
  if (!FPolygonsValid && FLength == 0) ToPolygons();
  return FPolygons;
}

const TKvPathData::THitIndex& TKvPathData::CachedHitIndex() {
  if (!FHitIndex) {
    auto Index = std::make_shared<THitIndex>();
    const TKvPolygons& Polys = CachedPolygons();
    Index->Figures.resize(Polys.size());
    for (std::size_t k = 0; k < Polys.size(); ++k) {
      Index->Figures[k].Points = &Polys[k];
      BuildFigure(Index->Figures[k]);
    }
    FHitIndex = std::move(Index);
  }
  return *FHitIndex;
}

bool TKvPathData::PointInPath(const TPointF& P) { return PointInPath(P.X, P.Y); }

bool TKvPathData::PointInPath(Single X, Single Y) {
  if (FPathData.empty()) return false;
  if (!FHitIndex && !FHitTested) {
    FHitTested = true;
    for (const TKvPoints& Figure : CachedPolygons())
      if (detail::EvenOddInside(Figure, X, Y)) return true;
    return false;
  }
  for (const hitindex::TFigure& Figure : CachedHitIndex().Figures)
    if (InsideFigure(Figure, X, Y)) return true;
  return false;
}

void TKvPathData::AddRectangleForSegment(const TPointF& P1, const TPointF& P2, Single HalfWidth) {
  TPointF C[4];
  if (!SegmentRectangle(P1, P2, HalfWidth, C)) return;
  MoveTo(C[0]);
  LineTo(C[1]);
  LineTo(C[2]);
  LineTo(C[3]);
  ClosePath();
}

void TKvPathData::AddPathOutline(TKvPathData* P, Single StrokeWidth) {
  if (P == nullptr || P->GetCount() < 2) return;
  TKvPathData Flat;
  Flat.Assign(P);
  Flat.Flatten(kOutlineFlatness);
  const Single Half = StrokeWidth / 2;
  TUpdateScope update(*this);
  WalkSegments(Flat.FPathData, [this, Half](const TPointF& A, const TPointF& B) {
    AddRectangleForSegment(A, B, Half);
    return false;
  });
}

bool TKvPathData::PointInPathOutline(Single X, Single Y, Single StrokeWidth) {
  return PointInPathOutline(TPointF{X, Y}, StrokeWidth);
}

bool TKvPathData::PointInPathOutline(const TPointF& P, Single StrokeWidth) {
  if (FPathData.size() < 2) return false;
  TKvPathData Flat;
  Flat.Assign(this);
  Flat.Flatten(kOutlineFlatness);
  const Single Half = StrokeWidth / 2;
  TKvPoints Rect(4);
  return WalkSegments(Flat.FPathData, [&](const TPointF& A, const TPointF& B) {
    TPointF C[4];
    if (!SegmentRectangle(A, B, Half, C)) return false;
    Rect.assign(std::begin(C), std::end(C));
    return detail::EvenOddInside(Rect, P.X, P.Y);
  });
}

}  // namespace kv::gfx::KV_GFX_NS
