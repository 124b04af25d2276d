// The update bracket as a scope: BeginUpdate when the scope opens, EndUpdate when it closes,
// whether it closes normally or by an exception. Works with every class that has the pair
// (string lists, collections, hash tables, populations):
//     TUpdateScope update(*List);   // or TUpdateScope update(List) with a pointer
//     ... many changes, one change notification at the end ...
//
// The closing EndUpdate may fire a change event whose handler raises; that exception
// propagates when the scope closes normally. When the scope is already unwinding for another
// exception, an exception from EndUpdate is dropped so that the first one reaches the caller.
//
// Thread safety: one thread at a time (a scope is a local of the thread that updates Target).
#pragma once

#include <exception>

namespace kv {

template <class T>
class TUpdateScope {
 public:
  explicit TUpdateScope(T& Target) : FTarget(Target), FUncaught(std::uncaught_exceptions()) { FTarget.BeginUpdate(); }
  explicit TUpdateScope(T* Target) : TUpdateScope(*Target) {}
  TUpdateScope(const TUpdateScope&) = delete;
  TUpdateScope& operator=(const TUpdateScope&) = delete;

  ~TUpdateScope() noexcept(false) {
    if (std::uncaught_exceptions() > FUncaught) {
      try {
        FTarget.EndUpdate();
      } catch (...) {
      }
      return;
    }
    FTarget.EndUpdate();
  }

 private:
  T& FTarget;
  int FUncaught;
};

}  // namespace kv
