// Pie and donut slices on the FMX canvas. Angles are in degrees and turn counter-clockwise on
// the screen, 0 pointing right; Offset is added to both. The slice is filled, then outlined,
// at Opacity. A rectangle with no width or height and a slice whose start and end angles are
// equal draw nothing. Thread-safety: as the canvas; one thread at a time.
#pragma once

#include "graphics/model/KvGraphicsTypes.h"
#include "platform/fmx/Canvas.h"

namespace kv::gfx::fmx {

// The ring sector between the radii Radius1 and Radius2 (fractions of the half-width and
// half-height of Rect, in either order; an inner radius of 0 gives a pie sector).
void DrawDonutSlice(TCanvas* Canvas, const TRectF& Rect, double StartAngle, double EndAngle, Integer Offset,
                    double Radius1, double Radius2, Single Opacity);
// A pie sector of the ellipse inscribed in Rect.
void DrawPieSlice(TCanvas* Canvas, const TRectF& Rect, double StartAngle, double EndAngle, Integer Offset,
                  Single Opacity);
// The same in Rect scaled about its centre by SizeRatio.
void DrawPieSlice(TCanvas* Canvas, const TRectF& Rect, double StartAngle, double EndAngle, double SizeRatio,
                  Integer Offset, Single Opacity);

}  // namespace kv::gfx::fmx
