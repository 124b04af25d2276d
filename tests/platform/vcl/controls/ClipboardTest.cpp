/*
 * Moves text between two memos through a clipboard that a scope object puts in place, from pasting
 * while it is empty to clearing it.
 */
#include "platform/vcl/controls/Clipboard.h"

#include <gtest/gtest.h>

#include "platform/vcl/controls/Memo.h"

namespace kv::vcl {
namespace {

TEST(ClipboardTest, CutCopyPasteBetweenEdits) {
  TClipboard board;
  TClipboardScope scope(board);
  TMemo a(nullptr), b(nullptr);
  b.PasteFromClipboard();  // nothing there
  EXPECT_EQ(b.GetText(), u"");
  a.SetText(u"abcdef");
  a.SetSelStart(1);
  a.SetSelLength(2);
  a.CopyToClipboard();
  EXPECT_TRUE(board.HasText());
  EXPECT_EQ(board.GetAsText(), u"bc");
  // Copying left "abcdef" whole, so two characters from position 4 are "ef".
  a.SetSelStart(4);
  a.SetSelLength(2);
  a.CutToClipboard();
  EXPECT_EQ(a.GetText(), u"abcd");
  b.PasteFromClipboard();
  EXPECT_EQ(b.GetText(), u"ef");
  board.Clear();
  EXPECT_FALSE(board.HasText());
}

}  // namespace
}  // namespace kv::vcl
