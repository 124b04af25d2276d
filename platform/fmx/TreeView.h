// The FMX tree view and its items. The items of a view or of an item are its children that are
// tree-view items, in child order (Count, Items[i]); each item has a Text and the two free tags
// of every FMX object.
// Thread safety: one thread at a time (the UI thread).
#pragma once

#include "platform/fmx/Controls.h"

namespace kv::fmx {

class TTreeViewItem;

// What the tree view and its items share: their items.
class TCustomTreeView : public TControl {
  KV_CLASS(TCustomTreeView, TControl)
 public:
  using TControl::TControl;
  Integer GetCount() const;
  // EListError when Index is out of range.
  TTreeViewItem* GetItem(Integer Index) const;
};

class TTreeView : public TCustomTreeView {
  KV_CLASS(TTreeView, TCustomTreeView)
 public:
  using TCustomTreeView::TCustomTreeView;
};

class TTreeViewItem : public TControl {
  KV_CLASS(TTreeViewItem, TControl)
 public:
  using TControl::TControl;
  const String& GetText() const { return FText; }
  void SetText(const String& Value) { FText = Value; }
  Integer GetCount() const;
  // EListError when Index is out of range.
  TTreeViewItem* GetItem(Integer Index) const;

 private:
  String FText;
};

}  // namespace kv::fmx
