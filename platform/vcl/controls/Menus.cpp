/*
 * Keeps a tree of menu items in which each item owns its children through FItems and points back
 * to its owner through FParent. Insertion sets that link and removal clears it, so the two sides
 * stay in step.
 */
#include "platform/vcl/controls/Menus.h"

#include <algorithm>

#include "platform/rtl/OwnedTrees.h"

namespace kv::vcl {

TMenuItem::~TMenuItem() { FreeOwnedSubtrees(FItems, &TMenuItem::FItems); }

// Max is inclusive: lookups pass GetCount() - 1, while Insert passes GetCount() so that appending
// is allowed. On an empty item a lookup has Max -1, which refuses index 0.
void TMenuItem::CheckIndex(Integer Index, Integer Max) const {
  if (Index < 0 || Index > Max) throw EMenuError(u"Menu index out of range");
}

TMenuItem* TMenuItem::GetItem(Integer Index) const {
  CheckIndex(Index, GetCount() - 1);
  return FItems[static_cast<size_t>(Index)].get();
}

TMenuItem* TMenuItem::Add(std::unique_ptr<TMenuItem> Item) { return Insert(GetCount(), std::move(Item)); }

TMenuItem* TMenuItem::Insert(Integer Index, std::unique_ptr<TMenuItem> Item) {
  if (!Item) throw EMenuError(u"Menu inserted twice");
  CheckIndex(Index, GetCount());
  // Walks from this item up to the root, because placing an item below itself would make a cycle
  // of owners.
  for (const TMenuItem* p = this; p; p = p->FParent)
    if (p == Item.get()) throw EMenuError(u"Menu inserted twice");
  TMenuItem* item = Item.get();
  item->FParent = this;
  FItems.insert(FItems.begin() + Index, std::move(Item));
  return item;
}

Integer TMenuItem::IndexOf(const TMenuItem* Item) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == Item) return static_cast<Integer>(i);
  return -1;
}

std::unique_ptr<TMenuItem> TMenuItem::Remove(TMenuItem* Item) {
  const Integer i = IndexOf(Item);
  if (i < 0) throw EMenuError(u"Sub-menu is not in menu");
  // Moving the pointer out first leaves an empty slot to erase, so the child survives; Delete
  // erases a filled slot and destroys it.
  std::unique_ptr<TMenuItem> out = std::move(FItems[static_cast<size_t>(i)]);
  FItems.erase(FItems.begin() + i);
  out->FParent = nullptr;
  return out;
}

void TMenuItem::Delete(Integer Index) {
  CheckIndex(Index, GetCount() - 1);
  FItems.erase(FItems.begin() + Index);
}

void TMenuItem::Clear() { FItems.clear(); }

void TMenuItem::Click() {
  if (FEnabled && FOnClick) FOnClick(this);
}

}  // namespace kv::vcl
