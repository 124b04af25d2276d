// Shapes drawn into a rectangle with the canvas's current pen and brush, optionally with a
// bevel that makes them look raised or sunken:
//   - DrawShape by TKvShapeType: a rectangle, circle or triangle in four orientations with a
//     bevel in two fixed greys ($D3D3D3 and $A9A9A9);
//   - DrawShape by TKvShapeStyle: the 24 shape styles, the 3-D ones bevelled in the caller's
//     highlight and shadow colours, the image styles drawing a bitmap;
//   - the bevels Frame3DExt (square or rounded) and Frame3DEllipse, and CopyCanvasState.
// What each routine leaves changed on the canvas: Frame3DExt leaves the pen width 1, the
// square form the pen colour BottomColor and the rounded form a clear pen; Frame3DEllipse a
// clear pen; DrawShape by style what its bevel leaves (a clear pen after a 3-D diamond or
// triangle). Brush colours are always restored. Stateless; one thread at a time per canvas.
#pragma once

#include "graphics/model/KvGraphicsTypes.h"

namespace kv::vcl {
class TBitmap;
}

namespace kv::gfx::KV_GFX_NS {

#if defined(KV_GFX_VCL)
// The light and dark grey of the shape-type bevel.
inline constexpr TColor KvBevelLight = 0xD3D3D3;
inline constexpr TColor KvBevelDark = 0xA9A9A9;

// Draws the shape in Rect (not normalised) and returns the rectangle of its face: Rect,
// shrunk by BevelWidth when Bevel is set.
TRect DrawShape(TCanvas* Canvas, const TRect& Rect, TKvShapeType ShapeType, TKvShapeOrientation Orientation,
                bool Bevel, Integer BevelWidth);
// Draws the style in the normalised Rect and returns the rectangle of its face (squared for
// the square styles, shrunk by the bevel of the 3-D rectangle, ellipse, square, circle and
// rounded styles). Bitmap serves ssImage (nil draws nothing); ss3DImage draws nothing.
TRect DrawShape(TCanvas* Canvas, const TRect& Rect, const kv::vcl::TBitmap* Bitmap, TKvShapeStyle Style,
                bool Stretch, TColor HighlightColor, TColor ShadowColor, Integer BevelWidth, Single Opacity);
// A bevel Width pixels wide inside Rect, top and left in TopColor, bottom and right in
// BottomColor; square, or rounded with corner ellipses RadiusX by RadiusY. Rect comes back
// shrunk by Width on each side.
void Frame3DExt(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, Integer Width, bool Rounded,
                Integer RadiusX, Integer RadiusY);
// The same for the ellipse inscribed in Rect.
void Frame3DEllipse(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, Integer Width);
// Copies Source's brush, then pen, then font onto Target's own objects.
void CopyCanvasState(TCanvas* Target, const TCanvas* Source);
#endif

}  // namespace kv::gfx::KV_GFX_NS
