// TPaintBox: a control whose surface the application paints in OnPaint. Refresh (and Repaint)
// paint it at once: the surface, a bitmap of the control's size, is cleared to white and
// OnPaint draws on its canvas with the control's font. The bitmap can be saved as PNG.
// Thread-safety: one thread at a time (the UI thread).
#pragma once

#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/controls/Controls.h"

namespace kv::vcl {

class TPaintBox : public TControl {
  KV_CLASS(TPaintBox, TControl)
 public:
  explicit TPaintBox(TComponent* AOwner) : TControl(AOwner) {}
  // The canvas of the surface (sized at the last paint).
  TCanvas* GetCanvas() { return FBitmap.GetCanvas(); }
  const TBitmap& GetBitmap() const { return FBitmap; }
  const TNotifyEvent& GetOnPaint() const { return FOnPaint; }
  void SetOnPaint(const TNotifyEvent& Value) { FOnPaint = Value; }
  void Refresh() { Paint(); }
  void Repaint() { Paint(); }
  // How many times the box was painted.
  Integer GetPaintCount() const { return FPaintCount; }

 protected:
  virtual void Paint();

 private:
  TBitmap FBitmap;
  TNotifyEvent FOnPaint;
  Integer FPaintCount = 0;
};

}  // namespace kv::vcl
