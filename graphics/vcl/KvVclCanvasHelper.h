// TVclCanvasHelper: the few float-point drawing calls that the shared drawing source uses and
// the VCL canvas lacks (lines between float points, polygons and polylines of float points,
// the pen width as a property). A thin wrapper that holds only the canvas it works on; it
// does not own the canvas. One thread at a time, as the canvas.
#pragma once

#include "graphics/model/KvGraphicsTypes.h"
#include "platform/vcl/Canvas.h"

namespace kv::gfx::vcl {

class TVclCanvasHelper {
 public:
  explicit TVclCanvasHelper(kv::vcl::TCanvas* Canvas) : FCanvas(Canvas) {}

  // Moves the pen to P1 and draws a line to P2; float points are rounded half to even.
  void DrawLine(const TPointF& P1, const TPointF& P2) const;
  void DrawLine(const TPoint& P1, const TPoint& P2) const;
  // The canvas's filled polygon and open polyline through the rounded points (an empty array
  // reaches the canvas as an empty array). A separator (KvClosePolygon) ends one polygon or
  // polyline and starts the next: each is drawn on its own, the separator never as a point.
  void Polygon(const TKvPoints& Points) const;
  void Polyline(const TKvPoints& Points) const;
  Integer GetPenWidth() const;
  void SetPenWidth(Integer Value) const;

  kv::vcl::TCanvas* Canvas() const { return FCanvas; }

 private:
  kv::vcl::TCanvas* FCanvas;
};

}  // namespace kv::gfx::vcl
