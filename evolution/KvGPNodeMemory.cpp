#include "evolution/KvGPNodeMemory.h"

#include <cstdint>

// The lists are reached on every node made and freed: the library is linked at load time, so
// its thread-locals can live in the static TLS block and be reached without a lookup call.
#if defined(__GNUC__)
#define KV_TLS_FAST __attribute__((tls_model("initial-exec")))
#else
#define KV_TLS_FAST
#endif

namespace kv {

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kCache = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kCache = false;
#else
constexpr bool kCache = true;
#endif
#else
constexpr bool kCache = true;
#endif

constexpr std::size_t kStep = 16;
constexpr std::size_t kClasses = GPNodeMemoryMaxBlock / kStep;

// A free block holds the link to the next one.
struct TFreeBlock {
  TFreeBlock* Next;
};

// Where a thread's lists stand: no block kept yet, blocks kept (the thread's exit hands them
// back), or the thread is ending (blocks go straight to the heap).
enum class TListState : uint8_t { lsUnused, lsKeeping, lsEnded };

// The free blocks of one thread, by size class (block size = (class + 1) * kStep). Plain data,
// zero-initialised: reaching it needs no guard and no constructor call.
struct TThreadBlocks {
  TFreeBlock* Heads[kClasses];
  std::size_t Counts[kClasses];
  TListState State;
};

KV_TLS_FAST thread_local TThreadBlocks tlsBlocks;

constexpr std::size_t BlockSize(std::size_t Class) { return (Class + 1) * kStep; }
constexpr std::size_t MaxCount(std::size_t Class) { return GPNodeMemoryMaxCached / BlockSize(Class); }

// Hands the thread's blocks back to the heap when the thread ends.
struct TThreadBlocksReturn {
  ~TThreadBlocksReturn() {
    TThreadBlocks& blocks = tlsBlocks;
    blocks.State = TListState::lsEnded;
    for (std::size_t c = 0; c < kClasses; ++c) {
      while (TFreeBlock* block = blocks.Heads[c]) {
        blocks.Heads[c] = block->Next;
        ::operator delete(block, BlockSize(c));
      }
      blocks.Counts[c] = 0;
    }
  }
};

// The first block a thread keeps arranges for the return at the thread's end.
[[gnu::noinline]] bool StartKeeping(TThreadBlocks& Blocks) noexcept {
  if (Blocks.State == TListState::lsEnded) return false;
  thread_local TThreadBlocksReturn finisher;
  (void)finisher;
  Blocks.State = TListState::lsKeeping;
  return true;
}

std::size_t ClassOf(std::size_t Size) { return Size == 0 ? 0 : (Size - 1) / kStep; }

}  // namespace

void* GPNodeAllocate(std::size_t Size) {
  if (!kCache || Size > GPNodeMemoryMaxBlock) return ::operator new(Size);
  const std::size_t c = ClassOf(Size);
  TThreadBlocks& blocks = tlsBlocks;
  TFreeBlock* block = blocks.Heads[c];
  if (!block) [[unlikely]]
    return ::operator new(BlockSize(c));
  blocks.Heads[c] = block->Next;
  --blocks.Counts[c];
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
  if (blocks.State != TListState::lsKeeping && !StartKeeping(blocks)) [[unlikely]] {
    ::operator delete(Block, BlockSize(c));
    return;
  }
  if (blocks.Counts[c] >= MaxCount(c)) [[unlikely]] {
    ::operator delete(Block, BlockSize(c));
    return;
  }
  auto* block = static_cast<TFreeBlock*>(Block);
  block->Next = blocks.Heads[c];
  blocks.Heads[c] = block;
  ++blocks.Counts[c];
}

}  // namespace kv
