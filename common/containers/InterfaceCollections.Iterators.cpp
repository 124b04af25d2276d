/*
 * Lets one iterator read either of two unrelated list classes, by casting once at construction and
 * then branching on whichever pointer is set.
 */
#include "common/containers/InterfaceCollections.Iterators.h"

namespace kv::interfacecollections {

// A null AList makes both casts null, giving count 0.
TInterfaceListIterator::TInterfaceListIterator(TObject* AList)
    : FList(AList),
      FPlatformList(dynamic_cast<TInterfaceList*>(AList)),
      FGList(dynamic_cast<TGInterfaceList*>(AList)) {}

int32_t TInterfaceListIterator::GetCount() {
  if (FPlatformList) return FPlatformList->GetCount();
  if (FGList) return FGList->GetCount();
  return 0;
}

TIntf<IInterface> TInterfaceListIterator::ItemAt(int32_t Index) {
  if (FPlatformList) return FPlatformList->Get(Index);
  if (FGList) return FGList->Get(Index);
  return nullptr;
}

}  // namespace kv::interfacecollections
