#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "common/generics/KvGenericsCollections.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Interfaces.h"

using namespace kv;
using namespace kv::generics;

namespace {

class TItem : public TInterfacedObject {
  KV_CLASS(TItem, TInterfacedObject)
 public:
  explicit TItem(int Id = 0) : FId(Id) {}
  int Id() const { return FId; }

 private:
  int FId;
};

using TRef = TIntf<IInterface>;

TRef MakeItem(int Id) { return TRef(NewIntf<TItem>(Id)); }

std::vector<TRef> Snapshot(TThreadList<TRef>& l) {
  TList<TRef>* inner = l.LockList();
  std::vector<TRef> r(inner->begin(), inner->end());
  l.UnlockList();
  return r;
}

}  // namespace

TEST(ThreadList, DuplicatesPolicies) {
  const TRef a = MakeItem(1), b = MakeItem(2);
  TThreadList<TRef> l;
  EXPECT_EQ(l.GetDuplicates(), TDuplicates::dupIgnore);
  l.Add(a);
  l.Add(a);
  EXPECT_EQ(Snapshot(l), (std::vector<TRef>{a}));

  l.SetDuplicates(TDuplicates::dupAccept);
  l.Add(b);
  l.Add(a);  // a, b, a
  l.RemoveItem(a, TDirection::FromEnd);
  EXPECT_EQ(Snapshot(l), (std::vector<TRef>{a, b}));
  l.Add(a);  // a, b, a
  l.Remove(a);
  EXPECT_EQ(Snapshot(l), (std::vector<TRef>{b, a}));
  l.Remove(MakeItem(3));  // absent: nothing happens
  EXPECT_EQ(Snapshot(l).size(), 2u);

  l.Clear();
  l.Clear();  // empty: nothing happens
  EXPECT_TRUE(Snapshot(l).empty());
}

TEST(ThreadList, CountedItemsAreReleased) {
  TRef a = MakeItem(1);
  auto* raw = static_cast<TItem*>(dynamic_cast<TItem*>(a.Get()));
  {
    TThreadList<TRef> l;
    l.Add(a);
    EXPECT_EQ(raw->RefCount(), 2);
    l.Clear();
    EXPECT_EQ(raw->RefCount(), 1);
    l.Add(a);
  }
  EXPECT_EQ(raw->RefCount(), 1);  // the destructor released the list's reference
}

TEST(ThreadList, DuplicateErrorReleasesTheLock) {
  const TRef a = MakeItem(1);
  TThreadList<TRef> l;
  l.SetDuplicates(TDuplicates::dupError);
  l.Add(a);
  try {
    l.Add(a);
    FAIL() << "duplicate accepted";
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), u"Duplicates not allowed");
  }
  // Another thread can take the lock right away (it would wait forever had the raise kept it).
  int32_t seen = -1;
  std::thread other([&] {
    seen = l.LockList()->GetCount();
    l.UnlockList();
  });
  other.join();
  EXPECT_EQ(seen, 1);
}

TEST(ThreadList, ReentrantLockBlocksOthersUntilTheLastUnlock) {
  TThreadList<int32_t> l;
  l.SetDuplicates(TDuplicates::dupAccept);
  TList<int32_t>* inner = l.LockList();
  l.LockList();  // the holder may lock again ...
  l.Add(1);      // ... and run operations that lock once more
  std::atomic<bool> started{false};
  std::thread other([&] {
    started = true;
    l.Add(2);  // waits for the list
  });
  while (!started) std::this_thread::yield();
  for (int i = 0; i < 100; ++i) std::this_thread::yield();
  l.UnlockList();
  // Still held once: the other thread cannot have added its item.
  EXPECT_EQ(inner->GetCount(), 1);
  l.UnlockList();
  other.join();
  inner = l.LockList();
  EXPECT_EQ(inner->GetCount(), 2);
  EXPECT_EQ(inner->GetItem(1), 2);
  l.UnlockList();
}

TEST(ThreadList, ConcurrentAddsAndRemovesKeepTheListConsistent) {
  // Four threads add distinct items (ignore policy, so each check-then-append must be atomic),
  // remove every third one, and walk the list under the lock meanwhile.
  TThreadList<int32_t> l;
  constexpr int32_t kPerThread = 300;
  std::vector<std::thread> threads;
  for (int32_t t = 0; t < 4; ++t)
    threads.emplace_back([&l, t] {
      for (int32_t i = 0; i < kPerThread; ++i) {
        const int32_t v = t * kPerThread + i;
        l.Add(v);
        l.Add(v);  // ignored
        if (i % 3 == 0) l.Remove(v);
        if (i % 50 == 0) {
          TList<int32_t>* inner = l.LockList();
          int64_t sum = 0;
          for (int32_t x : *inner) sum += x;
          (void)sum;
          l.UnlockList();
        }
      }
    });
  for (auto& t : threads) t.join();
  TList<int32_t>* inner = l.LockList();
  EXPECT_EQ(inner->GetCount(), 4 * (kPerThread - kPerThread / 3));
  std::vector<int32_t> items(inner->begin(), inner->end());
  l.UnlockList();
  std::sort(items.begin(), items.end());
  EXPECT_EQ(std::adjacent_find(items.begin(), items.end()), items.end());
  for (int32_t v : items) EXPECT_NE(v % kPerThread % 3, 0);
}
