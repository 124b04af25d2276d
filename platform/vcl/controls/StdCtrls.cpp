/*
 * Works out the group box's client area and carries out a button press.
 */
#include "platform/vcl/controls/StdCtrls.h"

#include <algorithm>

#include "platform/vcl/controls/Forms.h"

namespace kv::vcl {

TRect TGroupBox::GetClientRect() const {
  const Integer w = GetWidth(), h = GetHeight();
  // The limits keep the rectangle from turning inside out: 100 x 50 gives (2, 15, 98, 48), while
  // height 10 gives top and bottom 10.
  return TRect{FrameWidth, std::min(CaptionHeight, h), std::max(w - FrameWidth, FrameWidth),
               std::max(h - FrameWidth, std::min(CaptionHeight, h))};
}

void TButton::SetAction(TAction* Value) {
  FAction = Value;
  if (FAction) {
    SetCaption(FAction->GetCaption());
    SetHint(FAction->GetHint());
  }
}

void TButton::Click() {
  if (!GetEnabled()) return;
  // Set before the handler runs, so a handler can still replace the result.
  if (TForm* form = GetParentForm()) form->SetModalResult(FModalResult);
  if (GetOnClick()) GetOnClick()(this);
  else if (FAction) FAction->Execute();
}

}  // namespace kv::vcl
