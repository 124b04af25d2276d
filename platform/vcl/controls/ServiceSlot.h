// The platform services of the headless controls layer (help viewer, registry, message
// dialogs, clipboard, modal driver, timer clock) are process-wide, as they are on the platform
// itself. Each lives in a TServiceSlot: a default instance that the slot owns, and the one
// currently installed. TServiceScope installs another instance for its lifetime (a test's
// recording viewer, an application's file-backed registry) and puts the previous one back.
//
// Thread-safety: the slot is synchronised (reading and installing from any thread); the
// service object itself states its own rule.
#pragma once

#include <memory>
#include <mutex>

namespace kv::vcl {

template <class T>
class TServiceSlot {
 public:
  explicit TServiceSlot(std::unique_ptr<T> Default) : FDefault(std::move(Default)), FCurrent(FDefault.get()) {}
  TServiceSlot(const TServiceSlot&) = delete;
  TServiceSlot& operator=(const TServiceSlot&) = delete;

  T& Get() const {
    std::lock_guard<std::mutex> lock(FLock);
    return *FCurrent;
  }
  // Installs Value (nil: the default) and returns the one it replaces.
  T* Exchange(T* Value) {
    std::lock_guard<std::mutex> lock(FLock);
    T* old = FCurrent;
    FCurrent = Value ? Value : FDefault.get();
    return old;
  }

 private:
  mutable std::mutex FLock;
  std::unique_ptr<T> FDefault;
  T* FCurrent;
};

// Installs a service for the scope's lifetime; the service must outlive the scope.
template <class T>
class TServiceScope {
 public:
  TServiceScope(TServiceSlot<T>& Slot, T& Service) : FSlot(Slot), FPrevious(Slot.Exchange(&Service)) {}
  ~TServiceScope() { FSlot.Exchange(FPrevious); }
  TServiceScope(const TServiceScope&) = delete;
  TServiceScope& operator=(const TServiceScope&) = delete;

 private:
  TServiceSlot<T>& FSlot;
  T* FPrevious;
};

}  // namespace kv::vcl
