// Ring and pie sectors ("slices") centred on the origin, as SVG path text or as figures added
// to a TKvPathData, and donut and pie slices drawn into a rectangle of a canvas.
//
// Angles are degrees; Offset is added to both. The radii may come in either order: the
// smaller is the inner radius (0 gives a pie sector), the larger the outer. In the path forms
// the point at angle a is (r cos a, r sin a), so on a screen positive angles turn clockwise;
// the drawing routines turn counter-clockwise, 0 degrees pointing right. A sweep of at least
// 2 pi - 0.0001 radians is a full ring. Numbers in the text are written with USFormatSettings.
// Stateless; a path or canvas is used by one thread at a time.
#pragma once

#include "graphics/model/KvGraphicsPathData.h"
#include "graphics/model/KvGraphicsTypes.h"

namespace kv::gfx::KV_GFX_NS {

// The sweep (in radians) from which a slice is a full ring.
inline constexpr double KvFullRingSweep = 6.2830853071795865;

// The slice as SVG path text.
String Arc(double StartAngle, double EndAngle, double Radius1, double Radius2, double Offset);
// Adds the slice's figures to Path (a closed figure per ring, or the sector closed at the
// centre) and returns Path.
TKvPathData* Arc(TKvPathData* Path, double StartAngle, double EndAngle, double Radius1, double Radius2,
                 double Offset);

#if defined(KV_GFX_VCL)
// The slice between the radii (fractions of the rectangle's half-width and half-height)
// mapped onto the normalised Rect, filled and outlined. Equal angles draw nothing.
void DrawDonutSlice(TCanvas* Canvas, const TRect& Rect, double StartAngle, double EndAngle, Integer Offset,
                    double Radius1, double Radius2, Single Opacity);
// A pie sector of the ellipse inscribed in the normalised Rect, drawn with the canvas's pie
// operation. Equal angles draw nothing (the pie operation would draw the whole ellipse).
void DrawPieSlice(TCanvas* Canvas, const TRect& Rect, double StartAngle, double EndAngle, Integer Offset,
                  Single Opacity);
// The same in the rectangle scaled about its centre by SizeRatio.
void DrawPieSlice(TCanvas* Canvas, const TRect& Rect, double StartAngle, double EndAngle, double SizeRatio,
                  Integer Offset, Single Opacity);
#endif

}  // namespace kv::gfx::KV_GFX_NS
