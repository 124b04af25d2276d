#include "evolution/KvGPNodeMemory.h"

#include <array>
#include <cstdint>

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

// The free blocks of one thread, by size class (block size = (class + 1) * kStep).
class TThreadBlocks {
 public:
  TThreadBlocks() = default;
  TThreadBlocks(const TThreadBlocks&) = delete;
  TThreadBlocks& operator=(const TThreadBlocks&) = delete;
  ~TThreadBlocks() {
    for (std::size_t c = 0; c < kClasses; ++c)
      while (TFreeBlock* block = FHeads[c]) {
        FHeads[c] = block->Next;
        ::operator delete(block, (c + 1) * kStep);
      }
  }

  void* Take(std::size_t Class) {
    TFreeBlock* block = FHeads[Class];
    if (!block) return ::operator new((Class + 1) * kStep);
    FHeads[Class] = block->Next;
    --FCounts[Class];
    return block;
  }
  void Put(void* Block, std::size_t Class) noexcept {
    if (FCounts[Class] >= GPNodeMemoryMaxCached / ((Class + 1) * kStep)) {
      ::operator delete(Block, (Class + 1) * kStep);
      return;
    }
    auto* block = static_cast<TFreeBlock*>(Block);
    block->Next = FHeads[Class];
    FHeads[Class] = block;
    ++FCounts[Class];
  }

 private:
  std::array<TFreeBlock*, kClasses> FHeads{};
  std::array<std::size_t, kClasses> FCounts{};
};

TThreadBlocks& Blocks() {
  thread_local TThreadBlocks blocks;
  return blocks;
}

std::size_t ClassOf(std::size_t Size) { return Size == 0 ? 0 : (Size - 1) / kStep; }

}  // namespace

void* GPNodeAllocate(std::size_t Size) {
  if (!kCache || Size > GPNodeMemoryMaxBlock) return ::operator new(Size);
  return Blocks().Take(ClassOf(Size));
}

void GPNodeRelease(void* Block, std::size_t Size) noexcept {
  if (!Block) return;
  if (!kCache || Size > GPNodeMemoryMaxBlock) {
    ::operator delete(Block);
    return;
  }
  Blocks().Put(Block, ClassOf(Size));
}

}  // namespace kv
