/*
 * Checks the lockable interface list, and the queue and stack that share its operations, for
 * notifications, errors, ownership, copying, iteration and use from several threads. Test items
 * can report their destruction through a counter, and a list subclass logs each notification it
 * receives. Most tests build a short list, clear the log where setup has filled it, run the
 * operations, and then compare indices, contents and log. Items are passed in as raw pointers, so
 * either a local reference or the list itself must keep them alive.
 */
#include "common/containers/KvInterfaceCollections.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "platform/rtl/Exceptions.h"

namespace kv {
namespace {

// A plain counted item that reports its destruction.
class TItem : public TInterfacedObject {
 public:
  // AFreed may be null for items whose destruction does not matter. Otherwise the counter must
  // outlive the item, which keeps only the pointer.
  explicit TItem(int* AFreed = nullptr) : Freed(AFreed) {}
  ~TItem() override {
    if (Freed) ++*Freed;
  }
  int* Freed;
};

TIntf<IInterface> NewItem(int* freed = nullptr) { return TIntf<IInterface>(new TItem(freed)); }

// Records its notifications, and whether the lock was free when each came.
class TWatchedList : public TInterfaceListPersistent {
 public:
  struct TEntry {
    // A bare address that holds no reference; the tests use it only for comparison.
    IInterface* Item;
    TListNotification Action;
    bool LockFree;
  };
  std::vector<TEntry> Log;

 protected:
  void Notify(IInterface* Item, TListNotification Action) override {
    // Another thread can take the lock only when this one does not hold it.
    bool lockFree = false;
    // The probe has to be another thread to tell whether this one holds the lock. Since join waits
    // for it, a notification sent under the lock would block here rather than log false.
    std::thread probe([&] {
      Lock();
      lockFree = true;
      Unlock();
    });
    probe.join();
    Log.push_back({Item, Action, lockFree});
  }
};

TEST(InterfaceListPersistent, NotifiesAfterTheLockIsLeftAndNeverForNil) {
  TWatchedList list;
  auto a = NewItem(), b = NewItem();
  EXPECT_EQ(list.Add(a.Get()), 0);
  // The list is now b, a. The null then goes to index 2 and is found there again, without a log
  // entry for either step.
  list.Insert(0, b.Get());
  EXPECT_EQ(list.Add(nullptr), 2);
  EXPECT_EQ(list.Remove(nullptr), 2);
  list.Delete(0);
  EXPECT_EQ(list.Remove(a.Get()), 0);
  // Two adds and two deletions of real items; the null accounts for the missing two.
  ASSERT_EQ(list.Log.size(), 4u);
  EXPECT_EQ(list.Log[0].Item, a.Get());
  EXPECT_EQ(list.Log[0].Action, TListNotification::lnAdded);
  EXPECT_EQ(list.Log[1].Item, b.Get());
  EXPECT_EQ(list.Log[2].Item, b.Get());
  EXPECT_EQ(list.Log[2].Action, TListNotification::lnDeleted);
  EXPECT_EQ(list.Log[3].Action, TListNotification::lnDeleted);
  for (auto& e : list.Log) EXPECT_TRUE(e.LockFree);
}

TEST(InterfaceListPersistent, FailedAndSilentOperationsSendNothing) {
  TWatchedList list;
  auto a = NewItem(), b = NewItem();
  list.Add(a.Get());
  list.Add(b.Get());
  // Drops the two entries from the setup, so anything logged later comes from the operations under
  // test.
  list.Log.clear();
  EXPECT_THROW(list.Delete(5), EArgumentOutOfRangeException);
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.Remove(NewItem().Get()), -1);
  // Replacing an item is silent too, although a leaves the list and b enters it a second time.
  list.Put(0, b.Get());
  list.Exchange(0, 1);
  list.Move(0, 1);
  list.SetCount(3);
  list.Clear();
  EXPECT_TRUE(list.Log.empty());
}

TEST(InterfaceListPersistent, DirectionalSearchAndRemoval) {
  TInterfaceListPersistent list;
  auto a = NewItem(), b = NewItem();
  list.Add(a.Get());
  list.Add(b.Get());
  list.Add(a.Get());
  EXPECT_EQ(list.IndexOfItem(a.Get(), TDirection::FromEnd), 2);
  EXPECT_EQ(list.IndexOf(a.Get()), 0);
  // Of a, b, a the last one goes, so index 0 still holds a afterwards.
  EXPECT_EQ(list.RemoveItem(a.Get(), TDirection::FromEnd), 2);
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.Get(0), a);
}

TEST(InterfaceListPersistent, RangeErrorsCarryTheIndex) {
  TInterfaceListPersistent list;
  try {
    // On an empty list the last index is Count - 1 = -1, and that is the index the message
    // carries.
    list.Last();
    FAIL();
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), u"List index out of bounds (-1)");
  }
  // A null is a valid item and raises the count to 1, so index 1 is the first one out of range.
  list.Add(nullptr);
  try {
    list.Get(1);
    FAIL();
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), u"List index out of bounds (1)");
  }
  EXPECT_THROW(list.Get(-1), EListError);
  EXPECT_THROW(list.Put(1, nullptr), EListError);
}

TEST(InterfaceListPersistent, ChangingOperationsRaiseTheArgumentRangeErrorAndChangeNothing) {
  using TOp = std::function<void(TInterfaceListPersistent&)>;
  // Each case runs on a list of two items. Delete, Exchange and Move must already fail at index 2,
  // while Insert is tried with 3, one past Count.
  const std::pair<const char*, TOp> Cases[] = {
      {"Insert past Count", [](auto& l) { l.Insert(3, nullptr); }},
      {"Insert before 0", [](auto& l) { l.Insert(-1, nullptr); }},
      {"Delete Count", [](auto& l) { l.Delete(2); }},
      {"Delete -1", [](auto& l) { l.Delete(-1); }},
      {"Exchange first index", [](auto& l) { l.Exchange(2, 0); }},
      {"Exchange second index", [](auto& l) { l.Exchange(0, -1); }},
      {"Move from Count", [](auto& l) { l.Move(2, 0); }},
      {"Move to Count", [](auto& l) { l.Move(0, 2); }},
      {"SetCount -1", [](auto& l) { l.SetCount(-1); }},
  };
  auto a = NewItem(), b = NewItem();
  for (const auto& [name, op] : Cases) {
    SCOPED_TRACE(name);
    TWatchedList list;
    list.Add(a.Get());
    list.Add(b.Get());
    list.Log.clear();
    try {
      op(list);
      // Reached only if the operation returns normally; it records the failure and lets the
      // remaining cases run.
      ADD_FAILURE() << "no error";
    } catch (const EArgumentOutOfRangeException&) {
    }
    // Stops the test on a wrong count, so the reads below use valid indices.
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.Get(0), a);
    EXPECT_EQ(list.Get(1), b);
    EXPECT_TRUE(list.Log.empty());
  }
}

TEST(InterfaceListPersistent, ReleasesItsReferencesOnClearDestructionAndLastRelease) {
  int freed = 0;
  {
    TInterfaceListPersistent list;
    // The temporary reference ends with the statement, leaving the list as the only holder. Clear
    // must therefore free all three.
    for (int i = 0; i < 3; ++i) list.Add(NewItem(&freed).Get());
    EXPECT_EQ(freed, 0);
    list.Clear();
    EXPECT_EQ(freed, 3);
    list.Add(NewItem(&freed).Get());
  }
  EXPECT_EQ(freed, 4);

  TIntf<IInterface> held(static_cast<IInterface*>(new TInterfaceListPersistent()));
  // A second interface on the same list adds its own reference, so the list and its item go only
  // when both are cleared.
  TIntf<IInterfaceList> asList;
  ASSERT_TRUE(Supports(held, asList));
  asList->Add(NewItem(&freed).Get());
  held = nullptr;
  EXPECT_EQ(freed, 4);  // the list is still held through asList
  asList = nullptr;
  EXPECT_EQ(freed, 5);
}

TEST(InterfaceListPersistent, AssignCloneAndEquals) {
  TIntf<IInterface> self(static_cast<IInterface*>(new kvinterfacecollections::TIStack()));
  // Borrowed from self, which owns the stack; the pointer is valid only while self is held.
  auto* list = dynamic_cast<kvinterfacecollections::TIStack*>(self.Get());
  auto a = NewItem(), b = NewItem(), c = NewItem();
  list->Add(a.Get());
  list->Add(b.Get());
  list->Add(c.Get());
  list->Assign(static_cast<TPersistent*>(list));  // self-assignment keeps the items
  list->Assign(self.Get());
  ASSERT_EQ(list->GetCount(), 3);
  // An interface that is no list is ignored without an error, whereas the TPersistent overload
  // raises EConvertError for an unsuitable source.
  list->Assign(a.Get());  // not a list: unchanged
  EXPECT_EQ(list->GetCount(), 3);

  TIntf<IInterface> copy = list->Clone();
  // The clone keeps the class of the original, so the cast to TIStack succeeds.
  auto* copied = dynamic_cast<kvinterfacecollections::TIStack*>(copy.Get());
  ASSERT_NE(copied, nullptr);
  ASSERT_EQ(copied->GetCount(), 3);
  EXPECT_EQ(copied->Get(0), a);
  EXPECT_EQ(copied->Get(2), c);
  copied->Delete(0);
  EXPECT_EQ(list->GetCount(), 3);  // independent inner lists
  EXPECT_TRUE(list->Equals(self.Get()));
  // The copy has lost an item by now, so the two differ in contents as well as in identity.
  EXPECT_FALSE(list->Equals(copy.Get()));

  TInterfaceListPersistent plain;
  plain.Assign(copy.Get());  // through IInterfaceList
  EXPECT_EQ(plain.GetCount(), 2);
  TPersistent other;
  EXPECT_THROW(plain.Assign(&other), EConvertError);
}

TEST(InterfaceListPersistent, QueueAndStack) {
  auto a = NewItem(), b = NewItem();
  kvinterfacecollections::TIQueue q;
  kvinterfacecollections::TIStack s;
  // Both objects are filled through the same TIQueue calls; only the order in which they give
  // items back differs. After pushing a, then b, the queue pops a and the stack pops b.
  for (auto* list : {static_cast<kvinterfacecollections::TIQueue*>(&q), static_cast<kvinterfacecollections::TIQueue*>(&s)}) {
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
  EXPECT_EQ(s.Peek(), a);
  EXPECT_FALSE(s.IsEmpty());
}

TEST(InterfaceListPersistent, IteratorWalksAndRaisesPastTheEnd) {
  TInterfaceListPersistent list;
  auto it = list.GetEnumerator();
  EXPECT_FALSE(it->HasMoreElements());
  EXPECT_FALSE(it->MoveNext());
  // The iterator was made on the empty list and has already reported its end, yet it sees items
  // added later.
  auto a = NewItem(), b = NewItem();
  list.Add(a.Get());
  list.Add(b.Get());
  EXPECT_EQ(it->GetCount(), 2);
  EXPECT_EQ(it->NextElement(), a);
  EXPECT_EQ(it->NextElement(), b);
  EXPECT_THROW(it->NextElement(), EListError);
  it->Reset();
  // MoveNext with GetCurrent walks the same sequence as NextElement, here from the start after
  // Reset.
  EXPECT_TRUE(it->MoveNext());
  EXPECT_EQ(it->GetCurrent(), a);
}

TEST(InterfaceListPersistent, AddsAndRemovesFromSeveralThreads) {
  constexpr int kThreads = 4, kItems = 200;
  std::atomic<int> notified{0};
  class TCounting : public TInterfaceListPersistent {
   public:
    explicit TCounting(std::atomic<int>& ACount) : Count(ACount) {}
    // Atomic because notifications arrive outside the list's lock, so several threads may count at
    // once.
    std::atomic<int>& Count;

   protected:
    void Notify(IInterface*, TListNotification) override { ++Count; }
  } list(notified);
  kvinterfacecollections::TIQueue queue;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      std::vector<TIntf<IInterface>> mine;
      for (int i = 0; i < kItems; ++i) {
        mine.push_back(NewItem());
        list.Add(mine.back().Get());
        queue.Push(mine.back().Get());
      }
      // Other threads shift the positions, so the index is unpredictable. It cannot be negative,
      // as each item is added once and removed only by its own thread.
      for (auto& item : mine) EXPECT_GE(list.Remove(item.Get()), 0);
      for (int i = 0; i < kItems; ++i) {
        // The lock spans the test and the Pop; otherwise another thread could take the last item
        // in between and Pop would raise.
        queue.Lock();
        if (!queue.IsEmpty()) queue.Pop();
        queue.Unlock();
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(list.GetCount(), 0);
  // Each thread starts its 200 pop attempts after its own 200 pushes, so the attempts still to
  // come never number fewer than the pushes still to come. The queue ends empty even if some
  // attempts found nothing.
  EXPECT_EQ(queue.GetCount(), 0);
  // One add and one removal per item: 2 * 4 * 200 = 1600.
  EXPECT_EQ(notified.load(), 2 * kThreads * kItems);
}

}  // namespace
}  // namespace kv
