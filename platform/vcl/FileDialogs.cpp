/*
 * Answers file dialogs through a driver held in a per-thread slot. A scope object installs its
 * driver and restores the previous one when it ends, so nested scopes must end in reverse order on
 * the thread that opened them. Execute hands the dialog to that driver, and a script supplies
 * queued answers.
 */
#include "platform/vcl/FileDialogs.h"

namespace kv::vcl {

namespace {
thread_local IFileDialogDriver* ThreadDriver = nullptr;
}  // namespace

TFileDialogDriverScope::TFileDialogDriverScope(IFileDialogDriver* Driver) : FPrevious(ThreadDriver) {
  ThreadDriver = Driver;
}

TFileDialogDriverScope::~TFileDialogDriverScope() { ThreadDriver = FPrevious; }

IFileDialogDriver* CurrentFileDialogDriver() { return ThreadDriver; }

TOpenDialog::TOpenDialog(TComponent* AOwner) : TComponent(AOwner) {}

bool TOpenDialog::Execute() {
  IFileDialogDriver* driver = ThreadDriver;
  if (!driver) return false;
  // The driver sets the name only on OK; a cancel must leave it as it was, whatever the driver
  // did to it meanwhile.
  const String before = FFileName;
  if (driver->Run(Kind(), *this)) return true;
  FFileName = before;
  return false;
}

TFileDialogScript& TFileDialogScript::Choose(const String& FileName) {
  FAnswers.emplace_back(FileName);
  return *this;
}

TFileDialogScript& TFileDialogScript::Cancel() {
  FAnswers.emplace_back(std::nullopt);
  return *this;
}

bool TFileDialogScript::Run(TFileDialogKind Kind, TOpenDialog& Dialog) {
  // Logged before any answer is applied, so the entry keeps the file name the dialog was opened
  // with.
  FShown.push_back({Kind, Dialog.GetFileName(), Dialog.GetFilter(), Dialog.GetDefaultExt(), Dialog.GetOptions()});
  // An exhausted queue counts as a cancel.
  if (FAnswers.empty()) return false;
  std::optional<String> answer = std::move(FAnswers.front());
  FAnswers.pop_front();
  if (!answer) return false;
  Dialog.SetFileName(*answer);
  return true;
}

}  // namespace kv::vcl
