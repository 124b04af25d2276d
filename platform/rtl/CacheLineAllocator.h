// A standard allocator whose blocks start on a cache line: an array that threads write in runs
// of whole lines (each its own run of elements) then shares no line between two of them.
//
// Thread-safety: stateless; any thread may use any copy.
#pragma once

#include <cstddef>
#include <new>

namespace kv {

inline constexpr std::size_t CacheLineBytes = 64;

template <class V>
struct TCacheLineAllocator {
  using value_type = V;
  TCacheLineAllocator() noexcept = default;
  template <class U>
  TCacheLineAllocator(const TCacheLineAllocator<U>&) noexcept {}
  V* allocate(std::size_t N) {
    if (N > static_cast<std::size_t>(-1) / sizeof(V)) throw std::bad_array_new_length();
    return static_cast<V*>(::operator new(N * sizeof(V), std::align_val_t{CacheLineBytes}));
  }
  void deallocate(V* P, std::size_t) noexcept { ::operator delete(P, std::align_val_t{CacheLineBytes}); }
  template <class U>
  bool operator==(const TCacheLineAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace kv
