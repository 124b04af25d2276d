// TKvHintWindow: a hint window that an application shows on demand at a point or in a
// rectangle and that hides itself after Interval milliseconds. Corner names the corner of the
// hint that sits at the given position. A nested activation (from a handler run while the
// hint is being shown) does nothing. The hide timer runs on the timer clock installed when
// the window is made.
// Thread-safety: one thread at a time (the UI thread).
#pragma once

#include <memory>

#include "graphics/model/KvGraphicsTypes.h"
#include "platform/vcl/controls/HintWindow.h"
#include "platform/vcl/controls/Timers.h"

namespace kv::gfx::vcl {

class TKvHintWindow : public kv::vcl::THintWindow {
  KV_CLASS(TKvHintWindow, kv::vcl::THintWindow)
 public:
  // Colour: the application's hint colour; the timer: disabled, bound to TimeOut.
  explicit TKvHintWindow(TComponent* AOwner);
  ~TKvHintWindow() override;

  TKvCorner GetCorner() const { return FCorner; }
  void SetCorner(TKvCorner Value) { FCorner = Value; }
  // The timer's interval in milliseconds (1000 on a new window).
  Integer GetInterval() const;
  void SetInterval(Integer Value);
  kv::vcl::TTimer* GetTimer() const { return FTimer.get(); }

  // Shows AHint in Rect placed by Corner, and starts the hide timer.
  void ActivateHint(const TRect& Rect, const String& AHint) override;
  // Shows AHint in a rectangle of the hint's own size (wrapped at the screen's width) whose
  // Corner is at Point.
  void ActivateHint(const TPoint& Point, const String& AHint);
  // Hides a shown window (nothing before it has a handle); the timer is left as it is.
  virtual void HideHint();
  // The timer's event: stops the timer and hides the hint.
  virtual void TimeOut(TObject* Sender);

 protected:
  // Paints with the window's font.
  void Paint() override;

 private:
  std::unique_ptr<kv::vcl::TTimer> FTimer;
  bool FActivating = false;
  TKvCorner FCorner = TKvCorner::crTopLeft;
};

}  // namespace kv::gfx::vcl
