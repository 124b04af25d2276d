/*
 * Draws an image-list picture, bevelled or plain, or hands the work to the shape routine when the
 * style or the index rules a picture out.
 */
#include "graphics/vcl/KvVclImageShapes.h"

#include "graphics/drawing/KvGraphicsShapes.h"
#include "platform/vcl/Bitmap.h"

namespace kv::gfx::vcl {

TRect DrawShape(TCanvas* Canvas, const TRect& Rect, const kv::vcl::TImageList* ImageList, Integer ImageIndex,
                TKvShapeStyle Style, TKvShapeStyle FallbackStyle, bool Stretch, TColor HighlightColor,
                TColor ShadowColor, Integer BevelWidth) {
  TRect r = Rect;
  if (Style != TKvShapeStyle::ssImage && Style != TKvShapeStyle::ss3DImage)
    return DrawShape(Canvas, r, static_cast<const kv::vcl::TBitmap*>(nullptr), Style, Stretch, HighlightColor,
                     ShadowColor, BevelWidth, 1.0f);
  if (ImageList != nullptr && ImageIndex != -1 && ImageIndex >= 0 && ImageIndex < ImageList->GetCount()) {
    if (Style == TKvShapeStyle::ss3DImage) Frame3DExt(Canvas, r, HighlightColor, ShadowColor, BevelWidth, false, 0, 0);
    if (Stretch) {
      kv::vcl::TBitmap image;
      ImageList->GetBitmap(ImageIndex, &image);
      Canvas->StretchDraw(r, image);
    } else {
      ImageList->Draw(Canvas, r.Left, r.Top, ImageIndex, true);
    }
    return r;
  }
  // An image FallbackStyle re-enters with the same unusable index, lands here again and then asks
  // for ssRectangle, which leaves through the first branch, so the recursion ends after at most
  // two further calls.
  return DrawShape(Canvas, r, ImageList, ImageIndex, FallbackStyle, TKvShapeStyle::ssRectangle, true,
                   kv::vcl::clBtnHighlight, kv::vcl::clBtnShadow, 3);
}

}  // namespace kv::gfx::vcl
