// The node memory: blocks come back to the thread that frees them, sizes beyond the lists go to
// the heap, nodes of derived and over-aligned classes live there safely, and tree walks nested
// in one another get work lists of their own; the child list keeps its order across the room
// inside it and the array beyond.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "evolution/gp/KvGPNodeMemory.h"
#include "evolution/gp/KvGeneticProgramEngine.h"
#include "platform/rtl/Sanitizers.h"

using namespace kv;

namespace {

// Under the sanitizers every block goes to the heap, which reuses them in its own way.
constexpr bool kListsInUse = !KV_SANITIZE_ADDRESS && !KV_SANITIZE_THREAD;

// A node class of the user's, larger and stricter in alignment than the library's.
class alignas(64) TWideNode : public TKvGPTreeNode<TGAFloat> {
 public:
  using TKvGPTreeNode<TGAFloat>::TKvGPTreeNode;
  char Payload[200] = {};
};

}  // namespace

TEST(GPNodeMemory, FreedBlocksAreReusedByTheFreeingThread) {
  void* a = GPNodeAllocate(72);
  GPNodeRelease(a, 72);
  void* b = GPNodeAllocate(70);  // the same 80-byte size
  if (kListsInUse) {
    EXPECT_EQ(b, a);
  }
  // Blocks freed on a thread that has ended go to the shared pool, and this thread's lists
  // are not touched by it.
  void* c = GPNodeAllocate(72);
  GPNodeRelease(c, 72);
  std::thread([] { GPNodeRelease(GPNodeAllocate(72), 72); }).join();
  void* d = GPNodeAllocate(72);
  if (kListsInUse) {
    EXPECT_EQ(d, c);
  }
  // The blocks an ended thread kept serve the next thread that asks for that size.
  void* kept = nullptr;
  void* reused = nullptr;
  std::thread([&kept] {
    kept = GPNodeAllocate(100);
    GPNodeRelease(kept, 100);
  }).join();
  std::thread([&reused] {
    reused = GPNodeAllocate(100);
    GPNodeRelease(reused, 100);
  }).join();
  if (kListsInUse) {
    EXPECT_EQ(reused, kept);
  }
  GPNodeRelease(b, 70);
  GPNodeRelease(d, 72);
  // Beyond the largest listed size and at zero the heap serves; nil is ignored.
  void* big = GPNodeAllocate(GPNodeMemoryMaxBlock + 1);
  static_cast<char*>(big)[GPNodeMemoryMaxBlock] = 1;
  GPNodeRelease(big, GPNodeMemoryMaxBlock + 1);
  GPNodeRelease(GPNodeAllocate(0), 0);
  GPNodeRelease(nullptr, 16);
}

TEST(GPNodeMemory, BlocksBeyondTheBoundAreHandedOutOnceEach) {
  // More blocks than a thread keeps of one size: freeing them passes lists to the pool, and
  // taking them again must never hand out one block twice.
  constexpr std::size_t kSize = GPNodeMemoryMaxBlock;
  const std::size_t count = GPNodeMemoryMaxCached / kSize + 100;
  for (int round = 0; round < 2; ++round) {
    std::vector<void*> blocks;
    for (std::size_t i = 0; i < count; ++i) {
      blocks.push_back(GPNodeAllocate(kSize));
      static_cast<unsigned char*>(blocks.back())[kSize - 1] = static_cast<unsigned char>(i);
    }
    EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), count);
    for (void* block : blocks) GPNodeRelease(block, kSize);
  }
}

TEST(GPNodeMemory, DerivedAndOverAlignedNodesLiveInTrees) {
  TKvGPInstructions<TGAFloat> set(nullptr, TKvGPInstruction<TGAFloat>::StaticClass());
  TKvGPInstruction<TGAFloat>* f = set.Add();
  f->SetArity(2);
  std::unique_ptr<TKvGPNode<TGAFloat>> root = New<TWideNode>(f);
  for (int i = 0; i < 2; ++i) {
    std::unique_ptr<TKvGPNode<TGAFloat>> child = New<TWideNode>(set.Add());
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(child.get()) % 64, 0u);
    root->AddChild(child.release());
  }
  std::unique_ptr<TKvGPNode<TGAFloat>> copy(root->Clone(nullptr));
  EXPECT_EQ(copy->Size(), 3);
  EXPECT_EQ(copy->GetChild(1)->ClassName(), root->GetChild(1)->ClassName());
  root.reset();
  EXPECT_EQ(copy->GetChild(0)->GetInstruction(), set.GetItem(1));
  EXPECT_EQ(copy->GetChild(1)->GetInstruction(), set.GetItem(2));
}

TEST(GPNodeMemory, NestedWalksGetTheirOwnWorkLists) {
  TGPThreadScratch<int> outer;
  outer.Items().assign({1, 2, 3});
  {
    TGPThreadScratch<int> inner;
    EXPECT_TRUE(inner.Items().empty());
    inner.Items().push_back(9);
  }
  EXPECT_EQ(outer.Items(), (std::vector<int>{1, 2, 3}));
  // The next walk finds the list kept, emptied.
  TGPThreadScratch<int> next;
  EXPECT_TRUE(next.Items().empty());
}

namespace {

std::vector<int> Items(const TGPChildList<int*>& List, int* Base) {
  std::vector<int> items;
  for (int* p : List) items.push_back(static_cast<int>(p - Base));
  return items;
}

}  // namespace

TEST(GPNodeMemory, ChildListKeepsOrderAcrossItsInlineRoom) {
  int base[8] = {};
  TGPChildList<int*> list;
  EXPECT_TRUE(list.empty());
  list.push_back(base + 1);
  list.push_back(base + 3);
  // The third item moves the list to an array.
  list.insert(list.begin() + 1, base + 2);
  list.insert(list.begin(), base + 0);
  list.insert(list.end(), base + 4);
  EXPECT_EQ(Items(list, base), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(list[4], base + 4);
  EXPECT_EQ(list.erase(list.begin() + 1), list.begin() + 1);
  list.erase(list.end() - 1);
  EXPECT_EQ(Items(list, base), (std::vector<int>{0, 2, 3}));
  // Moving takes the array; the source is left empty and usable.
  TGPChildList<int*> moved(std::move(list));
  EXPECT_EQ(Items(moved, base), (std::vector<int>{0, 2, 3}));
  EXPECT_TRUE(list.empty());
  list.push_back(base + 7);
  EXPECT_EQ(Items(list, base), (std::vector<int>{7}));
  // Moving an inline list copies its items; assigning frees the target's array.
  TGPChildList<int*> small{base + 5, base + 6};
  moved = std::move(small);
  EXPECT_EQ(Items(moved, base), (std::vector<int>{5, 6}));
  EXPECT_TRUE(small.empty());
  moved.clear();
  EXPECT_TRUE(moved.empty());
}

TEST(GPNodeMemory, WideNodesCopyAndFreeInOrder) {
  // Children beyond the room inside a node, inserted and removed at both ends, survive a copy.
  TKvGPInstructions<TGAFloat> set(nullptr, TKvGPInstruction<TGAFloat>::StaticClass());
  std::unique_ptr<TKvGPNode<TGAFloat>> root = New<TKvGPTreeNode<TGAFloat>>(set.Add());
  std::vector<TKvGPInstruction<TGAFloat>*> leaves;
  for (int i = 0; i < 6; ++i) leaves.push_back(set.Add());
  for (int i = 1; i < 5; ++i) root->AddChild(New<TKvGPTreeNode<TGAFloat>>(leaves[i]).release());
  root->InsertChild(0, New<TKvGPTreeNode<TGAFloat>>(leaves[0]).release());
  root->GetChild(2)->AddChild(New<TKvGPTreeNode<TGAFloat>>(leaves[5]).release());
  std::unique_ptr<TKvGPNode<TGAFloat>> last(root->GetChild(4));
  root->ExtractChild(last.get());
  std::unique_ptr<TKvGPNode<TGAFloat>> copy(root->Clone(nullptr));
  root.reset();
  ASSERT_EQ(copy->GetChildCount(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(copy->GetChild(i)->GetInstruction(), leaves[static_cast<size_t>(i)]);
    EXPECT_EQ(copy->GetChild(i)->GetParent(), copy.get());
  }
  ASSERT_EQ(copy->GetChild(2)->GetChildCount(), 1);
  EXPECT_EQ(copy->GetChild(2)->GetChild(0)->GetInstruction(), leaves[5]);
  EXPECT_EQ(copy->Size(), 6);
  EXPECT_EQ(last->GetInstruction(), leaves[4]);
}
