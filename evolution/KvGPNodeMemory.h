// Memory for program nodes and their child lists.
//
// Breeding copies and frees whole trees all the time: every child starts as a copy of a
// parent, and the tree it held before is freed. The blocks of nodes and child lists are small
// and of few sizes, so each thread keeps the blocks it frees in lists by size (16-byte steps up
// to GPNodeMemoryMaxBlock) and hands them out again before asking the heap. A block freed on
// another thread than the one that made it simply joins the freeing thread's lists. Each
// thread's lists are bounded (GPNodeMemoryMaxCached bytes per size); what is beyond the bound,
// larger blocks, and everything left when the thread ends goes back to the heap.
// Under AddressSanitizer and ThreadSanitizer every block goes straight to the heap, so the
// sanitizers still see each free.
//
// Thread-safety: every function may be called from any thread; each thread touches only its
// own lists.
#pragma once

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace kv {

// Largest block size kept in the per-thread lists, and the most bytes kept per size.
inline constexpr std::size_t GPNodeMemoryMaxBlock = 256;
inline constexpr std::size_t GPNodeMemoryMaxCached = std::size_t{8} << 20;

// A block of at least Size bytes (aligned for any object of that size); std::bad_alloc when
// the heap is exhausted.
void* GPNodeAllocate(std::size_t Size);
// Gives back a block that GPNodeAllocate made for the same Size. Nil is ignored.
void GPNodeRelease(void* Block, std::size_t Size) noexcept;

// A standard allocator over GPNodeAllocate, for the child lists of nodes.
// Thread-safety: stateless; any thread may use any copy.
template <class V>
struct TGPNodeAllocator {
  using value_type = V;
  TGPNodeAllocator() noexcept = default;
  template <class U>
  TGPNodeAllocator(const TGPNodeAllocator<U>&) noexcept {}
  V* allocate(std::size_t N) {
    if (N > static_cast<std::size_t>(-1) / sizeof(V)) throw std::bad_array_new_length();
    return static_cast<V*>(GPNodeAllocate(N * sizeof(V)));
  }
  void deallocate(V* P, std::size_t N) noexcept { GPNodeRelease(P, N * sizeof(V)); }
  template <class U>
  bool operator==(const TGPNodeAllocator<U>&) const noexcept {
    return true;
  }
};

// The work list of a tree walk, kept per thread between walks so that copying and freeing trees
// allocate no list once warm. A walk takes the thread's list for its lifetime and gives it
// back when it ends; a walk nested inside another (a node factory that copies a tree) finds
// none and makes its own. Lists longer than GPScratchMaxKept items are not kept.
inline constexpr std::size_t GPScratchMaxKept = 1 << 16;

// Thread-safety: an object belongs to the thread that made it (each thread has its own list).
template <class V>
class TGPThreadScratch {
 public:
  TGPThreadScratch() noexcept : FItems(std::exchange(Slot(), {})) { FItems.clear(); }
  ~TGPThreadScratch() {
    if (FItems.capacity() > GPScratchMaxKept) return;
    FItems.clear();
    Slot() = std::move(FItems);
  }
  TGPThreadScratch(const TGPThreadScratch&) = delete;
  TGPThreadScratch& operator=(const TGPThreadScratch&) = delete;

  std::vector<V>& Items() noexcept { return FItems; }

 private:
  static std::vector<V>& Slot() noexcept {
    thread_local std::vector<V> slot;
    return slot;
  }

  std::vector<V> FItems;
};

}  // namespace kv
