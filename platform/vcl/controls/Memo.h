// Text editing controls: TCustomEdit holds a text with a selection (start and length, in
// characters) and edits it as the platform's edit control does: typed or pasted text replaces
// the selection; cut, copy and paste go through the installed clipboard; one level of undo
// (undoing again redoes). Setting Text from code clears the undo. KeyDown delivers a key
// press: OnKeyDown sees it first and may consume it (set Key to 0); Enter (in a memo), Delete
// and Backspace then edit the text. TMemo is the multi-line edit (lines end with CR LF).
// Thread-safety: one thread at a time (the UI thread).
#pragma once

#include "platform/rtl/Events.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/controls/Controls.h"

namespace kv::vcl {

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TCustomEdit : public TControl {
  KV_CLASS(TCustomEdit, TControl)
 public:
  explicit TCustomEdit(TComponent* AOwner) : TControl(AOwner) {}

  const String& GetText() const { return FText; }
  // Replaces the text, puts the caret at its start and clears the undo.
  void SetText(const String& Value);
  Integer GetSelStart() const { return FSelStart; }
  // Places the caret (clamped to the text) with an empty selection.
  void SetSelStart(Integer Value);
  Integer GetSelLength() const { return FSelLength; }
  // Clamped to the text after SelStart.
  void SetSelLength(Integer Value);
  String GetSelText() const;
  // Replaces the selection by Value (undoable); the caret ends after it.
  void SetSelText(const String& Value);
  void SelectAll();
  // Deletes the selected text (undoable).
  void ClearSelection();
  void CutToClipboard();
  void CopyToClipboard();
  // Replaces the selection by the clipboard's text; nothing when it holds none.
  void PasteFromClipboard();
  bool GetCanUndo() const { return FCanUndo; }
  void Undo();
  void ClearUndo() { FCanUndo = false; }
  bool GetReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }

  // The user types Text over the selection.
  void TypeText(const String& Text) { SetSelText(Text); }
  // The user presses Key.
  void KeyDown(Word Key, TShiftState Shift);

  const TNotifyEvent& GetOnChange() const { return FOnChange; }
  void SetOnChange(const TNotifyEvent& Value) { FOnChange = Value; }
  const TKeyEvent& GetOnKeyDown() const { return FOnKeyDown; }
  void SetOnKeyDown(const TKeyEvent& Value) { FOnKeyDown = Value; }

 protected:
  // What Enter does when OnKeyDown left it: nothing in a one-line edit.
  virtual void EnterPressed() {}
  void Changed();
  // Replaces [Start, Start + Length) by Value as one undoable edit.
  void Replace(Integer Start, Integer Length, const String& Value);

 private:
  String FText;
  Integer FSelStart = 0;
  Integer FSelLength = 0;
  String FUndoText;
  Integer FUndoSelStart = 0;
  bool FCanUndo = false;
  bool FReadOnly = false;
  TNotifyEvent FOnChange;
  TKeyEvent FOnKeyDown;
};

class TMemo : public TCustomEdit {
  KV_CLASS(TMemo, TCustomEdit)
 public:
  using TCustomEdit::TCustomEdit;
  TScrollStyle GetScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value) { FScrollBars = Value; }

 protected:
  // A line break replaces the selection.
  void EnterPressed() override { SetSelText(u"\r\n"); }

 private:
  TScrollStyle FScrollBars = TScrollStyle::ssNone;
};

}  // namespace kv::vcl
