// Shapes, 3-D frames and IndexToColor on the FMX canvas: the shape drawing of the graphics
// model with float rectangles and sizes (nothing is rounded or truncated), alpha colours and,
// for the shape styles, an opacity. The 3-D styles below opacity 1 are drawn once into an
// off-screen bitmap that is blended at the opacity, so bevel and face blend as one image.
// Bevels save and restore the whole canvas state. The half-ellipse chords of the circle bevels
// go through TFMXCanvasHelper::Chord, which draws nothing on this canvas, so those bevels show
// only their other pieces while the rectangle still shrinks.
// Thread-safety: as the canvas; one thread at a time.
#pragma once

#include <vector>

#include "graphics/model/KvGraphicsTypes.h"
#include "platform/fmx/Bitmap.h"
#include "platform/fmx/Canvas.h"

namespace kv::gfx::fmx {

// The greys of the shape-type bevel.
inline constexpr TAlphaColor BevelLightGrey = 0xFFD3D3D3u;
inline constexpr TAlphaColor BevelDarkGrey = 0xFFA9A9A9u;

// A bevel Width wide inside Rect (top and left TopColor, bottom and right BottomColor), square
// or with rounded corners of radii RadiusX, RadiusY; Rect shrinks by the bevel. The square
// bevel draws one ring per started unit of Width (2.5 draws three), at most as many as the
// rectangle holds, and leaves the stroke colour BottomColor and the stroke thickness 1; the
// rounded one puts the state back.
void Frame3DExt(TCanvas* Canvas, TRectF& Rect, TAlphaColor TopColor, TAlphaColor BottomColor, Single Width,
                bool Rounded, Single RadiusX, Single RadiusY);
// The same for the ellipse in Rect; Rect shrinks by Width.
void Frame3DEllipse(TCanvas* Canvas, TRectF& Rect, TAlphaColor TopColor, TAlphaColor BottomColor, Single Width);
// A rectangle, circle or triangle in one of four orientations, with an optional grey bevel;
// drawn at opacity 1. Returns the face's rectangle.
TRectF DrawShape(TCanvas* Canvas, const TRectF& Rect, TKvShapeType ShapeType, TKvShapeOrientation Orientation,
                 bool Bevel, Single BevelWidth);
// One of the 24 shape styles at Opacity. Bitmap (may be nil) serves the image style. Returns the
// face's rectangle: normalised, squared for the square styles, shrunk by the bevel.
TRectF DrawShape(TCanvas* Canvas, const TRectF& Rect, const kv::fmx::TBitmap* Bitmap, TKvShapeStyle Style,
                 bool Stretch, TAlphaColor HighlightColor, TAlphaColor ShadowColor, Single BevelWidth, Single Opacity);
// Item Index of Count spread over Colors: an empty list gives opaque black, one colour itself;
// otherwise the stretch's pair blends in all four channels. Indexes at or past the end of the
// list's stretches give the last colour, so no index reads past the list.
TAlphaColor IndexToColor(Integer Index, Integer Count, const std::vector<TAlphaColor>& Colors);

}  // namespace kv::gfx::fmx
