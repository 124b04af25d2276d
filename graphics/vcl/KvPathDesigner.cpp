/*
 * Builds the path dialog in code and moves a path between its text form in mmPathData and the
 * form's own TKvPathData. SetPathData changes the path, whose notification reaches PathChanged,
 * which writes the text to the memo and repaints. In the other direction Button1Click parses the
 * memo into the path. The preview takes neither route: PaintBox1Paint parses the memo again into a
 * temporary path at each paint, so half-typed text can be shown without touching the stored path.
 * The edit handlers change the memo first and then call Change, because the paint reads the memo.
 */
#include "graphics/vcl/KvPathDesigner.h"

#include <algorithm>
#include <cmath>

#include "graphics/model/KvGraphicsGeometry.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/controls/Dialogs.h"

namespace kv::gfx::vcl {

using namespace kv::vcl;

namespace {

// Makes a component owned by Owner; the owner frees it.
template <class T>
T* Make(TComponent* Owner) {
  return kv::New<T>(Owner).release();
}

// Makes an action without an owner, hands it to List and fills in the pointer that Add returns. An
// Image of -1 means no image. In Hint the part before the bar is the short hint and the part after
// it the long one.
template <class T>
T* MakeAction(TActionList* List, const char16_t* Name, const char16_t* Caption, TShortCut Key, Integer Image,
              const char16_t* Hint) {
  T* a = List->Add(kv::New<T>(nullptr));
  a->SetName(Name);
  a->SetCategory(u"Edit");
  a->SetCaption(Caption);
  a->SetShortCut(Key);
  a->SetImageIndex(Image);
  a->SetHint(Hint);
  return a;
}

// Key must be an upper-case letter, since the key codes of letters equal their upper-case
// characters: 'X' is 0x58, the X key, while 'x' is 0x78, which is F9.
TShortCut Ctrl(char Key) { return ShortCut(static_cast<Word>(Key), {TShiftStateItem::ssCtrl}); }

// True when every point of Path is a finite number the canvas can hold (text such as "1e39"
// parses to an infinity); the preview draws nothing otherwise, so it never raises.
bool Drawable(const TKvPathData& Path) {
  // 2^28 is 268435456, well inside the 32-bit integer range, so a coordinate of 200000000 passes
  // and 300000000 does not. An empty path passes too, as there is no point to fail.
  constexpr double Limit = 1 << 28;
  return std::all_of(Path.Points().begin(), Path.Points().end(), [](const TKvPathPoint& pt) {
    return std::isfinite(pt.Point.X) && std::isfinite(pt.Point.Y) && std::fabs(pt.Point.X) <= Limit &&
           std::fabs(pt.Point.Y) <= Limit;
  });
}

}  // namespace

// Members are initialised in the order the class declares them, whatever the order here, so
// ActionList1 must stay declared before the actions that MakeAction adds to it.
TPathDesignerForm::TPathDesignerForm(TComponent* AOwner)
    : TForm(AOwner),
      Bevel1(Make<TBevel>(this)),
      Label1(Make<TLabel>(this)),
      mmPathData(Make<TMemo>(this)),
      GroupBox1(Make<TGroupBox>(this)),
      PaintBox1(Make<TPaintBox>(this)),
      Button1(Make<TButton>(this)),
      Button2(Make<TButton>(this)),
      Button3(Make<TButton>(this)),
      ActionList1(Make<TActionList>(this)),
      EditCut1(MakeAction<TEditCut>(ActionList1, u"EditCut1", u"Cu&t", Ctrl('X'), 0,
                                    u"Cut|Cuts the selection and puts it on the Clipboard")),
      EditCopy1(MakeAction<TEditCopy>(ActionList1, u"EditCopy1", u"&Copy", Ctrl('C'), 1,
                                      u"Copy|Copies the selection and puts it on the Clipboard")),
      EditPaste1(MakeAction<TEditPaste>(ActionList1, u"EditPaste1", u"&Paste", Ctrl('V'), 2,
                                        u"Paste|Inserts Clipboard contents")),
      EditSelectAll1(MakeAction<TEditSelectAll>(ActionList1, u"EditSelectAll1", u"Select &All", Ctrl('A'), -1,
                                                u"Select All|Selects the entire document")),
      EditUndo1(MakeAction<TEditUndo>(ActionList1, u"EditUndo1", u"&Undo", Ctrl('Z'), 3,
                                      u"Undo|Reverts the last action")),
      EditDelete1(MakeAction<TEditDelete>(ActionList1, u"EditDelete1", u"&Delete", VK_DELETE, 5,
                                          u"Delete|Erases the selection")) {
  SetName(u"PathDesignerForm");
  SetCaption(u"Path Designer");
  SetClientSize(634, 451);
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetPosition(TPosition::poScreenCenter);
  GetFont()->SetName(u"Tahoma");
  GetFont()->SetHeight(-11);
  SetShowHint(true);

  // Gives a control its name, parent, bounds and the form's font. The form's font has to be set up
  // before the first call, as it is handed on here.
  auto place = [this](TControl* C, const char16_t* Name, TControl* Parent, Integer L, Integer T, Integer W,
                      Integer H) {
    C->SetName(Name);
    C->SetParent(Parent);
    C->SetBounds(L, T, W, H);
    C->SetFont(GetFont());
  };
  place(Bevel1, u"Bevel1", this, 8, 8, 449, 404);
  place(Label1, u"Label1", this, 16, 16, 169, 13);
  Label1->SetCaption(u"&Type Path Data (like SVG or XAML):");
  place(mmPathData, u"mmPathData", this, 16, 35, 433, 366);
  mmPathData->SetScrollBars(TScrollStyle::ssVertical);
  mmPathData->SetOnKeyDown(TKeyEvent::Bind(this, &TPathDesignerForm::mmPathDataKeyDown));
  place(GroupBox1, u"GroupBox1", this, 463, 16, 163, 177);
  GroupBox1->SetCaption(u"Preview");
  // The empty bounds do not matter: alClient makes the paint box fill the group box.
  place(PaintBox1, u"PaintBox1", GroupBox1, 0, 0, 0, 0);
  PaintBox1->SetAlign(TAlign::alClient);
  PaintBox1->SetOnPaint(TNotifyEvent::Bind(this, &TPathDesignerForm::PaintBox1Paint));
  place(Button1, u"Button1", this, 8, 418, 75, 25);
  Button1->SetCaption(u"&OK");
  Button1->SetDefault(true);
  Button1->SetModalResult(mrOk);
  Button1->SetOnClick(TNotifyEvent::Bind(this, &TPathDesignerForm::Button1Click));
  place(Button2, u"Button2", this, 89, 418, 75, 25);
  Button2->SetCaption(u"&Cancel");
  Button2->SetCancel(true);
  Button2->SetModalResult(mrCancel);
  place(Button3, u"Button3", this, 170, 418, 75, 25);
  // The button takes its caption and its click from the action, so pressing it runs
  // EditPaste1Execute just as Ctrl+V does.
  Button3->SetAction(EditPaste1);
  ActionList1->SetName(u"ActionList1");
  // An assigned OnExecute runs in place of a standard action's own work, so each of these handlers
  // has to do the edit on the memo itself.
  EditCut1->SetOnExecute(TNotifyEvent::Bind(this, &TPathDesignerForm::EditCut1Execute));
  EditPaste1->SetOnExecute(TNotifyEvent::Bind(this, &TPathDesignerForm::EditPaste1Execute));
  EditSelectAll1->SetOnExecute(TNotifyEvent::Bind(this, &TPathDesignerForm::EditSelectAll1Execute));
  EditUndo1->SetOnExecute(TNotifyEvent::Bind(this, &TPathDesignerForm::EditUndo1Execute));
  SetActiveControl(mmPathData);

  // The path comes last because its handler, PathChanged, writes to mmPathData and repaints
  // PaintBox1; both must exist before a notification can arrive.
  FPathData = std::make_unique<TKvPathData>();
  FPathData->SetOnChanged(TNotifyEvent::Bind(this, &TPathDesignerForm::PathChanged));
}

// The path goes before the base class frees the controls that PathChanged uses.
TPathDesignerForm::~TPathDesignerForm() { FPathData.reset(); }

// Only the path is touched here; the memo and the preview follow through PathChanged.
void TPathDesignerForm::SetPathData(TKvPathData* Value) {
  if (Value) FPathData->Assign(Value);
  else FPathData->Clear();
}

void TPathDesignerForm::Change() { PaintBox1->Refresh(); }

// The memo text is replaced before the repaint, because PaintBox1Paint draws what the memo holds
// and not FPathData.
void TPathDesignerForm::PathChanged(TObject* /*Sender*/) {
  mmPathData->SetText(FPathData->GetPathString());
  Change();
}

// The button's mrOk is already the form's result when this handler runs, so a successful parse
// needs nothing more, and a refused text has to reset the result to keep the dialog open.
void TPathDesignerForm::Button1Click(TObject* /*Sender*/) {
  try {
    FPathData->SetPathString(mmPathData->GetText());
  } catch (const EConvertError& E) {
    // Text the parser refuses whole (a number no single can hold): the dialog stays open with
    // the text as typed, says why, and the path keeps what it held.
    SetModalResult(mrNone);
    MessageDlg(E.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}, 0);
  }
}

void TPathDesignerForm::EditCut1Execute(TObject* /*Sender*/) {
  mmPathData->CutToClipboard();
  Change();
}

void TPathDesignerForm::EditPaste1Execute(TObject* /*Sender*/) {
  mmPathData->PasteFromClipboard();
  Change();
}

void TPathDesignerForm::EditSelectAll1Execute(TObject* /*Sender*/) {
  mmPathData->SelectAll();
  Change();
}

void TPathDesignerForm::EditUndo1Execute(TObject* /*Sender*/) {
  mmPathData->Undo();
  Change();
}

// Enter redraws the preview on demand. Key is left as it is, so the memo still receives it.
void TPathDesignerForm::mmPathDataKeyDown(TObject* /*Sender*/, Word& Key, TShiftState /*Shift*/) {
  if (Key == VK_RETURN) Change();
}

// Parses into a local path with no change handler, so painting can neither alter FPathData nor
// rewrite the text while the user is typing.
void TPathDesignerForm::PaintBox1Paint(TObject* /*Sender*/) {
  TCanvas& canvas = *PaintBox1->GetCanvas();
  canvas.GetBrush()->SetColor(clGray);
  canvas.GetBrush()->SetStyle(TBrushStyle::bsSolid);
  canvas.GetPen()->SetColor(clBlack);
  TKvPathData preview;
  try {
    preview.SetPathString(mmPathData->GetText());
  } catch (const EConvertError&) {
    return;  // a number beyond the single range in the text being edited: nothing to show
  }
  preview.FitToRect(RectToKvRect(PaintBox1->GetClientRect()));
  // Tested after the fit, since the fitted coordinates are the ones that reach the canvas.
  if (!Drawable(preview)) return;
  // Filled first, so that the black outline stays visible on top of the grey area.
  preview.FillPath(&canvas, 1);
  preview.DrawPath(&canvas, 1);
}

}  // namespace kv::gfx::vcl
