/*
 * Creates items below the wrapped view or item and finds them again. The adding methods start from
 * NewItem, which yields an item with text but no parent, then set any tag and call SetParent last.
 * The searches hand FindBelow a predicate and differ only in what it compares.
 */
#include "graphics/fmx/KvFmxTreeViewHelper.h"

#include "graphics/fmx/KvFmxTreeSearch.h"

namespace kv::gfx::fmx::treeviewhelper {

using kv::fmx::TTreeViewItem;

TTreeViewItem* THelperBase::NewItem(const String& aText) const {
  auto item = New<TTreeViewItem>(FNode);
  item->SetText(aText);
  // FNode, passed as the owner, keeps the item alive after release.
  return item.release();
}

TTreeViewItem* THelperBase::Add(const String& aText) const {
  TTreeViewItem* item = NewItem(aText);
  item->SetParent(FNode);
  return item;
}

TTreeViewItem* THelperBase::Add(const String& aText, const String& aData) const {
  TTreeViewItem* item = NewItem(aText);
  item->SetTagString(aData);
  item->SetParent(FNode);
  return item;
}

TTreeViewItem* THelperBase::AddObject(const String& aText, TObject* aData) const {
  TTreeViewItem* item = NewItem(aText);
  item->SetTagObject(aData);
  item->SetParent(FNode);
  return item;
}

TTreeViewItem* THelperBase::ItemByTag(const TObject* aData) const {
  return detail::FindBelow(FNode, [&](const TTreeViewItem* i) { return i->GetTagObject() == aData; });
}

TTreeViewItem* THelperBase::ItemByTag(const String& aText) const {
  return detail::FindBelow(FNode, [&](const TTreeViewItem* i) { return i->GetTagString() == aText; });
}

TTreeViewItem* THelperBase::ItemBy(const TTreeViewCompareFunction& Compare) const {
  // Calling an empty std::function would throw, so it counts as no match.
  if (!Compare) return nullptr;
  return detail::FindBelow(FNode, [&](TTreeViewItem* i) { return Compare(i); });
}

}  // namespace kv::gfx::fmx::treeviewhelper
