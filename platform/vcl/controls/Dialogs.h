// The modal message dialog. MessageDlg hands its request to the installed dialog service and
// returns the button the user chose. There is no display here: the default service is a
// TRecordingMessageDialogs, which keeps the most recent requests (tests read them) and
// answers with a scripted reply or else the dialog's default button.
//
// Thread-safety: TRecordingMessageDialogs is synchronised; MessageDlg may be called from any
// thread (the platform calls it on the UI thread).
#pragma once

#include <deque>
#include <mutex>
#include <vector>

#include "platform/rtl/Types.h"
#include "platform/vcl/controls/ModalResult.h"
#include "platform/vcl/controls/ServiceSlot.h"

namespace kv::vcl {

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum class TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose };
using TMsgDlgButtons = TSet<TMsgDlgBtn>;

struct TMessageDialogRequest {
  String Msg;
  TMsgDlgType DlgType = TMsgDlgType::mtInformation;
  TMsgDlgButtons Buttons;
  NativeInt HelpCtx = 0;
};

// The modal result of a button.
TModalResult ModalResultOf(TMsgDlgBtn Button);
// The button a dialog with Buttons answers when the user just confirms it: the first of OK,
// Yes, Retry, Ignore, All, Yes to all, No, Cancel, Abort, Close, No to all, Help that it has.
TModalResult DefaultDialogResult(TMsgDlgButtons Buttons);

class TMessageDialogService {
 public:
  TMessageDialogService() = default;
  TMessageDialogService(const TMessageDialogService&) = delete;
  TMessageDialogService& operator=(const TMessageDialogService&) = delete;
  virtual ~TMessageDialogService() = default;
  virtual TModalResult Show(const TMessageDialogRequest& Request) = 0;
};

class TRecordingMessageDialogs : public TMessageDialogService {
 public:
  // The number of requests kept; older ones are dropped.
  static constexpr size_t MaxRecorded = 256;

  TModalResult Show(const TMessageDialogRequest& Request) override;
  // The kept requests, oldest first.
  std::vector<TMessageDialogRequest> Requests() const;
  void Clear();
  // The answer to the next request (mrNone: the dialog's default button); used once.
  void QueueReply(TModalResult Reply);

 private:
  mutable std::mutex FLock;
  std::deque<TMessageDialogRequest> FRequests;
  std::deque<TModalResult> FReplies;
};

TModalResult MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, NativeInt HelpCtx);

TServiceSlot<TMessageDialogService>& MessageDialogSlot();
inline TMessageDialogService& CurrentMessageDialogs() { return MessageDialogSlot().Get(); }
class TMessageDialogScope : public TServiceScope<TMessageDialogService> {
 public:
  explicit TMessageDialogScope(TMessageDialogService& Service) : TServiceScope(MessageDialogSlot(), Service) {}
};

}  // namespace kv::vcl
