// TControl: the base of the headless controls. A control is a component (its owner, usually
// the form, frees it) placed in a parent control, with a bounds rectangle in the parent's
// client coordinates, visibility, an enabled state, a caption, a hint, a font and a click
// handler. A control aligned alClient fills its parent's client area and follows it.
// There is no display: what a control shows is its state, and painting controls draw on
// canvases that tests can read.
// Thread-safety: one thread at a time (the UI thread).
#pragma once

#include <memory>
#include <vector>

#include "platform/rtl/Components.h"
#include "platform/rtl/Events.h"
#include "platform/rtl/Geometry.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/GraphicsObjects.h"

namespace kv::vcl {

class TForm;

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// Shift state of key and mouse events.
enum class TShiftStateItem { ssShift, ssAlt, ssCtrl };
using TShiftState = TSet<TShiftStateItem>;

// Virtual key codes the controls react to.
inline constexpr Word VK_BACK = 8;
inline constexpr Word VK_RETURN = 13;
inline constexpr Word VK_DELETE = 46;

using TKeyEvent = TEvent<void(TObject* Sender, Word& Key, TShiftState Shift)>;

class TControl : public TComponent {
  KV_CLASS(TControl, TComponent)
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  // Placing: the control leaves its old parent's list and joins the new one's (nil: none).
  TControl* GetParent() const { return FParent; }
  void SetParent(TControl* Value);
  Integer GetControlCount() const { return static_cast<Integer>(FControls.size()); }
  TControl* GetControl(Integer Index) const;
  // The form the control is placed on (itself for a form), or nil.
  TForm* GetParentForm();

  Integer GetLeft() const { return FLeft; }
  Integer GetTop() const { return FTop; }
  Integer GetWidth() const { return FWidth; }
  Integer GetHeight() const { return FHeight; }
  void SetLeft(Integer Value) { SetBounds(Value, FTop, FWidth, FHeight); }
  void SetTop(Integer Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
  void SetWidth(Integer Value) { SetBounds(FLeft, FTop, Value, FHeight); }
  void SetHeight(Integer Value) { SetBounds(FLeft, FTop, FWidth, Value); }
  // Negative sizes become 0. Children aligned alClient follow.
  virtual void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight);
  TRect GetBoundsRect() const { return TRect{FLeft, FTop, FLeft + FWidth, FTop + FHeight}; }
  void SetBoundsRect(const TRect& R) { SetBounds(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top); }
  // The area children are placed in, in the control's own coordinates.
  virtual TRect GetClientRect() const { return TRect{0, 0, FWidth, FHeight}; }
  Integer GetClientWidth() const { return GetClientRect().Right - GetClientRect().Left; }
  Integer GetClientHeight() const { return GetClientRect().Bottom - GetClientRect().Top; }
  // Sets the client area's size (the bounds grow by the frame).
  void SetClientSize(Integer AWidth, Integer AHeight);
  TAlign GetAlign() const { return FAlign; }
  void SetAlign(TAlign Value);

  bool GetVisible() const { return FVisible; }
  virtual void SetVisible(bool Value) { FVisible = Value; }
  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }
  const String& GetCaption() const { return FCaption; }
  virtual void SetCaption(const String& Value) { FCaption = Value; }
  const String& GetHint() const { return FHint; }
  void SetHint(const String& Value) { FHint = Value; }
  bool GetShowHint() const { return FShowHint; }
  void SetShowHint(bool Value) { FShowHint = Value; }
  TFont* GetFont() const { return FFont.get(); }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  const TNotifyEvent& GetOnClick() const { return FOnClick; }
  void SetOnClick(const TNotifyEvent& Value) { FOnClick = Value; }

  // The user clicks the control: OnClick when it is enabled.
  virtual void Click();

 protected:
  // Places the alClient children in the client area.
  void Realign();

 private:
  TControl* FParent = nullptr;
  std::vector<TControl*> FControls;  // placed here, owned by their owners
  Integer FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  TAlign FAlign = TAlign::alNone;
  bool FVisible = true;
  bool FEnabled = true;
  bool FShowHint = false;
  String FCaption;
  String FHint;
  std::unique_ptr<TFont> FFont;
  TNotifyEvent FOnClick;
};

}  // namespace kv::vcl
