// Memory for program nodes and their child lists.
//
// Breeding copies and frees whole trees all the time: every child starts as a copy of a
// parent, and the tree it held before is freed. Nodes and child lists take their blocks from
// the block memory (platform/rtl/BlockMemory.h): each thread keeps the blocks it frees in lists
// by size and hands them out again, and new blocks are cut from chunks of 2 MiB backed by huge
// pages, so that growing trees do not fault in page after page. The names below are the node
// memory's own for it.
//
// Thread-safety: every function may be called from any thread (see BlockMemory.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <utility>
#include <vector>

#include "platform/rtl/BlockMemory.h"

namespace kv {

// Largest block size kept in the per-thread lists, and the most bytes kept per size.
inline constexpr std::size_t GPNodeMemoryMaxBlock = BlockMemoryMaxBlock;
inline constexpr std::size_t GPNodeMemoryMaxCached = BlockMemoryMaxCached;

// A block of at least Size bytes (aligned for any object of that size); std::bad_alloc when
// the heap is exhausted.
inline void* GPNodeAllocate(std::size_t Size) { return BlockAllocate(Size); }
// Gives back a block that GPNodeAllocate made for the same Size. Nil is ignored.
inline void GPNodeRelease(void* Block, std::size_t Size) noexcept { BlockRelease(Block, Size); }

// A standard allocator over GPNodeAllocate, for the child lists of nodes.
template <class V>
using TGPNodeAllocator = TBlockAllocator<V>;

// The child list of a program node: room for GPChildListInline children inside the list
// itself, which covers the functions of most instruction sets, and an array from the node
// memory beyond that. A node and its children's addresses then lie in one block, so making,
// freeing, copying and walking a node touch one block instead of two. The interface is the
// part of std::vector that the nodes use; an iterator is a plain pointer.
// Thread-safety: as a std::vector (one writer at a time, readers while nobody writes).
inline constexpr std::uint32_t GPChildListInline = 2;

template <class P>
class TGPChildList {
 public:
  using value_type = P;
  using size_type = std::size_t;
  using iterator = P*;
  using const_iterator = const P*;

  TGPChildList() noexcept {}
  TGPChildList(std::initializer_list<P> Items) {
    reserve(Items.size());
    for (const P& item : Items) push_back(item);
  }
  TGPChildList(TGPChildList&& Other) noexcept { Take(Other); }
  TGPChildList& operator=(TGPChildList&& Other) noexcept {
    if (this != &Other) {
      Release();
      Take(Other);
    }
    return *this;
  }
  TGPChildList(const TGPChildList&) = delete;
  TGPChildList& operator=(const TGPChildList&) = delete;
  ~TGPChildList() { Release(); }

  std::size_t size() const noexcept { return FSize; }
  bool empty() const noexcept { return FSize == 0; }
  std::size_t capacity() const noexcept { return FCapacity; }
  P* data() noexcept { return IsInline() ? FInline : FHeap; }
  const P* data() const noexcept { return IsInline() ? FInline : FHeap; }
  P* begin() noexcept { return data(); }
  P* end() noexcept { return data() + FSize; }
  const P* begin() const noexcept { return data(); }
  const P* end() const noexcept { return data() + FSize; }
  P& operator[](std::size_t I) noexcept { return data()[I]; }
  const P& operator[](std::size_t I) const noexcept { return data()[I]; }
  P& front() noexcept { return data()[0]; }
  P& back() noexcept { return data()[FSize - 1]; }

  void reserve(std::size_t N) {
    if (N > FCapacity) Grow(N);
  }
  void push_back(P Item) {
    if (FSize == FCapacity) [[unlikely]]
      Grow(std::size_t{FCapacity} * 2);
    data()[FSize++] = Item;
  }
  // Empties the list and keeps its capacity.
  void clear() noexcept { FSize = 0; }
  P* erase(const P* Position) noexcept {
    P* items = data();
    const std::size_t at = static_cast<std::size_t>(Position - items);
    for (std::size_t i = at + 1; i < FSize; ++i) items[i - 1] = items[i];
    --FSize;
    return items + at;
  }
  P* insert(const P* Position, P Item) {
    const std::size_t at = static_cast<std::size_t>(Position - data());
    if (FSize == FCapacity) Grow(std::size_t{FCapacity} * 2);
    P* items = data();
    for (std::size_t i = FSize; i > at; --i) items[i] = items[i - 1];
    items[at] = Item;
    ++FSize;
    return items + at;
  }

 private:
  bool IsInline() const noexcept { return FCapacity <= GPChildListInline; }
  void Grow(std::size_t N) {
    if (N > std::size_t{UINT32_MAX} / sizeof(P)) throw std::bad_array_new_length();
    auto* items = static_cast<P*>(GPNodeAllocate(N * sizeof(P)));
    const P* old = data();
    for (std::uint32_t i = 0; i < FSize; ++i) items[i] = old[i];
    Release();
    FHeap = items;
    FCapacity = static_cast<std::uint32_t>(N);
  }
  void Release() noexcept {
    if (!IsInline()) GPNodeRelease(FHeap, std::size_t{FCapacity} * sizeof(P));
    FCapacity = GPChildListInline;
  }
  // Takes Other's items; Other is left empty with the inline room.
  void Take(TGPChildList& Other) noexcept {
    FSize = Other.FSize;
    FCapacity = Other.FCapacity;
    if (Other.IsInline())
      for (std::uint32_t i = 0; i < FSize; ++i) FInline[i] = Other.FInline[i];
    else
      FHeap = Other.FHeap;
    Other.FSize = 0;
    Other.FCapacity = GPChildListInline;
  }

  std::uint32_t FSize = 0;
  std::uint32_t FCapacity = GPChildListInline;
  union {
    P FInline[GPChildListInline];
    P* FHeap;
  };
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
