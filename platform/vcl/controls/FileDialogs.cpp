#include "platform/vcl/controls/FileDialogs.h"

namespace kv::vcl {

TServiceSlot<TFileDialogDriver>& FileDialogDriverSlot() {
  static TServiceSlot<TFileDialogDriver> slot(std::make_unique<TCancellingFileDialogDriver>());
  return slot;
}

TOpenDialog::TOpenDialog(TComponent* AOwner) : TComponent(AOwner) {}

bool TOpenDialog::Execute() {
  // The driver sets the name only on OK; a cancel must leave it as it was, whatever the driver
  // did to it meanwhile.
  const String before = FFileName;
  if (FileDialogDriverSlot().Get().Run(Kind(), *this)) return true;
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
  FShown.push_back({Kind, Dialog.GetFileName(), Dialog.GetFilter(), Dialog.GetDefaultExt(), Dialog.GetOptions()});
  if (FAnswers.empty()) return false;
  std::optional<String> answer = std::move(FAnswers.front());
  FAnswers.pop_front();
  if (!answer) return false;
  Dialog.SetFileName(*answer);
  return true;
}

}  // namespace kv::vcl
