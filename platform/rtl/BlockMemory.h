// Memory for small blocks that a program makes and frees by the thousand: tree nodes, the
// individuals of a population and their chromosomes, bit arrays.
//
// Each thread keeps the blocks it frees in lists by size (16-byte steps up to
// BlockMemoryMaxBlock) and hands them out again. A block freed on another thread than the one
// that made it simply joins the freeing thread's lists. Each thread's lists are bounded
// (BlockMemoryMaxCached bytes per size); what is beyond the bound, and everything left when the
// thread ends, goes to a pool shared by the threads, which a thread without free blocks of a
// size asks first.
//
// New blocks are cut one after another from a run of memory the thread holds, in the order the
// thread asks for them, each aligned to the largest power of two that divides its size (at most
// a cache line): an object and the blocks it makes next (an individual, its chromosome and the
// chromosome's words) lie side by side, and a block of 64 bytes fills exactly one cache line.
// The runs come from chunks of 2 MiB asked to be backed by huge pages, so that a population of
// thousands does not fault its memory in page after page; BlockMemoryPrepare brings in the
// chunks a large population will take at once, on several threads. The chunks are kept for the life of
// the process: memory that once held blocks stays reserved for blocks. Larger blocks, and blocks
// of classes aligned beyond the heap's default, go to the heap.
//
// Under AddressSanitizer and ThreadSanitizer every block goes straight to the heap, so the
// sanitizers still see each free.
//
// Thread-safety: every function may be called from any thread; each thread touches only its own
// lists and run, and the shared pool is locked.
#pragma once

#include <cstddef>
#include <new>

namespace kv {

// Largest block size kept in the per-thread lists, and the most bytes kept per size.
inline constexpr std::size_t BlockMemoryMaxBlock = 256;
inline constexpr std::size_t BlockMemoryMaxCached = std::size_t{8} << 20;

// A block of at least Size bytes (aligned for any object of that size); std::bad_alloc when
// memory is exhausted.
void* BlockAllocate(std::size_t Size);
// Gives back a block that BlockAllocate made for the same Size. Nil is ignored.
void BlockRelease(void* Block, std::size_t Size) noexcept;
// Makes room ahead for about Bytes of new blocks, the chunks it takes brought in at once on the
// threads of a parallel loop: a program about to make many blocks on many threads calls it
// first, so that they do not wait for the chunks one after another. A hint: draws nothing,
// changes no block and raises nothing; it holds 128 MiB ready at most, and without memory for a
// chunk it leaves the rest to be made when needed.
void BlockMemoryPrepare(std::size_t Bytes);

// A standard allocator over BlockAllocate.
// Thread-safety: stateless; any thread may use any copy.
template <class V>
struct TBlockAllocator {
  static_assert(alignof(V) <= alignof(std::max_align_t), "blocks are aligned for ordinary objects only");
  using value_type = V;
  TBlockAllocator() noexcept = default;
  template <class U>
  TBlockAllocator(const TBlockAllocator<U>&) noexcept {}
  V* allocate(std::size_t N) {
    if (N > static_cast<std::size_t>(-1) / sizeof(V)) throw std::bad_array_new_length();
    return static_cast<V*>(BlockAllocate(N * sizeof(V)));
  }
  void deallocate(V* P, std::size_t N) noexcept { BlockRelease(P, N * sizeof(V)); }
  template <class U>
  bool operator==(const TBlockAllocator<U>&) const noexcept {
    return true;
  }
};

// A base that makes the objects of a class, and of every class derived from it, live in the
// block memory; the deleting destructor (virtual in the derived class) passes the size of the
// object's own class. A derived class aligned beyond the heap's default goes to the heap.
// Thread-safety: no state of its own.
struct TBlockMemoryObject {
  static void* operator new(std::size_t Size) { return BlockAllocate(Size); }
  static void operator delete(void* Block, std::size_t Size) noexcept { BlockRelease(Block, Size); }
  static void* operator new(std::size_t Size, std::align_val_t Align) { return ::operator new(Size, Align); }
  static void operator delete(void* Block, std::size_t, std::align_val_t Align) noexcept {
    // The unsized global form: clang declares the sized ones only with -fsized-deallocation.
    ::operator delete(Block, Align);
  }
};

}  // namespace kv
