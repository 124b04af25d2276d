// TKvPathData's hit tests and stroke outlines.
#include <cmath>

#include "graphics/KvGraphicsGeometry.h"
#include "graphics/KvGraphicsPathData.h"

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

const TKvPolygons& TKvPathData::CachedPolygons() {
  if (!FPolygonsValid && FLength == 0) ToPolygons();
  return FPolygons;
}

bool TKvPathData::PointInPath(const TPointF& P) { return PointInPath(P.X, P.Y); }

bool TKvPathData::PointInPath(Single X, Single Y) {
  if (FPathData.empty()) return false;
  for (const TKvPoints& Figure : CachedPolygons())
    if (kv::gfx::KV_GFX_NS::PointInPath(Figure, X, Y)) return true;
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
  BeginUpdate();
  try {
    WalkSegments(Flat.FPathData, [this, Half](const TPointF& A, const TPointF& B) {
      AddRectangleForSegment(A, B, Half);
      return false;
    });
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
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
    return kv::gfx::KV_GFX_NS::PointInPath(Rect, P.X, P.Y);
  });
}

}  // namespace kv::gfx::KV_GFX_NS
