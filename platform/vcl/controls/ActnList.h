// Actions: named commands with a caption, category, hint, shortcut and image index that
// buttons and menu items run. Execute runs OnExecute when it is assigned; otherwise an action
// that knows a target acts on it. The standard edit actions (cut, copy, paste, select all,
// undo, delete) act on their Control when one is set, else on the edit control that has the
// focus on the action list's form. TActionList owns its actions.
// Thread-safety: one thread at a time (the UI thread).
#pragma once

#include <memory>
#include <vector>

#include "platform/rtl/Components.h"
#include "platform/rtl/Events.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/controls/Controls.h"

namespace kv::vcl {

class TActionList;
class TCustomEdit;

using TShortCut = Word;
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;
// Key with the modifier bits of Shift.
TShortCut ShortCut(Word Key, TShiftState Shift);

class TAction : public TComponent {
  KV_CLASS(TAction, TComponent)
 public:
  explicit TAction(TComponent* AOwner) : TComponent(AOwner) {}

  const String& GetCaption() const { return FCaption; }
  void SetCaption(const String& Value) { FCaption = Value; }
  const String& GetCategory() const { return FCategory; }
  void SetCategory(const String& Value) { FCategory = Value; }
  const String& GetHint() const { return FHint; }
  void SetHint(const String& Value) { FHint = Value; }
  Integer GetImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value) { FImageIndex = Value; }
  TShortCut GetShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut Value) { FShortCut = Value; }
  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }
  const TNotifyEvent& GetOnExecute() const { return FOnExecute; }
  void SetOnExecute(const TNotifyEvent& Value) { FOnExecute = Value; }
  TActionList* GetActionList() const { return FActionList; }

  // Runs the action; false when it is disabled or nothing handled it.
  virtual bool Execute();

 protected:
  // The target the action acts on without a handler (nil: none).
  virtual TObject* FindTarget() { return nullptr; }
  virtual void ExecuteTarget(TObject* /*Target*/) {}

 private:
  friend class TActionList;
  String FCaption;
  String FCategory;
  String FHint;
  Integer FImageIndex = -1;
  TShortCut FShortCut = 0;
  bool FEnabled = true;
  TNotifyEvent FOnExecute;
  TActionList* FActionList = nullptr;
};

// Base of the standard edit actions.
class TEditAction : public TAction {
  KV_CLASS(TEditAction, TAction)
 public:
  using TAction::TAction;
  // The edit control acted on regardless of the focus (nil: the focused one).
  TCustomEdit* GetControl() const { return FControl; }
  void SetControl(TCustomEdit* Value) { FControl = Value; }

 protected:
  TObject* FindTarget() override;

 private:
  TCustomEdit* FControl = nullptr;
};

#define KV_EDIT_ACTION(Name)                               \
  class Name : public TEditAction {                        \
    KV_CLASS(Name, TEditAction)                            \
   public:                                                 \
    using TEditAction::TEditAction;                        \
                                                           \
   protected:                                              \
    void ExecuteTarget(TObject* Target) override;          \
  }
KV_EDIT_ACTION(TEditCut);
KV_EDIT_ACTION(TEditCopy);
KV_EDIT_ACTION(TEditPaste);
KV_EDIT_ACTION(TEditSelectAll);
KV_EDIT_ACTION(TEditUndo);
KV_EDIT_ACTION(TEditDelete);
#undef KV_EDIT_ACTION

class TActionList : public TComponent {
  KV_CLASS(TActionList, TComponent)
 public:
  explicit TActionList(TComponent* AOwner) : TComponent(AOwner) {}
  ~TActionList() override;
  // Takes Action into the list and returns it.
  template <class T>
  T* Add(std::unique_ptr<T> Action) {
    T* a = Action.get();
    AddAction(std::unique_ptr<TAction>(Action.release()));
    return a;
  }
  Integer GetActionCount() const { return static_cast<Integer>(FActions.size()); }
  TAction* GetAction(Integer Index) const;
  // The action with this shortcut, or nil.
  TAction* FindShortCut(TShortCut Key) const;
  // Runs the action with this shortcut; false when there is none or it did nothing.
  bool IsShortCut(TShortCut Key) const;

 private:
  void AddAction(std::unique_ptr<TAction> Action);
  std::vector<std::unique_ptr<TAction>> FActions;
};

}  // namespace kv::vcl
