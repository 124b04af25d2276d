/*
 * Keeps an ordered, growable array of object pointers that may also own its items. Additions and
 * removals pass through Notify, which frees a removed item only while FFreeItems is set. Delete is
 * the step that Remove, Extract, Pack, Move and an owning SetCount all rest on, so its order of
 * unlinking first and notifying last holds for them too. Slots may hold nil; these count as items
 * but are not announced as added or deleted.
 */
#include "common/containers/GLists.FreeList.h"

#include <algorithm>
#include <utility>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlConsts.h"

namespace kv {

TFreeList::~TFreeList() {
  try {
    Clear();
  } catch (...) {
  }
}

void TFreeList::Error(const char16_t* Msg, Integer Data) { throw EListError(Msg, {Data}); }

void TFreeList::CheckIndex(Integer Index) const {
  if (Index < 0 || Index >= FCount) Error(rtlconsts::SListIndexError, Index);
}

TObject* TFreeList::Get(Integer Index) const {
  CheckIndex(Index);
  return FList[static_cast<size_t>(Index)];
}

// Adds 4 slots up to a capacity of 8, 16 up to 64, then a quarter: from 0 the steps are 4, 8, 12,
// 28, 44, 60, 76, 95.
void TFreeList::Grow() {
  Integer delta = 4;
  if (FCapacity > 64) delta = FCapacity / 4;
  else if (FCapacity > 8) delta = 16;
  SetCapacity(FCapacity + delta);
}

TFreeList* TFreeList::Expand() {
  if (FCount == FCapacity) Grow();
  return this;
}

void TFreeList::SetCapacity(Integer NewCapacity) {
  if (NewCapacity < FCount || NewCapacity > MaxListSize) Error(rtlconsts::SListCapacityError, NewCapacity);
  if (NewCapacity == FCapacity) return;
  std::unique_ptr<TObject*[]> list;
  if (NewCapacity > 0) {
    // The new array is filled before the old one is released, so a failed allocation leaves the
    // list as it was.
    list = std::make_unique<TObject*[]>(static_cast<size_t>(NewCapacity));  // nil-filled
    std::copy_n(FList.get(), FCount, list.get());
  }
  FList = std::move(list);
  FCapacity = NewCapacity;
}

void TFreeList::SetCount(Integer NewCount) {
  if (NewCount < 0 || NewCount > MaxListSize) Error(rtlconsts::SListCountError, NewCount);
  if (NewCount > FCapacity) SetCapacity(NewCount);
  // A non-owning shrink leaves old pointers behind in the array, so slots taken back into use must
  // be cleared.
  if (NewCount > FCount) std::fill(FList.get() + FCount, FList.get() + NewCount, nullptr);
  if (!FFreeItems || NewCount >= FCount) {
    FCount = NewCount;
    return;
  }
  while (FCount > NewCount) Delete(FCount - 1);
}

void TFreeList::Clear() {
  // The count must reach 0 first, because SetCapacity refuses a capacity below FCount.
  SetCount(0);
  SetCapacity(0);
}

Integer TFreeList::Add(TObject* Item) {
  if (FCount == FCapacity) Grow();
  FList[static_cast<size_t>(FCount)] = Item;
  const Integer index = FCount++;
  if (Item) Notify(Item, TListNotification::lnAdded);
  return index;
}

void TFreeList::Insert(Integer Index, TObject* Item) {
  if (Index < 0 || Index > FCount) Error(rtlconsts::SListIndexError, Index);
  if (FCount == FCapacity) Grow();
  // Fetched only after Grow, which replaces the array.
  TObject** list = FList.get();
  std::move_backward(list + Index, list + FCount, list + FCount + 1);
  list[Index] = Item;
  ++FCount;
  if (Item) Notify(Item, TListNotification::lnAdded);
}

void TFreeList::Delete(Integer Index) {
  TObject* item = Get(Index);
  --FCount;
  TObject** list = FList.get();
  // With 4 items and Index 1, FCount is already 3, so slots 2 and 3 move to 1 and 2 and slot 3 is
  // cleared.
  std::move(list + Index + 1, list + FCount + 1, list + Index);
  list[FCount] = nullptr;
  if (item) Notify(item, TListNotification::lnDeleted);
}

Integer TFreeList::Remove(TObject* Item) {
  const Integer index = IndexOf(Item);
  if (index >= 0) Delete(index);
  return index;
}

TObject* TFreeList::Extract(TObject* Item) {
  const Integer index = IndexOf(Item);
  if (index < 0) return nullptr;
  // With the slot set to nil, Delete sends no lnDeleted, so an owning list does not free the
  // object handed back.
  FList[static_cast<size_t>(index)] = nullptr;
  Delete(index);
  Notify(Item, TListNotification::lnExtracted);
  return Item;
}

void TFreeList::Put(Integer Index, TObject* Value) {
  CheckIndex(Index);
  TObject* old = FList[static_cast<size_t>(Index)];
  // Storing the same pointer again must stop here, or an owning list would free the object it
  // still holds.
  if (old == Value) return;
  FList[static_cast<size_t>(Index)] = Value;
  if (old) Notify(old, TListNotification::lnDeleted);
  if (Value) Notify(Value, TListNotification::lnAdded);
}

Integer TFreeList::IndexOf(TObject* Item) const {
  for (Integer i = 0; i < FCount; ++i)
    if (FList[static_cast<size_t>(i)] == Item) return i;
  return -1;
}

void TFreeList::Exchange(Integer Index1, Integer Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  std::swap(FList[static_cast<size_t>(Index1)], FList[static_cast<size_t>(Index2)]);
}

void TFreeList::Move(Integer CurIndex, Integer NewIndex) {
  if (CurIndex == NewIndex) return;
  // Checked before Delete, since a failing Insert would lose the item. Moving 0 to 2 in A, B, C
  // leaves B, C, then appends A at 2.
  if (NewIndex < 0 || NewIndex >= FCount) Error(rtlconsts::SListIndexError, NewIndex);
  TObject* item = Get(CurIndex);
  struct TRestore {
    TFreeList& List;
    bool Owned;
    ~TRestore() { List.FFreeItems = Owned; }
  } restore{*this, FFreeItems};
  // Ownership is suspended so that Delete does not free the item being moved; restore brings it
  // back even on an exception.
  FFreeItems = false;
  Delete(CurIndex);
  Insert(NewIndex, item);
}

void TFreeList::Pack() {
  // Runs backwards so that a deletion shifts only slots already visited.
  for (Integer i = FCount - 1; i >= 0; --i)
    if (!FList[static_cast<size_t>(i)]) Delete(i);
}

void TFreeList::Sort(TListSortCompare Compare) {
  detail::SortPlain<detail::SortSteps::Quick>([this] { return FList.get(); }, [this] { return FCount; },
                                              [Compare](TObject* a, TObject* b) { return Compare(a, b); });
}

void TFreeList::Notify(TObject* Ptr, TListNotification Action) {
  if (Action == TListNotification::lnDeleted && FFreeItems && Ptr) std::unique_ptr<TObject> dropped(Ptr);
}

void TFreeList::DoAssign(TPersistent* Source) {
  if (auto* list = dynamic_cast<TFreeList*>(Source)) {
    if (list == this) return;
    Clear();
    // Two owners would free the same objects twice, so this list gives up ownership when the
    // source owns. It follows Clear, which must still free the former items under the old setting.
    if (list->GetFreeItems()) FFreeItems = false;
    for (Integer i = 0; i < list->GetCount(); ++i) Add(list->Get(i));
    return;
  }
  TPersistent::DoAssign(Source);
}

void TFreeList::Assign(const TPointerList* Source) {
  Clear();
  if (!Source) return;
  for (Integer i = 0; i < Source->GetCount(); ++i) Add(static_cast<TObject*>(Source->Get(i)));
}

TFreeList* TFreeList::Clone(TFreeList* Dest) const {
  if (!Dest) throw EArgumentNilException(String(rtlconsts::SArgumentNil));
  Dest->Assign(const_cast<TFreeList*>(this));
  return Dest;
}

std::unique_ptr<TFreeList> TFreeList::Clone() const {
  std::unique_ptr<TFreeList> made = NewInstance<TFreeList>(ClassType());
  Clone(made.get());
  return made;
}

bool TFreeList::Equals(const TObject* AList) const {
  if (auto* list = dynamic_cast<const TFreeList*>(AList)) {
    if (list->GetCount() != FCount) return false;
    for (Integer i = 0; i < FCount; ++i)
      if (list->Get(i) != FList[static_cast<size_t>(i)]) return false;
    return true;
  }
  if (auto* list = dynamic_cast<const TPointerList*>(AList)) {
    if (list->GetCount() != FCount) return false;
    for (Integer i = 0; i < FCount; ++i)
      if (list->Get(i) != FList[static_cast<size_t>(i)]) return false;
    return true;
  }
  return false;
}

}  // namespace kv
