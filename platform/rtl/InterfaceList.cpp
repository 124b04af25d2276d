/*
 * Forwards list operations to FList under a scoped guard on FLock. Raw pointers coming in are
 * wrapped in TIntf, so the list holds its own reference. Entries go out as a TIntf built before
 * the guard lets go, so one that another thread then deletes stays alive for the caller.
 */
#include "platform/rtl/InterfaceList.h"

namespace kv {

using TGuard = std::lock_guard<std::recursive_mutex>;

TInterfaceList::~TInterfaceList() {
  TGuard lock(FLock);
  FList.Clear();
}

TIntf<IInterface> TInterfaceList::Get(int32_t Index) {
  TGuard lock(FLock);
  return FList.GetItem(Index);
}

int32_t TInterfaceList::GetCapacity() {
  TGuard lock(FLock);
  return FList.GetCapacity();
}

int32_t TInterfaceList::GetCount() {
  TGuard lock(FLock);
  return FList.GetCount();
}

void TInterfaceList::Put(int32_t Index, IInterface* Item) {
  TGuard lock(FLock);
  FList.SetItem(Index, TIntf<IInterface>(Item));
}

void TInterfaceList::SetCapacity(int32_t NewCapacity) {
  TGuard lock(FLock);
  FList.SetCapacity(NewCapacity);
}

void TInterfaceList::SetCount(int32_t NewCount) {
  TGuard lock(FLock);
  // Checked before either loop, so a bad count changes nothing. Going from 5 to 3 deletes index 4,
  // then 3.
  if (NewCount < 0 || NewCount > MaxListSize) RaiseListCountError(NewCount);
  while (FList.GetCount() > NewCount) FList.Delete(FList.GetCount() - 1);
  while (FList.GetCount() < NewCount) FList.Add(nullptr);
}

void TInterfaceList::Clear() {
  TGuard lock(FLock);
  FList.Clear();
}

void TInterfaceList::Delete(int32_t Index) {
  TGuard lock(FLock);
  FList.Delete(Index);
}

void TInterfaceList::Exchange(int32_t Index1, int32_t Index2) {
  TGuard lock(FLock);
  FList.Exchange(Index1, Index2);
}

TIntf<IInterface> TInterfaceList::First() { return Get(0); }

int32_t TInterfaceList::IndexOf(IInterface* Item) {
  TGuard lock(FLock);
  // The lowest index wins among duplicates, and nil finds the first nil entry.
  for (int32_t i = 0; i < FList.GetCount(); ++i)
    if (FList[i].Get() == Item) return i;
  return -1;
}

int32_t TInterfaceList::Add(IInterface* Item) {
  TGuard lock(FLock);
  return FList.Add(TIntf<IInterface>(Item));
}

void TInterfaceList::Insert(int32_t Index, IInterface* Item) {
  TGuard lock(FLock);
  FList.Insert(Index, TIntf<IInterface>(Item));
}

TIntf<IInterface> TInterfaceList::Last() {
  TGuard lock(FLock);
  // An empty list asks for index -1, an index error.
  return FList.GetItem(FList.GetCount() - 1);
}

int32_t TInterfaceList::Remove(IInterface* Item) {
  TGuard lock(FLock);
  // IndexOf locks again on this thread, which needs the recursive mutex; the outer guard keeps
  // index valid until Delete.
  const int32_t index = IndexOf(Item);
  if (index >= 0) FList.Delete(index);
  return index;
}

}  // namespace kv
