// Multi-colour gradients: straight bands, nested ellipses round a chosen centre or the middle,
// nested rectangle rings, and gradients by compass direction. Each takes its colours as a
// pointer to the first and the index of the last (Count = ColorsHigh + 1) and blends through
// them one neighbouring pair after the other, with Double running channels that go on from
// pair to pair. Opacity is accepted so that both builds share the signatures; the integer
// canvas ignores it. Each routine leaves the canvas's brush colour (and the pen settings it
// touches) as it found them, except that RectGradient leaves the pen width at BandWidth.
// Stateless; the canvas is used by one thread at a time.
#pragma once

#include <cstdint>

#include "graphics/model/KvGraphicsTypes.h"

namespace kv::gfx::KV_GFX_NS {

// Round(X), halves to even, clamped to 0..255 (NaN gives 0).
uint8_t DoubleToByte(double X);

#if defined(KV_GFX_VCL)
// Bands BandWidth pixels wide (below 1 counts as 1) across the normalised rectangle: columns
// from left to right for diHorizontal, rows from top to bottom for diVertical. The last band
// is cut at the rectangle's far edge. Nothing for an empty rectangle or an empty list.
void LineGradient(TCanvas* Canvas, const TCanvasRect& Rect, const TColor* Colors, Integer ColorsHigh,
                  Integer BandWidth, TGradientOrientation Orientation, Single Opacity);
// Ellipses shrinking by BandWidth (0 or less counts as 1) per step towards the centre placed
// at the fractions CenterX and CenterY of the width and height, filled without outline.
// Nothing for a rectangle without a positive width and height.
void EllipseGradient(TCanvas* Canvas, const TCanvasRect& Rect, Single CenterX, Single CenterY, const TColor* Colors,
                     Integer ColorsHigh, Single BandWidth, Single Opacity);
// Concentric ellipses shrinking towards the middle until the shorter side's half is reached.
void EllipseGradient(TCanvas* Canvas, const TCanvasRect& Rect, const TColor* Colors, Integer ColorsHigh,
                     Integer BandWidth, Single Opacity);
// Concentric rectangle rings drawn with a pen BandWidth wide in the running colour; the last
// ring's rectangle is then filled, so the centre is solid. The pen width stays BandWidth.
void RectGradient(TCanvas* Canvas, const TCanvasRect& Rect, const TColor* Colors, Integer ColorsHigh,
                  Integer BandWidth, Single Opacity);
// The gradient by compass direction of the VCL build, Opacity dropped.
void DirectionGradient(TCanvas* Canvas, const TCanvasRect& Rect, const TColor* Colors, Integer ColorsHigh,
                       TGradientDirection Direction, Integer BandWidth, Single Opacity);
#endif

}  // namespace kv::gfx::KV_GFX_NS
