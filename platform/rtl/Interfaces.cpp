#include "platform/rtl/Interfaces.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/SysUtils.h"

namespace kv {

String TGUID::ToString() const {
  String s = u"{" + IntToHex(D1, 8) + u"-" + IntToHex(D2, 4) + u"-" + IntToHex(D3, 4) + u"-";
  for (int i = 0; i < 8; ++i) {
    if (i == 2) s += u"-";
    s += IntToHex(D4[i], 2);
  }
  return s + u"}";
}

void RaiseNoInterface() { throw EIntfCastError(String(rtlconsts::SNoInterface)); }

bool TInterfacedObject::GetInterface(const TGUID& iid, void** obj) {
  if (iid == IInterface::IID) {
    *obj = static_cast<IInterface*>(this);
    return true;
  }
  return false;
}

HRESULT TInterfacedObject::QueryInterface(const TGUID& iid, void** obj) {
  *obj = nullptr;
  if (GetInterface(iid, obj)) {
    _AddRef();
    return S_OK;
  }
  *obj = nullptr;
  return E_NOINTERFACE;
}

int32_t TInterfacedObject::_AddRef() { return FRefCount.fetch_add(1, std::memory_order_relaxed) + 1; }

int32_t TInterfacedObject::_Release() {
  const int32_t n = FRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (n == 0) {
    BeforeDestruction();
    delete this;
  }
  return n;
}

bool TNoRefCountObject::GetInterface(const TGUID& iid, void** obj) {
  if (iid == IInterface::IID) {
    *obj = static_cast<IInterface*>(this);
    return true;
  }
  return false;
}

HRESULT TNoRefCountObject::QueryInterface(const TGUID& iid, void** obj) {
  *obj = nullptr;
  if (GetInterface(iid, obj)) return S_OK;
  *obj = nullptr;
  return E_NOINTERFACE;
}

}  // namespace kv
