// TPathDesignerForm: a modal dialog in which the user types a path string and sees it drawn
// in a small preview. The caller hands it a path through SetPathData (the memo then shows the
// path's text), shows it modally and, when the result is mrOk, copies GetPathData back. The
// preview draws the memo's current text at each repaint; only OK parses the memo into the
// path (whose change notification then writes the normalised text back to the memo). Cancel
// leaves the path as it was set. Malformed text never raises: the parser keeps what it can
// read, and the preview shows that. Text the parser refuses whole (a number beyond the single
// range, such as 1e39) keeps the dialog open on OK: an error message says why, the memo keeps
// the text for mending and the path stays as it was.
//
// The controls are those of the dialog's layout (client 634 x 451, "Path Designer"): the memo
// mmPathData, the preview PaintBox1 in GroupBox1, the OK, Cancel and Paste buttons and
// ActionList1 with the six edit actions (cut, copy, paste, select all, undo, delete). "Select
// All" selects the whole text of the memo.
// Thread-safety: one thread at a time (the UI thread).
#pragma once

#include <memory>

#include "graphics/model/KvGraphicsPathData.h"
#include "platform/vcl/controls/ActnList.h"
#include "platform/vcl/controls/ExtCtrls.h"
#include "platform/vcl/controls/Forms.h"
#include "platform/vcl/controls/Memo.h"
#include "platform/vcl/controls/StdCtrls.h"

namespace kv::gfx::vcl {

class TPathDesignerForm : public kv::vcl::TForm {
  KV_CLASS(TPathDesignerForm, kv::vcl::TForm)
 public:
  explicit TPathDesignerForm(TComponent* AOwner);
  ~TPathDesignerForm() override;

  // The form's own path.
  TKvPathData* GetPathData() const { return FPathData.get(); }
  // Copies Value into the form's path (nil empties it); the caller keeps Value.
  void SetPathData(TKvPathData* Value);

  // The controls (owned by the form).
  kv::vcl::TBevel* const Bevel1;
  kv::vcl::TLabel* const Label1;
  kv::vcl::TMemo* const mmPathData;
  kv::vcl::TGroupBox* const GroupBox1;
  kv::vcl::TPaintBox* const PaintBox1;
  kv::vcl::TButton* const Button1;
  kv::vcl::TButton* const Button2;
  kv::vcl::TButton* const Button3;
  kv::vcl::TActionList* const ActionList1;
  kv::vcl::TEditCut* const EditCut1;
  kv::vcl::TEditCopy* const EditCopy1;
  kv::vcl::TEditPaste* const EditPaste1;
  kv::vcl::TEditSelectAll* const EditSelectAll1;
  kv::vcl::TEditUndo* const EditUndo1;
  kv::vcl::TEditDelete* const EditDelete1;

 protected:
  // Repaints the preview at once.
  void Change();
  void PathChanged(TObject* Sender);
  void Button1Click(TObject* Sender);
  void EditCut1Execute(TObject* Sender);
  void EditPaste1Execute(TObject* Sender);
  void EditSelectAll1Execute(TObject* Sender);
  void EditUndo1Execute(TObject* Sender);
  void mmPathDataKeyDown(TObject* Sender, Word& Key, kv::vcl::TShiftState Shift);
  void PaintBox1Paint(TObject* Sender);

 private:
  std::unique_ptr<TKvPathData> FPathData;
};

}  // namespace kv::gfx::vcl
