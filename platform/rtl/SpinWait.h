// Waiting on the processor for another thread, for the short waits where putting the thread to
// sleep and waking it again would cost more than the wait itself (on a virtual machine, waking
// a sleeping thread can take a tenth of a millisecond).
//
// Thread-safety: CpuRelax has no state; a TSpinLock is shared by the threads it serialises.
#pragma once

#include <atomic>
#include <thread>

namespace kv {

// Tells the processor that the thread spins on a value another thread will change.
inline void CpuRelax() noexcept {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield" ::: "memory");
#endif
}

// A lock for sections that are short, or rare and all waiters need done (the threads could do
// nothing else meanwhile): a waiter spins a while, then yields its core between looks, and never
// sleeps. Meets the standard Lockable requirements (std::lock_guard).
class TSpinLock {
 public:
  void lock() noexcept {
    unsigned spins = 0;
    while (FLocked.exchange(true, std::memory_order_acquire)) {
      while (FLocked.load(std::memory_order_relaxed)) {
        if (spins < kSpins) {
          ++spins;
          CpuRelax();
        } else {
          std::this_thread::yield();
        }
      }
    }
  }
  bool try_lock() noexcept {
    return !FLocked.load(std::memory_order_relaxed) && !FLocked.exchange(true, std::memory_order_acquire);
  }
  void unlock() noexcept { FLocked.store(false, std::memory_order_release); }

 private:
  // About twenty microseconds of pauses before the waiter starts yielding.
  static constexpr unsigned kSpins = 1000;
  std::atomic<bool> FLocked{false};
};

}  // namespace kv
