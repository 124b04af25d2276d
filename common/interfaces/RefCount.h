// Building blocks for classes that want interface reference counting or component
// notifications without deriving from a particular base class.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/rtl/Components.h"
#include "platform/rtl/Events.h"
#include "platform/rtl/Interfaces.h"
#include "platform/rtl/Objects.h"

namespace kv {

// A counter to which an owner delegates its interface reference count: the owner forwards its
// own _AddRef, _Release and QueryInterface to the counter.
//
// Ownership: the application creates the owner and the owner creates (and owns, and frees in
// its destructor) its counter, passing itself as AOwner. The counter does not own the owner,
// but with FreeOnRelease (the default) it frees the owner when the count drops to zero; the
// owner's destructor then frees the counter. The owner must therefore be a heap object that
// nothing else frees while references exist.
//
// QueryInterface answers from the owner's interface table: owners deriving from
// TNoRefCountObject, TComponent or TInterfacedObject list their interfaces with KV_INTERFACES.
// Thread safety: synchronised; the count and the free-on-release flag change atomically.
class TRefCount : public TObject {
  KV_CLASS(TRefCount, TObject)
 public:
  using TCtorArg = TObject*;

  explicit TRefCount(TObject* AOwner) : FOwner(AOwner) {}
  ~TRefCount() override;

  TObject* GetOwner() const { return FOwner; }
  int32_t GetRefCount() const { return FRefCount.load(std::memory_order_acquire); }
  bool GetFreeOnRelease() const { return FFreeOnRelease.load(std::memory_order_acquire); }
  void SetFreeOnRelease(bool Value) { FFreeOnRelease.store(Value, std::memory_order_release); }

  // Increments the count atomically and returns the new count.
  int32_t _AddRef();
  // Decrements the count atomically and returns the new count. At 0, with FreeOnRelease and
  // an owner, frees the owner (and with it, normally, this counter), on the calling thread.
  int32_t _Release();
  // When the owner implements IID, stores the interface in *Obj, takes a reference and
  // returns S_OK; otherwise stores nil and returns E_NOINTERFACE.
  HRESULT QueryInterface(const TGUID& IID, void** Obj);

 private:
  std::atomic<bool> FFreeOnRelease{true};
  std::atomic<int32_t> FRefCount{0};
  TObject* FOwner;
};

// A component was inserted or removed (no sender argument).
using TNotificationEvent = TEvent<void(TComponent* AComponent, TOperation Operation)>;

// A component that turns the component notifications it receives (free notifications of the
// components it watches through FreeNotification, and the insertions and removals its owner
// passes on) into the OnNotification event.
// Thread safety: one thread at a time.
class TComponentNexus : public TComponent {
  KV_CLASS(TComponentNexus, TComponent)
 public:
  explicit TComponentNexus(TComponent* AOwner) : TComponent(AOwner) {}

  const TNotificationEvent& GetOnNotification() const { return FOnNotification; }
  void SetOnNotification(TNotificationEvent Value) { FOnNotification = std::move(Value); }

 protected:
  // The component's own handling first, then OnNotification when assigned.
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TNotificationEvent FOnNotification;
};

}  // namespace kv
