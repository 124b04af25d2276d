#include "evolution/gp/KvGPNodeMemory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "platform/rtl/FastThreadLocal.h"
#include "platform/rtl/Sanitizers.h"

namespace kv {

namespace {

constexpr bool kCache = !KV_SANITIZE_ADDRESS && !KV_SANITIZE_THREAD;

constexpr std::size_t kStep = 16;
constexpr std::size_t kClasses = GPNodeMemoryMaxBlock / kStep;
// The blocks are cut from chunks of this size, aligned to it (the size of a huge page).
constexpr std::size_t kChunk = std::size_t{2} << 20;
// The bytes a thread cuts from a chunk at a time when it has no free block of a size.
constexpr std::size_t kCut = std::size_t{16} << 10;

constexpr std::size_t BlockSize(std::size_t Class) { return (Class + 1) * kStep; }
// A thread keeps up to this many free blocks of a size in each of its two lists.
constexpr std::size_t HalfCount(std::size_t Class) { return GPNodeMemoryMaxCached / 2 / BlockSize(Class); }
std::size_t ClassOf(std::size_t Size) { return Size == 0 ? 0 : (Size - 1) / kStep; }

// A free block holds the link to the next one.
struct TFreeBlock {
  TFreeBlock* Next;
};

// A linked list of free blocks of one size.
struct TBatch {
  TFreeBlock* Head;
  std::size_t Count;
};

// The blocks no thread holds: lists handed over by threads that kept too many or ended, and
// the chunk blocks are being cut from. Chunks are kept for the life of the process (the blocks
// of a chunk may be anywhere, in use or in any thread's lists), so node memory that was once
// in use stays reserved for nodes.
class TPool {
 public:
  // Fills List (empty) with free blocks of Class: a list handed over, or blocks newly cut.
  void Refill(std::size_t Class, TBatch& List) {
    const std::size_t size = BlockSize(Class);
    const std::size_t count = kCut / size;
    char* first = nullptr;
    {
      std::lock_guard<std::mutex> lock(FLock);
      std::vector<TBatch>& lists = FLists[Class];
      if (!lists.empty()) {
        List = lists.back();
        lists.pop_back();
        return;
      }
      if (FCursor == nullptr || static_cast<std::size_t>(FLimit - FCursor) < count * size) {
        // What is left of the chunk goes to the lists of the sizes that fit in it.
        KeepRest();
        NewChunk();
      }
      // Every cut starts on a cache line, so a node of 64 bytes fills exactly one.
      first = FCursor;
      FCursor = first + std::min<std::size_t>((count * size + 63) & ~std::size_t{63},
                                              static_cast<std::size_t>(FLimit - first));
    }
    // The blocks are linked outside the lock: the first touch of new memory may take a while.
    TFreeBlock* head = nullptr;
    for (std::size_t i = count; i-- > 0;) {
      auto* block = reinterpret_cast<TFreeBlock*>(first + i * size);
      block->Next = head;
      head = block;
    }
    List = {head, count};
  }
  // Takes over a list of free blocks of Class.
  void Keep(std::size_t Class, TBatch List) {
    if (List.Count == 0) return;
    std::lock_guard<std::mutex> lock(FLock);
    FLists[Class].push_back(List);
  }

 private:
  void NewChunk() {
    // Twice the size, so that an aligned chunk lies inside; the rest is given back.
    void* area = mmap(nullptr, 2 * kChunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(area);
    const std::uintptr_t aligned = (start + kChunk - 1) & ~(kChunk - 1);
    if (aligned > start) munmap(area, aligned - start);
    if (aligned + kChunk < start + 2 * kChunk) munmap(reinterpret_cast<void*>(aligned + kChunk), start + kChunk - aligned);
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void*>(aligned), kChunk, MADV_HUGEPAGE);
#endif
    FCursor = reinterpret_cast<char*>(aligned);
    FLimit = FCursor + kChunk;
  }
  // Files the rest of the current chunk as free blocks of the largest size that fits.
  void KeepRest() {
    if (FCursor == nullptr) return;
    std::size_t rest = static_cast<std::size_t>(FLimit - FCursor);
    for (std::size_t c = kClasses; c-- > 0 && rest >= kStep;) {
      const std::size_t size = BlockSize(c);
      if (rest < size) continue;
      auto* block = reinterpret_cast<TFreeBlock*>(FCursor);
      block->Next = nullptr;
      FLists[c].push_back({block, 1});
      FCursor += size;
      rest -= size;
      ++c;  // the same size again while it fits
    }
    FCursor = FLimit = nullptr;
  }

  std::mutex FLock;
  std::vector<TBatch> FLists[kClasses];
  char* FCursor = nullptr;
  char* FLimit = nullptr;
};

// The pool outlives every thread and every static object that may still free a node: it is
// never destroyed.
TPool& Pool() {
  alignas(TPool) static unsigned char storage[sizeof(TPool)];
  static TPool* pool = ::new (storage) TPool();
  return *pool;
}

// Where a thread's lists stand: nothing kept yet, blocks kept (the thread's end hands them to
// the pool), or the thread is ending (every block goes through the pool).
enum class TListState : uint8_t { lsUnused, lsKeeping, lsEnded };

// The free blocks of one thread, by size class: the list blocks are taken from and put on,
// and a spare list that takes over a full one. Plain data, zero-initialised: reaching it needs
// no guard and no constructor call.
struct TThreadBlocks {
  TBatch Lists[kClasses];
  TBatch Spares[kClasses];
  TListState State;
};

// Reached on every node made and freed.
KV_TLS_FAST thread_local TThreadBlocks tlsBlocks;

// Hands the thread's blocks to the pool when the thread ends.
struct TThreadBlocksReturn {
  ~TThreadBlocksReturn() {
    TThreadBlocks& blocks = tlsBlocks;
    blocks.State = TListState::lsEnded;
    for (std::size_t c = 0; c < kClasses; ++c) {
      try {
        Pool().Keep(c, std::exchange(blocks.Lists[c], {}));
        Pool().Keep(c, std::exchange(blocks.Spares[c], {}));
      } catch (...) {
        // Out of memory for the pool's list: those blocks stay unused.
      }
    }
  }
};

// The first time a thread keeps blocks, it arranges to hand them over when it ends. False
// once the thread is ending.
[[gnu::noinline]] bool StartKeeping(TThreadBlocks& Blocks) noexcept {
  if (Blocks.State == TListState::lsEnded) return false;
  thread_local TThreadBlocksReturn finisher;
  (void)finisher;
  Blocks.State = TListState::lsKeeping;
  return true;
}

// The thread's list of Class is empty: the spare list, else blocks from the pool.
[[gnu::noinline]] void* AllocateSlow(std::size_t Class) {
  TThreadBlocks& blocks = tlsBlocks;
  TBatch& list = blocks.Lists[Class];
  if (blocks.Spares[Class].Count != 0) {
    list = std::exchange(blocks.Spares[Class], {});
  } else if (!StartKeeping(blocks)) {
    // An ending thread takes one block and keeps nothing.
    TBatch batch{};
    Pool().Refill(Class, batch);
    TFreeBlock* block = batch.Head;
    Pool().Keep(Class, {block->Next, batch.Count - 1});
    return block;
  } else {
    Pool().Refill(Class, list);
  }
  TFreeBlock* block = list.Head;
  list.Head = block->Next;
  --list.Count;
  return block;
}

// The thread's list of Class is full: it becomes the spare, and a spare that was full already
// goes to the pool. An ending thread hands the block to the pool.
[[gnu::noinline]] void ReleaseSlow(TFreeBlock* Block, std::size_t Class) noexcept {
  TThreadBlocks& blocks = tlsBlocks;
  Block->Next = nullptr;
  if (blocks.State != TListState::lsKeeping && !StartKeeping(blocks)) {
    try {
      Pool().Keep(Class, {Block, 1});
    } catch (...) {
      // Out of memory for the pool's list: the block stays unused.
    }
    return;
  }
  TBatch& list = blocks.Lists[Class];
  if (list.Count >= HalfCount(Class)) {
    TBatch full = std::exchange(blocks.Spares[Class], std::exchange(list, {}));
    try {
      Pool().Keep(Class, full);
    } catch (...) {
      // Out of memory for the pool's list: those blocks stay unused.
    }
  }
  Block->Next = list.Head;
  list.Head = Block;
  ++list.Count;
}

}  // namespace

void* GPNodeAllocate(std::size_t Size) {
  if (!kCache || Size > GPNodeMemoryMaxBlock) return ::operator new(Size);
  const std::size_t c = ClassOf(Size);
  TBatch& list = tlsBlocks.Lists[c];
  TFreeBlock* block = list.Head;
  if (!block) [[unlikely]]
    return AllocateSlow(c);
  list.Head = block->Next;
  --list.Count;
  return block;
}

void GPNodeRelease(void* Block, std::size_t Size) noexcept {
  if (!Block) return;
  if (!kCache || Size > GPNodeMemoryMaxBlock) {
    ::operator delete(Block);
    return;
  }
  const std::size_t c = ClassOf(Size);
  TThreadBlocks& blocks = tlsBlocks;
  auto* block = static_cast<TFreeBlock*>(Block);
  TBatch& list = blocks.Lists[c];
  if (blocks.State != TListState::lsKeeping || list.Count >= HalfCount(c)) [[unlikely]] {
    ReleaseSlow(block, c);
    return;
  }
  block->Next = list.Head;
  list.Head = block;
  ++list.Count;
}

}  // namespace kv
