/*
 * Opens compiled help files in the installed help viewer and closes its windows. The registry form
 * of DisplayHelpWindow builds a path from the stored folder, checks that it stays inside that
 * folder, then hands over to the topic form, which checks topic and file before calling the
 * viewer. Backslashes are translated before the path tests, because those recognise only "/" as a
 * separator.
 */
#include "graphics/vcl/KvVclHelperFunctions.h"

#include <filesystem>
#include <system_error>

#include "platform/rtl/StrUtils.h"
#include "platform/vcl/controls/Dialogs.h"

namespace kv::gfx::vcl {

namespace fs = std::filesystem;
using namespace kv::vcl;

namespace {

fs::path ToPath(StringView Path) { return fs::path(StringToUtf8(Path)); }

// The platform's file test: a file (not a folder), symbolic links followed.
bool HelpFileExists(const String& FileName) {
  std::error_code ec;
  // With the error code overload a failed lookup yields false instead of an exception, so ec needs
  // no test of its own.
  return !FileName.empty() && fs::is_regular_file(ToPath(FileName), ec);
}

void ShowMissingFile(const String& FileName) {
  MessageDlg(u"Help File (" + FileName + u") could not be found.", TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}, 0);
}

// A local absolute path: not a network share, not a URL.
bool IsLocalAbsolute(StringView Path) {
  if (Path.size() < 1 || Path[0] != u'/') return false;
  if (Path.size() >= 2 && Path[1] == u'/') return false;  // "//server/share" or "\\server\share"
  return Path.find(u"://") == StringView::npos;
}

// Whether File, resolved, lies inside Folder, resolved, and has the help file's extension.
bool IsHelpFileInFolder(const String& File, const String& Folder) {
  if (!IsLocalAbsolute(Folder) || !IsLocalAbsolute(File)) return false;
  std::error_code ec;
  // weakly_canonical accepts a path whose last parts do not exist, so a missing help file can pass
  // on to the existence test and its message box.
  const fs::path folder = fs::weakly_canonical(ToPath(Folder), ec);
  if (ec) return false;
  const fs::path file = fs::weakly_canonical(ToPath(File), ec);
  if (ec) return false;
  if (!SameText(Utf8ToString(file.extension().string()), HelpFileExtension)) return false;
  auto f = file.begin();
  // Whole components are compared: "/opt/helpers/a.chm" begins with the text of the folder
  // "/opt/help" but fails at "helpers" against "help".
  for (auto d = folder.begin(); d != folder.end(); ++d, ++f) {
    if (d->empty()) continue;  // the trailing separator of a folder name
    if (f == file.end() || *f != *d) return false;
  }
  return f != file.end();
}

}  // namespace

String TranslatePathDelimiters(StringView Path) {
  String out(Path);
  for (Char& c : out)
    if (c == u'\\') c = u'/';
  return out;
}

bool IsValidHelpTopic(StringView Topic) {
  for (Char c : Topic) {
    const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
                    c == u'.' || c == u'-';
    if (!ok) return false;
  }
  return true;
}

HWND DisplayHelpWindow(const String& HelpFile, Cardinal Command, DWORD_PTR Data) {
  const String file = TranslatePathDelimiters(HelpFile);
  if (!HelpFileExists(file)) {
    ShowMissingFile(file);
    return 0;
  }
  return CurrentHelpViewer().Open(GetDesktopWindow(), file, Command, Data);
}

HWND DisplayHelpWindow(const String& HelpFile, const String& Topic) {
  // The topic is tested first, so a bad one returns 0 without the message box even when the file
  // is missing.
  if (!IsValidHelpTopic(Topic)) return 0;
  const String file = TranslatePathDelimiters(HelpFile);
  if (!HelpFileExists(file)) {
    ShowMissingFile(file);
    return 0;
  }
  const String target = Topic.empty() ? file : file + u"::/" + AnsiLowerCase(Topic) + u".htm";
  return CurrentHelpViewer().Open(GetDesktopWindow(), target, HH_DISPLAY_TOPIC, 0);
}

HWND DisplayHelpWindow(const String& RegKey, const String& HelpPath, const String& ValueName, const String& Topic,
                       HKEY RootKey) {
  String folder;
  {
    TRegistry reg;
    reg.SetRootKey(RootKey);
    if (reg.OpenKeyReadOnly(RegKey)) {
      folder = reg.ReadString(ValueName);
      reg.CloseKey();
    }
  }
  if (folder.empty()) return 0;
  // No separator is inserted: "/opt/help" with "a.chm" becomes "/opt/helpa.chm" and is refused
  // below, so the value or HelpPath must supply the slash.
  const String file = TranslatePathDelimiters(folder + HelpPath);
  if (!IsHelpFileInFolder(file, TranslatePathDelimiters(folder))) return 0;
  return DisplayHelpWindow(file, Topic);
}

void CloseHelpWindow(HWND HelpWnd) {
  if (HelpWnd == 0) return;
  CurrentHelpViewer().Close(HelpWnd, DefaultHelpCloseTimeout);
}

}  // namespace kv::gfx::vcl
