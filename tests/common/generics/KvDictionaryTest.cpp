#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "common/generics/KvGenericsCollections.h"
#include "platform/rtl/Exceptions.h"

using namespace kv;
using namespace kv::generics;

namespace {

using TIntDict = TKvDictionary<int32_t, int32_t>;

// A comparer whose hash of a key is the key itself, so tests place keys in chosen home slots:
// the stored code of key h is h + 1 (for h >= 0), its home slot (h + 1) AND (capacity - 1).
TIntf<IEqualityComparer<int32_t>> IdentityHash() {
  return TEqualityComparer<int32_t>::Construct([](const int32_t& a, const int32_t& b) { return a == b; },
                                               [](const int32_t& v) { return v; });
}

// Keys that collide on purpose: key k hashes to k / 10.
TIntf<IEqualityComparer<int32_t>> CoarseHash() {
  return TEqualityComparer<int32_t>::Construct([](const int32_t& a, const int32_t& b) { return a == b; },
                                               [](const int32_t& v) { return v / 10; });
}

// Exposes the slots so tests can see where an item sits.
class TProbeDict : public TIntDict {
 public:
  using TIntDict::TIntDict;
  // The slot holding Key, or -1.
  int32_t SlotOf(int32_t Key) const {
    const auto& items = ItemArray();
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i].HashCode != -1 && items[i].Key == Key) return static_cast<int32_t>(i);
    return -1;
  }
  int32_t StoredHashOf(int32_t Key) const {
    const int32_t slot = SlotOf(Key);
    return slot < 0 ? -2 : ItemArray()[static_cast<size_t>(slot)].HashCode;
  }
};

// Records every notification as text, e.g. "K+1" (key 1 added), "V-10" (value 10 removed),
// "Kx1" (extracted).
struct TNotifyLog {
  std::vector<std::string> Lines;
  TIntDict* Dict = nullptr;
  std::vector<int32_t> CountsSeen;

  // The dictionary notifies on its destruction too: a log that dies first unhooks itself.
  ~TNotifyLog() {
    if (Dict) {
      Dict->SetOnKeyNotify(nullptr);
      Dict->SetOnValueNotify(nullptr);
    }
  }

  static char Sign(TCollectionNotification a) {
    switch (a) {
      case TCollectionNotification::cnAdded: return '+';
      case TCollectionNotification::cnRemoved: return '-';
      case TCollectionNotification::cnExtracted: return 'x';
      default: return '?';
    }
  }
  void Attach(TIntDict& d) {
    Dict = &d;
    d.SetOnKeyNotify([this](TObject*, const int32_t& k, TCollectionNotification a) {
      Lines.push_back(std::string("K") + Sign(a) + std::to_string(k));
      CountsSeen.push_back(Dict->GetCount());
    });
    d.SetOnValueNotify([this](TObject*, const int32_t& v, TCollectionNotification a) {
      Lines.push_back(std::string("V") + Sign(a) + std::to_string(v));
    });
  }
};

}  // namespace

TEST(InCircularRange, Cases) {
  struct Case { int32_t Bottom, Item, TopInc; bool Expected; } cases[] = {
      {2, 3, 5, true},  {2, 2, 5, false}, {2, 5, 5, true},  {2, 6, 5, false},
      {6, 7, 1, true},  {6, 0, 1, true},  {6, 1, 1, true},  {6, 3, 1, false}, {6, 6, 1, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(InCircularRange(c.Bottom, c.Item, c.TopInc), c.Expected) << c.Bottom << "," << c.Item << "," << c.TopInc;
}

TEST(KvDictionary, CapacityFromConstructorAndTrimExcess) {
  struct Case { int32_t Requested, Capacity; } cases[] = {{0, 0}, {1, 4}, {4, 4}, {5, 8}, {17, 32}};
  for (const auto& c : cases) EXPECT_EQ(TIntDict(c.Requested).GetCapacity(), c.Capacity) << c.Requested;
  EXPECT_THROW(TIntDict(-1), EArgumentOutOfRangeException);
  // A capacity past 2^30 cannot double within a positive 32-bit integer: out of memory,
  // raised before anything is allocated.
  EXPECT_THROW(TIntDict(0x40000001), EOutOfMemory);
  EXPECT_THROW(TIntDict(INT32_MAX), EOutOfMemory);

  TIntDict d;
  d.TrimExcess();
  EXPECT_EQ(d.GetCapacity(), 4);
  TIntDict big(32);
  for (int32_t k = 0; k < 6; ++k) big.Add(k, k);
  EXPECT_EQ(big.GetCapacity(), 32);
  big.TrimExcess();
  EXPECT_EQ(big.GetCapacity(), 8);
  for (int32_t k = 0; k < 6; ++k) EXPECT_TRUE(big.ContainsKey(k));
}

TEST(KvDictionary, GrowsWhenCountReachesThreeQuarters) {
  TIntDict d;
  EXPECT_EQ(d.GetCapacity(), 0);
  // Capacity after the n-th Add: 4 holds three pairs, 8 holds six, then 16.
  const int32_t expected[] = {4, 4, 4, 8, 8, 8, 16, 16, 16, 16, 16, 16, 32};
  for (int32_t n = 0; n < 13; ++n) {
    d.Add(n, n * 10);
    EXPECT_EQ(d.GetCapacity(), expected[n]) << "after add " << n + 1;
  }
  for (int32_t n = 0; n < 13; ++n) EXPECT_EQ(d.GetItem(n), n * 10);
}

TEST(KvDictionary, DuplicateAddRaisesButGrowthAtThresholdStays) {
  TIntDict d;
  for (int32_t k = 0; k < 3; ++k) d.Add(k, k);
  TNotifyLog log;
  log.Attach(d);
  try {
    d.Add(1, 99);
    FAIL() << "duplicate accepted";
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), u"Duplicates not allowed");
  }
  EXPECT_EQ(d.GetCapacity(), 8);
  EXPECT_EQ(d.GetItem(1), 1);
  EXPECT_EQ(d.GetCount(), 3);
  EXPECT_TRUE(log.Lines.empty());
}

TEST(KvDictionary, AddOrSetValueOfPresentKeyReplacesWithValueNotificationsOnly) {
  TIntDict d;
  for (int32_t k = 0; k < 3; ++k) d.Add(k, k * 10);
  TNotifyLog log;
  log.Attach(d);
  d.AddOrSetValue(2, 77);
  EXPECT_EQ(d.GetCapacity(), 8);  // at the threshold: grown although nothing was inserted
  EXPECT_EQ(d.GetItem(2), 77);
  EXPECT_EQ(d.GetCount(), 3);
  EXPECT_EQ(log.Lines, (std::vector<std::string>{"V-20", "V+77"}));

  log.Lines.clear();
  d.SetItem(0, 5);
  EXPECT_EQ(log.Lines, (std::vector<std::string>{"V-0", "V+5"}));
  EXPECT_THROW(d.SetItem(42, 1), EListError);
}

TEST(KvDictionary, EmptyDictionaryLookups) {
  TIntDict d;
  TNotifyLog log;
  log.Attach(d);
  EXPECT_EQ(d.Remove(5), 0);
  const auto pair = d.ExtractPair(5);
  EXPECT_EQ(pair.Key, 5);
  EXPECT_EQ(pair.Value, 0);
  int32_t v = 123;
  EXPECT_FALSE(d.TryGetValue(5, v));
  EXPECT_EQ(v, 0);
  try {
    d.GetItem(5);
    FAIL() << "absent key read";
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), u"Item not found");
  }
  EXPECT_TRUE(d.ToArray().empty());
  EXPECT_TRUE(d.GetKeys().ToArray().empty());
  EXPECT_TRUE(log.Lines.empty());
}

TEST(KvDictionary, StoredHashCodeIsNonNegativeAndNeverFree) {
  struct Case { int32_t Hash, Stored; } cases[] = {
      {0, 1}, {-1, 0}, {2147483646, 2147483647}, {INT32_MIN, 1}, {INT32_MAX, 0}};
  for (const auto& c : cases) {
    // Every key hashes to c.Hash, so they all share one probe chain.
    TProbeDict d(0, TEqualityComparer<int32_t>::Construct(
                        [](const int32_t& a, const int32_t& b) { return a == b; },
                        [h = c.Hash](const int32_t&) { return h; }));
    d.Add(1, 1);
    d.Add(2, 2);
    EXPECT_EQ(d.StoredHashOf(1), c.Stored) << c.Hash;
    EXPECT_EQ(d.StoredHashOf(2), c.Stored) << c.Hash;
    EXPECT_TRUE(d.ContainsKey(1));
    EXPECT_TRUE(d.ContainsKey(2));
  }
}

TEST(KvDictionary, RemovalShiftsBackOnlyWhatWouldBeCutOff) {
  // Capacity 16: key h has home slot h + 1.
  {  // the successor's home lies in (gap, successor]: it stays
    TProbeDict d(16, IdentityHash());
    d.Add(1, 0);  // home 2
    d.Add(2, 0);  // home 3
    d.Remove(1);
    EXPECT_EQ(d.SlotOf(2), 3);
  }
  {  // the successor shares the gap's home: it moves into the gap
    TProbeDict d(16, IdentityHash());
    d.Add(1, 0);   // home 2, slot 2
    d.Add(17, 0);  // home 2, slot 3
    d.Add(2, 0);   // home 3, slot 4
    d.Remove(1);
    EXPECT_EQ(d.SlotOf(17), 2);
    EXPECT_EQ(d.SlotOf(2), 3);
    EXPECT_TRUE(d.ContainsKey(17));
    EXPECT_TRUE(d.ContainsKey(2));
  }
  {  // a chain that wraps past the last slot
    TProbeDict d(16, IdentityHash());
    d.Add(14, 0);  // home 15, slot 15
    d.Add(30, 0);  // home 15, slot 0
    d.Add(15, 0);  // home 0, slot 1
    d.Add(0, 0);   // home 1, slot 2
    ASSERT_EQ(d.SlotOf(30), 0);
    d.Remove(14);
    EXPECT_EQ(d.SlotOf(30), 15);
    EXPECT_EQ(d.SlotOf(15), 0);
    EXPECT_EQ(d.SlotOf(0), 1);
    for (int32_t k : {30, 15, 0}) EXPECT_TRUE(d.ContainsKey(k)) << k;
  }
}

TEST(KvDictionary, ScriptedChurnWithCollidingChainsKeepsEveryKeyReachable) {
  // Keys 0..199 hash to k / 10: runs of ten keys share a home slot, and the runs near the top
  // of the table wrap around. A seeded script of adds, removes and extracts is checked against
  // std::map after every step.
  for (auto comparer : {CoarseHash(), IdentityHash()}) {
    TIntDict d(comparer);
    std::map<int32_t, int32_t> model;
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int32_t> key(0, 199), op(0, 9);
    for (int step = 0; step < 4000; ++step) {
      const int32_t k = key(rng);
      const int o = op(rng);
      if (o < 5) {
        d.AddOrSetValue(k, step);
        model[k] = step;
      } else if (o < 8) {
        const auto it = model.find(k);
        EXPECT_EQ(d.Remove(k), it == model.end() ? 0 : it->second);
        if (it != model.end()) model.erase(it);
      } else {
        const auto it = model.find(k);
        EXPECT_EQ(d.ExtractPair(k).Value, it == model.end() ? 0 : it->second);
        if (it != model.end()) model.erase(it);
      }
      ASSERT_EQ(d.GetCount(), static_cast<int32_t>(model.size()));
      if (step % 50 == 0 || step > 3900) {
        for (int32_t probe = 0; probe < 200; ++probe) {
          int32_t v = -1;
          const bool found = d.TryGetValue(probe, v);
          const auto it = model.find(probe);
          ASSERT_EQ(found, it != model.end()) << "step " << step << " key " << probe;
          if (found) {
            ASSERT_EQ(v, it->second);
          }
        }
        const auto pairs = d.ToArray();
        ASSERT_EQ(pairs.size(), model.size());
        int32_t enumerated = 0;
        for (const auto& p : d) {
          ++enumerated;
          ASSERT_EQ(model.at(p.Key), p.Value);
        }
        ASSERT_EQ(enumerated, d.GetCount());
      }
    }
  }
}

TEST(KvDictionary, NotificationsInOrder) {
  TIntDict d;
  TNotifyLog log;
  log.Attach(d);
  d.Add(1, 10);
  d.Add(2, 20);
  d.Add(3, 30);
  EXPECT_EQ(log.Lines, (std::vector<std::string>{"K+1", "V+10", "K+2", "V+20", "K+3", "V+30"}));

  log.Lines.clear();
  EXPECT_EQ(d.Remove(2), 20);
  EXPECT_EQ(d.ExtractPair(3).Value, 30);
  EXPECT_EQ(d.Remove(2), 0);  // absent: nothing notified
  EXPECT_EQ(log.Lines, (std::vector<std::string>{"K-2", "V-20", "Kx3", "Vx30"}));

  // Clear notifies in slot order after the table is already empty.
  d.Add(2, 20);
  d.Add(3, 30);
  std::vector<std::string> slotOrder;
  for (const auto& p : d) {
    slotOrder.push_back("K-" + std::to_string(p.Key));
    slotOrder.push_back("V-" + std::to_string(p.Value));
  }
  log.Lines.clear();
  log.CountsSeen.clear();
  d.Clear();
  EXPECT_EQ(log.Lines, slotOrder);
  EXPECT_EQ(log.CountsSeen, (std::vector<int32_t>{0, 0, 0}));
  EXPECT_EQ(d.GetCapacity(), 0);
}

TEST(KvDictionary, DestructionNotifiesEveryPairAsRemoved) {
  std::vector<std::string> lines;
  {
    TIntDict d;
    d.Add(1, 10);
    d.Add(2, 20);
    d.SetOnKeyNotify([&](TObject*, const int32_t& k, TCollectionNotification a) {
      if (a == TCollectionNotification::cnRemoved) lines.push_back("K-" + std::to_string(k));
    });
  }
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"K-1", "K-2"}));
}

namespace {
class TCountingDict : public TIntDict {
 public:
  int SetValueCalls = 0;

 protected:
  void DoSetValue(int32_t Index, const int32_t& Value) override {
    ++SetValueCalls;
    TIntDict::DoSetValue(Index, Value);
  }
};
}  // namespace

TEST(KvDictionary, SetItemBypassesDoSetValueButAddOrSetValueUsesIt) {
  TCountingDict d;
  d.Add(1, 1);
  d.SetItem(1, 2);
  EXPECT_EQ(d.SetValueCalls, 0);
  d.AddOrSetValue(1, 3);
  EXPECT_EQ(d.SetValueCalls, 1);
  EXPECT_EQ(d.GetItem(1), 3);
}

TEST(KvDictionary, CollectionsAndArraysShareEnumerationOrder) {
  TKvDictionary<String, int32_t> d;
  const char16_t* names[] = {u"alpha", u"beta", u"gamma", u"delta", u"epsilon", u"zeta", u"eta"};
  for (int32_t i = 0; i < 7; ++i) d.Add(names[i], i);
  const auto pairs = d.ToArray();
  const auto keys = d.GetKeys().ToArray();
  const auto values = d.GetValues().ToArray();
  ASSERT_EQ(pairs.size(), 7u);
  ASSERT_EQ(keys.size(), 7u);
  ASSERT_EQ(values.size(), 7u);
  size_t i = 0;
  for (const auto& p : d) {
    EXPECT_EQ(p, pairs[i]);
    EXPECT_EQ(p.Key, keys[i]);
    EXPECT_EQ(p.Value, values[i]);
    ++i;
  }
  EXPECT_EQ(i, 7u);
  EXPECT_TRUE(d.ContainsValue(6));
  EXPECT_FALSE(d.ContainsValue(7));
  // The base ToArray (through the enumerator) agrees with the counted one.
  const TKvEnumerable<String>& asEnumerable = d.GetKeys();
  EXPECT_EQ(asEnumerable.TKvEnumerable<String>::ToArray(), keys);
}

TEST(KvDictionary, EnumeratorStaysInsideTheLiveArray) {
  TIntDict d;
  for (int32_t k = 0; k < 5; ++k) d.Add(k, k);
  auto e = d.GetEnumerator();
  ASSERT_TRUE(e->MoveNext());
  ASSERT_TRUE(e->MoveNext());
  d.Clear();  // the array the enumerator walked is gone
  EXPECT_THROW(e->GetCurrent(), EArgumentOutOfRangeException);
  EXPECT_FALSE(e->MoveNext());
  EXPECT_FALSE(e->MoveNext());
  d.Add(1, 1);  // a new array: an exhausted enumerator stays exhausted
  EXPECT_FALSE(e->MoveNext());
  EXPECT_THROW(d.GetEnumerator()->GetCurrent(), EArgumentOutOfRangeException);
}

TEST(KvDictionary, ConstructionFromPairsAndAssign) {
  const TIntDict fromList({{1, 10}, {2, 20}, {1, 11}});
  EXPECT_EQ(fromList.GetCount(), 2);
  EXPECT_EQ(fromList.GetItem(1), 11);  // a later pair replaces the earlier value

  TIntDict copy(static_cast<const TKvEnumerable<TPair<int32_t, int32_t>>&>(fromList));
  EXPECT_EQ(copy.GetItem(2), 20);

  TIntDict target;
  target.Add(99, 99);
  TIntDict source({{5, 50}, {6, 60}});
  target.Assign(&source);
  EXPECT_EQ(target.GetCount(), 2);
  EXPECT_FALSE(target.ContainsKey(99));
  EXPECT_EQ(target.GetItem(6), 60);

  target.Assign(&target);  // self-assignment changes nothing
  EXPECT_EQ(target.GetCount(), 2);
  EXPECT_EQ(target.GetItem(5), 50);

  TKvDictionary<String, int32_t> other;
  EXPECT_THROW(target.Assign(&other), EConvertError);
  EXPECT_EQ(target.GetCount(), 2);
}

namespace {
char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }
}  // namespace

TEST(KvDictionary, CustomComparerDecidesKeyIdentity) {
  auto ignoreCase = TEqualityComparer<String>::Construct(
      [](const String& a, const String& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
          if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
        return true;
      },
      [](const String& s) {
        String l = s;
        for (auto& c : l) c = LowerAscii(c);
        return DefaultHash(l);
      });
  TKvDictionary<String, int32_t> d(ignoreCase);
  d.Add(u"Name", 1);
  EXPECT_TRUE(d.ContainsKey(u"NAME"));
  EXPECT_THROW(d.Add(u"name", 2), EListError);
}
