/*
 * Implements a growable list of interface references, with a queue and a stack on top. The array
 * holds plain pointers, each non-null one owning a reference, so _AddRef on entry and Adopt on
 * exit must stay paired by hand. Changes end in Notify, which is skipped for nil items and runs
 * once the array is consistent again. Clear and shrinking go through Delete, so removed items are
 * announced one by one.
 */
#include "common/containers/InterfaceCollections.Lists.h"

#include <algorithm>
#include <utility>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlConsts.h"

namespace kv {

namespace {
constexpr char16_t SListIsEmpty[] = u"list is empty";
}

// An exception leaving a destructor would end the program, so errors from clearing are swallowed.
TGInterfaceList::~TGInterfaceList() {
  try {
    TGInterfaceList::Clear();
  } catch (...) {
  }
}

// Once this has run, the destructor's own Clear finds nothing left to do.
void TGInterfaceList::BeforeDestruction() { Clear(); }

void TGInterfaceList::Error(const char16_t* Msg, int32_t Data) { throw EListError(Msg, {Data}); }

void TGInterfaceList::CheckIndex(int32_t Index) const {
  if (Index < 0 || Index >= FCount) Error(rtlconsts::SListIndexError, Index);
}

void TGInterfaceList::Grow() {
  // From empty, the capacity runs 0, 4, 8, 12, 28, 44, 60, 76, 95: steps of 4, then 16, then a
  // quarter.
  int32_t delta = 4;
  if (FCapacity > 64) delta = FCapacity / 4;
  else if (FCapacity > 8) delta = 16;
  SetCapacity(FCapacity + delta);
}

TGInterfaceList* TGInterfaceList::Expand() {
  if (FCount == FCapacity) Grow();
  return this;
}

void TGInterfaceList::SetCapacity(int32_t NewCapacity) {
  if (NewCapacity < FCount || NewCapacity > MaxListSize) Error(rtlconsts::SListCapacityError, NewCapacity);
  if (NewCapacity == FCapacity) return;
  // The new array is allocated before any field changes, so a failed allocation leaves the list
  // intact. Freeing the old array releases no references, as it holds plain pointers.
  std::unique_ptr<IInterface*[]> list;
  if (NewCapacity > 0) {
    list = std::make_unique<IInterface*[]>(static_cast<size_t>(NewCapacity));
    std::copy_n(FList.get(), FCount, list.get());  // the references move
  }
  FList = std::move(list);
  FCapacity = NewCapacity;
}

void TGInterfaceList::SetCount(int32_t NewCount) {
  if (NewCount < 0 || NewCount > MaxListSize) Error(rtlconsts::SListCountError, NewCount);
  if (NewCount > FCapacity) SetCapacity(NewCount);
  if (NewCount > FCount) {
    std::fill(FList.get() + FCount, FList.get() + NewCount, nullptr);
    FCount = NewCount;
    return;
  }
  for (int32_t i = FCount - 1; i >= NewCount; --i) Delete(i);
}

void TGInterfaceList::Clear() {
  // The count must drop first, because SetCapacity refuses a value below it.
  SetCount(0);
  SetCapacity(0);
}

int32_t TGInterfaceList::Add(IInterface* Item) {
  if (FCount == FCapacity) Grow();
  if (Item) Item->_AddRef();
  FList[static_cast<size_t>(FCount)] = Item;
  // Taken before Notify, so the result is the position used even if Notify changes the list.
  const int32_t index = FCount++;
  if (Item) Notify(Item, TListNotification::lnAdded);
  return index;
}

void TGInterfaceList::Insert(int32_t Index, IInterface* Item) {
  if (Index < 0 || Index > FCount) Error(rtlconsts::SListIndexError, Index);
  if (FCount == FCapacity) Grow();
  // Read after Grow, which replaces the array.
  IInterface** list = FList.get();
  std::move_backward(list + Index, list + FCount, list + FCount + 1);
  if (Item) Item->_AddRef();
  list[Index] = Item;
  ++FCount;
  if (Item) Notify(Item, TListNotification::lnAdded);
}

TIntf<IInterface> TGInterfaceList::Get(int32_t Index) const {
  CheckIndex(Index);
  return TIntf<IInterface>(FList[static_cast<size_t>(Index)]);
}

void TGInterfaceList::Put(int32_t Index, IInterface* Item) {
  CheckIndex(Index);
  // Counted before the old reference is let go, so putting back the object already in the slot
  // cannot destroy it.
  if (Item) Item->_AddRef();
  // The old reference is handed to `old` and released after both notifications.
  TIntf<IInterface> old = TIntf<IInterface>::Adopt(std::exchange(FList[static_cast<size_t>(Index)], Item));
  if (old) Notify(old.Get(), TListNotification::lnDeleted);
  if (Item) Notify(Item, TListNotification::lnAdded);
}

void TGInterfaceList::Delete(int32_t Index) {
  CheckIndex(Index);
  IInterface** list = FList.get();
  // Takes over the slot's reference without adding one. It is released on return, so the item is
  // still alive during Notify, which already sees the shorter list.
  TIntf<IInterface> item = TIntf<IInterface>::Adopt(list[Index]);
  --FCount;
  std::move(list + Index + 1, list + FCount + 1, list + Index);
  list[FCount] = nullptr;
  if (item) Notify(item.Get(), TListNotification::lnDeleted);
}

int32_t TGInterfaceList::Remove(IInterface* Item) {
  const int32_t index = IndexOf(Item);
  if (index >= 0) Delete(index);
  return index;
}

// Compares pointers only, so two different interface pointers to one object do not match. A null
// Item finds the first nil slot.
int32_t TGInterfaceList::IndexOf(IInterface* Item) const {
  for (int32_t i = 0; i < FCount; ++i)
    if (FList[static_cast<size_t>(i)] == Item) return i;
  return -1;
}

void TGInterfaceList::Exchange(int32_t Index1, int32_t Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  std::swap(FList[static_cast<size_t>(Index1)], FList[static_cast<size_t>(Index2)]);
}

void TGInterfaceList::Move(int32_t CurIndex, int32_t NewIndex) {
  // Equal indexes return before any range check, so even an out-of-range pair raises nothing.
  if (CurIndex == NewIndex) return;
  if (NewIndex < 0 || NewIndex >= FCount) Error(rtlconsts::SListIndexError, NewIndex);
  CheckIndex(CurIndex);
  detail::MoveElement(FList.get(), CurIndex, NewIndex);
}

void TGInterfaceList::Pack() {
  // Going backwards, each Delete shifts only slots already examined, so none is skipped.
  for (int32_t i = FCount - 1; i >= 0; --i)
    if (!FList[static_cast<size_t>(i)]) Delete(i);
}

// Nil items are not filtered out, so Compare must accept null.
void TGInterfaceList::Sort(const TInterfaceCompare& Compare) {
  // The slots keep their counted references, only in another order.
  if (FList && FCount > 1)
    detail::SortPlain<detail::SortSteps::Quick>([this] { return FList.get(); }, [this] { return FCount; },
                                                [&](IInterface* a, IInterface* b) { return Compare(a, b); });
}

void TGInterfaceList::Notify(IInterface* Item, TListNotification Action) {
  (void)Item;
  (void)Action;
}

void TGInterfaceList::DoAssign(TPersistent* Source) {
  if (auto* list = dynamic_cast<TGInterfaceList*>(Source)) {
    if (list == this) return;
    Clear();
    const int32_t count = list->GetCount();
    // The temporary from Get keeps the item counted until Add has taken its own reference.
    for (int32_t i = 0; i < count; ++i) Add(list->Get(i).Get());
    return;
  }
  TRefCountedPersistent::DoAssign(Source);
}

std::unique_ptr<TGInterfaceListEnumerator> TGInterfaceList::GetEnumerator() {
  return std::make_unique<TGInterfaceListEnumerator>(this);
}

bool TGInterfaceListEnumerator::MoveNext() {
  if (FIndex >= FInterfaceList->GetCount() - 1) return false;
  ++FIndex;
  return true;
}

// Creates an instance of the object's runtime class, so a descendant clones to its own type. The
// items are shared, not duplicated.
std::unique_ptr<TIList> TIList::Clone() const {
  std::unique_ptr<TIList> copy = NewInstance<TIList>(ClassType());
  copy->Assign(const_cast<TIList*>(this));
  return copy;
}

std::unique_ptr<TIListEnumerator> TIList::GetEnumerator() { return std::make_unique<TIListEnumerator>(this); }

namespace interfacecollections {

TIntf<IInterface> TIQueue::Peek() {
  if (IsEmpty()) throw EListError(String(SListIsEmpty));
  return Get(0);
}

// Add appends, so taking index 0 gives first in, first out; each Pop shifts the remaining items
// down.
TIntf<IInterface> TIQueue::Pop() {
  if (IsEmpty()) throw EListError(String(SListIsEmpty));
  TIntf<IInterface> item = Get(0);
  Delete(0);
  return item;
}

TIntf<IInterface> TIStack::Peek() {
  if (IsEmpty()) throw EListError(String(SListIsEmpty));
  return Get(GetCount() - 1);
}

TIntf<IInterface> TIStack::Pop() {
  if (IsEmpty()) throw EListError(String(SListIsEmpty));
  // Holds a reference before Delete gives up the list's own. Taking the last item means nothing
  // has to shift.
  TIntf<IInterface> item = Get(GetCount() - 1);
  Delete(GetCount() - 1);
  return item;
}

}  // namespace interfacecollections
}  // namespace kv
