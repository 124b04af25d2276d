/*
 * Creates tree view items and searches trees and menus. The forms of adding an item that take Data
 * call the plain form first, so the item is already under its parent when its tag is set. The six
 * searches differ only in start and test: each returns null for a null start, then hands its test
 * to detail::FindBelow, which does the walking.
 */
#include "graphics/fmx/KvFmxHelperFunctions.h"

#include "graphics/fmx/KvFmxTreeSearch.h"

namespace kv::gfx::fmx {


TTreeViewItem* AddChildTreeViewItem(TCustomTreeView* TreeView, TTreeViewItem* ParentItem, const String& Text) {
  auto item = New<TTreeViewItem>(TreeView);
  item->SetText(Text);
  // The cast gives both branches one pointer type; an item pointer and a view pointer have none in
  // common by themselves.
  item->SetParent(ParentItem ? static_cast<kv::fmx::TFmxObject*>(ParentItem) : TreeView);
  return item.release();
}

TTreeViewItem* AddChildTreeViewItem(TCustomTreeView* TreeView, TTreeViewItem* ParentItem, const String& Text,
                                    const String& Data) {
  TTreeViewItem* item = AddChildTreeViewItem(TreeView, ParentItem, Text);
  item->SetTagString(Data);
  return item;
}

TTreeViewItem* AddChildTreeViewItem(TCustomTreeView* TreeView, TTreeViewItem* ParentItem, const String& Text,
                                    TObject* Data) {
  TTreeViewItem* item = AddChildTreeViewItem(TreeView, ParentItem, Text);
  item->SetTagObject(Data);
  return item;
}

bool IsSubmenuVisible(const kv::fmx::TMenuItem* Item) {
  if (!Item) return false;
  // Looks at direct children only; a child that is no menu item fails the cast and is passed over.
  for (Integer i = 0; i < Item->GetChildrenCount(); ++i)
    if (auto* m = dynamic_cast<const kv::fmx::TMenuItem*>(Item->GetChild(i)); m && m->GetVisible()) return true;
  return false;
}

TTreeViewItem* FindTreeViewChildItem(const TTreeViewItem* Item, const String& Text) {
  if (!Item) return nullptr;
  return detail::FindBelow(Item, [&](const TTreeViewItem* i) { return i->GetText() == Text; });
}

TTreeViewItem* FindTreeViewChildItem(const TTreeViewItem* Item, const String& Text, TCompareStringsFunction Compare) {
  if (!Item || !Compare) return nullptr;
  // The sought text goes first and the item's text second, which matters when Compare is not
  // symmetric.
  return detail::FindBelow(Item, [&](const TTreeViewItem* i) { return Compare(Text, i->GetText()); });
}

TTreeViewItem* FindTreeViewChildItem(const TTreeViewItem* Item, const TObject* Data) {
  if (!Item) return nullptr;
  // Compares addresses, so a null Data finds the first item without a tag object.
  return detail::FindBelow(Item, [&](const TTreeViewItem* i) { return i->GetTagObject() == Data; });
}

TTreeViewItem* FindTreeViewItem(const TTreeView* TreeView, const String& Text) {
  if (!TreeView) return nullptr;
  return detail::FindBelow(TreeView, [&](const TTreeViewItem* i) { return i->GetText() == Text; });
}

TTreeViewItem* FindTreeViewItem(const TTreeView* TreeView, const String& Text, TCompareStringsFunction Compare) {
  if (!TreeView || !Compare) return nullptr;
  return detail::FindBelow(TreeView, [&](const TTreeViewItem* i) { return Compare(Text, i->GetText()); });
}

TTreeViewItem* FindTreeViewItem(const TTreeView* TreeView, const TObject* Data) {
  if (!TreeView) return nullptr;
  return detail::FindBelow(TreeView, [&](const TTreeViewItem* i) { return i->GetTagObject() == Data; });
}

}  // namespace kv::gfx::fmx
