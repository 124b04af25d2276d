/*
 * Runs named commands from a shortcut or a direct call and picks the edit control that the
 * standard edit actions work on. A key goes from IsShortCut through FindShortCut to Execute, which
 * prefers the assigned handler and only then asks FindTarget for an object to pass to
 * ExecuteTarget. Edit actions search outward from their list's owner, so without a control of
 * their own they depend on AddAction having set the list pointer.
 */
#include "platform/vcl/controls/ActnList.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/controls/Forms.h"
#include "platform/vcl/controls/Memo.h"

namespace kv::vcl {

TShortCut ShortCut(Word Key, TShiftState Shift) {
  // Only the low byte of Key is kept, so it cannot collide with the modifier bits: key 0x43 with
  // Ctrl gives 0x4043.
  TShortCut s = Key & 0xFF;
  if (Shift.Contains(TShiftStateItem::ssShift)) s |= scShift;
  if (Shift.Contains(TShiftStateItem::ssCtrl)) s |= scCtrl;
  if (Shift.Contains(TShiftStateItem::ssAlt)) s |= scAlt;
  return s;
}

bool TAction::Execute() {
  if (!FEnabled) return false;
  if (FOnExecute) {
    FOnExecute(this);
    return true;
  }
  // No target means the action was not handled, so the caller gets false and ExecuteTarget never
  // sees null.
  TObject* target = FindTarget();
  if (!target) return false;
  ExecuteTarget(target);
  return true;
}

TObject* TEditAction::FindTarget() {
  if (FControl) return FControl;
  TActionList* list = GetActionList();
  if (!list) return nullptr;
  // The nearest form up the owner chain decides; if its active control is not an edit, the cast
  // gives null and Execute returns false.
  for (TComponent* c = list->GetOwner(); c; c = c->GetOwner())
    if (auto* form = dynamic_cast<TForm*>(c)) return dynamic_cast<TCustomEdit*>(form->GetActiveControl());
  return nullptr;
}

// The static_cast in these overrides relies on TEditAction::FindTarget returning nothing but a
// TCustomEdit or null.
void TEditCut::ExecuteTarget(TObject* Target) { static_cast<TCustomEdit*>(Target)->CutToClipboard(); }
void TEditCopy::ExecuteTarget(TObject* Target) { static_cast<TCustomEdit*>(Target)->CopyToClipboard(); }
void TEditPaste::ExecuteTarget(TObject* Target) { static_cast<TCustomEdit*>(Target)->PasteFromClipboard(); }
void TEditSelectAll::ExecuteTarget(TObject* Target) { static_cast<TCustomEdit*>(Target)->SelectAll(); }
void TEditUndo::ExecuteTarget(TObject* Target) { static_cast<TCustomEdit*>(Target)->Undo(); }
void TEditDelete::ExecuteTarget(TObject* Target) { static_cast<TCustomEdit*>(Target)->ClearSelection(); }

TActionList::~TActionList() = default;

void TActionList::AddAction(std::unique_ptr<TAction> Action) {
  if (!Action) return;
  Action->FActionList = this;
  FActions.push_back(std::move(Action));
}

TAction* TActionList::GetAction(Integer Index) const {
  if (Index < 0 || Index >= GetActionCount())
    throw EListError(Format(u"List index out of bounds (%d)", {Index}));
  return FActions[static_cast<size_t>(Index)].get();
}

TAction* TActionList::FindShortCut(TShortCut Key) const {
  // Zero means "no shortcut" and never matches; among duplicates the action added first wins.
  for (const auto& a : FActions)
    if (a->GetShortCut() != 0 && a->GetShortCut() == Key) return a.get();
  return nullptr;
}

bool TActionList::IsShortCut(TShortCut Key) const {
  TAction* a = FindShortCut(Key);
  return a && a->Execute();
}

}  // namespace kv::vcl
