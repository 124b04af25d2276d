/*
 * Drives the path designer dialog as a user would: text is typed into the memo, buttons and
 * actions are run, and the path, the preview pixels and the message dialogs are examined. The memo
 * text and the stored path are separate. The preview draws from the memo, but the path changes
 * only through SetPathData or an OK whose text can be parsed. ShowModal takes a callback that acts
 * while the dialog is open, and returning from it without a button result counts as cancel.
 */
#include "graphics/vcl/KvPathDesigner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/vcl/controls/Clipboard.h"
#include "platform/vcl/controls/Dialogs.h"

namespace kv::gfx::vcl {
namespace {

using namespace kv::vcl;

class PathDesignerTest : public testing::Test {
 protected:
  // Counts the preview's pixels of a colour.
  int Count(TColor Color) const {
    const TBitmap& b = FForm.PaintBox1->GetBitmap();
    int n = 0;
    for (Integer y = 0; y < b.GetHeight(); ++y)
      for (Integer x = 0; x < b.GetWidth(); ++x) n += b.GetPixel(x, y) == Color;
    return n;
  }
  void Type(const String& Text) {
    // Selecting everything first makes the typed text replace the old content instead of adding to
    // it.
    FForm.mmPathData->SelectAll();
    FForm.mmPathData->TypeText(Text);
  }

  // The order matters: the clipboard is installed before the form is built, and the form is
  // destroyed first, so its edit actions find this clipboard throughout.
  TClipboard FClipboard;
  TClipboardScope FClipboardScope{FClipboard};
  TPathDesignerForm FForm{nullptr};
};

TEST_F(PathDesignerTest, Layout) {
  EXPECT_EQ(FForm.GetCaption(), u"Path Designer");
  EXPECT_EQ(FForm.GetClientWidth(), 634);
  EXPECT_EQ(FForm.GetClientHeight(), 451);
  EXPECT_EQ(FForm.GetActiveControl(), FForm.mmPathData);
  EXPECT_EQ(FForm.mmPathData->GetBoundsRect(), (TRect{16, 35, 449, 401}));
  EXPECT_EQ(FForm.PaintBox1->GetParent(), FForm.GroupBox1);
  EXPECT_EQ(FForm.PaintBox1->GetBoundsRect(), FForm.GroupBox1->GetClientRect());
  EXPECT_EQ(FForm.Button3->GetCaption(), u"&Paste");
  EXPECT_EQ(FForm.Button1->GetModalResult(), mrOk);
  EXPECT_EQ(FForm.Button2->GetModalResult(), mrCancel);
  const struct {
    TAction* Action;
    const char16_t* Caption;
    TShortCut Key;
    Integer Image;
    const char16_t* Hint;
  } actions[] = {
      {FForm.EditCut1, u"Cu&t", scCtrl | 'X', 0, u"Cut|Cuts the selection and puts it on the Clipboard"},
      {FForm.EditCopy1, u"&Copy", scCtrl | 'C', 1, u"Copy|Copies the selection and puts it on the Clipboard"},
      {FForm.EditPaste1, u"&Paste", scCtrl | 'V', 2, u"Paste|Inserts Clipboard contents"},
      {FForm.EditSelectAll1, u"Select &All", scCtrl | 'A', -1, u"Select All|Selects the entire document"},
      {FForm.EditUndo1, u"&Undo", scCtrl | 'Z', 3, u"Undo|Reverts the last action"},
      {FForm.EditDelete1, u"&Delete", VK_DELETE, 5, u"Delete|Erases the selection"},
  };
  ASSERT_EQ(FForm.ActionList1->GetActionCount(), 6);
  // A hint holds two texts split by a bar, the short one for the tooltip and the long one for a
  // status line. Image -1 means no image.
  for (const auto& a : actions) {
    EXPECT_EQ(a.Action->GetCaption(), a.Caption);
    EXPECT_EQ(a.Action->GetShortCut(), a.Key);
    EXPECT_EQ(a.Action->GetImageIndex(), a.Image);
    EXPECT_EQ(a.Action->GetHint(), a.Hint);
    EXPECT_EQ(a.Action->GetCategory(), u"Edit");
  }
}

TEST_F(PathDesignerTest, PathDataIsShownInTheMemo) {
  TKvPathData path;
  path.MoveTo({0, 0});
  path.LineTo({10, 10});
  FForm.SetPathData(&path);
  // The memo shows the path's own notation, with a comma inside each point and a space after each
  // one, the last included.
  EXPECT_EQ(FForm.mmPathData->GetText(), u"M0,0 L10,10 ");
  EXPECT_EQ(path.GetCount(), 2);  // the caller's path is copied, not taken
  EXPECT_NE(FForm.GetPathData(), &path);
  EXPECT_GE(FForm.PaintBox1->GetPaintCount(), 1);
}

TEST_F(PathDesignerTest, OkParsesAndNormalisesTheMemo) {
  const TModalResult r = FForm.ShowModal([this](TForm&) {
    Type(u"M0 0 L 10 10");
    FForm.Button1->Click();
  });
  EXPECT_EQ(r, mrOk);
  ASSERT_EQ(FForm.GetPathData()->GetCount(), 2);
  EXPECT_EQ(FForm.GetPathData()->GetPoint(1).Point, (TPointF{10, 10}));
  EXPECT_EQ(FForm.mmPathData->GetText(), u"M0,0 L10,10 ");
}

// OK with text the parser refuses whole never raises out of ShowModal: the dialog stays open
// and says why, the path keeps what it held, and mended text is taken by the next OK.
TEST_F(PathDesignerTest, OkWithUnreadableTextKeepsTheDialogOpenAndSaysWhy) {
  TRecordingMessageDialogs Dialogs;
  TMessageDialogScope DialogScope(Dialogs);
  TKvPathData Path;
  Path.SetPathString(u"M1,2 L3,4");
  FForm.SetPathData(&Path);
  // Each text is well formed but has a number beyond the range of a Single, which ends near
  // 3.4e38. The value 3.5e38 is just past that limit, and -1e40 tries the negative side.
  for (const char16_t* Text : {u"M0,0 L1e39,0", u"M0 0 L 5 -1e40", u"M0,0 L3.5e38,1"}) {
    SCOPED_TRACE(StringToUtf8(Text));
    // Requests pile up in the recorder, so it is emptied on each pass to let the count of one
    // below hold.
    Dialogs.Clear();
    TModalResult Result = mrNone;
    EXPECT_NO_THROW(Result = FForm.ShowModal([this, Text](TForm&) {
      Type(Text);
      FForm.Button1->Click();
      EXPECT_EQ(FForm.GetModalResult(), mrNone);  // still open
      EXPECT_EQ(FForm.mmPathData->GetText(), Text);
    }));
    EXPECT_EQ(Result, mrCancel);  // the user then closed it
    EXPECT_EQ(FForm.GetPathData()->GetPathString(), u"M1,2 L3,4 ");
    const auto Requests = Dialogs.Requests();
    ASSERT_EQ(Requests.size(), 1u);
    EXPECT_EQ(Requests[0].DlgType, TMsgDlgType::mtError);
    EXPECT_NE(Requests[0].Msg.find(u"not a finite single-precision value"), String::npos);
  }
  // Both attempts happen in one showing. The first OK is refused and leaves the dialog open; the
  // second has 1e30, which fits a Single, and closes it with mrOk.
  const TModalResult Mended = FForm.ShowModal([this](TForm&) {
    Type(u"M0,0 L1e39,0");
    FForm.Button1->Click();
    Type(u"M0,0 L1e30,0");
    FForm.Button1->Click();
  });
  EXPECT_EQ(Mended, mrOk);
  EXPECT_EQ(FForm.GetPathData()->GetPoint(1).Point, (TPointF{1e30f, 0}));
}

TEST_F(PathDesignerTest, CancelKeepsThePath) {
  TKvPathData path;
  path.SetPathString(u"M1,2 L3,4");
  FForm.SetPathData(&path);
  const TModalResult r = FForm.ShowModal([this](TForm&) {
    Type(u"M9 9 L 20 20 L 30 0");
    FForm.Button2->Click();
  });
  EXPECT_EQ(r, mrCancel);
  EXPECT_EQ(FForm.GetPathData()->GetPathString(), u"M1,2 L3,4 ");
  // Closing the window without a button is a cancel too.
  EXPECT_EQ(FForm.ShowModal([this](TForm&) { Type(u"M5 5 L 6 6"); }), mrCancel);
  EXPECT_EQ(FForm.GetPathData()->GetPathString(), u"M1,2 L3,4 ");
}

TEST_F(PathDesignerTest, TheDriverActsWhenNoActionsAreGiven) {
  TCallbackModalDriver driver([this](TForm& Form) {
    EXPECT_EQ(&Form, &FForm);
    Type(u"M0 0 L 5 5");
    FForm.Button1->Click();
  });
  // The driver stands in for the callback, so it must be installed before ShowModal is called
  // without one. The scope removes it when the test ends.
  TModalDriverScope scope(driver);
  EXPECT_EQ(FForm.ShowModal(), mrOk);
  EXPECT_EQ(FForm.GetPathData()->GetCount(), 2);
}

TEST_F(PathDesignerTest, PreviewDrawsTheMemoText) {
  Type(u"M0 0 L 100 0 L 100 100 L 0 100 Z");
  FForm.PaintBox1->Refresh();
  const TBitmap& b = FForm.PaintBox1->GetBitmap();
  ASSERT_EQ(b.GetWidth(), 159);
  ASSERT_EQ(b.GetHeight(), 160);
  // The 100 by 100 square is stretched to the whole 159 by 160 preview, so its middle falls near
  // 80, 80 and its left edge on column 0.
  EXPECT_EQ(b.GetPixel(80, 80), clGray);  // filled
  EXPECT_EQ(b.GetPixel(0, 80), clBlack);   // outlined
  // Of 25440 pixels more than 22500 must be gray, which leaves room for the outline.
  EXPECT_GT(Count(clGray), 150 * 150);
  // The preview renders to PNG.
  const auto file = std::filesystem::path(testing::TempDir()) / ("kv_path_preview_" + std::to_string(getpid()) + ".png");
  // The process id in the file name keeps test runs that go on at the same time from overwriting
  // each other's image.
  b.SaveToFile(Utf8ToString(file.string()));
  TBitmap back;
  back.LoadFromFile(Utf8ToString(file.string()));
  EXPECT_EQ(back.GetPixel(80, 80), clGray);
  std::filesystem::remove(file);
  // The path itself is untouched until OK.
  EXPECT_EQ(FForm.GetPathData()->GetCount(), 0);
}

TEST_F(PathDesignerTest, AHorizontalPathIsALineAcrossThePreview) {
  Type(u"M0 10 L 50 10");
  FForm.PaintBox1->Refresh();
  const TBitmap& b = FForm.PaintBox1->GetBitmap();
  // The path has no height to scale. Its y of 10 is moved to row 0, and its 50 units of width are
  // stretched over the 159 columns.
  for (Integer x : {0, 40, 80, 120, 157}) EXPECT_EQ(b.GetPixel(x, 0), clBlack) << x;
  EXPECT_EQ(Count(clBlack), b.GetWidth());  // from the left edge to the right one (excluded)
}

TEST_F(PathDesignerTest, EmptyOrMalformedTextDrawsNothingAndNeverRaises) {
  for (const char16_t* text : {u"", u"M5 5", u"garbage", u"M0 0 L 1e39 5", u"Z Z Z", u"M0 0 C 1 1"}) {
    Type(text);
    EXPECT_NO_THROW(FForm.PaintBox1->Refresh()) << StringToUtf8(text);
  }
  Type(u"");
  FForm.PaintBox1->Refresh();
  EXPECT_EQ(Count(clWhite), 159 * 160);
  Type(u"M5 5");
  FForm.PaintBox1->Refresh();
  // A single point has no extent and no line, so the preview stays white as it does for empty
  // text.
  EXPECT_EQ(Count(clWhite), 159 * 160);
}

TEST_F(PathDesignerTest, SelectAllSelectsTheWholeText) {
  Type(u"M1,1 L2,2");
  // Moves the caret into the text first, so the full selection seen below must come from the
  // action.
  FForm.mmPathData->SetSelStart(3);
  const Integer before = FForm.PaintBox1->GetPaintCount();
  EXPECT_TRUE(FForm.EditSelectAll1->Execute());
  EXPECT_EQ(FForm.mmPathData->GetText(), u"M1,1 L2,2");
  EXPECT_EQ(FForm.mmPathData->GetSelText(), u"M1,1 L2,2");
  EXPECT_EQ(FForm.PaintBox1->GetPaintCount(), before + 1);
}

TEST_F(PathDesignerTest, EditActionsWorkOnTheMemoThroughTheClipboard) {
  Type(u"M0 0 L 10 10");
  TMemo& memo = *FForm.mmPathData;
  memo.SetSelStart(0);
  memo.SetSelLength(4);
  EXPECT_TRUE(FForm.EditCopy1->Execute());  // standard: acts on the focused memo
  EXPECT_EQ(FClipboard.GetAsText(), u"M0 0");
  // Copying left the selection in place, so the cut takes the same four characters.
  EXPECT_TRUE(FForm.EditCut1->Execute());
  EXPECT_EQ(memo.GetText(), u" L 10 10");
  EXPECT_TRUE(FForm.EditUndo1->Execute());
  EXPECT_EQ(memo.GetText(), u"M0 0 L 10 10");
  // With the caret at the end, after 12 characters, the paste adds M0 0 behind the text. Those
  // four are then selected from position 12 and deleted.
  memo.SetSelStart(static_cast<Integer>(memo.GetText().size()));
  FForm.Button3->Click();  // the Paste button runs its action
  EXPECT_EQ(memo.GetText(), u"M0 0 L 10 10M0 0");
  memo.SetSelStart(12);
  memo.SetSelLength(4);
  EXPECT_TRUE(FForm.EditDelete1->Execute());
  EXPECT_EQ(memo.GetText(), u"M0 0 L 10 10");
  // IsShortCut also runs the action it finds, which is why all 12 characters are selected
  // afterwards.
  EXPECT_TRUE(FForm.ActionList1->IsShortCut(scCtrl | 'A'));
  EXPECT_EQ(memo.GetSelLength(), 12);
}

TEST_F(PathDesignerTest, EnterRepaintsAndStillReachesTheMemo) {
  Type(u"M0 0");
  // Read after typing, so that paints caused by the typing itself are not counted.
  const Integer before = FForm.PaintBox1->GetPaintCount();
  // The handler repaints but must not swallow the key, or the memo would miss its line break.
  FForm.mmPathData->KeyDown(VK_RETURN, {});
  EXPECT_EQ(FForm.PaintBox1->GetPaintCount(), before + 1);
  EXPECT_EQ(FForm.mmPathData->GetText(), u"M0 0\r\n");
}

}  // namespace
}  // namespace kv::gfx::vcl
