/*
 * Keeps raw pointers in one vector and tells descendants about changes through Notify. Add goes
 * through Insert, while Remove, Clear and a shrinking SetCount go through Delete, so those paths
 * share its checks and notifications. Notify runs after the vector has changed, so an override
 * already sees the new contents. Nil entries take up slots but are never notified.
 */
#include "platform/rtl/Lists.h"

#include <algorithm>

namespace kv {

void RaiseListIndexError(Integer Index) { throw EListError(rtlconsts::SListIndexError, {Index}); }
void RaiseListCapacityError(Int64 Capacity) {
  throw EListError(rtlconsts::SListCapacityError, {Capacity});
}
void RaiseListCountError(Int64 Count) { throw EListError(rtlconsts::SListCountError, {Count}); }

// Virtual calls here no longer reach a descendant's Notify, so a descendant that must see the
// pointers leave has to clear the list in its own destructor.
TPointerList::~TPointerList() { Clear(); }

void TPointerList::Grow() { FItems.reserve(static_cast<size_t>(detail::GrowCapacityWithinLimit(GetCapacity()))); }

Integer TPointerList::Add(void* Item) {
  const Integer index = GetCount();
  Insert(index, Item);
  return index;
}

void TPointerList::Insert(Integer Index, void* Item) {
  if (Index < 0 || Index > GetCount()) RaiseListIndexError(Index);
  // Growing before the insert keeps capacity on the list's own steps (0, 4, 8, 12, 28) and raises
  // at MaxListSize while the items are still untouched.
  if (FItems.size() == FItems.capacity()) Grow();
  FItems.insert(FItems.begin() + Index, Item);
  if (Item) Notify(Item, TListNotification::lnAdded);
}

void TPointerList::Delete(Integer Index) {
  CheckIndex(Index);
  void* old = FItems[static_cast<size_t>(Index)];
  FItems.erase(FItems.begin() + Index);
  if (old) Notify(old, TListNotification::lnDeleted);
}

Integer TPointerList::Remove(void* Item) {
  const Integer index = IndexOf(Item);
  if (index >= 0) Delete(index);
  return index;
}

void* TPointerList::Extract(void* Item) {
  const Integer index = IndexOf(Item);
  // A nil result is ambiguous when Item is nil: a nil slot may have been removed or none found.
  if (index < 0) return nullptr;
  FItems.erase(FItems.begin() + index);
  if (Item) Notify(Item, TListNotification::lnExtracted);
  return Item;
}

Integer TPointerList::IndexOf(void* Item) const {
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  return it == FItems.end() ? -1 : static_cast<Integer>(it - FItems.begin());
}

void TPointerList::Exchange(Integer Index1, Integer Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  std::swap(FItems[static_cast<size_t>(Index1)], FItems[static_cast<size_t>(Index2)]);
}

void TPointerList::Move(Integer CurIndex, Integer NewIndex) {
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  auto first = FItems.begin();
  // Rotating shifts the items between by one: Move(0, 2) turns a, b, c, d into b, c, a, d.
  if (CurIndex < NewIndex)
    std::rotate(first + CurIndex, first + CurIndex + 1, first + NewIndex + 1);
  else if (CurIndex > NewIndex)
    std::rotate(first + NewIndex, first + CurIndex, first + CurIndex + 1);
}

void TPointerList::Clear() {
  SetCount(0);
  SetCapacity(0);
}

void TPointerList::Pack() { std::erase(FItems, nullptr); }

void TPointerList::Sort(TListSortCompare Compare) {
  // The data pointer is fetched again after sorting, and a Compare that changes the count raises
  // EInvalidOperation before anything is written back.
  detail::SortPlain([this] { return FItems.data(); }, [this] { return GetCount(); },
                    [Compare](void* a, void* b) { return Compare(a, b) < 0; });
}

void* TPointerList::Get(Integer Index) const {
  CheckIndex(Index);
  return FItems[static_cast<size_t>(Index)];
}

void TPointerList::Put(Integer Index, void* Item) {
  CheckIndex(Index);
  void* old = FItems[static_cast<size_t>(Index)];
  // Storing the same pointer again must not report it as deleted.
  if (old == Item) return;
  FItems[static_cast<size_t>(Index)] = Item;
  if (old) Notify(old, TListNotification::lnDeleted);
  if (Item) Notify(Item, TListNotification::lnAdded);
}

void TPointerList::SetCount(Integer NewCount) {
  if (NewCount < 0 || NewCount > MaxListSize) RaiseListCountError(NewCount);
  if (NewCount > GetCount()) {
    if (NewCount > GetCapacity()) SetCapacity(NewCount);
    FItems.resize(static_cast<size_t>(NewCount), nullptr);
    return;
  }
  // Shrinking deletes from the end, each pointer notified as it leaves.
  while (GetCount() > NewCount) Delete(GetCount() - 1);
}

void TPointerList::SetCapacity(Integer NewCapacity) {
  if (NewCapacity < GetCount() || NewCapacity > MaxListSize) RaiseListCapacityError(NewCapacity);
  if (NewCapacity > GetCapacity()) {
    FItems.reserve(static_cast<size_t>(NewCapacity));
  } else if (NewCapacity < GetCapacity()) {
    // A vector's reserve never shrinks, so the items are copied into a smaller one and swapped in.
    std::vector<void*> shrunk;
    shrunk.reserve(static_cast<size_t>(NewCapacity));
    shrunk.assign(FItems.begin(), FItems.end());
    FItems.swap(shrunk);
  }
}

void TPointerList::Notify(void*, TListNotification) {}

}  // namespace kv
