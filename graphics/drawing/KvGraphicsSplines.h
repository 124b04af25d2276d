// Smooth curves through or near the vertices of a polygon: a uniform cubic B-spline (near the
// vertices) or a Catmull-Rom spline (through them), sampled into points, and their drawing.
//
// Each edge of the polygon becomes one piece that blends four neighbouring vertices; the curve
// parameter of a piece advances by Steps divided by the length of the piece's edge, so Steps
// is the spacing of the result points in coordinate units. An open polygon repeats its end
// points so the curve is anchored at both ends; a closed one wraps round.
//
// Stateless functions: safe from any thread.
#pragma once

#include <vector>

#include "graphics/model/KvGraphicsTypes.h"

namespace kv::gfx::KV_GFX_NS {

// About the most points a whole curve takes: a curve that would take more (a spacing tiny
// against the polygon's size) spaces the points of every piece wider in the same proportion,
// so that it stays near this many (one more per piece at most).
inline constexpr Integer KvMaxCurvePoints = 1 << 20;

// The curve's points; fewer than two input points give none. A Steps value below 1 counts as
// 1. A closed polygon has one piece per edge but the closing one (a filled drawing closes the
// outline from the last point back to the first); its last piece continues the wrap round
// towards the first vertex. The float form keeps the blended values as Singles.
TKvPoints BezierPolygonPoints(const TKvPoints& Points, bool BSpline, bool Closed, Integer Steps);
// The integer form rounds every result coordinate, halves to even (EIntOverflow beyond the
// Integer range).
std::vector<TPoint> BezierPolygonPoints(const std::vector<TPoint>& Points, bool BSpline, bool Closed, Integer Steps);

// Draws the curve with the canvas's pen (and brush when Fill: a filled polygon, else an open
// polyline). Nothing is drawn when Opacity <= 0 or the curve has no points. On the VCL canvas
// any Opacity above 0 draws fully opaque and the float form rounds the curve's points to the
// canvas; on the FMX canvas the curve is drawn through its canvas helper at Opacity.
void DrawBezierPolygon(TCanvas* Canvas, const std::vector<TPoint>& Points, bool BSpline, bool Closed, bool Fill,
                       Integer Steps, Single Opacity);
void DrawBezierPolygon(TCanvas* Canvas, const TKvPoints& Points, bool BSpline, bool Closed, bool Fill,
                       Integer Steps, Single Opacity);

}  // namespace kv::gfx::KV_GFX_NS
