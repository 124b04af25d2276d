// The hint control of the FMX build: a light-yellow rectangle with a text child that an
// application shows on demand at a point or in a rectangle, placed so that the chosen corner
// sits at the given position, and that hides itself one Interval (milliseconds) after it was
// shown. It is a control like any other: it is seen inside the parent the caller gives it.
// Thread-safety: one thread at a time (the UI thread); its timer runs on the installed timer
// clock.
#pragma once

#include "platform/fmx/Objects.h"
#include "platform/fmx/Timer.h"
#include "platform/fmx/Types.h"

namespace kv::gfx::fmx {

using kv::fmx::TCorner;

inline constexpr kv::fmx::TAlphaColor HintFillColor = 0xFFFFFFE0;

class TKvHintWindow : public kv::fmx::TRectangle {
  KV_CLASS(TKvHintWindow, kv::fmx::TRectangle)
 public:
  // Fill $FFFFFFE0, padding 3 on each side, no mouse hits; a text child filling the client
  // area; a disabled hide timer bound to TimeOut.
  explicit TKvHintWindow(TComponent* AOwner);

  TCorner GetCorner() const { return FCorner; }
  // Stores the corner; nothing else.
  void SetCorner(TCorner Value) { FCorner = Value; }
  Cardinal GetInterval() const { return FTimer->GetInterval(); }
  void SetInterval(Cardinal Value) { FTimer->SetInterval(Value); }
  const String& GetText() const { return FText; }
  // Stores the text and shows it in the text child.
  void SetText(const String& Value);
  kv::fmx::TTimer* GetTimer() const { return FTimer; }
  kv::fmx::TText* GetTextControl() const { return FTextControl; }

  // Measures AHint with the text child's canvas and font (0 x 0 without a canvas), puts the
  // measured rectangle at Point and shows the hint there.
  void ActivateHint(const TPointF& Point, const String& AHint);
  // Starts the hide timer, shows AHint, widens Rect by the padding and a margin (10 across,
  // 4 down), moves it so that Corner sits at Rect's top-left, takes it as the bounds, shows the
  // control and brings it to the front. A call made while one runs does nothing.
  virtual void ActivateHint(const TRectF& Rect, const String& AHint);
  // Makes the control invisible.
  virtual void HideHint();
  // The hide timer's event: stops the timer and hides the hint.
  virtual void TimeOut(TObject* Sender);

 private:
  kv::fmx::TTimer* FTimer;
  bool FActivating = false;
  String FText;
  kv::fmx::TText* FTextControl;
  TCorner FCorner = TCorner::TopLeft;
};

}  // namespace kv::gfx::fmx
