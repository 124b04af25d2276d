// TRefCountedPersistent: a persistent object with an interface reference count of its own.
//
// The count starts at 0 and changes atomically. Held through an interface, the object is
// freed by its last _Release (through FreeReleased: BeforeDestruction runs first); used as a
// plain object, its owner frees it (and then no counted reference may be left). QueryInterface answers for the interfaces a descendant lists with
// KV_INTERFACES, and for IInterface.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/rtl/Interfaces.h"
#include "platform/rtl/Persistent.h"

namespace kv {

// Thread safety: the count is atomic; everything else is the descendant's affair.
class TRefCountedPersistent : public TPersistent, public virtual IInterface {
  KV_CLASS(TRefCountedPersistent, TPersistent)
 public:
  HRESULT QueryInterface(const TGUID& iid, void** obj) override {
    *obj = nullptr;
    if (!GetInterface(iid, obj)) return E_NOINTERFACE;
    static_cast<IInterface*>(this)->_AddRef();
    return S_OK;
  }
  int32_t _AddRef() override { return FRefCount.fetch_add(1, std::memory_order_relaxed) + 1; }
  int32_t _Release() override {
    const int32_t count = FRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0) FreeReleased(this);
    return count;
  }
  int32_t RefCount() const { return FRefCount.load(std::memory_order_acquire); }
  // Answers a query for an interface this class implements (see KV_INTERFACES).
  virtual bool GetInterface(const TGUID& iid, void** obj) {
    if (iid == IInterface::IID) {
      *obj = static_cast<IInterface*>(this);
      return true;
    }
    return false;
  }

 private:
  std::atomic<int32_t> FRefCount{0};
};

}  // namespace kv
