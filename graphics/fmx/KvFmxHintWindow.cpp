/*
 * Shows a text in a rectangle and takes it away when a timer fires. The point form of ActivateHint
 * only measures; it passes its rectangle to the virtual rectangle form, which does the sizing,
 * placing and showing. That form enables the timer, whose event reaches TimeOut and from there
 * HideHint. The corner is read while showing, so a new one counts from the next activation.
 */
#include "graphics/fmx/KvFmxHintWindow.h"

namespace kv::gfx::fmx {

namespace {

// Clears the flag on leaving the scope, also by an exception; otherwise one failed activation
// would block every later one.
struct TActivatingScope {
  explicit TActivatingScope(bool& Flag) : F(Flag) { F = true; }
  ~TActivatingScope() { F = false; }
  bool& F;
};

}  // namespace

TKvHintWindow::TKvHintWindow(TComponent* AOwner) : kv::fmx::TRectangle(AOwner) {
  GetFill()->SetColor(HintFillColor);
  SetPadding({3, 3, 3, 3});
  SetHitTest(false);
  // The children are owned by the control, which frees them with itself.
  FTextControl = New<kv::fmx::TText>(this).release();
  FTextControl->SetParent(this);
  FTextControl->SetText(String());
  FTextControl->SetHitTest(false);
  FTextControl->SetAlign(kv::fmx::TAlignLayout::Client);
  FTimer = New<kv::fmx::TTimer>(this).release();
  FTimer->SetEnabled(false);
  FTimer->SetOnTimer(TNotifyEvent::Bind(this, &TKvHintWindow::TimeOut));
}

void TKvHintWindow::SetText(const String& Value) {
  FText = Value;
  FTextControl->SetText(Value);
}

void TKvHintWindow::ActivateHint(const TPointF& Point, const String& AHint) {
  Single width = 0, height = 0;
  if (kv::fmx::TCanvas* canvas = FTextControl->GetCanvas()) {
    canvas->SetFont(FTextControl->GetFont());
    width = canvas->TextWidth(AHint);
    height = canvas->TextHeight(AHint);
  }
  ActivateHint(TRectF{Point.X, Point.Y, Point.X + width, Point.Y + height}, AHint);
}

void TKvHintWindow::ActivateHint(const TRectF& Rect, const String& AHint) {
  if (FActivating) return;
  TActivatingScope activating(FActivating);
  FTimer->SetEnabled(true);
  SetText(AHint);
  const kv::fmx::TBounds pad = GetPadding();
  // With padding 3 on each side, a 100 x 20 text gives 100 + 3 + 3 + 10 = 116 by 20 + 3 + 3 + 4 =
  // 30.
  const double width = double(Rect.Width()) + pad.Left + pad.Right + 10;
  const double height = double(Rect.Height()) + pad.Top + pad.Bottom + 4;
  TRectF r{Rect.Left, Rect.Top, Single(Rect.Left + width), Single(Rect.Top + height)};
  const Single w = r.Width(), h = r.Height();
  // The two tests are independent, so BottomRight shifts both ways: 116 x 30 at (200, 100) ends up
  // as (84, 70) to (200, 100).
  if (FCorner == TCorner::TopRight || FCorner == TCorner::BottomRight) {
    r.Left -= w;
    r.Right -= w;
  }
  if (FCorner == TCorner::BottomLeft || FCorner == TCorner::BottomRight) {
    r.Top -= h;
    r.Bottom -= h;
  }
  SetBoundsRect(r);
  SetVisible(true);
  BringToFront();
}

void TKvHintWindow::HideHint() { SetVisible(false); }

void TKvHintWindow::TimeOut(TObject*) {
  // Stopping the timer makes it fire once per showing.
  FTimer->SetEnabled(false);
  HideHint();
}

}  // namespace kv::gfx::fmx
