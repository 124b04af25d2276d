// Adding and searching conveniences on an FMX tree view and on a tree-view item, as thin
// wrappers around the view or item (they hold nothing but the reference). Add makes a new item
// owned by, and shown under, the view or item; ItemByTag and ItemBy search the items below it
// depth-first in pre-order (KvFmxHelperFunctions.h), calling Compare once per visited item; a
// Compare that removes items (frees or moves any) ends the search with EInvalidOperation.
// Thread safety: as the wrapped view or item (the UI thread).
#pragma once

#include <functional>

#include "platform/fmx/TreeView.h"

namespace kv::gfx::fmx {

using TTreeViewCompareFunction = std::function<bool(kv::fmx::TTreeViewItem* Item)>;

namespace treeviewhelper {
// What the two helpers share; Node is the view or the item.
class THelperBase {
 public:
  explicit THelperBase(kv::fmx::TFmxObject* Node) : FNode(Node) {}
  kv::fmx::TTreeViewItem* Add(const String& aText) const;
  // TagString is set before the item is given its parent.
  kv::fmx::TTreeViewItem* Add(const String& aText, const String& aData) const;
  kv::fmx::TTreeViewItem* AddObject(const String& aText, TObject* aData) const;
  kv::fmx::TTreeViewItem* ItemByTag(const TObject* aData) const;
  kv::fmx::TTreeViewItem* ItemByTag(const String& aText) const;
  kv::fmx::TTreeViewItem* ItemBy(const TTreeViewCompareFunction& Compare) const;

 private:
  kv::fmx::TTreeViewItem* NewItem(const String& aText) const;
  kv::fmx::TFmxObject* FNode;
};
}  // namespace treeviewhelper

class TTreeViewHelper : public treeviewhelper::THelperBase {
 public:
  explicit TTreeViewHelper(kv::fmx::TTreeView* View) : THelperBase(View) {}
};

class TTreeViewItemHelper : public treeviewhelper::THelperBase {
 public:
  explicit TTreeViewItemHelper(kv::fmx::TTreeViewItem* Item) : THelperBase(Item) {}
};

}  // namespace kv::gfx::fmx
