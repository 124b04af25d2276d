// The block memory: blocks a thread makes one after another lie side by side, each at the
// alignment of its size; what an ended thread left of its run serves the next thread; objects
// of a TBlockMemoryObject class and the standard allocator take their blocks from it. (The
// reuse of freed blocks by the freeing thread and the shared pool are tested through the node
// memory of genetic programming, which is this memory under its own names.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "platform/rtl/BlockMemory.h"
#include "platform/rtl/Sanitizers.h"

using namespace kv;

namespace {

// Under the sanitizers every block goes to the heap, which places them in its own way.
constexpr bool kListsInUse = !KV_SANITIZE_ADDRESS && !KV_SANITIZE_THREAD;

std::uintptr_t Address(const void* Block) { return reinterpret_cast<std::uintptr_t>(Block); }

// An object of the block memory, of 48 bytes with its vtable pointer.
struct TBlockObject : TBlockMemoryObject {
  virtual ~TBlockObject() = default;
  char Payload[40] = {};
};

}  // namespace

TEST(BlockMemory, BlocksMadeInTurnLieSideBySideAtTheirAlignment) {
  // An individual (88 bytes: a 96-byte block), its chromosome object (48) and words (128), and a
  // tree node (64), made on a thread of their own, so that no freed block of these sizes is
  // handed out instead. Each block starts where the one before ends, moved up to the largest
  // power of two dividing its block size (at most 64); the other sizes are checked for their
  // alignment alone.
  struct TCase {
    std::size_t Size;
    std::size_t Block;
    std::size_t Alignment;
  };
  const TCase cases[] = {{88, 96, 32}, {48, 48, 16}, {128, 128, 64}, {64, 64, 64},
                         {24, 32, 32},  {256, 256, 64}, {0, 16, 16},  {200, 208, 16}};
  constexpr std::size_t kInTurn = 4;
  std::vector<void*> blocks;
  std::thread([&] {
    for (const TCase& c : cases) blocks.push_back(BlockAllocate(c.Size));
    for (std::size_t i = 0; i < blocks.size(); ++i) BlockRelease(blocks[i], cases[i].Size);
  }).join();
  // Any block is aligned for any object; the lists also align a block to its size's power of
  // two (under the sanitizers every block comes from the heap, which promises the first only).
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const std::size_t alignment =
        kListsInUse ? cases[i].Alignment : std::min(cases[i].Alignment, alignof(std::max_align_t));
    EXPECT_EQ(Address(blocks[i]) % alignment, 0u) << cases[i].Size;
  }
  if (!kListsInUse) return;
  // The thread may start on what an ended thread left of its run, which holds the first blocks
  // at least; the rest then comes from the next run: one break at most.
  int breaks = 0;
  for (std::size_t i = 1; i < kInTurn; ++i) {
    const std::uintptr_t end = Address(blocks[i - 1]) + cases[i - 1].Block;
    const std::uintptr_t expected = (end + cases[i].Alignment - 1) & ~(cases[i].Alignment - 1);
    if (Address(blocks[i]) != expected) ++breaks;
  }
  EXPECT_LE(breaks, 1);
}

TEST(BlockMemory, AnEndedThreadsRunServesTheNextThread) {
  // A thread that ends leaves the rest of its run to the pool: the next thread that makes a new
  // block of a size nobody has freed blocks of (here 208) goes on where the ended one stopped,
  // instead of taking memory nobody used yet.
  void* first = nullptr;
  void* next = nullptr;
  std::thread([&first] { first = BlockAllocate(200); }).join();
  std::thread([&next] { next = BlockAllocate(200); }).join();
  if (kListsInUse) {
    EXPECT_EQ(Address(next), Address(first) + 208);
  }
  BlockRelease(first, 200);
  BlockRelease(next, 200);
}

TEST(BlockMemory, ObjectsAndAllocatorsTakeTheirBlocksFromIt) {
  // Freed on this thread, the blocks of an object and of a vector's array come back for the next
  // object and array of the same size.
  const void* object = nullptr;
  {
    auto item = std::make_unique<TBlockObject>();
    object = item.get();
  }
  auto again = std::make_unique<TBlockObject>();
  const std::uint64_t* words = nullptr;
  {
    std::vector<std::uint64_t, TBlockAllocator<std::uint64_t>> array(16, 7);
    words = array.data();
  }
  std::vector<std::uint64_t, TBlockAllocator<std::uint64_t>> array(16, 9);
  if (kListsInUse) {
    EXPECT_EQ(again.get(), object);
    EXPECT_EQ(array.data(), words);
  }
  EXPECT_EQ(array[15], 9u);
  // Beyond the largest block the heap serves.
  std::vector<std::uint64_t, TBlockAllocator<std::uint64_t>> large(BlockMemoryMaxBlock, 1);
  EXPECT_EQ(large.back(), 1u);
}

// Memory asked for ahead serves the blocks threads make next: blocks made at once on several
// threads from the prepared chunks are each their own (every block keeps what its thread wrote).
// Asking for nothing, or for more than there is, is a hint like any other: it returns, having
// made ready a bounded amount.
TEST(BlockMemory, PreparedMemoryServesTheBlocksThreadsMake) {
  BlockMemoryPrepare(0);
  BlockMemoryPrepare(std::size_t{1} << 40);
  BlockMemoryPrepare(static_cast<std::size_t>(-1));
  constexpr int kThreads = 4;
  constexpr std::size_t kBlocks = 20000;
  BlockMemoryPrepare(kThreads * kBlocks * 96);
  std::vector<std::vector<unsigned char*>> made(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&made, t] {
      for (std::size_t i = 0; i < kBlocks; ++i) {
        auto* block = static_cast<unsigned char*>(BlockAllocate(96));
        std::fill(block, block + 96, static_cast<unsigned char>(t * 31 + i % 7));
        made[static_cast<std::size_t>(t)].push_back(block);
      }
    });
  for (auto& thread : threads) thread.join();
  std::vector<std::uintptr_t> addresses;
  for (int t = 0; t < kThreads; ++t)
    for (std::size_t i = 0; i < kBlocks; ++i) {
      const unsigned char* block = made[static_cast<std::size_t>(t)][i];
      const auto expected = static_cast<unsigned char>(t * 31 + i % 7);
      ASSERT_TRUE(std::all_of(block, block + 96, [expected](unsigned char b) { return b == expected; }))
          << "thread " << t << ", block " << i;
      addresses.push_back(Address(block));
    }
  std::sort(addresses.begin(), addresses.end());
  EXPECT_EQ(std::adjacent_find(addresses.begin(), addresses.end()), addresses.end());
  for (auto& blocks : made)
    for (unsigned char* block : blocks) BlockRelease(block, 96);
}
