/*
 * Takes forms, buttons, memos and hint windows through their life from plain code, with Click,
 * TypeText and KeyDown in place of a user. Owning and placing are separate: the owner given to New
 * frees a control, while SetParent decides where it sits. ShowModal runs a callback that acts as
 * the user while the form is up.
 */
#include <gtest/gtest.h>

#include "platform/vcl/controls/Forms.h"
#include "platform/vcl/controls/HintWindow.h"
#include "platform/vcl/controls/Memo.h"
#include "platform/vcl/controls/Screen.h"
#include "platform/vcl/controls/StdCtrls.h"
#include "platform/vcl/controls/WinTypes.h"

namespace kv::vcl {
namespace {

static_assert(sizeof(HWND) == sizeof(void*) && sizeof(DWORD_PTR) == sizeof(void*) && sizeof(HKEY) == sizeof(void*),
              "handles and their data are pointer-sized");

TEST(ControlsTest, OwnerFreesPlacedControlsAndClientAlignFollows) {
  auto form = kv::New<TForm>(nullptr);
  // release() leaves the form as sole owner. A smart pointer still holding the control after
  // form.reset() would delete it a second time.
  TGroupBox* box = kv::New<TGroupBox>(form.get()).release();
  TButton* inner = kv::New<TButton>(form.get()).release();
  box->SetParent(form.get());
  inner->SetParent(box);
  inner->SetAlign(TAlign::alClient);
  box->SetBounds(10, 10, 100, 80);
  EXPECT_EQ(inner->GetBoundsRect(), box->GetClientRect());
  EXPECT_EQ(inner->GetParentForm(), form.get());
  // inner already sits inside box, so this parent would close a loop.
  EXPECT_THROW(box->SetParent(inner), EInvalidOperation);
  EXPECT_EQ(form->GetComponentCount(), 2);
  form.reset();  // frees both without touching freed parents
}

TEST(ControlsTest, ShowModalEndsWithTheButtonsResult) {
  TForm form(nullptr);
  TButton* ok = kv::New<TButton>(&form).release();
  ok->SetParent(&form);
  ok->SetModalResult(mrOk);
  int clicks = 0;
  ok->SetOnClick([&](TObject*) { ++clicks; });
  // The callback runs while the form is modal and visible. Clicking the button calls its handler
  // and hands its ModalResult to the form, and ShowModal returns that value.
  EXPECT_EQ(form.ShowModal([&](TForm& f) {
    EXPECT_TRUE(f.IsModal());
    EXPECT_TRUE(f.GetVisible());
    EXPECT_THROW(f.ShowModal(nullptr), EInvalidOperation);
    ok->Click();
  }),
            mrOk);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(form.GetVisible());
  EXPECT_EQ(form.ShowModal(), mrCancel);  // the default driver: the user closes the form
  // An exception from the callback passes through to the caller, but the form must first stop
  // being modal and be hidden.
  EXPECT_THROW(form.ShowModal([](TForm&) { throw Exception(u"boom"); }), Exception);
  EXPECT_FALSE(form.IsModal());
  EXPECT_FALSE(form.GetVisible());
}

TEST(ControlsTest, ActiveControlIsClearedWhenItGoes) {
  TForm form(nullptr);
  // The memo stays in its smart pointer here so that it can be deleted before the form that owns
  // it.
  auto memo = kv::New<TMemo>(&form);
  memo->SetParent(&form);
  form.SetActiveControl(memo.get());
  memo.reset();
  EXPECT_EQ(form.GetActiveControl(), nullptr);
  TMemo elsewhere(nullptr);
  EXPECT_THROW(form.SetActiveControl(&elsewhere), EInvalidOperation);
}

TEST(ControlsTest, MemoEditing) {
  TMemo memo(nullptr);
  int changes = 0;
  memo.SetOnChange([&](TObject*) { ++changes; });
  memo.SetText(u"hello world");
  EXPECT_FALSE(memo.GetCanUndo());
  memo.SetSelStart(6);
  // Only five characters follow position 6, so a length of 100 is cut to 5.
  memo.SetSelLength(100);
  EXPECT_EQ(memo.GetSelText(), u"world");
  memo.TypeText(u"there");
  EXPECT_EQ(memo.GetText(), u"hello there");
  EXPECT_EQ(memo.GetSelStart(), 11);
  memo.Undo();
  EXPECT_EQ(memo.GetText(), u"hello world");
  memo.Undo();  // undoing again redoes
  EXPECT_EQ(memo.GetText(), u"hello there");
  memo.KeyDown(VK_BACK, {});
  EXPECT_EQ(memo.GetText(), u"hello ther");
  memo.SetSelStart(0);
  memo.KeyDown(VK_DELETE, {});
  EXPECT_EQ(memo.GetText(), u"ello ther");
  // A handler consumes a key by setting it to 0, after which the memo does not act on it.
  memo.SetOnKeyDown([](TObject*, Word& Key, TShiftState) { Key = 0; });  // consumed
  memo.KeyDown(VK_RETURN, {});
  EXPECT_EQ(memo.GetText(), u"ello ther");
  memo.SetReadOnly(true);
  memo.TypeText(u"x");
  EXPECT_EQ(memo.GetText(), u"ello ther");
  // SetText, TypeText, two undos, VK_BACK and VK_DELETE make six. The consumed key and the typing
  // while read-only add none.
  EXPECT_EQ(changes, 6);
}

TEST(ControlsTest, HintWindowMeasuresShowsAndHides) {
  TFixedTextMetrics metrics(8, 16);
  THintWindow hint(nullptr);
  hint.SetTextMetrics(&metrics);
  EXPECT_EQ(hint.CalcHintRect(1000, u"abc", nullptr), (TRect{0, 0, 24 + 6, 16 + 2}));
  EXPECT_EQ(hint.CalcHintRect(40, u"aaa bbb", nullptr).Bottom, 32 + 2);  // wrapped onto two lines
  EXPECT_FALSE(hint.HandleAllocated());
  // Hiding a hint that was never shown must not create a handle. ActivateHint creates it, and a
  // later hide keeps it.
  hint.ShowWindow(SW_HIDE);
  EXPECT_FALSE(hint.HandleAllocated());
  TScreen small(200, 100);
  TScreenScope scope(small);
  hint.ActivateHint(TRect{190, 95, 220, 115}, u"tip");
  // The right edge 220 is 20 past the screen and the bottom 115 is 15 past, so the box moves to
  // 190 - 20 = 170 and 95 - 15 = 80 with its size unchanged.
  EXPECT_EQ(hint.GetBoundsRect(), (TRect{170, 80, 200, 100}));  // moved back onto the screen
  EXPECT_TRUE(hint.IsWindowVisible());
  EXPECT_NE(hint.GetHandle(), 0u);
  EXPECT_FALSE(hint.GetCanvas()->CallsNamed(u"DrawText").empty());
  hint.ShowWindow(SW_HIDE);
  EXPECT_FALSE(hint.IsWindowVisible());
  EXPECT_TRUE(hint.HandleAllocated());
}

}  // namespace
}  // namespace kv::vcl
