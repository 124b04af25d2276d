/*
 * Edits a text with a selection and one step of undo. Typing, pasting, cutting and the delete keys
 * all end in Replace, which saves the old text, moves the caret and fires OnChange. SetText and
 * Undo change the text on their own paths. The selection is kept inside the text, since substr and
 * replace need a start within it.
 */
#include "platform/vcl/controls/Memo.h"

#include <algorithm>

#include "platform/vcl/controls/Clipboard.h"

namespace kv::vcl {

void TCustomEdit::Changed() {
  if (FOnChange) FOnChange(this);
}

void TCustomEdit::SetText(const String& Value) {
  // Undo and selection are reset even when the text is equal, but OnChange fires just for a real
  // change.
  FCanUndo = false;
  FSelStart = 0;
  FSelLength = 0;
  if (Value == FText) return;
  FText = Value;
  Changed();
}

void TCustomEdit::SetSelStart(Integer Value) {
  FSelStart = std::clamp<Integer>(Value, 0, static_cast<Integer>(FText.size()));
  FSelLength = 0;
}

void TCustomEdit::SetSelLength(Integer Value) {
  // Depends on FSelStart, so set the start first: with 10 characters and start 7, a length of 5
  // becomes 3.
  FSelLength = std::clamp<Integer>(Value, 0, static_cast<Integer>(FText.size()) - FSelStart);
}

String TCustomEdit::GetSelText() const {
  return FText.substr(static_cast<size_t>(FSelStart), static_cast<size_t>(FSelLength));
}

void TCustomEdit::Replace(Integer Start, Integer Length, const String& Value) {
  if (FReadOnly) return;
  if (Length == 0 && Value.empty()) return;
  FUndoText = FText;
  FUndoSelStart = FSelStart;
  FCanUndo = true;
  FText.replace(static_cast<size_t>(Start), static_cast<size_t>(Length), Value);
  FSelStart = Start + static_cast<Integer>(Value.size());
  FSelLength = 0;
  Changed();
}

void TCustomEdit::SetSelText(const String& Value) { Replace(FSelStart, FSelLength, Value); }

void TCustomEdit::SelectAll() {
  FSelStart = 0;
  FSelLength = static_cast<Integer>(FText.size());
}

void TCustomEdit::ClearSelection() { SetSelText(String()); }

void TCustomEdit::CopyToClipboard() {
  if (FSelLength > 0) Clipboard().SetAsText(GetSelText());
}

void TCustomEdit::CutToClipboard() {
  // Without this test a read-only control would still overwrite the clipboard, as only the
  // deletion is refused in Replace.
  if (FReadOnly) return;
  CopyToClipboard();
  ClearSelection();
}

void TCustomEdit::PasteFromClipboard() {
  if (Clipboard().HasText()) SetSelText(Clipboard().GetAsText());
}

void TCustomEdit::Undo() {
  if (!FCanUndo || FReadOnly) return;
  // Swapping keeps the undone text, and FCanUndo stays true, so the next Undo brings it back.
  std::swap(FText, FUndoText);
  const Integer sel = FSelStart;
  FSelStart = std::min<Integer>(FUndoSelStart, static_cast<Integer>(FText.size()));
  FSelLength = 0;
  FUndoSelStart = sel;
  Changed();
}

void TCustomEdit::KeyDown(Word Key, TShiftState Shift) {
  if (FOnKeyDown) FOnKeyDown(this, Key, Shift);
  switch (Key) {
    case VK_RETURN:
      EnterPressed();
      break;
    case VK_DELETE:
      if (FSelLength > 0) ClearSelection();
      else if (FSelStart < static_cast<Integer>(FText.size())) Replace(FSelStart, 1, String());
      break;
    case VK_BACK:
      if (FSelLength > 0) ClearSelection();
      else if (FSelStart > 0) Replace(FSelStart - 1, 1, String());
      break;
    default:
      break;
  }
}

}  // namespace kv::vcl
