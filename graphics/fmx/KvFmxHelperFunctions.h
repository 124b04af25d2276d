// Free routines for FMX tree views and menus: adding items that carry a string or an object in
// their tags, finding an item by text (exactly or with a string match routine) or by its
// object tag, and telling whether a menu item has a visible submenu.
//
// Every search walks depth-first in pre-order below its start (the view's top-level items, or
// the given item's children, never the item itself): each child is tested before its own
// descendants, children in index order; the first match ends the search; nil when none
// matches. Each visited item is tested once.
// Thread safety: stateless; the views and items belong to the UI thread.
#pragma once

#include "common/routines/HelperFunctions.h"
#include "platform/fmx/Menus.h"
#include "platform/fmx/TreeView.h"

namespace kv::gfx::fmx {

using kv::fmx::TCustomTreeView;
using kv::fmx::TTreeView;
using kv::fmx::TTreeViewItem;

// A new item owned by TreeView with the text Text, shown under ParentItem (or at the top of
// TreeView when ParentItem is nil); the forms with Data store it in TagString or TagObject.
TTreeViewItem* AddChildTreeViewItem(TCustomTreeView* TreeView, TTreeViewItem* ParentItem, const String& Text);
TTreeViewItem* AddChildTreeViewItem(TCustomTreeView* TreeView, TTreeViewItem* ParentItem, const String& Text,
                                    const String& Data);
TTreeViewItem* AddChildTreeViewItem(TCustomTreeView* TreeView, TTreeViewItem* ParentItem, const String& Text,
                                    TObject* Data);

// True as soon as one child object of Item is a menu item and visible.
bool IsSubmenuVisible(const kv::fmx::TMenuItem* Item);

// The first descendant of Item whose text equals Text exactly; for which Compare(Text, its
// text) holds; whose TagObject is Data.
TTreeViewItem* FindTreeViewChildItem(const TTreeViewItem* Item, const String& Text);
TTreeViewItem* FindTreeViewChildItem(const TTreeViewItem* Item, const String& Text, TCompareStringsFunction Compare);
TTreeViewItem* FindTreeViewChildItem(const TTreeViewItem* Item, const TObject* Data);

// The same three searches over all items of TreeView.
TTreeViewItem* FindTreeViewItem(const TTreeView* TreeView, const String& Text);
TTreeViewItem* FindTreeViewItem(const TTreeView* TreeView, const String& Text, TCompareStringsFunction Compare);
TTreeViewItem* FindTreeViewItem(const TTreeView* TreeView, const TObject* Data);

}  // namespace kv::gfx::fmx
