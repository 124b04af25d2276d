/*
 * Answers message dialogs without a screen: MessageDlg packs its arguments into a request and
 * passes it to the installed service, by default the recorder. The recorder stores the request,
 * then takes the oldest queued reply or falls back to the default button. Its requests and replies
 * share one mutex.
 */
#include "platform/vcl/controls/Dialogs.h"

namespace kv::vcl {

TModalResult ModalResultOf(TMsgDlgBtn Button) {
  switch (Button) {
    case TMsgDlgBtn::mbYes: return mrYes;
    case TMsgDlgBtn::mbNo: return mrNo;
    case TMsgDlgBtn::mbOK: return mrOk;
    case TMsgDlgBtn::mbCancel: return mrCancel;
    case TMsgDlgBtn::mbAbort: return mrAbort;
    case TMsgDlgBtn::mbRetry: return mrRetry;
    case TMsgDlgBtn::mbIgnore: return mrIgnore;
    case TMsgDlgBtn::mbAll: return mrAll;
    case TMsgDlgBtn::mbNoToAll: return mrNoToAll;
    case TMsgDlgBtn::mbYesToAll: return mrYesToAll;
    case TMsgDlgBtn::mbHelp: return mrHelp;
    case TMsgDlgBtn::mbClose: return mrClose;
  }
  return mrNone;
}

TModalResult DefaultDialogResult(TMsgDlgButtons Buttons) {
  using B = TMsgDlgBtn;
  // The order of this list is the priority, not the order of the enum: Yes, No and Cancel give
  // mrYes, while No and Cancel give mrNo. An empty set gives mrNone.
  for (B b : {B::mbOK, B::mbYes, B::mbRetry, B::mbIgnore, B::mbAll, B::mbYesToAll, B::mbNo, B::mbCancel, B::mbAbort,
              B::mbClose, B::mbNoToAll, B::mbHelp})
    if (Buttons.Contains(b)) return ModalResultOf(b);
  return mrNone;
}

TModalResult TRecordingMessageDialogs::Show(const TMessageDialogRequest& Request) {
  std::lock_guard<std::mutex> lock(FLock);
  FRequests.push_back(Request);
  // Trimming after the push keeps the newest request: the 257th drops the first.
  if (FRequests.size() > MaxRecorded) FRequests.pop_front();
  TModalResult reply = mrNone;
  if (!FReplies.empty()) {
    // A queued mrNone is used up too, which lets a script skip one dialog and answer a later one.
    // The reply is not checked against the request's buttons.
    reply = FReplies.front();
    FReplies.pop_front();
  }
  return reply != mrNone ? reply : DefaultDialogResult(Request.Buttons);
}

std::vector<TMessageDialogRequest> TRecordingMessageDialogs::Requests() const {
  std::lock_guard<std::mutex> lock(FLock);
  return {FRequests.begin(), FRequests.end()};
}

void TRecordingMessageDialogs::Clear() {
  std::lock_guard<std::mutex> lock(FLock);
  FRequests.clear();
  FReplies.clear();
}

void TRecordingMessageDialogs::QueueReply(TModalResult Reply) {
  std::lock_guard<std::mutex> lock(FLock);
  FReplies.push_back(Reply);
}

TModalResult MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, NativeInt HelpCtx) {
  return CurrentMessageDialogs().Show(TMessageDialogRequest{Msg, DlgType, Buttons, HelpCtx});
}

TServiceSlot<TMessageDialogService>& MessageDialogSlot() {
  static TServiceSlot<TMessageDialogService> slot(std::make_unique<TRecordingMessageDialogs>());
  return slot;
}

}  // namespace kv::vcl
