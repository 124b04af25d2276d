// The screen the headless controls are placed on: its size in pixels (1920 x 1080 unless an
// application or a test installs another).
// Thread-safety: TScreen is a value read through the synchronised slot; change it before
// installing it.
#pragma once

#include "platform/rtl/Geometry.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/controls/ServiceSlot.h"

namespace kv::vcl {

class TScreen {
 public:
  TScreen() = default;
  TScreen(Integer AWidth, Integer AHeight) : FWidth(AWidth), FHeight(AHeight) {}
  TScreen(const TScreen&) = delete;
  TScreen& operator=(const TScreen&) = delete;
  Integer GetWidth() const { return FWidth; }
  Integer GetHeight() const { return FHeight; }
  TRect GetDesktopRect() const { return TRect{0, 0, FWidth, FHeight}; }

 private:
  Integer FWidth = 1920;
  Integer FHeight = 1080;
};

TServiceSlot<TScreen>& ScreenSlot();
inline const TScreen& Screen() { return ScreenSlot().Get(); }
class TScreenScope : public TServiceScope<TScreen> {
 public:
  explicit TScreenScope(TScreen& AScreen) : TServiceScope(ScreenSlot(), AScreen) {}
};

}  // namespace kv::vcl
