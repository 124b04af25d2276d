// TForm: a top-level control shown modally. There is no message loop: ShowModal hands the
// form to the user's actions (a callback that clicks buttons, types into memos and so on;
// by default the installed modal driver) and returns the modal result they left. A form
// whose actions end without a result was closed by the user (mrCancel), as closing a window
// from its title bar answers.
// Thread-safety: one thread at a time (the UI thread).
#pragma once

#include <functional>

#include "platform/vcl/controls/Controls.h"
#include "platform/vcl/controls/ModalResult.h"
#include "platform/vcl/controls/ServiceSlot.h"

namespace kv::vcl {

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum class TPosition { poDesigned, poDefault, poScreenCenter, poMainFormCenter, poOwnerFormCenter };

// What the user does while a form is shown modally.
using TModalActions = std::function<void(TForm& Form)>;

class TForm : public TControl {
  KV_CLASS(TForm, TControl)
 public:
  explicit TForm(TComponent* AOwner);

  TModalResult GetModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult Value) { FModalResult = Value; }
  TControl* GetActiveControl() const { return FActiveControl; }
  // The control with the keyboard focus; it must be placed on this form (or be nil).
  void SetActiveControl(TControl* Value);
  TFormBorderStyle GetBorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle Value) { FBorderStyle = Value; }
  TPosition GetPosition() const { return FPosition; }
  void SetPosition(TPosition Value) { FPosition = Value; }
  // True while ShowModal runs.
  bool IsModal() const { return FModal; }

  // Shows the form modally with the installed driver's actions, or with UserActions.
  // EInvalidOperation "Cannot make a visible window modal" while it already is modal.
  TModalResult ShowModal();
  TModalResult ShowModal(const TModalActions& UserActions);
  // Ends a modal show with mrCancel.
  void Close();

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TModalResult FModalResult = mrNone;
  TControl* FActiveControl = nullptr;
  TFormBorderStyle FBorderStyle = TFormBorderStyle::bsSizeable;
  TPosition FPosition = TPosition::poDesigned;
  bool FModal = false;
};

// The driver that acts for the user when ShowModal is called without actions. The default
// does nothing (the user closes the form).
class TModalDriver {
 public:
  TModalDriver() = default;
  TModalDriver(const TModalDriver&) = delete;
  TModalDriver& operator=(const TModalDriver&) = delete;
  virtual ~TModalDriver() = default;
  virtual void Run(TForm& /*Form*/) {}
};

// A driver that runs the given actions for every form.
class TCallbackModalDriver : public TModalDriver {
 public:
  explicit TCallbackModalDriver(TModalActions Actions) : FActions(std::move(Actions)) {}
  void Run(TForm& Form) override {
    if (FActions) FActions(Form);
  }

 private:
  TModalActions FActions;
};

TServiceSlot<TModalDriver>& ModalDriverSlot();
class TModalDriverScope : public TServiceScope<TModalDriver> {
 public:
  explicit TModalDriverScope(TModalDriver& Driver) : TServiceScope(ModalDriverSlot(), Driver) {}
};

}  // namespace kv::vcl
