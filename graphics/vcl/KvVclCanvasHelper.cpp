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

void TVclCanvasHelper::Polygon(const TKvPoints& Points) const {
  const TCanvasPoints points = KvPointsToPoints(Points);
  FCanvas->Polygon(points);
}

void TVclCanvasHelper::Polyline(const TKvPoints& Points) const {
  const TCanvasPoints points = KvPointsToPoints(Points);
  FCanvas->Polyline(points);
}

Integer TVclCanvasHelper::GetPenWidth() const { return FCanvas->GetPen()->GetWidth(); }

void TVclCanvasHelper::SetPenWidth(Integer Value) const { FCanvas->GetPen()->SetWidth(Value); }

}  // namespace kv::gfx::vcl
