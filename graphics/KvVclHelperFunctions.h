// Free routines for user interfaces on the VCL controls layer, shared by the design-time tools
// and applications: opening a page of a compiled help file in the help viewer and closing the
// viewer again.
//
// Help targets. The viewer is always owned by the desktop window. Folder separators are
// translated for this platform ("\" becomes "/"), so a path written for the original platform
// still names the same file. A page is "<help file>::/<topic in lower case>.htm"; a topic may
// hold only ASCII letters, digits, "_", "." and "-" (any other topic opens nothing and
// returns 0), so it cannot leave the help file or carry a command. A missing help file shows
// the error box "Help File (<path>) could not be found." and returns 0.
//
// The registry form takes the help folder from a registry value the user may change. The
// help file it builds (value + HelpPath) is used only when it is a local file inside that
// folder (after resolving "." and ".." and symbolic links) with the extension ".chm";
// otherwise nothing is opened and 0 is returned.
//
// Closing closes only a viewer window opened through the installed help viewer and still
// showing, waiting at most DefaultHelpCloseTimeout; a handle that now belongs to another
// window is left alone.
//
// Thread-safety: the routines keep no state of their own; they use the installed help viewer,
// registry and message-dialog services, which are synchronised.
#pragma once

#include "platform/rtl/Types.h"
#include "platform/vcl/controls/HelpViewer.h"
#include "platform/vcl/controls/Registry.h"
#include "platform/vcl/controls/WinTypes.h"

namespace kv::gfx::vcl {

using kv::vcl::DWORD_PTR;
using kv::vcl::HKEY;
using kv::vcl::HWND;

// The extension a help file found through the registry must have.
inline constexpr const char16_t* HelpFileExtension = u".chm";

// Opens HelpFile with a viewer command and its data when the file exists.
HWND DisplayHelpWindow(const String& HelpFile, Cardinal Command, DWORD_PTR Data);
// Opens the page Topic of HelpFile (the whole file for an empty topic) when the file exists.
HWND DisplayHelpWindow(const String& HelpFile, const String& Topic);
// Reads the help folder from the string value ValueName of the key RegKey below RootKey and
// opens the page Topic of the help file folder + HelpPath. 0 without a message when the key
// or value is missing or empty; a registry error (a value of another type) propagates.
HWND DisplayHelpWindow(const String& RegKey, const String& HelpPath, const String& ValueName, const String& Topic,
                       HKEY RootKey);
// Closes a viewer window opened by DisplayHelpWindow; anything else (0, a closed window, a
// handle now used by another window) is left alone.
void CloseHelpWindow(HWND HelpWnd);

// The path with this platform's folder separators.
String TranslatePathDelimiters(StringView Path);
// Whether Topic may name a help page: only ASCII letters, digits, "_", "." and "-".
bool IsValidHelpTopic(StringView Topic);

}  // namespace kv::gfx::vcl
