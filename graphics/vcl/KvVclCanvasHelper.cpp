#include "graphics/vcl/KvVclCanvasHelper.h"

#include "graphics/model/KvGraphicsGeometry.h"

namespace kv::gfx::vcl {

void TVclCanvasHelper::DrawLine(const TPointF& P1, const TPointF& P2) const {
  DrawLine(TPoint{RoundToInteger(P1.X), RoundToInteger(P1.Y)}, TPoint{RoundToInteger(P2.X), RoundToInteger(P2.Y)});
}

void TVclCanvasHelper::DrawLine(const TPoint& P1, const TPoint& P2) const {
  FCanvas->MoveTo(P1.X, P1.Y);
  FCanvas->LineTo(P2.X, P2.Y);
}

namespace {
// Each polygon of the points (separators end one and start the next) rounded and handed to
// Draw; points without a separator go as they are, an empty array included.
template <class Draw>
void EachRounded(const TKvPoints& Points, Draw&& D) {
  const std::span<const TPointF> All(Points);
  if (!HasPolygonSeparator(All)) {
    D(KvPointsToPoints(Points));
    return;
  }
  ForEachPolygon(All, [&D](std::span<const TPointF> Run) { D(KvPointsToPoints(TKvPoints(Run.begin(), Run.end()))); });
}
}  // namespace

void TVclCanvasHelper::Polygon(const TKvPoints& Points) const {
  EachRounded(Points, [this](const TCanvasPoints& P) { FCanvas->Polygon(P); });
}

void TVclCanvasHelper::Polyline(const TKvPoints& Points) const {
  EachRounded(Points, [this](const TCanvasPoints& P) { FCanvas->Polyline(P); });
}

Integer TVclCanvasHelper::GetPenWidth() const { return FCanvas->GetPen()->GetWidth(); }

void TVclCanvasHelper::SetPenWidth(Integer Value) const { FCanvas->GetPen()->SetWidth(Value); }

}  // namespace kv::gfx::vcl
