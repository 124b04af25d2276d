/*
 * Tests a fixed-capacity interface list, first on its built-in slots and then on a block handed in
 * by the caller. The tests follow reference counting from outside: an item can add one to an
 * external counter in its destructor, so the counter shows the moment a slot dropped the last
 * reference. Temporaries from Item die at the end of their statement, which leaves the list as
 * their sole owner.
 */
#include "common/containers/InterfaceCollections.FixedList.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/rtl/Exceptions.h"

namespace kv {
namespace {

class TItem : public TInterfacedObject {
 public:
  explicit TItem(int* AFreed = nullptr) : Freed(AFreed) {}
  ~TItem() override {
    if (Freed) ++*Freed;
  }
  int* Freed;
};

TIntf<IInterface> Item(int* freed = nullptr) { return TIntf<IInterface>(new TItem(freed)); }

TEST(IFixedList, BuiltInListIsFullAtTwentyFive) {
  TIFixedList list;
  EXPECT_EQ(list.GetCapacity(), 25);
  for (int i = 0; i < 25; ++i) list.Add(nullptr);
  try {
    // The more specific handler has to come first, since the one for Exception would catch an
    // EListError too.
    list.Add(nullptr);
    FAIL();
  } catch (const EListError&) {
    FAIL() << "capacity is not an index error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"List capacity exhausted");
  }
  EXPECT_EQ(list.GetCount(), 25);
  EXPECT_THROW(list.SetCount(30), Exception);
  try {
    list.SetCount(-1);
    FAIL();
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), u"List index out of bounds (-1)");
  }
}

TEST(IFixedList, CallersBlockInsertsAndRefusesAFourth) {
  std::array<TIntf<IInterface>, 3> heap{};
  auto a = Item(), b = Item(), c = Item();
  {
    TIFixedList list(heap.data(), 3);
    list.Insert(0, a.Get());
    list.Insert(0, b.Get());
    list.Insert(1, c.Get());
    EXPECT_EQ(list.Get(0), b);
    EXPECT_EQ(list.Get(1), c);
    EXPECT_EQ(list.Get(2), a);
    EXPECT_THROW(list.Insert(0, a.Get()), Exception);
    // The list is full and 4 is past the count of 3, yet the index error wins, so the range is
    // checked ahead of the capacity.
    EXPECT_THROW(list.Insert(4, a.Get()), EListError);
    EXPECT_EQ(list.GetCount(), 3);
  }
  EXPECT_EQ(heap[0], b);  // the block keeps its references until the caller drops it
}

TEST(IFixedList, ReferencesAreKeptAfterClearUntilTheSlotIsReused) {
  // Declared before the list because the list still holds an item when the test ends, and that
  // item's destructor writes here.
  int freed = 0;
  TIFixedList list;
  list.Insert(0, Item(&freed).Get());
  EXPECT_EQ(freed, 0);  // the list counts it once
  list.Add(Item(&freed).Get());
  list.Clear();
  EXPECT_EQ(freed, 0);
  list.Add(nullptr);  // reuses slot 0
  EXPECT_EQ(freed, 1);
  list.SetCount(2);  // grows over slot 1
  EXPECT_EQ(freed, 2);
  EXPECT_EQ(list.Get(1), nullptr);
  // Lands in slot 2 and stays referenced there after Clear, so the final count of 3 covers the
  // first two items and the one in `other`.
  list.Add(Item(&freed).Get());
  list.Clear();
  {
    TIFixedList other;
    other.Add(Item(&freed).Get());
    other.Clear();
  }
  EXPECT_EQ(freed, 3);  // the built-in slots went with the list
}

TEST(IFixedList, DeleteMovesTheRestAndReleasesTheDeleted) {
  int freed = 0;
  auto b = Item(), c = Item();
  TIFixedList list;
  list.Add(Item(&freed).Get());
  list.Add(b.Get());
  list.Add(c.Get());
  list.Delete(0);
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.Get(0), b);
  EXPECT_EQ(list.Get(1), c);
  EXPECT_EQ(b.Get()->_AddRef(), 3);  // `b`, the list once, and this call
  b.Get()->_Release();
  list.SetCount(25);
  EXPECT_EQ(list.Get(24), nullptr);
  EXPECT_EQ(list.Remove(c.Get()), 1);
  EXPECT_EQ(list.IndexOf(c.Get()), -1);
}

TEST(IFixedList, AssignFromALongerListFillsThenRaises) {
  TIFixedList big;
  std::vector<TIntf<IInterface>> items;
  for (int i = 0; i < 25; ++i) {
    items.push_back(Item());
    big.Add(items.back().Get());
  }
  std::array<TIntf<IInterface>, 10> heap{};
  TIFixedList small(heap.data(), 10);
  // Ten items fit and stay in place; the eleventh raises.
  EXPECT_THROW(small.Assign(&big), Exception);
  EXPECT_EQ(small.GetCount(), 10);
  EXPECT_EQ(small.Get(9), items[9]);
  small.Assign(&small);
  EXPECT_EQ(small.GetCount(), 10);

  std::vector<TIntf<IInterface>> seen;
  auto e = small.GetEnumerator();
  while (e->MoveNext()) seen.push_back(e->GetCurrent());
  EXPECT_EQ(seen.size(), 10u);
}

}  // namespace
}  // namespace kv
