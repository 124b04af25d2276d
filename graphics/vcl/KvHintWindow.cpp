/*
 * Shows a hint and lets a timer hide it. The point form of ActivateHint builds a rectangle and
 * passes it to the rectangle form, which enables the timer, shifts the rectangle by Corner and
 * runs the inherited activation. TimeOut disables the timer before hiding.
 */
#include "graphics/vcl/KvHintWindow.h"

#include "platform/vcl/controls/Screen.h"

namespace kv::gfx::vcl {

TKvHintWindow::TKvHintWindow(TComponent* AOwner) : kv::vcl::THintWindow(AOwner) {
  SetColor(kv::vcl::ApplicationHintColor);
  FTimer = std::make_unique<kv::vcl::TTimer>(nullptr);
  FTimer->SetEnabled(false);
  FTimer->SetOnTimer([this](TObject* Sender) { TimeOut(Sender); });
}

TKvHintWindow::~TKvHintWindow() { FTimer.reset(); }

Integer TKvHintWindow::GetInterval() const { return static_cast<Integer>(FTimer->GetInterval()); }

// Negative values become 0; cast directly, -1 would turn into 4294967295.
void TKvHintWindow::SetInterval(Integer Value) { FTimer->SetInterval(static_cast<Cardinal>(std::max(Value, 0))); }

void TKvHintWindow::ActivateHint(const TRect& Rect, const String& AHint) {
  if (FActivating) return;
  FActivating = true;
  // Clears the flag on every exit, so an exception cannot block later activations.
  struct TReset {
    bool& Flag;
    ~TReset() { Flag = false; }
  } reset{FActivating};
  FTimer->SetEnabled(true);
  TRect r = Rect;
  const Integer w = static_cast<Integer>(Rect.Width()), h = static_cast<Integer>(Rect.Height());
  // With Left 100 and width 80, a right corner gives 20 to 100, putting the hint's right edge at
  // 100.
  if (FCorner == TKvCorner::crTopRight || FCorner == TKvCorner::crBottomRight) {
    r.Left -= w;
    r.Right -= w;
  }
  if (FCorner == TKvCorner::crBottomLeft || FCorner == TKvCorner::crBottomRight) {
    r.Top -= h;
    r.Bottom -= h;
  }
  kv::vcl::THintWindow::ActivateHint(r, AHint);
}

void TKvHintWindow::ActivateHint(const TPoint& Point, const String& AHint) {
  TRect r = CalcHintRect(kv::vcl::Screen().GetWidth(), AHint, nullptr);
  r.Left += Point.X;
  r.Right += Point.X;
  r.Top += Point.Y;
  r.Bottom += Point.Y;
  ActivateHint(r, AHint);
}

void TKvHintWindow::HideHint() {
  // The handle is checked first, so visibility is queried only for a created window.
  if (HandleAllocated() && IsWindowVisible()) ShowWindow(kv::vcl::SW_HIDE);
}

void TKvHintWindow::TimeOut(TObject* /*Sender*/) {
  FTimer->SetEnabled(false);
  HideHint();
}

void TKvHintWindow::Paint() {
  GetCanvas()->SetFont(GetFont());
  kv::vcl::THintWindow::Paint();
}

}  // namespace kv::gfx::vcl
