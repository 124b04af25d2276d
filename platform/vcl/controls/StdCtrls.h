// Standard controls: labels, group boxes, bevels and push buttons. A button's Click sets its
// form's ModalResult to the button's own (ending a modal show when it is not mrNone), then
// runs OnClick or, without one, its action. A button with an action shows the action's
// caption and hint.
// Thread-safety: one thread at a time (the UI thread).
#pragma once

#include "platform/vcl/controls/ActnList.h"
#include "platform/vcl/controls/Controls.h"
#include "platform/vcl/controls/ModalResult.h"

namespace kv::vcl {

class TLabel : public TControl {
  KV_CLASS(TLabel, TControl)
 public:
  using TControl::TControl;
};

// A frame with a caption; its client area lies inside the frame, below the caption.
class TGroupBox : public TControl {
  KV_CLASS(TGroupBox, TControl)
 public:
  using TControl::TControl;
  static constexpr Integer FrameWidth = 2;
  static constexpr Integer CaptionHeight = 15;
  TRect GetClientRect() const override;
};

enum class TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };

class TBevel : public TControl {
  KV_CLASS(TBevel, TControl)
 public:
  using TControl::TControl;
  TBevelShape GetShape() const { return FShape; }
  void SetShape(TBevelShape Value) { FShape = Value; }

 private:
  TBevelShape FShape = TBevelShape::bsBox;
};

class TButton : public TControl {
  KV_CLASS(TButton, TControl)
 public:
  using TControl::TControl;
  TModalResult GetModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult Value) { FModalResult = Value; }
  // The button Enter presses on its form.
  bool GetDefault() const { return FDefault; }
  void SetDefault(bool Value) { FDefault = Value; }
  // The button Escape presses on its form.
  bool GetCancel() const { return FCancel; }
  void SetCancel(bool Value) { FCancel = Value; }
  TAction* GetAction() const { return FAction; }
  // Takes the action's caption and hint. The action must outlive the button.
  void SetAction(TAction* Value);
  void Click() override;

 private:
  TModalResult FModalResult = mrNone;
  bool FDefault = false;
  bool FCancel = false;
  TAction* FAction = nullptr;
};

}  // namespace kv::vcl
