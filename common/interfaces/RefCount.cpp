#include "common/interfaces/RefCount.h"

namespace kv {

namespace {
// The owner's interface table, as the platform's interface-implementing bases expose it.
bool OwnerInterface(TObject* owner, const TGUID& iid, void** obj) {
  if (auto* o = dynamic_cast<TNoRefCountObject*>(owner)) return o->GetInterface(iid, obj);
  if (auto* o = dynamic_cast<TComponent*>(owner)) return o->GetInterface(iid, obj);
  if (auto* o = dynamic_cast<TInterfacedObject*>(owner)) return o->GetInterface(iid, obj);
  return false;
}
}  // namespace

TRefCount::~TRefCount() { FOwner = nullptr; }

int32_t TRefCount::_AddRef() { return FRefCount.fetch_add(1, std::memory_order_relaxed) + 1; }

int32_t TRefCount::_Release() {
  const int32_t count = FRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (count == 0 && FOwner && GetFreeOnRelease()) {
    // Freeing the owner normally frees this counter too: nothing of it is read afterwards.
    FreeReleased(FOwner);
  }
  return count;
}

HRESULT TRefCount::QueryInterface(const TGUID& IID, void** Obj) {
  *Obj = nullptr;
  if (FOwner && OwnerInterface(FOwner, IID, Obj) && *Obj) {
    // The reference is taken through the owner, which normally forwards it to this counter.
    if (auto* intf = dynamic_cast<IInterface*>(FOwner)) intf->_AddRef();
    else _AddRef();
    return S_OK;
  }
  *Obj = nullptr;
  return E_NOINTERFACE;
}

void TComponentNexus::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (FOnNotification) FOnNotification(AComponent, Operation);
}

}  // namespace kv
