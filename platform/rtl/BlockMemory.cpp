#include "platform/rtl/BlockMemory.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/rtl/FastThreadLocal.h"
#include "platform/rtl/Parallel.h"
#include "platform/rtl/Sanitizers.h"
#include "platform/rtl/SpinWait.h"

namespace kv {

namespace {

constexpr bool kCache = !KV_SANITIZE_ADDRESS && !KV_SANITIZE_THREAD;

constexpr std::size_t kStep = 16;
constexpr std::size_t kClasses = BlockMemoryMaxBlock / kStep;
// The runs are cut from chunks of this size, aligned to it (the size of a huge page).
constexpr std::size_t kChunk = std::size_t{2} << 20;
// The most chunks BlockMemoryPrepare holds ready at once (128 MiB): beyond, memory is made when
// it is needed.
constexpr std::size_t kMaxPrepared = 64;
// The bytes a thread takes from a chunk at a time for its new blocks.
constexpr std::size_t kRun = std::size_t{64} << 10;
static_assert(kChunk % kRun == 0, "a chunk holds whole runs");
// The shortest rest of a run worth keeping: room for the largest block at the worst alignment,
// so that any run the pool hands out holds any block.
constexpr std::size_t kRunKept = BlockMemoryMaxBlock + 64;

constexpr std::size_t BlockSize(std::size_t Class) { return (Class + 1) * kStep; }
// A block is aligned to the largest power of two that divides its size, at most a cache line.
constexpr std::size_t BlockAlignment(std::size_t Size) { return std::min<std::size_t>(Size & (~Size + 1), 64); }
// A thread keeps up to this many free blocks of a size in each of its two lists.
constexpr std::size_t HalfCount(std::size_t Class) { return BlockMemoryMaxCached / 2 / BlockSize(Class); }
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

// Memory new blocks are cut from, in order: Cursor .. Limit.
struct TRun {
  char* Cursor;
  char* Limit;
};

// The blocks no thread holds: lists handed over by threads that kept too many or ended, the
// runs ended threads had not used up, and the chunk runs are being taken from. Chunks are kept
// for the life of the process (the blocks of a chunk may be anywhere, in use or in any thread's
// lists), so memory that was once in use stays reserved for blocks.
class TPool {
 public:
  // A list of free blocks of Class handed over earlier, into List (empty); false when there is
  // none. A thread asks on every new block it is short of, so the common answer costs no lock.
  bool TakeList(std::size_t Class, TBatch& List) {
    if (FListCount[Class].load(std::memory_order_relaxed) == 0) return false;
    std::lock_guard<TSpinLock> lock(FLock);
    std::vector<TBatch>& lists = FLists[Class];
    if (lists.empty()) return false;
    List = lists.back();
    lists.pop_back();
    FListCount[Class].store(lists.size(), std::memory_order_relaxed);
    return true;
  }
  // Takes over a list of free blocks of Class.
  void Keep(std::size_t Class, TBatch List) {
    if (List.Count == 0) return;
    std::lock_guard<TSpinLock> lock(FLock);
    std::vector<TBatch>& lists = FLists[Class];
    lists.push_back(List);
    FListCount[Class].store(lists.size(), std::memory_order_relaxed);
  }
  // Memory for a thread's new blocks: what an ended thread left of its run, or a fresh run.
  TRun TakeRun() {
    std::lock_guard<TSpinLock> lock(FLock);
    if (!FRuns.empty()) {
      const TRun run = FRuns.back();
      FRuns.pop_back();
      return run;
    }
    if (FCursor == FLimit) NewChunk();
    const TRun run{FCursor, FCursor + kRun};
    FCursor = run.Limit;
    return run;
  }
  // Takes over the rest of a run (a thread that ends); a rest too short for every block is
  // dropped.
  void KeepRun(TRun Run) {
    if (static_cast<std::size_t>(Run.Limit - Run.Cursor) < kRunKept) return;
    std::lock_guard<TSpinLock> lock(FLock);
    FRuns.push_back(Run);
  }

  // Brings in chunks for about Bytes of new blocks beyond what the pool holds, each on a thread
  // of a parallel loop: chunks brought in one after another under the lock cost as many times
  // one chunk, and a chunk the system has to find memory for can take milliseconds.
  void Prepare(std::size_t Bytes) {
    std::size_t held;
    std::size_t room;
    {
      std::lock_guard<TSpinLock> lock(FLock);
      held = static_cast<std::size_t>(FLimit - FCursor) + FPrepared.size() * kChunk;
      room = kMaxPrepared - std::min(kMaxPrepared, FPrepared.size());
    }
    if (Bytes <= held) return;
    const std::size_t wanted = (Bytes - held) / kChunk + ((Bytes - held) % kChunk != 0 ? 1 : 0);
    const std::size_t chunks = std::min(wanted, room);
    if (chunks == 0) return;
    try {
      std::vector<char*> made(chunks, nullptr);
      try {
        TParallel::ForBlocks(0, static_cast<Integer>(chunks) - 1, 1, 0, nullptr,
                             [&made](Integer b, Integer, Integer) { made[static_cast<std::size_t>(b)] = MapChunk(); });
      } catch (const std::bad_alloc&) {
        // What could be made is kept; the rest is made when it is needed, or fails then.
      }
      std::lock_guard<TSpinLock> lock(FLock);
      for (char* chunk : made)
        if (chunk) FPrepared.push_back(chunk);
    } catch (const std::bad_alloc&) {
      // No memory for the list of chunks: a hint is given up (a chunk already made and not
      // listed stays unused).
    }
  }

 private:
  // A chunk of kChunk bytes at its own alignment, asked to be backed by a huge page and brought
  // in (a fault, unlike asking the system to populate the range, does not hold the process's
  // memory map against the other threads' mappings meanwhile).
  static char* MapChunk() {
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
    *reinterpret_cast<volatile char*>(aligned) = 0;
    return reinterpret_cast<char*>(aligned);
  }

  // The current chunk is used up: the next, a prepared one if there is one.
  void NewChunk() {
    char* chunk;
    if (!FPrepared.empty()) {
      chunk = FPrepared.back();
      FPrepared.pop_back();
    } else {
      // Brought in here, once, by the thread that takes the chunk (the others wait for the
      // pool's lock). Left to the first touch of each thread's run, the threads would fault the
      // same huge page at once, and the system would clear a huge page for each of them before
      // all but one are dropped: eight threads took three to ten times as long as one.
      chunk = MapChunk();
    }
    FCursor = chunk;
    FLimit = FCursor + kChunk;
  }

  // Spun on, not slept on: the threads that wait for a new chunk's memory can do nothing else
  // meanwhile, and waking them from sleep one after another took longer than the chunk itself.
  TSpinLock FLock;
  std::vector<TBatch> FLists[kClasses];
  // The number of lists in FLists[Class], read without the lock.
  std::atomic<std::size_t> FListCount[kClasses] = {};
  std::vector<TRun> FRuns;
  char* FCursor = nullptr;
  char* FLimit = nullptr;
  // Chunks brought in ahead (Prepare), not yet cut from.
  std::vector<char*> FPrepared;
};

// The pool outlives every thread and every static object that may still free a block: it is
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
// and a spare list that takes over a full one; and the run new blocks are cut from. Plain
// data, zero-initialised: reaching it needs no guard and no constructor call.
struct TThreadBlocks {
  TBatch Lists[kClasses];
  TBatch Spares[kClasses];
  TRun Run;
  TListState State;
};

// Reached on every block made and freed.
KV_TLS_FAST thread_local TThreadBlocks tlsBlocks;

// Hands the thread's blocks and the rest of its run to the pool when the thread ends.
struct TThreadBlocksReturn {
  ~TThreadBlocksReturn() {
    TThreadBlocks& blocks = tlsBlocks;
    blocks.State = TListState::lsEnded;
    try {
      for (std::size_t c = 0; c < kClasses; ++c) {
        Pool().Keep(c, std::exchange(blocks.Lists[c], {}));
        Pool().Keep(c, std::exchange(blocks.Spares[c], {}));
      }
      Pool().KeepRun(std::exchange(blocks.Run, {}));
    } catch (...) {
      // Out of memory for the pool's lists: what is left stays unused.
    }
  }
};

// The first time a thread keeps blocks or a run, it arranges to hand them over when it ends.
// False once the thread is ending.
[[gnu::noinline]] bool StartKeeping(TThreadBlocks& Blocks) noexcept {
  if (Blocks.State == TListState::lsEnded) return false;
  thread_local TThreadBlocksReturn finisher;
  (void)finisher;
  Blocks.State = TListState::lsKeeping;
  return true;
}

// A block of Size bytes cut from Run at its alignment; nil when the run is too short.
char* Cut(TRun& Run, std::size_t Size) {
  const std::size_t align = BlockAlignment(Size);
  const auto at = (reinterpret_cast<std::uintptr_t>(Run.Cursor) + align - 1) & ~(align - 1);
  if (Run.Cursor == nullptr || at + Size > reinterpret_cast<std::uintptr_t>(Run.Limit)) return nullptr;
  Run.Cursor = reinterpret_cast<char*>(at + Size);
  return reinterpret_cast<char*>(at);
}

// The thread's list of Class is empty: the spare list, a list another thread handed over, else a
// new block cut from the thread's run (a new run when it is used up; what was left of the old
// one, less than a block, stays unused).
[[gnu::noinline]] void* AllocateSlow(std::size_t Class) {
  TThreadBlocks& blocks = tlsBlocks;
  TBatch& list = blocks.Lists[Class];
  if (blocks.Spares[Class].Count != 0) {
    list = std::exchange(blocks.Spares[Class], {});
  } else if (!Pool().TakeList(Class, list)) {
    const std::size_t size = BlockSize(Class);
    if (char* block = Cut(blocks.Run, size)) return block;
    if (!StartKeeping(blocks)) {
      // An ending thread cuts its block from a run it gives straight back.
      TRun run = Pool().TakeRun();
      char* block = Cut(run, size);
      Pool().KeepRun(run);
      return block;
    }
    blocks.Run = Pool().TakeRun();
    return Cut(blocks.Run, size);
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

void BlockMemoryPrepare(std::size_t Bytes) {
  if (kCache) Pool().Prepare(Bytes);
}

void* BlockAllocate(std::size_t Size) {
  if (!kCache || Size > BlockMemoryMaxBlock) return ::operator new(Size);
  const std::size_t c = ClassOf(Size);
  TBatch& list = tlsBlocks.Lists[c];
  TFreeBlock* block = list.Head;
  if (!block) [[unlikely]]
    return AllocateSlow(c);
  list.Head = block->Next;
  --list.Count;
  return block;
}

void BlockRelease(void* Block, std::size_t Size) noexcept {
  if (!Block) return;
  if (!kCache || Size > BlockMemoryMaxBlock) {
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
