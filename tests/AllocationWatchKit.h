// Watches the allocations of the calling thread through operator new: how many there were and
// the largest block. The header replaces the global operator new and delete, so one source
// file of a test program includes it, and only one; other source files of the same program
// define KV_ALLOCATION_WATCH_ELSEWHERE before including it and get the watch alone.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

namespace allocationwatch {

inline thread_local bool tlsWatching = false;
inline thread_local long tlsCount = 0;
inline thread_local std::size_t tlsLargest = 0;

// Watches from construction until Stop (or destruction).
class TAllocationWatch {
 public:
  TAllocationWatch() {
    tlsCount = 0;
    tlsLargest = 0;
    tlsWatching = true;
  }
  ~TAllocationWatch() { Stop(); }
  TAllocationWatch(const TAllocationWatch&) = delete;
  TAllocationWatch& operator=(const TAllocationWatch&) = delete;

  void Stop() { tlsWatching = false; }
  long Count() const { return tlsCount; }
  std::size_t Largest() const { return tlsLargest; }
};

}  // namespace allocationwatch

#ifndef KV_ALLOCATION_WATCH_ELSEWHERE
namespace allocationwatch {
inline void* Allocate(std::size_t Size) noexcept {
  if (tlsWatching) {
    ++tlsCount;
    if (Size > tlsLargest) tlsLargest = Size;
  }
  return std::malloc(Size ? Size : 1);
}
}  // namespace allocationwatch

// Both forms of the plain new, so that every block the plain delete frees came from malloc.
void* operator new(std::size_t Size) {
  if (void* p = allocationwatch::Allocate(Size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept { return allocationwatch::Allocate(Size); }
// Kept out of line: inlined into a caller of the standard new, g++ would take the pairing of
// malloc and free for a mismatch.
__attribute__((noinline)) void operator delete(void* P) noexcept { std::free(P); }
__attribute__((noinline)) void operator delete(void* P, std::size_t) noexcept { std::free(P); }
__attribute__((noinline)) void operator delete(void* P, const std::nothrow_t&) noexcept { std::free(P); }
#endif  // KV_ALLOCATION_WATCH_ELSEWHERE
