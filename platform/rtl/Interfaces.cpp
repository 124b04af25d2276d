#include "platform/rtl/Interfaces.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FastThreadLocal.h"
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
  if (n == 0) FreeReleased(this);
  return n;
}

namespace {
// How deep frees may nest on a thread before further ones wait: deep enough that the frees
// of ordinary structures (a list and its items, a few levels of lists) run at once and in
// their usual order, shallow enough for a small stack.
constexpr uint32_t MaxNestedFrees = 32;

// The frees running on this thread, nested, and whether frees wait behind them. Plain values
// in the static TLS block keep the common case to a few reads and writes; the list of waiting
// frees is touched only past the nesting bound.
KV_TLS_FAST thread_local uint32_t Freeing = 0;
KV_TLS_FAST thread_local bool AnyWaiting = false;
// The waiting frees, in the order their last references went.
thread_local std::vector<TObject*> Waiting;

void FreeNow(TObject* Object) {
  Object->BeforeDestruction();
  delete Object;
}

// Runs the waiting frees, those they add included. One that raises leaves the rest waiting
// for the next outermost free. (Out of line, as is Wait: the common case stays small.)
[[gnu::noinline, gnu::cold]] void FreeWaiting() {
  size_t next = 0;
  struct TDone {
    size_t& Next;
    ~TDone() {
      Waiting.erase(Waiting.begin(), Waiting.begin() + static_cast<std::ptrdiff_t>(Next));
      AnyWaiting = !Waiting.empty();
      if (!AnyWaiting && Waiting.capacity() > 4096) std::vector<TObject*>().swap(Waiting);
    }
  } done{next};
  while (next < Waiting.size()) FreeNow(Waiting[next++]);
}

[[gnu::noinline]] void Wait(TObject* Object) {
  try {
    Waiting.push_back(Object);
    AnyWaiting = true;
  } catch (const std::bad_alloc&) {
    FreeNow(Object);  // no room to wait: freed at once, one level deeper
  }
}
}  // namespace

void FreeReleased(TObject* Object) {
  if (Freeing >= MaxNestedFrees) return Wait(Object);
  ++Freeing;
  struct TDone {
    ~TDone() { --Freeing; }
  } done;
  FreeNow(Object);
  if (Freeing == 1 && AnyWaiting) FreeWaiting();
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
