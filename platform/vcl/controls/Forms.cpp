/*
 * Runs a form modally without a message loop: the form is made visible, a callback plays the user,
 * and the result it leaves is returned. FModal refuses a nested show, and FModalResult carries the
 * answer from the callback back to ShowModal. The focused control is a plain pointer, dropped when
 * a free notification reports its removal.
 */
#include "platform/vcl/controls/Forms.h"

#include "platform/rtl/Exceptions.h"

namespace kv::vcl {

TForm::TForm(TComponent* AOwner) : TControl(AOwner) { SetVisible(false); }

void TForm::SetActiveControl(TControl* Value) {
  if (Value && Value->GetParentForm() != this) throw EInvalidOperation(u"Cannot focus a control that is not on the form");
  if (Value && Value != FActiveControl) Value->FreeNotification(this);
  FActiveControl = Value;
}

void TForm::Notification(TComponent* AComponent, TOperation Operation) {
  TControl::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == FActiveControl) FActiveControl = nullptr;
}

TModalResult TForm::ShowModal() {
  TModalDriver& driver = ModalDriverSlot().Get();
  return ShowModal([&driver](TForm& Form) { driver.Run(Form); });
}

TModalResult TForm::ShowModal(const TModalActions& UserActions) {
  if (FModal) throw EInvalidOperation(u"Cannot make a visible window modal");
  FModal = true;
  FModalResult = mrNone;
  SetVisible(true);
  // Ends the show in a destructor, so an action that throws still leaves the form hidden and ready
  // for another ShowModal.
  struct TEnd {
    TForm& F;
    ~TEnd() {
      F.SetVisible(false);
      F.FModal = false;
    }
  } end{*this};
  if (UserActions) UserActions(*this);
  if (FModalResult == mrNone) FModalResult = mrCancel;
  return FModalResult;
}

void TForm::Close() { FModalResult = mrCancel; }

TServiceSlot<TModalDriver>& ModalDriverSlot() {
  static TServiceSlot<TModalDriver> slot(std::make_unique<TModalDriver>());
  return slot;
}

}  // namespace kv::vcl
