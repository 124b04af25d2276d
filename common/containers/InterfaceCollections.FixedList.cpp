/*
 * Keeps counted interface references in a preset block of slots, where FCount separates the live
 * items from the slots behind them. Methods that lengthen the list test the capacity before
 * writing, and access by position goes through CheckIndex. Slots from FCount upward can still hold
 * references after Clear, so whatever brings such a slot back into use must overwrite it first.
 */
#include "common/containers/InterfaceCollections.FixedList.h"

#include <algorithm>
#include <utility>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlConsts.h"

namespace kv {

namespace {
constexpr char16_t SCapacityExhausted[] = u"List capacity exhausted";
}

// A Size of 0 is accepted and gives a list on which every Add raises the capacity error.
TIFixedList::TIFixedList(TInterfaceHeap Heap, int32_t Size) : FCapacity(Size), FList(Heap) {
  if (!Heap || Size < 0) throw EArgumentException(String(rtlconsts::SArgumentOutOfRange));
}

void TIFixedList::CheckIndex(int32_t Index) const {
  if (Index < 0 || Index >= FCount) throw EListError(rtlconsts::SListIndexError, {Index});
}

void TIFixedList::CapacityError() { throw Exception(String(SCapacityExhausted)); }

int32_t TIFixedList::Add(IInterface* Item) {
  if (FCount == FCapacity) CapacityError();
  Slot(FCount) = Item;  // releases a reference left there by Clear
  return FCount++;
}

void TIFixedList::Insert(int32_t Index, IInterface* Item) {
  if (Index < 0 || Index > FCount) throw EListError(rtlconsts::SListIndexError, {Index});
  if (FCount == FCapacity) CapacityError();
  Slot(FCount) = nullptr;
  // Shifts from the last item down because the ranges overlap: with Count 3 and Index 1, slot 2
  // goes to 3, then slot 1 to 2.
  std::move_backward(FList + Index, FList + FCount, FList + FCount + 1);
  Slot(Index) = Item;
  ++FCount;
}

TIntf<IInterface> TIFixedList::Get(int32_t Index) const {
  CheckIndex(Index);
  return Slot(Index);
}

void TIFixedList::Put(int32_t Index, IInterface* Item) {
  CheckIndex(Index);
  Slot(Index) = Item;
}

void TIFixedList::Delete(int32_t Index) {
  TIntf<IInterface> item = Get(Index);  // released last
  --FCount;
  // FCount is already reduced here. Deleting index 1 of 4 moves slots 2 and 3 to 1 and 2, then
  // slot 3 is emptied.
  std::move(FList + Index + 1, FList + FCount + 1, FList + Index);
  Slot(FCount) = nullptr;
}

int32_t TIFixedList::Remove(IInterface* Item) {
  const int32_t index = IndexOf(Item);
  if (index >= 0) Delete(index);
  return index;
}

int32_t TIFixedList::IndexOf(IInterface* Item) const {
  for (int32_t i = 0; i < FCount; ++i)
    if (Slot(i).Get() == Item) return i;
  return -1;
}

void TIFixedList::Exchange(int32_t Index1, int32_t Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  std::swap(Slot(Index1), Slot(Index2));
}

void TIFixedList::Clear() { FCount = 0; }

void TIFixedList::SetCount(int32_t NewCount) {
  if (NewCount < 0 || NewCount > MaxListSize) throw EListError(rtlconsts::SListIndexError, {NewCount});
  if (NewCount > FCapacity) CapacityError();
  if (NewCount > FCount) {
    // Without this, references kept by Clear would reappear as items.
    for (int32_t i = FCount; i < NewCount; ++i) Slot(i) = nullptr;
    FCount = NewCount;
    return;
  }
  for (int32_t i = FCount - 1; i >= NewCount; --i) Delete(i);
}

void TIFixedList::DoAssign(TPersistent* Source) {
  if (auto* list = dynamic_cast<TIFixedList*>(Source)) {
    if (list == this) return;
    Clear();
    const int32_t count = list->GetCount();
    for (int32_t i = 0; i < count; ++i) Add(list->Get(i).Get());
    return;
  }
  TRefCountedPersistent::DoAssign(Source);
}

std::unique_ptr<TIFixedListEnumerator> TIFixedList::GetEnumerator() const {
  return std::make_unique<TIFixedListEnumerator>(this);
}

bool TIFixedListEnumerator::MoveNext() {
  // The count is read on each call, and a failed step leaves FIndex on the last item.
  if (FIndex >= FInterfaceList->GetCount() - 1) return false;
  ++FIndex;
  return true;
}

}  // namespace kv
