// Gradients on the FMX canvas: the band, ring and ellipse gradients of the graphics model with
// float rectangles, alpha colours and an opacity that is honoured. A band width of 1 or less
// hands the work to the canvas's native gradient brush (SetGradientColors, DrawGradient); wider
// bands are painted like the VCL build, stepping all four channels, alpha included. The
// diagonal directions use the native linear gradient over all colours.
// Colours come as a pointer to the first and the index of the last (ColorsHigh); an empty list
// (ColorsHigh below 0 or no pointer) and a rectangle with no width or height draw nothing.
// Every routine puts back the canvas state it changed, also when drawing raises.
// Thread-safety: as the canvas; one thread at a time.
#pragma once

#include "graphics/model/KvGraphicsTypes.h"
#include "platform/fmx/Brush.h"
#include "platform/fmx/Canvas.h"

namespace kv::gfx::fmx {

// One stop per colour, spread evenly: offset i / max(ColorsHigh, 1), so one colour gives one
// stop at 0; no colours leave the gradient without stops.
void SetGradientColors(kv::fmx::TGradient& Gradient, const TAlphaColor* Colors, Integer ColorsHigh);
// Fills Rect (IsRect) or the ellipse in it with a native gradient; StartPoint and StopPoint are
// fractions of the rectangle (a radial gradient's centre is StartPoint).
void DrawGradient(TCanvas* Canvas, const TRectF& Rect, const TAlphaColor* Colors, Integer ColorsHigh,
                  kv::fmx::TGradientStyle Style, const TPointF& StartPoint, const TPointF& StopPoint, bool IsRect,
                  Single Opacity);
// Straight bands; the last band is cut at the far edge.
void LineGradient(TCanvas* Canvas, const TRectF& Rect, const TAlphaColor* Colors, Integer ColorsHigh,
                  Integer BandWidth, TGradientOrientation Orientation, Single Opacity);
// Ellipses shrinking towards the centre at the fractions (CenterX, CenterY) of the rectangle.
void EllipseGradient(TCanvas* Canvas, const TRectF& Rect, Single CenterX, Single CenterY, const TAlphaColor* Colors,
                     Integer ColorsHigh, Single BandWidth, Single Opacity);
// Concentric ellipses shrinking towards the middle.
void EllipseGradient(TCanvas* Canvas, const TRectF& Rect, const TAlphaColor* Colors, Integer ColorsHigh,
                     Integer BandWidth, Single Opacity);
// Concentric rectangle rings (outlines only; the centre is left as it was).
void RectGradient(TCanvas* Canvas, const TRectF& Rect, const TAlphaColor* Colors, Integer ColorsHigh,
                  Integer BandWidth, Single Opacity);
void DirectionGradient(TCanvas* Canvas, const TRectF& Rect, const TAlphaColor* Colors, Integer ColorsHigh,
                       TGradientDirection Direction, Integer BandWidth, Single Opacity);

}  // namespace kv::gfx::fmx
