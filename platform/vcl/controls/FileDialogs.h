// The file-open and file-save dialogs of the headless controls layer. There is no screen: a
// dialog's Execute hands the dialog to the installed file-dialog driver, which plays the user
// (a test script, a command-line prompt). The default driver cancels every dialog, as a
// dialog that no user answered. TFileDialogScript is the driver of tests and small hosts: it
// answers the dialogs in order from a list of file names and cancels, and remembers what each
// dialog looked like when it was run.
//
// Thread safety: a dialog belongs to one thread at a time; the driver slot is synchronised,
// TFileDialogScript is for one thread at a time.
#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "platform/rtl/Components.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/controls/ServiceSlot.h"

namespace kv::vcl {

enum class TOpenOption {
  ofReadOnly,
  ofOverwritePrompt,
  ofHideReadOnly,
  ofNoChangeDir,
  ofShowHelp,
  ofNoValidate,
  ofAllowMultiSelect,
  ofExtensionDifferent,
  ofPathMustExist,
  ofFileMustExist,
  ofCreatePrompt,
  ofShareAware,
  ofNoReadOnlyReturn,
  ofNoTestFileCreate,
  ofNoNetworkButton,
  ofNoLongNames,
  ofOldStyleDialog,
  ofNoDereferenceLinks,
  ofEnableIncludeNotify,
  ofEnableSizing,
  ofDontAddToRecent,
  ofForceShowHidden
};
using TOpenOptions = TSet<TOpenOption>;

enum class TFileDialogKind { fdOpen, fdSave };

class TOpenDialog;

// Plays the user of the file dialogs.
class TFileDialogDriver {
 public:
  TFileDialogDriver() = default;
  TFileDialogDriver(const TFileDialogDriver&) = delete;
  TFileDialogDriver& operator=(const TFileDialogDriver&) = delete;
  virtual ~TFileDialogDriver() = default;
  // Shows Dialog; on "OK" sets its file name (SetFileName) and returns true; false is a cancel.
  virtual bool Run(TFileDialogKind Kind, TOpenDialog& Dialog) = 0;
};

// No user: every dialog is cancelled.
class TCancellingFileDialogDriver final : public TFileDialogDriver {
 public:
  bool Run(TFileDialogKind, TOpenDialog&) override { return false; }
};

// The installed driver (by default TCancellingFileDialogDriver).
TServiceSlot<TFileDialogDriver>& FileDialogDriverSlot();
class TFileDialogDriverScope : public TServiceScope<TFileDialogDriver> {
 public:
  explicit TFileDialogDriverScope(TFileDialogDriver& Driver) : TServiceScope(FileDialogDriverSlot(), Driver) {}
};

// The file-open dialog. Default options: hide read-only and enable sizing.
class TOpenDialog : public TComponent {
  KV_CLASS(TOpenDialog, TComponent)
 public:
  explicit TOpenDialog(TComponent* AOwner);

  const String& GetFileName() const { return FFileName; }
  void SetFileName(const String& Value) { FFileName = Value; }
  const String& GetFilter() const { return FFilter; }
  void SetFilter(const String& Value) { FFilter = Value; }
  const String& GetDefaultExt() const { return FDefaultExt; }
  void SetDefaultExt(const String& Value) { FDefaultExt = Value; }
  const String& GetTitle() const { return FTitle; }
  void SetTitle(const String& Value) { FTitle = Value; }
  const String& GetInitialDir() const { return FInitialDir; }
  void SetInitialDir(const String& Value) { FInitialDir = Value; }
  TOpenOptions GetOptions() const { return FOptions; }
  void SetOptions(TOpenOptions Value) { FOptions = Value; }

  // Runs the dialog modally: true when the user chose a file (now in FileName), false on
  // cancel, with FileName unchanged.
  virtual bool Execute();

 protected:
  virtual TFileDialogKind Kind() const { return TFileDialogKind::fdOpen; }

 private:
  String FFileName;
  String FFilter;
  String FDefaultExt;
  String FTitle;
  String FInitialDir;
  TOpenOptions FOptions{TOpenOption::ofHideReadOnly, TOpenOption::ofEnableSizing};
};

// The file-save dialog: the open dialog shown for saving.
class TSaveDialog : public TOpenDialog {
  KV_CLASS(TSaveDialog, TOpenDialog)
 public:
  using TOpenDialog::TOpenDialog;

 protected:
  TFileDialogKind Kind() const override { return TFileDialogKind::fdSave; }
};

// A scripted user: answers each dialog with the next entry, a file name or a cancel (an empty
// optional). When the entries run out it cancels. Each run is recorded as the dialog showed
// itself before the answer.
class TFileDialogScript : public TFileDialogDriver {
 public:
  struct TShown {
    TFileDialogKind Kind;
    String FileName;
    String Filter;
    String DefaultExt;
    TOpenOptions Options;
  };

  TFileDialogScript& Choose(const String& FileName);
  TFileDialogScript& Cancel();

  bool Run(TFileDialogKind Kind, TOpenDialog& Dialog) override;

  const std::vector<TShown>& Shown() const { return FShown; }
  // Answers not used yet.
  size_t Pending() const { return FAnswers.size(); }

 private:
  std::deque<std::optional<String>> FAnswers;
  std::vector<TShown> FShown;
};

}  // namespace kv::vcl
