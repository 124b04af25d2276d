// A variable set for the life of a scope: the scope stores the value it is given and puts the
// old value back when it closes, whether it closes normally or by an exception:
//     const TValueScope<bool> loading(FLoading, true);
//     ... FLoading is true here, and false again (or what it was) after the scope ...
//
// Thread safety: one thread at a time (a scope is a local of the thread that owns the variable).
#pragma once

#include <utility>

namespace kv {

template <class T>
class TValueScope {
 public:
  TValueScope(T& Value, T During) : FValue(Value), FSaved(std::exchange(Value, std::move(During))) {}
  ~TValueScope() { FValue = std::move(FSaved); }
  TValueScope(const TValueScope&) = delete;
  TValueScope& operator=(const TValueScope&) = delete;

 private:
  T& FValue;
  T FSaved;
};

}  // namespace kv
