/*
 * Counts and indexes tree-view items by walking the owner's children and skipping those of other
 * classes. The view and its items share the two helpers, and nothing is cached, so each call costs
 * a walk over the children.
 */
#include "platform/fmx/TreeView.h"

#include "platform/rtl/Exceptions.h"

namespace kv::fmx {

namespace {

Integer ItemCount(const TFmxObject& Owner) {
  Integer n = 0;
  for (Integer i = 0; i < Owner.GetChildrenCount(); ++i)
    if (dynamic_cast<TTreeViewItem*>(Owner.GetChild(i))) ++n;
  return n;
}

TTreeViewItem* ItemAt(const TFmxObject& Owner, Integer Index) {
  // n advances only on tree-view items: with children item, label, item, Index 1 gives the third
  // child. A negative Index goes straight to the raise.
  if (Index >= 0)
    for (Integer i = 0, n = 0; i < Owner.GetChildrenCount(); ++i)
      if (auto* item = dynamic_cast<TTreeViewItem*>(Owner.GetChild(i)); item && n++ == Index) return item;
  throw EListError(u"List index out of bounds (%d)", {Index});
}

}  // namespace

Integer TCustomTreeView::GetCount() const { return ItemCount(*this); }
TTreeViewItem* TCustomTreeView::GetItem(Integer Index) const { return ItemAt(*this, Index); }
Integer TTreeViewItem::GetCount() const { return ItemCount(*this); }
TTreeViewItem* TTreeViewItem::GetItem(Integer Index) const { return ItemAt(*this, Index); }

}  // namespace kv::fmx
