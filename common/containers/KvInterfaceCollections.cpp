/*
 * Keeps counted interface references in an inner list behind a lock, and builds a queue and a
 * stack on it that differ in the end they take from. Work on the stored items goes through
 * TLocked, and some methods call others while holding it, so the lock must admit the same thread
 * again. Add, Insert, Delete and RemoveItem change the list first and call Notify once their own
 * hold has ended; Put, Clear, sorting and resizing notify nobody. Copying is Clear followed by Add
 * for each item, so copied items are announced, and a pop goes through Delete, so it is announced
 * as a deletion.
 */
#include "common/containers/KvInterfaceCollections.h"

#include <utility>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlConsts.h"

namespace kv {

namespace {
constexpr char16_t SListIsEmpty[] = u"list is empty";

// The range errors of the changing operations are the inner generic list's: the argument
// error, raised before anything changes.
[[noreturn]] void RaiseArgumentOutOfRange() {
  throw EArgumentOutOfRangeException(String(rtlconsts::SArgumentOutOfRange));
}
// High is inclusive. With three items Delete passes 2 and Insert passes 3, which allows appending;
// on an empty list Delete passes -1, so every index is refused.
void CheckRange(int32_t Index, int32_t High) {
  if (Index < 0 || Index > High) RaiseArgumentOutOfRange();
}
}  // namespace

// Holds the inner list's lock for one scope, released on every path.
class TInterfaceListPersistent::TLocked {
 public:
  explicit TLocked(generics::TThreadList<TIntf<IInterface>>& AList) : FThreadList(AList), FList(AList.LockList()) {}
  ~TLocked() { FThreadList.UnlockList(); }
  // A copy would unlock a second time for a single LockList.
  TLocked(const TLocked&) = delete;
  TLocked& operator=(const TLocked&) = delete;
  TList<TIntf<IInterface>>* operator->() const { return FList; }
  TList<TIntf<IInterface>>& operator*() const { return *FList; }

 private:
  generics::TThreadList<TIntf<IInterface>>& FThreadList;
  TList<TIntf<IInterface>>* FList;
};

TInterfaceListPersistent::TInterfaceListPersistent()
    : FList(std::make_unique<generics::TThreadList<TIntf<IInterface>>>()) {}

TInterfaceListPersistent::~TInterfaceListPersistent() {
  // Virtual dispatch no longer reaches descendants here, so the qualified name states which Clear
  // runs.
  if (FList) TInterfaceListPersistent::Clear();
}

void TInterfaceListPersistent::BeforeDestruction() { Clear(); }

TIntf<IInterface> TInterfaceListPersistent::Get(int32_t Index) {
  TLocked list(*FList);
  return list->GetItem(Index);
}

int32_t TInterfaceListPersistent::GetCapacity() {
  TLocked list(*FList);
  return list->GetCapacity();
}

int32_t TInterfaceListPersistent::GetCount() {
  TLocked list(*FList);
  return list->GetCount();
}

void TInterfaceListPersistent::Put(int32_t Index, IInterface* Item) {
  // Locals are destroyed in reverse order, so declaring this before the lock makes the old
  // reference go last. An object whose destructor calls back into the list then runs outside this
  // hold.
  TIntf<IInterface> old;  // released after the lock is left
  TLocked list(*FList);
  old = list->GetItem(Index);
  list->SetItem(Index, TIntf<IInterface>(Item));
}

// A capacity below the count drops items from the end, without Notify: five items and a capacity
// of 3 delete index 4, then 3.
void TInterfaceListPersistent::SetCapacity(int32_t NewCapacity) {
  TLocked list(*FList);
  if (NewCapacity < 0) RaiseListCapacityError(NewCapacity);
  while (list->GetCount() > NewCapacity) list->Delete(list->GetCount() - 1);
  list->SetCapacity(NewCapacity);
}

void TInterfaceListPersistent::SetCount(int32_t NewCount) {
  TLocked list(*FList);
  // Both limits are tested before the loops, so a refused count leaves the list as it was. Growing
  // appends nil items.
  if (NewCount < 0) RaiseArgumentOutOfRange();
  if (NewCount > MaxListSize) RaiseListCountError(NewCount);
  while (list->GetCount() > NewCount) list->Delete(list->GetCount() - 1);
  while (list->GetCount() < NewCount) list->Add(nullptr);
}

void TInterfaceListPersistent::Clear() {
  if (!FList) return;
  TLocked list(*FList);
  list->Clear();
}

void TInterfaceListPersistent::Delete(int32_t Index) {
  // This reference outlives both the deletion and the notification, so Notify receives a live
  // object even if the list held the last reference.
  TIntf<IInterface> item;
  {
    TLocked list(*FList);
    CheckRange(Index, list->GetCount() - 1);
    item = list->GetItem(Index);
    list->Delete(Index);
  }
  if (item) Notify(item.Get(), TListNotification::lnDeleted);
}

void TInterfaceListPersistent::Exchange(int32_t Index1, int32_t Index2) {
  TLocked list(*FList);
  CheckRange(Index1, list->GetCount() - 1);
  CheckRange(Index2, list->GetCount() - 1);
  list->Exchange(Index1, Index2);
}

TIntf<IInterface> TInterfaceListPersistent::First() { return Get(0); }

TIntf<IInterface> TInterfaceListPersistent::Last() {
  TLocked list(*FList);
  // Get takes the lock again inside this hold, so the count cannot change between reading it and
  // using it.
  return Get(list->GetCount() - 1);
}

int32_t TInterfaceListPersistent::IndexOf(IInterface* Item) { return IndexOfItem(Item, TDirection::FromBeginning); }

// Compares pointers, so nil finds an empty slot. Direction matters only with duplicates: for A, B,
// A a search for A gives 0 from the beginning and 2 from the other end.
int32_t TInterfaceListPersistent::IndexOfItem(IInterface* Item, TDirection Direction) {
  TLocked list(*FList);
  const int32_t count = list->GetCount();
  if (Direction == TDirection::FromBeginning) {
    for (int32_t i = 0; i < count; ++i)
      if ((*list)[i].Get() == Item) return i;
  } else {
    for (int32_t i = count - 1; i >= 0; --i)
      if ((*list)[i].Get() == Item) return i;
  }
  return -1;
}

int32_t TInterfaceListPersistent::Add(IInterface* Item) {
  int32_t index;
  {
    TLocked list(*FList);
    index = list->Add(TIntf<IInterface>(Item));
  }
  // The item is already stored when Notify runs, so an exception from Notify leaves it in the
  // list.
  if (Item) Notify(Item, TListNotification::lnAdded);
  return index;
}

void TInterfaceListPersistent::Insert(int32_t Index, IInterface* Item) {
  {
    TLocked list(*FList);
    CheckRange(Index, list->GetCount());
    list->Insert(Index, TIntf<IInterface>(Item));
  }
  if (Item) Notify(Item, TListNotification::lnAdded);
}

int32_t TInterfaceListPersistent::Remove(IInterface* Item) { return RemoveItem(Item, TDirection::FromBeginning); }

int32_t TInterfaceListPersistent::RemoveItem(IInterface* Item, TDirection Direction) {
  TIntf<IInterface> removed;  // keeps Item alive until Notify has returned
  int32_t index;
  {
    TLocked list(*FList);
    // The search runs within the same hold as the deletion, so the index still names the found
    // item. A nil Item removes a nil slot and is not notified.
    index = IndexOfItem(Item, Direction);
    if (index < 0) return -1;
    removed = list->GetItem(index);
    list->Delete(index);
  }
  if (Item) Notify(Item, TListNotification::lnDeleted);
  return index;
}

// Lets a caller make several calls one step; each Lock needs its own Unlock. Notifications raised
// in between run with the lock still held.
void TInterfaceListPersistent::Lock() { FList->LockList(); }

void TInterfaceListPersistent::Unlock() { FList->UnlockList(); }

void TInterfaceListPersistent::Move(int32_t CurIndex, int32_t NewIndex) {
  TLocked list(*FList);
  CheckRange(CurIndex, list->GetCount() - 1);
  CheckRange(NewIndex, list->GetCount() - 1);
  list->Move(CurIndex, NewIndex);
}

// Orders by address, which brings duplicates together but gives no order that can be relied on
// between runs.
void TInterfaceListPersistent::Sort() {
  TLocked list(*FList);
  list->Sort([](const TIntf<IInterface>& a, const TIntf<IInterface>& b) {
    return a.Get() < b.Get() ? -1 : b.Get() < a.Get() ? 1 : 0;
  });
}

void TInterfaceListPersistent::Sort(const TInterfaceCompare& Compare) {
  TLocked list(*FList);
  // Compare runs with the lock held and gets uncounted pointers, which it must not keep without
  // taking a reference.
  list->Sort([&](const TIntf<IInterface>& a, const TIntf<IInterface>& b) { return Compare(a.Get(), b.Get()); });
}

TInterfaceListPersistent* TInterfaceListPersistent::Expand() {
  TLocked list(*FList);
  // Grows only when full, so repeated calls without an Add in between do not keep enlarging the
  // storage.
  if (list->GetCount() == list->GetCapacity()) list->SetCapacity(detail::GrowCapacityWithinLimit(list->GetCapacity()));
  return this;
}

std::unique_ptr<kvinterfacecollections::TInterfaceListIterator> TInterfaceListPersistent::GetEnumerator() {
  return std::make_unique<kvinterfacecollections::TInterfaceListIterator>(this);
}

void TInterfaceListPersistent::AppendAll(int32_t Count, const std::function<TIntf<IInterface>(int32_t)>& ItemAt) {
  Clear();
  // The reference returned by ItemAt lasts until the end of the statement, so the item stays alive
  // through Add and its notification.
  for (int32_t i = 0; i < Count; ++i) Add(ItemAt(i).Get());
}

void TInterfaceListPersistent::DoAssign(TPersistent* Source) {
  if (auto* list = dynamic_cast<TInterfaceListPersistent*>(Source)) {
    if (list == this) return;
    AppendAll(list->GetCount(), [list](int32_t i) { return list->Get(i); });
    return;
  }
  TRefCountedPersistent::DoAssign(Source);
}

void TInterfaceListPersistent::Assign(IInterface* Source) {
  TIntf<IInterfaceList> list;
  // A source without IInterfaceList is ignored and the current items stay.
  if (!Supports(Source, list)) return;
  // Without this test, assigning the list to itself would clear it before reading its items.
  if (static_cast<IInterface*>(list.Get()) == AsInterface()) return;
  AppendAll(list->GetCount(), [&list](int32_t i) { return list->Get(i); });
}

TIntf<IInterface> TInterfaceListPersistent::Clone() {
  // Created from the runtime class, so a descendant clones as its own class. The unique_ptr frees
  // the copy if Assign raises; afterwards the reference count owns it.
  std::unique_ptr<TInterfaceListPersistent> copy = NewInstance<TInterfaceListPersistent>(ClassType());
  copy->Assign(static_cast<TPersistent*>(this));
  return TIntf<IInterface>(copy.release()->AsInterface());
}

// Identity, not content: two lists with the same items are not equal.
bool TInterfaceListPersistent::Equals(IInterface* Obj) { return Obj == AsInterface(); }

void TInterfaceListPersistent::Notify(IInterface* Item, TListNotification Action) {
  (void)Item;
  (void)Action;
}

// ---- iterator -----------------------------------------------------------------------------------

bool kvinterfacecollections::TInterfaceListIterator::MoveNext() {
  // The count is read anew on each call, so items appended during the walk are visited. With three
  // items, index 1 moves to 2, and at 2 the result is false and the index stays.
  if (FIndex >= FInterfaceList->GetCount() - 1) return false;
  ++FIndex;
  return true;
}

// ---- queue and stack ----------------------------------------------------------------------------

namespace kvinterfacecollections {

TIQueue::TIQueue() = default;
TIQueue::~TIQueue() = default;
TIStack::TIStack() = default;
TIStack::~TIStack() = default;

TIntf<IInterface> TIQueue::Peek() {
  if (IsEmpty()) throw EListError(String(SListIsEmpty));
  return Get(0);
}

TIntf<IInterface> TIQueue::Pop() {
  if (IsEmpty()) throw EListError(String(SListIsEmpty));
  // Holds its own reference, so the item survives Delete and can be returned.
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
  const int32_t last = GetCount() - 1;
  TIntf<IInterface> item = Get(last);
  Delete(last);
  return item;
}

}  // namespace kvinterfacecollections
}  // namespace kv
