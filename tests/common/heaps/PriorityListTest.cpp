#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "common/heaps/DataStructures.h"
#include "platform/rtl/Exceptions.h"

using namespace kv;

namespace {

// Counts its own destruction, to see which objects the list frees.
class TCounted : public TObject {
  KV_CLASS(TCounted, TObject)
 public:
  explicit TCounted(int* Freed = nullptr) : FFreed(Freed) {}
  ~TCounted() override {
    if (FFreed) ++*FFreed;
  }

 private:
  int* FFreed;
};

// Objects the test owns, or hands over to a list that frees them.
struct TFixture {
  int Freed = 0;
  std::vector<std::unique_ptr<TCounted>> Owned;
  TObject* Make() {
    Owned.push_back(std::make_unique<TCounted>(&Freed));
    return Owned.back().get();
  }
  // For a list with FreeIfNoPop: the list frees it (or hands it back for the test to free).
  TObject* Give() { return New<TCounted>(&Freed).release(); }
};

std::vector<TObject*> PopAll(TPriorityList& List) {
  std::vector<TObject*> out;
  while (List.GetCount() > 0) out.push_back(List.Delete(0));
  return out;
}

}  // namespace

TEST(PriorityList, OrderByPriorityThenBucket) {
  TFixture f;
  TObject *a = f.Make(), *b = f.Make(), *c = f.Make();
  struct Case {
    TClass Bucket;
    std::vector<TObject*> Pops;
  } cases[] = {
      {TKvObjectQueue::StaticClass(), {c, a, b}},
      {TKvObjectStack::StaticClass(), {c, b, a}},
  };
  for (const Case& k : cases) {
    TPriorityList list(k.Bucket);
    list.Add(a, 5);
    list.Add(b, 5);
    list.Add(c, 1);
    EXPECT_EQ(list.GetCount(), 3);
    // Numbering: buckets in pop order, each from its last object to its first.
    EXPECT_EQ(list.GetItem(0), c);
    EXPECT_EQ(list.GetItem(1), b);
    EXPECT_EQ(list.GetItem(2), a);
    EXPECT_EQ(PopAll(list), k.Pops);
  }
  TPriorityList decreasing(TKvObjectQueue::StaticClass());
  decreasing.SetOrder(THeapOrder::hpDecreasing);
  decreasing.Add(a, 5);
  decreasing.Add(b, 5);
  decreasing.Add(c, 1);
  EXPECT_EQ(PopAll(decreasing), (std::vector<TObject*>{a, b, c}));
}

TEST(PriorityList, DeleteByIndexAndBuckets) {
  TFixture f;
  TObject *a = f.Make(), *b = f.Make(), *c = f.Make(), *d = f.Make();
  TPriorityList list(TKvObjectQueue::StaticClass());
  list.Add(a, 5);
  list.Add(b, 5);
  list.Add(c, 1);
  list.Add(d, 9);
  // Index 2 is a (the first object of the priority-5 bucket).
  EXPECT_EQ(list.Delete(2), a);
  EXPECT_EQ(list.GetCount(), 3);
  EXPECT_EQ(list.GetItem(2), d);
  // The last object of a bucket taken by index removes its priority.
  EXPECT_EQ(list.Delete(1), b);
  EXPECT_EQ(list.IndexOf(5), -1);
  list.Add(a, 5);
  EXPECT_GE(list.IndexOf(5), 0);
  EXPECT_EQ(list.GetItem(1), a);
  // The heap's own operations see the buckets.
  EXPECT_EQ(list.TIntHeap::GetElement(0)->GetPriority(), 1);
  // SetItem replaces in place.
  TObject* e = f.Make();
  list.SetItem(1, e);
  EXPECT_EQ(PopAll(list), (std::vector<TObject*>{c, e, d}));
  EXPECT_EQ(f.Freed, 0);
}

TEST(PriorityList, FreeIfNoPop) {
  TFixture f;
  TObject* kept = nullptr;
  {
    TPriorityList list(TKvObjectStack::StaticClass());
    list.SetFreeIfNoPop(true);
    for (int p : {3, 3, 7, 8}) list.Add(f.Give(), p);
    // Removed by index: freed, nil returned.
    EXPECT_EQ(list.Delete(1), nullptr);
    EXPECT_EQ(f.Freed, 1);
    // The pop hands the object back even now.
    kept = list.Delete(0);
    EXPECT_NE(kept, nullptr);
    EXPECT_EQ(f.Freed, 1);
    // Storing the object already in place frees nothing; replacing frees the old one.
    TObject* first = list.GetItem(0);
    list.SetItem(0, first);
    EXPECT_EQ(f.Freed, 1);
    EXPECT_EQ(list.GetItem(0), first);
    list.SetItem(0, f.Give());
    EXPECT_EQ(f.Freed, 2);
    EXPECT_EQ(list.GetCount(), 2);
    TObject* twice = f.Give();
    list.Add(twice, 1);
    list.Add(twice, 5);  // listed twice: freed once
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(f.Freed, 5);
    list.Add(f.Give(), 1);
  }
  EXPECT_EQ(f.Freed, 6);  // the destructor frees what was left
  std::unique_ptr<TObject>(kept).reset();
  EXPECT_EQ(f.Freed, 7);
}

TEST(PriorityList, IndexErrorsChangeNothing) {
  TFixture f;
  TPriorityList list(TKvObjectQueue::StaticClass());
  try {
    list.Delete(0);
    FAIL() << "no exception";
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), u"List index out of bounds (0)");
  }
  EXPECT_EQ(list.GetCount(), 0);
  for (int i = 0; i < 3; ++i) list.Add(f.Make(), i);
  struct Case {
    std::function<void()> Action;
    const char16_t* Message;
  } cases[] = {
      {[&] { list.GetItem(3); }, u"List index out of bounds (3)"},
      {[&] { list.GetItem(-1); }, u"List index out of bounds (-1)"},
      {[&] { list.Delete(3); }, u"List index out of bounds (3)"},
      {[&] { list.SetItem(7, nullptr); }, u"List index out of bounds (7)"},
  };
  for (const Case& k : cases) {
    try {
      k.Action();
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), k.Message);
    }
  }
  EXPECT_EQ(list.GetCount(), 3);
  EXPECT_THROW(TPriorityList{TObject::StaticClass()}, EInvalidCast);
}

TEST(PriorityList, AssignSharesObjectsNotBuckets) {
  TFixture f;
  TObject *a = f.Make(), *b = f.Make(), *c = f.Make();
  TPriorityList source(TKvObjectStack::StaticClass());
  source.Add(a, 2);
  source.Add(b, 2);
  source.Add(c, 4);
  TPriorityList copy(TKvObjectQueue::StaticClass());
  copy.Add(f.Make(), 0);
  copy.Assign(&source);
  EXPECT_EQ(copy.GetCount(), 3);
  // The copy's buckets are clones of the source's, so they pop as stacks.
  EXPECT_EQ(PopAll(copy), (std::vector<TObject*>{b, a, c}));
  EXPECT_EQ(source.GetCount(), 3);
  EXPECT_EQ(source.GetItem(0), b);

  source.Assign(&source);
  EXPECT_EQ(source.GetCount(), 3);

  TIntHeap heap;
  heap.Add(a, 1);
  EXPECT_THROW(copy.Assign(&heap), EConvertError);
  EXPECT_EQ(copy.GetCount(), 0);
  // A heap copy of the list sees its buckets (the list keeps them).
  heap.Assign(&source);
  EXPECT_EQ(heap.GetCount(), 2);
}

TEST(PriorityList, HeapAlgorithmsUseTheElementArray) {
  // Many objects under few priorities: Count differs from the number of heap elements, so
  // an ordering step that used the list's Count or item access would go wrong.
  TFixture f;
  TPriorityList list(TKvObjectQueue::StaticClass());
  std::vector<TObject*> objects;
  const int priorities[] = {4, 4, 4, 1, 9, 9, 1, 6, 6, 6, 6, 2};
  for (int p : priorities) {
    objects.push_back(f.Make());
    list.Add(objects.back(), p);
  }
  EXPECT_EQ(list.GetCount(), 12);
  list.SetOrder(THeapOrder::hpDecreasing);
  std::vector<int> popped;
  while (list.GetCount() > 0) {
    popped.push_back(list.TIntHeap::GetElement(0)->GetPriority());
    list.Delete(0);
  }
  EXPECT_EQ(popped, (std::vector<int>{9, 9, 6, 6, 6, 6, 4, 4, 4, 2, 1, 1}));
  // The heap's Add with a priority stores the object, not a bucket.
  TIntHeap& heap = list;
  heap.Add(objects[0], 3);
  heap.Add(objects[1], 3);
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetItem(1), objects[0]);
}
