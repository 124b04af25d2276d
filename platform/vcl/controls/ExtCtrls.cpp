/*
 * Counts every paint, even of an empty box, but calls OnPaint only when the bitmap has an area.
 */
#include "platform/vcl/controls/ExtCtrls.h"

namespace kv::vcl {

void TPaintBox::Paint() {
  ++FPaintCount;
  FBitmap.SetSize(GetWidth(), GetHeight());
  if (FBitmap.Empty()) return;
  TCanvas* canvas = FBitmap.GetCanvas();
  canvas->SetFont(GetFont());
  if (FOnPaint) FOnPaint(this);
}

}  // namespace kv::vcl
