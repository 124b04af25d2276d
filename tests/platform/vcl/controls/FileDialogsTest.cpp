/*
 * Runs open and save dialogs against a driver that answers for the user. A script holds file names
 * and cancellations in order, and a scope object makes it the current driver. Execute takes the
 * next answer and records what the dialog held when it was shown.
 */
#include "platform/vcl/controls/FileDialogs.h"

#include <gtest/gtest.h>


namespace kv::vcl {
namespace {

TEST(FileDialogsTest, TheDefaultDriverCancelsAndTheNameStays) {
  auto dialog = New<TOpenDialog>(nullptr);
  dialog->SetFileName(u"kept.xml");
  EXPECT_FALSE(dialog->Execute());
  EXPECT_EQ(dialog->GetFileName(), u"kept.xml");
}

TEST(FileDialogsTest, ScriptAnswersInOrderAndRecordsWhatWasShown) {
  TFileDialogScript script;
  script.Choose(u"/tmp/a.xml").Cancel();
  TFileDialogDriverScope scope(script);
  auto open = New<TOpenDialog>(nullptr);
  auto save = New<TSaveDialog>(nullptr);
  open->SetFilter(u"X|*.x");
  save->SetFileName(u"start.xml");

  EXPECT_TRUE(open->Execute());
  EXPECT_EQ(open->GetFileName(), u"/tmp/a.xml");
  EXPECT_FALSE(save->Execute());
  EXPECT_EQ(save->GetFileName(), u"start.xml");
  EXPECT_FALSE(open->Execute()) << "a script that ran out cancels";

  ASSERT_EQ(script.Shown().size(), 3u);
  EXPECT_EQ(script.Shown()[0].Kind, TFileDialogKind::fdOpen);
  EXPECT_EQ(script.Shown()[0].Filter, u"X|*.x");
  EXPECT_EQ(script.Shown()[1].Kind, TFileDialogKind::fdSave);
  EXPECT_EQ(script.Shown()[1].FileName, u"start.xml");
  // The name chosen in the first run is still in the dialog when it is shown again.
  EXPECT_EQ(script.Shown()[2].FileName, u"/tmp/a.xml");
}

TEST(FileDialogsTest, OpenDialogDefaultsAndNestedScopes) {
  auto open = New<TOpenDialog>(nullptr);
  EXPECT_EQ(open->GetOptions(), (TOpenOptions{TOpenOption::ofHideReadOnly, TOpenOption::ofEnableSizing}));

  TFileDialogScript outer, inner;
  outer.Choose(u"outer.xml");
  inner.Choose(u"inner.xml");
  TFileDialogDriverScope a(outer);
  {
    // This scope covers the outer one until the block ends. Its end must bring the outer script
    // back, with its answer still unused.
    TFileDialogDriverScope b(inner);
    EXPECT_TRUE(open->Execute());
    EXPECT_EQ(open->GetFileName(), u"inner.xml");
  }
  EXPECT_TRUE(open->Execute());
  EXPECT_EQ(open->GetFileName(), u"outer.xml");
}

}  // namespace
}  // namespace kv::vcl
