// Events: the platform's method pointers. An event is bound to an object's method (and then
// compares equal to another binding of the same object and method) or to any callable.
//     TEvent<void(TObject* Sender, double& Fitness)> OnFitness;
//     OnFitness = TEvent<...>::Bind(this, &TMyForm::Fitness);   // or a lambda
//     if (OnFitness) OnFitness(this, f);
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>

namespace kv {

template <class Sig>
class TEvent;

// Thread safety: a value, safe for concurrent readers; a call is as safe as the bound handler.
template <class R, class... A>
class TEvent<R(A...)> {
 public:
  TEvent() = default;
  TEvent(std::nullptr_t) {}
  // Any callable; such events compare equal only to themselves (copies share an identity).
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, TEvent> &&
                                              std::is_invocable_r_v<R, F&, A...>>>
  TEvent(F&& f) : FFn(std::forward<F>(f)), FCallableId(NextCallableId()) {}

  // Binds an object's method (const or not).
  template <class C, class M>
  static TEvent Bind(C* obj, M method) {
    TEvent e;
    e.FFn = [obj, method](A... args) -> R { return (obj->*method)(std::forward<A>(args)...); };
    e.FObj = obj;
    static_assert(sizeof(M) <= sizeof(e.FMethod), "method pointer too large");
    std::memcpy(e.FMethod.data(), &method, sizeof(M));
    e.FMethodSize = sizeof(M);
    return e;
  }

  explicit operator bool() const { return static_cast<bool>(FFn); }
  R operator()(A... args) const { return FFn(std::forward<A>(args)...); }

  // The object a method binding refers to (nil for plain callables), as the platform's
  // TMethod.Data.
  const void* Data() const { return FObj; }

  bool operator==(const TEvent& o) const {
    if (!FFn || !o.FFn) return !FFn && !o.FFn;
    if (FObj || o.FObj)
      return FObj == o.FObj && FMethodSize == o.FMethodSize &&
             std::memcmp(FMethod.data(), o.FMethod.data(), FMethodSize) == 0;
    return FCallableId == o.FCallableId;
  }
  bool operator==(std::nullptr_t) const { return !FFn; }

 private:
  static uint64_t NextCallableId() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
  }

  std::function<R(A...)> FFn;
  const void* FObj = nullptr;
  std::array<unsigned char, 32> FMethod{};
  size_t FMethodSize = 0;
  uint64_t FCallableId = 0;
};

class TObject;
using TNotifyEvent = TEvent<void(TObject* Sender)>;

}  // namespace kv
