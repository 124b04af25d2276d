// Interfaces: GUIDs, the base interface with reference counting and queries, an intrusive
// smart pointer, Supports, and TInterfacedObject.
//
// Interfaces derive *virtually* from IInterface, so a class implementing several of them has
// one IInterface whose three operations it implements once:
//     struct IFoo : virtual IInterface { static constexpr TGUID IID = ...; ... };
//     class TFoo : public TInterfacedObject, public IFoo {
//       KV_CLASS(TFoo, TInterfacedObject) KV_INTERFACES(TInterfacedObject, IFoo) ... };
#pragma once

#include <atomic>
#include <compare>
#include <cstdint>
#include <utility>

#include "platform/rtl/Objects.h"
#include "platform/rtl/Types.h"

namespace kv {

// Thread safety: a value, safe for concurrent readers; a change needs one thread at a time.
struct TGUID {
  uint32_t D1 = 0;
  uint16_t D2 = 0, D3 = 0;
  uint8_t D4[8] = {};

  constexpr bool operator==(const TGUID& o) const {
    if (D1 != o.D1 || D2 != o.D2 || D3 != o.D3) return false;
    for (int i = 0; i < 8; ++i)
      if (D4[i] != o.D4[i]) return false;
    return true;
  }
  // Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" at compile time.
  static constexpr TGUID Parse(const char* s);
  String ToString() const;
};

namespace detail {
constexpr uint32_t HexVal(char c) {
  return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : throw "bad hex digit";
}
constexpr uint32_t HexRun(const char* s, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = v * 16 + HexVal(s[i]);
  return v;
}
}  // namespace detail

constexpr TGUID TGUID::Parse(const char* s) {
  TGUID g;
  if (s[0] != '{' || s[9] != '-' || s[14] != '-' || s[19] != '-' || s[24] != '-' || s[37] != '}') throw "bad GUID";
  g.D1 = detail::HexRun(s + 1, 8);
  g.D2 = static_cast<uint16_t>(detail::HexRun(s + 10, 4));
  g.D3 = static_cast<uint16_t>(detail::HexRun(s + 15, 4));
  g.D4[0] = static_cast<uint8_t>(detail::HexRun(s + 20, 2));
  g.D4[1] = static_cast<uint8_t>(detail::HexRun(s + 22, 2));
  for (int i = 0; i < 6; ++i) g.D4[2 + i] = static_cast<uint8_t>(detail::HexRun(s + 25 + 2 * i, 2));
  return g;
}

using HRESULT = int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);

// The base interface: query by GUID, reference counting.
// Thread safety: that of the object that implements it (reference counting itself is atomic).
struct IInterface {
  static constexpr TGUID IID = TGUID::Parse("{00000000-0000-0000-C000-000000000046}");
  // On success stores the interface pointer (as the interface's own type) in *obj, takes a
  // reference and returns S_OK; otherwise stores nil and returns E_NOINTERFACE.
  virtual HRESULT QueryInterface(const TGUID& iid, void** obj) = 0;
  virtual int32_t _AddRef() = 0;
  virtual int32_t _Release() = 0;

 protected:
  virtual ~IInterface() = default;
};

// A counted reference to an interface (or to any class with _AddRef/_Release).
// Thread safety: one thread at a time per TIntf; copies may live on other threads (atomic count).
template <class I>
class TIntf {
 public:
  TIntf() = default;
  TIntf(std::nullptr_t) {}
  TIntf(I* p) : FPtr(p) { if (FPtr) FPtr->_AddRef(); }
  TIntf(const TIntf& o) : FPtr(o.FPtr) { if (FPtr) FPtr->_AddRef(); }
  TIntf(TIntf&& o) noexcept : FPtr(std::exchange(o.FPtr, nullptr)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, I*>>>
  TIntf(const TIntf<U>& o) : FPtr(o.Get()) { if (FPtr) FPtr->_AddRef(); }
  ~TIntf() { Reset(); }

  TIntf& operator=(TIntf o) noexcept { std::swap(FPtr, o.FPtr); return *this; }
  TIntf& operator=(std::nullptr_t) { Reset(); return *this; }

  void Reset() { if (I* p = std::exchange(FPtr, nullptr)) p->_Release(); }
  // Takes over a reference already counted for us (as QueryInterface returns it).
  static TIntf Adopt(I* p) { TIntf r; r.FPtr = p; return r; }

  I* Get() const { return FPtr; }
  I* operator->() const { return FPtr; }
  I& operator*() const { return *FPtr; }
  explicit operator bool() const { return FPtr != nullptr; }
  bool operator==(const TIntf& o) const { return FPtr == o.FPtr; }
  bool operator==(std::nullptr_t) const { return FPtr == nullptr; }

 private:
  I* FPtr = nullptr;
};

// Creates a reference-counted object (TInterfacedObject descendant) and holds the first
// reference: the object is freed with the last TIntf that refers to it.
template <class T, class... A>
TIntf<T> NewIntf(A&&... args) {
  TIntf<T> r(new T(std::forward<A>(args)...));
  r->AfterConstruction();
  return r;
}

// Queries `from` for interface I; true and `out` set when it answers.
template <class I, class J>
bool Supports(J* from, TIntf<I>& out) {
  out = nullptr;
  if (!from) return false;
  void* p = nullptr;
  if (from->QueryInterface(I::IID, &p) != S_OK || !p) return false;
  out = TIntf<I>::Adopt(static_cast<I*>(p));
  return true;
}
template <class I, class J>
bool Supports(const TIntf<J>& from, TIntf<I>& out) { return Supports(from.Get(), out); }
template <class I, class J>
bool Supports(J* from) { TIntf<I> tmp; return Supports(from, tmp); }
template <class I, class J>
bool Supports(const TIntf<J>& from) { TIntf<I> tmp; return Supports(from.Get(), tmp); }

// Queries and raises EIntfCastError when unsupported (the platform's "as" on interfaces).
[[noreturn]] void RaiseNoInterface();
template <class I, class J>
TIntf<I> IntfCast(const TIntf<J>& from) {
  TIntf<I> r;
  if (!Supports(from.Get(), r)) RaiseNoInterface();
  return r;
}

namespace detail {
template <class Self, class... Is>
bool QueryList(Self* self, const TGUID& iid, void** obj) {
  bool found = false;
  ((!found && iid == Is::IID ? (*obj = static_cast<Is*>(self), found = true) : false), ...);
  if (!found && iid == IInterface::IID) { *obj = static_cast<IInterface*>(self); found = true; }
  return found;
}
}  // namespace detail

// Frees an object whose last counted reference has gone: BeforeDestruction, then delete.
// Frees started by destructors (an object releasing what it held) run at once up to a small
// nesting depth; deeper ones wait on a per-thread list until the outermost free, which runs
// them before it returns. So a chain of any length of objects that each hold the next is
// freed in bounded stack space. Every reference-counted base frees through it.
void FreeReleased(TObject* Object);

// Lists the interfaces a class adds to those of Parent; GetInterface answers for them.
#define KV_INTERFACES(Parent, ...)                                                    \
 public:                                                                             \
  bool GetInterface(const ::kv::TGUID& iid, void** obj) override {                    \
    return ::kv::detail::QueryList<std::remove_pointer_t<decltype(this)>, __VA_ARGS__>( \
               this, iid, obj) ||                                                    \
           Parent::GetInterface(iid, obj);                                           \
  }                                                                                  \
                                                                                     \
 private:

// An object that implements IInterface with a reference count; freed with its last
// reference. The count starts at 0 and changes atomically.
// Thread safety: synchronised reference count (atomic); the rest is the descendant's rule.
class TInterfacedObject : public TObject, public virtual IInterface {
  KV_CLASS(TInterfacedObject, TObject)
 public:
  HRESULT QueryInterface(const TGUID& iid, void** obj) override;
  int32_t _AddRef() override;
  int32_t _Release() override;
  int32_t RefCount() const { return FRefCount.load(std::memory_order_acquire); }
  // Answers a query for an interface this class implements (see KV_INTERFACES).
  virtual bool GetInterface(const TGUID& iid, void** obj);

 private:
  std::atomic<int32_t> FRefCount{0};
};

// An object that answers interface queries but whose life is not tied to references
// (components and persistent objects): _AddRef/_Release return -1 and free nothing.
// Thread safety: holds no state; the descendant's rule applies.
class TNoRefCountObject : public TObject, public virtual IInterface {
  KV_CLASS(TNoRefCountObject, TObject)
 public:
  HRESULT QueryInterface(const TGUID& iid, void** obj) override;
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }
  virtual bool GetInterface(const TGUID& iid, void** obj);
};

}  // namespace kv
