/*
 * Sends MessageDlg to a recorder that a scope object puts in place. It answers at once, from
 * queued replies or else from the buttons offered, and keeps a limited list of requests.
 */
#include "platform/vcl/controls/Dialogs.h"

#include <gtest/gtest.h>

namespace kv::vcl {
namespace {

TEST(DialogsTest, RecordsRequestsAndAnswers) {
  TRecordingMessageDialogs dialogs;
  TMessageDialogScope scope(dialogs);
  EXPECT_EQ(MessageDlg(u"Sure?", TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 3), mrYes);
  dialogs.QueueReply(mrNo);
  EXPECT_EQ(MessageDlg(u"Again?", TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0), mrNo);
  // No reply is queued, so the answer comes from the buttons: OK wins although mbCancel is listed
  // first.
  EXPECT_EQ(MessageDlg(u"Oops", TMsgDlgType::mtError, {TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbOK}, 0), mrOk);
  const auto r = dialogs.Requests();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].Msg, u"Sure?");
  EXPECT_EQ(r[0].HelpCtx, 3);
  EXPECT_EQ(r[2].DlgType, TMsgDlgType::mtError);
}

TEST(DialogsTest, KeepsOnlyTheMostRecentRequests) {
  TRecordingMessageDialogs dialogs;
  for (size_t i = 0; i < TRecordingMessageDialogs::MaxRecorded + 5; ++i)
    dialogs.Show({u"m" + Utf8ToString(std::to_string(i)), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK}, 0});
  const auto r = dialogs.Requests();
  ASSERT_EQ(r.size(), TRecordingMessageDialogs::MaxRecorded);
  // Five more than the limit were shown, so m0 to m4 were dropped from the front.
  EXPECT_EQ(r.front().Msg, u"m5");
}

}  // namespace
}  // namespace kv::vcl
