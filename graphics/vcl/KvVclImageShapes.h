// DrawShape over an image list: the image styles take their picture from the list (with a
// square bevel round it for ss3DImage); any other style, or an image style without a usable
// image, is drawn as a shape. Stateless; one thread at a time per canvas.
#pragma once

#include "graphics/model/KvGraphicsTypes.h"
#include "platform/vcl/ImgList.h"

namespace kv::gfx::vcl {

// With ssImage or ss3DImage and an ImageIndex inside ImageList, draws that image (stretched
// into the rectangle, or at its own size at the top-left) and returns the rectangle it fills.
// Without a usable image the routine draws FallbackStyle instead, with Stretch, clBtnHighlight,
// clBtnShadow and a bevel of 3, and an image fallback falls back once more to a rectangle.
// Any other style is the shape routine's drawing with no bitmap.
TRect DrawShape(TCanvas* Canvas, const TRect& Rect, const kv::vcl::TImageList* ImageList, Integer ImageIndex,
                TKvShapeStyle Style, TKvShapeStyle FallbackStyle, bool Stretch, TColor HighlightColor,
                TColor ShadowColor, Integer BevelWidth);

}  // namespace kv::gfx::vcl
