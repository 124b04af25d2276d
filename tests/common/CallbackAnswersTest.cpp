// A caller's callback that raises in the middle of a change (a compare function, a change
// handler) reaches the caller as its own exception, and the container holds a complete set of
// its items afterwards: none lost, none left over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "common/containers/GTree.h"
#include "common/heaps/DataStructures.h"
#include "common/streams/GStreams.h"
#include "platform/rtl/Collections.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Streams.h"
#include "tests/common/heaps/HeapTestKit.h"

using namespace kv;
using namespace kvtest;

namespace {

constexpr char16_t SCallbackFailed[] = u"callback failed";

// The compare functions below answer this many calls, then raise (a negative budget never
// raises). Compare functions are plain function pointers: the budget cannot travel with them.
int gComparesLeft = -1;

void SpendCompare() {
  if (gComparesLeft >= 0 && gComparesLeft-- == 0) throw Exception(String(SCallbackFailed));
}

Integer CompareNumbers(TObject* A, TObject* B) {
  SpendCompare();
  return HeapValueOf(A) - HeapValueOf(B);
}

Integer CompareIntfNumbers(IInterface* A, IInterface* B) {
  SpendCompare();
  return HeapValueOf(A) - HeapValueOf(B);
}

// The values a heap holds, sorted: the heap's order may change, its items may not.
template <class H, class V>
std::string HeapValues(const H& Heap, V Value) {
  std::vector<int> values;
  for (Integer i = 0; i < Heap.GetCount(); ++i) values.push_back(Value(Heap.GetItem(i)));
  std::sort(values.begin(), values.end());
  std::string text;
  for (int v : values) text += std::to_string(v) + " ";
  return text;
}

const int kHeapValues[] = {5, 3, 8, 1, 9, 7, 2};

// An object heap of kHeapValues, increasing. The objects outlive the heap.
struct TObjectHeapFixture {
  std::vector<std::unique_ptr<THeapValue>> Numbers;
  TPriorityQueue Heap{CompareNumbers};
  TObjectHeapFixture() {
    for (int v : kHeapValues) Heap.Push(Make(v));
  }
  THeapValue* Make(int V) { return Numbers.emplace_back(std::make_unique<THeapValue>(V)).get(); }
  std::string Values() const {
    return HeapValues(Heap, [](TObject* O) { return HeapValueOf(O); });
  }
};

struct TInterfaceHeapFixture {
  TIPriorityQueue Heap{CompareIntfNumbers};
  TInterfaceHeapFixture() {
    for (int v : kHeapValues) Heap.Push(NewIntf<THeapIntfValue>(v));
  }
  std::string Values() const {
    return HeapValues(Heap, [](const TIntf<IInterface>& I) { return HeapValueOf(I.Get()); });
  }
};

// Runs Change on a new heap fixture F whose compare function raises after Budget answers;
// returns the values the heap holds afterwards.
template <class F, class C>
std::string AfterFailingCompare(int Budget, C Change) {
  F f;
  gComparesLeft = Budget;
  EXPECT_THROW(Change(f), Exception);
  gComparesLeft = -1;
  return f.Values();
}

// The priorities of a height-balanced tree in order, then "balanced" when every node's two
// subtrees differ in height by at most one and its balance factor says so.
std::string TreeShape(const TGHeightBalancedTree& Tree) {
  std::string text;
  bool balanced = true;
  std::function<int(TGHeightBalancedTreeNode*)> walk = [&](TGHeightBalancedTreeNode* N) -> int {
    if (!N) return 0;
    const int left = walk(N->GetHBLeft());
    text += std::to_string(N->GetPriority()) + " ";
    const int right = walk(N->GetHBRight());
    balanced = balanced && std::abs(left - right) <= 1 && N->GetBalanceFactor() == left - right;
    return std::max(left, right) + 1;
  };
  walk(Tree.GetHBRoot());
  return text + (balanced ? "balanced" : "unbalanced");
}

// A tree of the priorities 1 to 6 whose OnChange raises from then on.
std::unique_ptr<TGHeightBalancedTree> FailingTree(std::vector<int>& Items) {
  auto tree = New<TGHeightBalancedTree>();
  for (int p = 1; p <= 6; ++p) tree->Add(&Items[static_cast<size_t>(p)], p);
  tree->SetOnChange([](TObject*) { throw Exception(String(SCallbackFailed)); });
  return tree;
}

// A collection whose change notification raises.
class TFailingCollection : public TCollection {
  KV_CLASS(TFailingCollection, TCollection)
 public:
  TFailingCollection() : TCollection(TCollectionItem::StaticClass()) {}
  bool Armed = false;

 protected:
  void Update(TCollectionItem* Item) override {
    TCollection::Update(Item);
    if (Armed) throw Exception(String(SCallbackFailed));
  }
};

struct TCallbackRow {
  const char* Name;
  // Runs the change whose callback raises; returns what the container holds afterwards.
  std::function<std::string()> Run;
  std::string Holds;
};

}  // namespace

TEST(CallbackAnswers, ACallbackThatRaisesLeavesACompleteContainer) {
  std::vector<int> items(10);
  const TCallbackRow rows[] = {
      {"priority tree Add, OnChange raises",
       [&] {
         auto tree = FailingTree(items);
         EXPECT_THROW(tree->Add(&items[7], 7), Exception);
         return TreeShape(*tree);
       },
       "1 2 3 4 5 6 7 balanced"},
      {"priority tree Delete, OnChange raises",
       [&] {
         auto tree = FailingTree(items);
         EXPECT_THROW(tree->Delete(&items[4], 4), Exception);
         return TreeShape(*tree);
       },
       "1 2 3 5 6 balanced"},
      {"object heap Add, compare raises after an exchange",
       [] { return AfterFailingCompare<TObjectHeapFixture>(1, [](auto& f) { f.Heap.Push(f.Make(0)); }); },
       "1 2 3 5 7 8 9 "},
      {"object heap Delete, compare raises while the last element is re-placed",
       [] { return AfterFailingCompare<TObjectHeapFixture>(2, [](auto& f) { f.Heap.Pop(); }); }, "1 2 3 5 7 8 9 "},
      {"interface heap Add, compare raises after an exchange",
       [] {
         return AfterFailingCompare<TInterfaceHeapFixture>(1,
                                                           [](auto& f) { f.Heap.Push(NewIntf<THeapIntfValue>(0)); });
       },
       "1 2 3 5 7 8 9 "},
      {"interface heap Delete, compare raises while the last element is re-placed",
       [] { return AfterFailingCompare<TInterfaceHeapFixture>(2, [](auto& f) { f.Heap.Pop(); }); }, "1 2 3 5 7 8 9 "},
      {"collection read, its change notification raises",
       [] {
         TCollection empty(TCollectionItem::StaticClass());
         TMemoryStream stream;
         {
           TWriter writer(&stream);
           TGSpecialFiler(&writer).WriteCollection(&empty);
         }
         stream.SetPosition(0);
         auto into = New<TFailingCollection>();
         into->Add();
         into->Armed = true;
         TReader reader(&stream);
         EXPECT_THROW(TGSpecialFiler(&reader).ReadCollection(into.get()), Exception);
         into->Armed = false;
         return "items " + std::to_string(into->GetCount());
       },
       "items 0"},
  };
  for (const TCallbackRow& row : rows) {
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(row.Run(), row.Holds);
  }
}
