/*
 * Tests the growing interface lists: notifications, growth, range errors, sorting, cloning, and
 * the queue and stack. TLoggedList turns a notification into a short text with the item's key, so
 * comparing one vector checks the order of calls, and reading the key needs a live item. TKeyed
 * reports its destruction through an outside counter, which shows when the last reference went.
 * Tests that care about a single operation empty the log just before it.
 */
#include "common/containers/InterfaceCollections.Lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"

namespace kv {
namespace {

// A counted item with a key, reporting its destruction.
class TKeyed : public TInterfacedObject {
 public:
  explicit TKeyed(int AKey, int* AFreed = nullptr) : Key(AKey), Freed(AFreed) {}
  ~TKeyed() override {
    if (Freed) ++*Freed;
  }
  int Key;
  int* Freed;
};

TIntf<IInterface> Item(int key, int* freed = nullptr) { return TIntf<IInterface>(new TKeyed(key, freed)); }
// The argument must be a TKeyed; a null or another class would make the cast give null, which is
// then dereferenced.
int KeyOf(IInterface* i) { return dynamic_cast<TKeyed*>(i)->Key; }

// Logs "+key" / "-key" for each notification, and whether the item was still alive.
class TLoggedList : public TIList {
  KV_CLASS(TLoggedList, TIList)
 public:
  std::vector<std::string> Log;
  // Clearing has to happen here, while the Notify override and Log still exist; from a base
  // destructor the call would no longer reach this class.
  ~TLoggedList() override { Clear(); }

 protected:
  void Notify(IInterface* Item, TListNotification Action) override {
    // Relies on null items not being notified, since KeyOf cannot take null. An action other than
    // lnAdded is logged as "-".
    Log.push_back((Action == TListNotification::lnAdded ? "+" : "-") + std::to_string(KeyOf(Item)));
  }
};

TEST(GInterfaceList, ClearNotifiesFromLastToFirst) {
  TLoggedList list;
  auto a = Item(1), b = Item(2), c = Item(3);
  list.Add(a.Get());
  list.Add(b.Get());
  list.Add(c.Get());
  list.Log.clear();
  list.Clear();
  EXPECT_EQ(list.Log, (std::vector<std::string>{"-3", "-2", "-1"}));
  EXPECT_EQ(list.GetCapacity(), 0);
}

TEST(GInterfaceList, PutNotifiesOldThenNewAndReleasesTheOldAfterwards) {
  int freed = 0;
  TLoggedList list;
  list.Add(Item(1, &freed).Get());
  EXPECT_EQ(freed, 0);
  auto x = Item(9);
  // The old item is told first, then the new one, and only afterwards is the old reference
  // dropped. The list is its sole owner, so an earlier release would leave "-1" reading a dead
  // item.
  list.Put(0, x.Get());
  EXPECT_EQ(list.Log, (std::vector<std::string>{"+1", "-1", "+9"}));  // -1 was alive when told
  EXPECT_EQ(freed, 1);
  list.Delete(0);
  EXPECT_EQ(list.Log.back(), "-9");
}

TEST(GInterfaceList, MovePackAndSetCountAreSilentForNilAndMoves) {
  TLoggedList list;
  auto a = Item(1), b = Item(2), c = Item(3);
  list.Add(a.Get());
  list.Add(b.Get());
  list.Add(c.Get());
  list.Log.clear();
  // Takes item 1 out and puts it back at index 2, so 1 2 3 becomes 2 3 1. The reference travels
  // with it, which the count of 3 below confirms.
  list.Move(0, 2);
  EXPECT_EQ(KeyOf(list.Get(0).Get()), 2);
  EXPECT_EQ(KeyOf(list.Get(2).Get()), 1);
  EXPECT_TRUE(list.Log.empty());
  EXPECT_EQ(a.Get()->_AddRef(), 3);  // one by `a`, one by the list, one just now
  a.Get()->_Release();

  TLoggedList nils;
  nils.SetCount(5);
  EXPECT_EQ(nils.GetCount(), 5);
  nils.SetCount(0);
  EXPECT_TRUE(nils.Log.empty());
  nils.Add(a.Get());
  nils.Add(nullptr);
  nils.Add(b.Get());
  nils.Add(nullptr);
  // Closes the gaps and keeps the order: 1, null, 2, null becomes 1, 2.
  nils.Pack();
  ASSERT_EQ(nils.GetCount(), 2);
  EXPECT_EQ(nils.Get(1), b);
}

TEST(GInterfaceList, GrowthAndRangeErrors) {
  TGInterfaceList list;
  list.Add(nullptr);
  EXPECT_EQ(list.GetCapacity(), 4);
  for (int i = 1; i < 12; ++i) list.Add(nullptr);
  EXPECT_EQ(list.GetCapacity(), 12);
  // Twelve items exactly fill the capacity of 12; the thirteenth makes it grow by 16 to 28.
  list.Add(nullptr);
  EXPECT_EQ(list.GetCapacity(), 28);

  // With 13 items, Insert takes 0 to 13, so 14 is the first index refused, while Get and Move
  // already refuse 13. A capacity of 12 is refused because it is below the count.
  struct TCase {
    std::function<void()> Call;
    const char16_t* Message;
  } cases[] = {
      {[&] { list.Insert(14, nullptr); }, u"List index out of bounds (14)"},
      {[&] { list.SetCapacity(12); }, u"List capacity out of bounds (12)"},
      {[&] { list.SetCount(-1); }, u"List count out of bounds (-1)"},
      {[&] { list.Get(13); }, u"List index out of bounds (13)"},
      {[&] { list.Exchange(0, -2); }, u"List index out of bounds (-2)"},
      {[&] { list.Move(0, 13); }, u"List index out of bounds (13)"},
  };
  for (auto& c : cases) {
    try {
      c.Call();
      ADD_FAILURE() << "no error";
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
  }
  // An index equal to the count is valid for Insert and appends.
  list.Insert(13, nullptr);
  EXPECT_EQ(list.GetCount(), 14);
}

TEST(GInterfaceList, SortByKey) {
  TIList list;
  auto a = Item(1), b = Item(2), c = Item(3);
  list.Sort([](IInterface*, IInterface*) { return 1; });  // empty: never called with items
  list.Add(c.Get());
  list.Add(a.Get());
  list.Add(b.Get());
  // Only the sign of the result matters, and the small keys keep the subtraction from overflowing.
  list.Sort([](IInterface* x, IInterface* y) { return KeyOf(x) - KeyOf(y); });
  for (int i = 0; i < 3; ++i) EXPECT_EQ(KeyOf(list.Get(i).Get()), i + 1);
}

TEST(GInterfaceList, CloneAssignAndEnumerate) {
  TLoggedList list;
  auto a = Item(1), b = Item(2);
  list.Add(a.Get());
  list.Add(b.Get());
  std::unique_ptr<TIList> copy = list.Clone();
  // Clone is declared to return the base list, but the copy has the class of its source. Its slots
  // refer to the same items, which are not duplicated.
  ASSERT_TRUE(copy->Is<TLoggedList>());
  ASSERT_EQ(copy->GetCount(), 2);
  EXPECT_EQ(copy->Get(0), a);
  EXPECT_EQ(copy->Get(1), b);

  list.Assign(&list);  // self-assignment keeps the items
  EXPECT_EQ(list.GetCount(), 2);
  TPersistent other;
  EXPECT_THROW(list.Assign(&other), EConvertError);

  std::vector<int> seen;
  auto e = list.GetEnumerator();
  while (e->MoveNext()) seen.push_back(KeyOf(e->GetCurrent().Get()));
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
  TIList empty;
  EXPECT_FALSE(empty.GetEnumerator()->MoveNext());
}

TEST(GInterfaceList, QueueStackAndLastRelease) {
  auto a = Item(1), b = Item(2);
  interfacecollections::TIQueue q;
  interfacecollections::TIStack s;
  // Both entries must have one pointer type for the loop, so the stack is cast to its queue base
  // and its calls go through that base.
  for (auto* list : {&q, static_cast<interfacecollections::TIQueue*>(&s)}) {
    try {
      list->Pop();
      FAIL();
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), u"list is empty");
    }
    EXPECT_THROW(list->Peek(), EListError);
    list->Push(a.Get());
    list->Push(b.Get());
  }
  EXPECT_EQ(q.Pop(), a);
  EXPECT_EQ(s.Pop(), b);
  // Pop removed b from the stack, so a is now on top; Peek leaves it there.
  EXPECT_EQ(s.Peek(), a);

  int freed = 0;
  {
    // The list is held only through a counted interface, so leaving the block destroys it, and
    // that releases the item it alone still owned.
    TIntf<IInterface> held(static_cast<IInterface*>(new TIList()));
    dynamic_cast<TIList*>(held.Get())->Add(Item(5, &freed).Get());
  }
  EXPECT_EQ(freed, 1);
}

}  // namespace
}  // namespace kv
