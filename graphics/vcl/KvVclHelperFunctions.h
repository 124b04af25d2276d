// Free routines for user interfaces on the VCL controls layer, shared by the design-time tools
// and applications: opening a page of a compiled help file in the help viewer and closing the
// viewer again, two menu helpers, searches over the nodes of a tree view, a routine that fills
// a tree view with a type hierarchy, and the string-grid sort.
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

#include "common/routines/HelperFunctions.h"
#include "platform/rtl/Events.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/controls/Grids.h"
#include "platform/vcl/controls/HelpViewer.h"
#include "platform/vcl/controls/Menus.h"
#include "platform/vcl/controls/TreeView.h"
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

// --- menus ---

// True when one child of Item is visible and not a separator line (false for nil).
bool IsSubmenuVisible(const kv::vcl::TMenuItem* Item);
// Appends one child to Item per line of Captions, captioned with the line or, when Numbered,
// with its index, a blank and the line ("0 First"); every child gets OnClick. Nothing happens
// when Item is nil; existing children stay.
void CreateMenuItemChildren(kv::vcl::TMenuItem* Item, const TStrings* Captions, const TNotifyEvent& OnClick,
                            bool Numbered);

// --- tree searches: the first match in pre-order, or nil ---

// The first node whose text equals Text ignoring ASCII letter case.
kv::vcl::TTreeNode* FindTextInTreeView(const kv::vcl::TCustomTreeView* TreeView, StringView Text);
// The first node of the whole tree whose text starts with, ends with, contains or equals Text
// (the match routine of GetStrCompareFunction).
kv::vcl::TTreeNode* FindTreeNode(const kv::vcl::TTreeView* TreeView, StringView Text, bool CaseSensitive,
                                 TCompareStringsOption Option);
// The same over the descendants of ParentNode only (ParentNode itself is not tested); the
// whole tree when ParentNode is nil.
kv::vcl::TTreeNode* FindTreeNode(const kv::vcl::TTreeView* TreeView, const kv::vcl::TTreeNode* ParentNode,
                                 StringView Text, bool CaseSensitive, TCompareStringsOption Option);
// The first node whose data is Data (identity), in the whole tree or below ParentNode.
kv::vcl::TTreeNode* FindTreeNode(const kv::vcl::TTreeView* TreeView, const TObject* Data);
kv::vcl::TTreeNode* FindTreeNode(const kv::vcl::TTreeView* TreeView, const kv::vcl::TTreeNode* ParentNode,
                                 const TObject* Data);

// --- type hierarchy ---

// Fills TreeView with the types of TypeList, whose lines read TypeName=ParentName (a name's
// parent comes from its first line in TypeList, else from ParentList). Registered classes
// hang below their registered parent class. The tree starts with the roots "TObject" (with
// the child "Exception") and "IInterface", and is sorted by text at the end. A name without
// any known parent becomes a root; names whose parents refer to each other in a cycle end the
// search at the first name met again, which becomes a root. The node updates are bracketed
// (closed also when a step raises; the nodes made so far stay).
void CreateHierarchy(const TStrings* TypeList, kv::vcl::TTreeView* TreeView, const TStrings* ParentList);

// --- string-grid sort ---

// Sorts the rows FromRow .. ToRow of Grid by the cells of Column, whole rows moving with the
// object of every cell. Numeric compares the cells as numbers of the current format settings
// (a cell that is not a number compares equal to everything); otherwise the texts are compared
// ignoring case by the user's locale. A quicksort with a pivot drawn from the global random
// generator (kv::Random): not stable. Does nothing unless 0 <= FromRow < ToRow < RowCount.
// The grid is written only once the order is known, so an exception (a Column outside the
// grid) leaves it as it was.
void SortGrid(kv::vcl::TStringGrid* Grid, Integer Column, Integer FromRow, Integer ToRow, bool Numeric, bool Ascending);
// The rows from 0 (IncludeFixedRows) or FixedRows to the last.
void SortGrid(kv::vcl::TStringGrid* Grid, Integer Column, bool IncludeFixedRows, bool Numeric, bool Ascending);

}  // namespace kv::gfx::vcl
