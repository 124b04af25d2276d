/*
 * Checks hash tables with integer, string and reference keys against fixed bucket numbers, orders,
 * notifications and error texts. Small helpers carry most tests: numbers pose as stored pointers,
 * an owner object logs the calls it receives, and a raised exception is turned into its text for
 * comparison. One test runs random puts, removes and reads against a simple model of the buckets.
 * The last tests write settings to streams, damage or cut those streams, and check that a failed
 * read changes nothing.
 */
#include "common/containers/GHashTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <deque>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "common/containers/GLists.h"
#include "platform/rtl/Components.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TypInfo.h"
#include "tests/common/StreamTestKit.h"

using namespace kv;
using ghashtable::EGHashtableError;

namespace {

// Opens the numeric hash functions to the tests.
class TProbeTable : public TGHashIntTable {
 public:
  using TGHashIntTable::TGHashIntTable;
  using TGCustomHashtable::DivisionHash;
  using TGCustomHashtable::FoldingHash;
  using TGCustomHashtable::MidSquareHash;
  using TGCustomHashtable::TruncationHash;
};

// An owner that logs its calls.
class TOwnerLog : public TInterfacedObject, public IHashTableOwner {
  KV_INTERFACES(TInterfacedObject, IHashTableOwner)
 public:
  // Kept in the order of arrival, because the tests compare the sequence as well as the number of
  // calls.
  std::vector<std::string> Calls;
  void HashTableChanged(TGCustomHashtable*) override { Calls.push_back("changed"); }
  void HashTablePutting(TGCustomHashtable*, const THashKey&, void*) override { Calls.push_back("putting"); }
  void HashTableRemoving(TGCustomHashtable*, const THashKey&) override { Calls.push_back("removing"); }
  void HashTableClearing(TGCustomHashtable*) override { Calls.push_back("clearing"); }
  int Count(const std::string& call) const {
    int n = 0;
    for (const auto& c : Calls) n += c == call;
    return n;
  }
};

// Makes a recognisable pointer from a number. The result points to no object and may only be
// stored and compared, which is all the tests do with it.
void* Value(intptr_t v) { return reinterpret_cast<void*>(v); }

// Returns the text of the exception f raises, or a marker that matches none of the expected texts,
// so a missing exception shows up as an ordinary text mismatch. Exceptions of other types pass
// through.
template <class F>
std::u16string MessageOf(F f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return u"(nothing raised)";
}

// Finds the entry through HasKey and returns the hash stored in it, which the tests compare as a
// bucket number. A missing key fails the check and gives -1, which is no bucket, so the test goes
// on without reading a null entry.
int32_t BucketOf(TGCustomHashtable& t, const THashKey& key) {
  TGHashtableEntry* entry = nullptr;
  EXPECT_TRUE(t.HasKey(key, entry));
  return entry ? static_cast<int32_t>(entry->GetHash()) : -1;
}

}  // namespace

// Each function's bucket for capacity 101 (and 11 for the mid-square examples), including
// negative keys (top bit cleared) and squares that overflow 32 bits.
TEST(GHashTable, NumericHashFunctions) {
  struct TCase {
    int32_t Key;
    int32_t Truncation, Division, MidSquare, Folding, MidSquare11;
  };
  // With the top bit cleared, -1 becomes 2147483647, so those two rows are equal in every column.
  // For -12345 the division gives 2147471303 mod 101 = 11. 46341 is the first number whose square
  // passes the signed 32-bit maximum, and the square of 65536 is 2^32, which leaves 0 in 32 bits
  // and so bucket 0.
  const TCase cases[] = {
      {12345, 42, 23, 94, 22, 2},   {-12345, 0, 11, 94, 57, 2},   {-1, 41, 33, 1, 88, 1},
      {2147483647, 41, 33, 1, 88, 1}, {46341, 38, 83, 88, 89, 2}, {65536, 31, 88, 0, 89, 0},
      {1234, 32, 22, 80, 22, 9},
  };
  TProbeTable t;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Key);
    EXPECT_EQ(t.TruncationHash(c.Key, 101), c.Truncation);
    EXPECT_EQ(t.DivisionHash(c.Key, 101), c.Division);
    EXPECT_EQ(t.MidSquareHash(c.Key, 101), c.MidSquare);
    EXPECT_EQ(t.FoldingHash(c.Key, 101), c.Folding);
    EXPECT_EQ(t.MidSquareHash(c.Key, 11), c.MidSquare11);
  }
}

// A put stores the entry in the bucket of the selected function.
TEST(GHashTable, PutUsesTheSelectedHashType) {
  // The same buckets as the 12345 row of the numeric test, this time reached through Put: 12345
  // mod 101 = 23 for division.
  const std::pair<TGHashType, int32_t> cases[] = {{TGHashType::htDivision, 23},
                                                  {TGHashType::htTruncation, 42},
                                                  {TGHashType::htMidSquare, 94},
                                                  {TGHashType::htFolding, 22}};
  for (const auto& [type, bucket] : cases) {
    TGHashIntTable t;
    t.SetHashType(type);
    EXPECT_EQ(t.Put(12345, Value(1)), nullptr);
    EXPECT_EQ(BucketOf(t, THashKey(12345)), bucket);
    EXPECT_EQ(t.Get(12345), Value(1));
  }
  // Uses the default hash type: 11 is the division bucket of -12345, so the sign is dealt with on
  // put and on lookup alike.
  TGHashIntTable negative;
  negative.Put(-12345, Value(7));
  EXPECT_EQ(BucketOf(negative, THashKey(-12345)), 11);
  EXPECT_EQ(negative.Get(-12345), Value(7));
}

TEST(GHashTable, StringHash) {
  // Below 16 code units each one counts, with factor 37: 97 × 1369 + 98 × 37 + 99 = 136518. The
  // bucket is then 136518 mod 101 = 67.
  EXPECT_EQ(TGStringHashtable::StringHash(u"abc"), 136518u);
  // 16 code units or more: every (L div 8)-th one, from the first, with factor 39.
  EXPECT_EQ(TGStringHashtable::StringHash(u"abcdefghijklmnopq"), 67822089u);
  // 24 div 8 = 3, so eight of the 24 letters are summed, modulo 2^32. The result has its top bit
  // set; the bucket comes from the number without that bit, 749905472 mod 101 = 66, where the full
  // number would give 100.
  EXPECT_EQ(TGStringHashtable::StringHash(u"zzzzzzzzzzzzzzzzzzzzzzzz"), 2897389120u);
  const std::pair<std::u16string, int32_t> buckets[] = {
      {u"abc", 67}, {u"abcdefghijklmnopq", 84}, {u"zzzzzzzzzzzzzzzzzzzzzzzz", 66}, {u"population", 13}};
  TGStringHashtable t;
  for (const auto& [key, bucket] : buckets) {
    t.Put(key, Value(1));
    EXPECT_EQ(BucketOf(t, THashKey(key)), bucket) << std::string(key.begin(), key.end());
  }
  // Only the empty string is a null key.
  EXPECT_EQ(MessageOf([&] { t.Put(u"", Value(1)); }), u"Argument is null");
  // The refused empty key has added nothing to the four stored ones.
  EXPECT_EQ(t.GetCount(), 4);
}

// Keys whose accumulator sums to 0 are ordinary keys: under every hash type they go to bucket
// 0 and are put, found, rehashed, copied through a string list and removed like any other,
// before and after a key of another bucket.
TEST(GHashTable, StringKeysWhoseHashIsZero) {
  // The letter keys reach 0 only because the sum wraps at 2^32. Strings of NULs sum to 0 without
  // wrapping; they are not empty, so they are valid keys, and the lengths 3 and 20 cover both the
  // full and the sampled way of hashing.
  const std::u16string keys[] = {u"abhtyjjuk", u"abrvklblp", u"achnkdqmq", std::u16string(3, u'\0'),
                                 std::u16string(20, u'\0')};
  const auto value = [](size_t i) { return Value(static_cast<intptr_t>(i) + 1); };
  for (TGHashType type :
       {TGHashType::htTruncation, TGHashType::htDivision, TGHashType::htMidSquare, TGHashType::htFolding}) {
    SCOPED_TRACE(static_cast<int>(type));
    TGStringHashtable t;
    t.SetHashType(type);
    // Asked while the table is still empty, then again below once it holds a key, since the two
    // cases can be answered in different ways.
    EXPECT_FALSE(t.ContainsKey(keys[0]));
    t.Put(u"abc", Value(100));
    for (size_t i = 0; i < std::size(keys); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(TGStringHashtable::StringHash(keys[i]), 0u);
      EXPECT_FALSE(t.ContainsKey(keys[i]));
      EXPECT_EQ(t.Put(keys[i], value(i)), nullptr);
      EXPECT_EQ(BucketOf(t, THashKey(keys[i])), 0);
      EXPECT_TRUE(t.ContainsKey(keys[i]));
    }
    // Shrinking from 101 to 7 buckets places all six entries anew, so a zero hash must survive the
    // rehash too.
    t.SetCapacity(7);
    TStringList lines;
    lines.Assign(&t);
    TGStringHashtable copy;
    copy.SetHashType(type);
    copy.Assign(&lines);
    // The five zero-hash keys and "abc". The values travel as the object pointers of the string
    // list.
    EXPECT_EQ(copy.GetCount(), 6);
    for (size_t i = 0; i < std::size(keys); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(t.Get(keys[i]), value(i));
      EXPECT_EQ(copy.Get(keys[i]), value(i));
      // Removing the keys one by one from the chain they share must leave the remaining ones
      // reachable for the next turns of the loop.
      EXPECT_EQ(t.Remove(keys[i]), value(i));
      EXPECT_FALSE(t.ContainsKey(keys[i]));
    }
    EXPECT_EQ(t.GetCount(), 1);
    EXPECT_EQ(t.Get(u"abc"), Value(100));
  }
}

// The 77th distinct key of a table of 101 buckets at load factor 0.75 grows it to 203 before
// it is stored: the owner hears that put twice and two changes, as does OnChange.
TEST(GHashTable, GrowthAtThreshold) {
  TGHashIntTable t(101, 0.75f);
  TIntf<TOwnerLog> owner = NewIntf<TOwnerLog>();
  t.SetTableOwner(owner.Get());
  int changes = 0;
  t.SetOnChange([&](TObject* sender) {
    EXPECT_EQ(sender, &t);
    ++changes;
  });
  // 101 × 0.75 = 75.75, rounded to 76.
  EXPECT_EQ(t.GetThreshold(), 76);
  // Keys i × 101 all share bucket 0 of 101 buckets; in 203 buckets they spread out.
  for (int32_t i = 1; i <= 76; ++i) t.Put(i * 101, Value(i));
  EXPECT_EQ(t.GetCapacity(), 101u);
  // Collisions count the entries behind the first of a chain: 76 keys in one bucket make 75.
  EXPECT_EQ(t.GetCollisions(), 75);
  owner->Calls.clear();
  changes = 0;

  t.Put(77 * 101, Value(77));
  // Growth takes twice the capacity plus one: 2 × 101 + 1 = 203.
  EXPECT_EQ(t.GetCapacity(), 203u);
  EXPECT_EQ(t.GetCount(), 77);
  // 101 and 203 have no common divisor, so the multiples of 101 for i from 1 to 77 fall into 77
  // different buckets.
  EXPECT_EQ(t.GetCollisions(), 0);
  // The put that finds the table full announces itself, and again after growing. An owner must
  // therefore accept two "putting" calls for one key, and both arrive before the first "changed".
  EXPECT_EQ(owner->Calls, (std::vector<std::string>{"putting", "putting", "changed", "changed"}));
  EXPECT_EQ(changes, 2);
  for (int32_t i = 1; i <= 77; ++i) ASSERT_EQ(t.Get(i * 101), Value(i));
  // The owner variable is declared after the table and so is released first, while the table's
  // destructor still notifies its owner. Detaching here leaves it nobody to call.
  t.SetTableOwner(nullptr);
}

TEST(GHashTable, PutReplacesAndCountsChanges) {
  TGStringHashtable t;
  int changes = 0;
  t.SetOnChange([&](TObject*) { ++changes; });
  EXPECT_EQ(t.Put(u"a", Value(1)), nullptr);
  // Replacing hands back the old value and counts as a change, though the number of entries stays
  // the same.
  EXPECT_EQ(t.Put(u"a", Value(2)), Value(1));
  EXPECT_EQ(t.GetCount(), 1);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(t.Remove(u"a"), Value(2));
  EXPECT_EQ(changes, 3);
  EXPECT_TRUE(t.GetEmpty());
  t.Clear();  // empty: no change
  EXPECT_EQ(changes, 3);

  // Update brackets nest: ten puts inside two levels give no notification until the outer bracket
  // closes, and then a single one.
  changes = 0;
  t.BeginUpdate();
  t.BeginUpdate();
  for (int i = 1; i <= 10; ++i) t.Put(u"k" + std::u16string(1, static_cast<char16_t>(u'a' + i)), Value(i));
  t.EndUpdate();
  EXPECT_EQ(changes, 0);
  t.EndUpdate();
  EXPECT_EQ(changes, 1);
  t.EndUpdate();  // a stray EndUpdate neither notifies nor unbalances later brackets
  EXPECT_EQ(changes, 1);
  t.BeginUpdate();
  t.Put(u"x", Value(1));
  EXPECT_EQ(changes, 1);
  t.EndUpdate();
  EXPECT_EQ(changes, 2);
}

// Checks run before changes, in the documented order, with the documented texts.
TEST(GHashTable, ErrorPrecedence) {
  TGHashtable t;
  TIntf<TOwnerLog> owner = NewIntf<TOwnerLog>();
  t.SetTableOwner(owner.Get());
  int key = 0;

  // An empty table is reported before a null key is, so the same call gives another text once the
  // table holds an entry, as shown further down.
  EXPECT_EQ(MessageOf([&] { t.Remove(nullptr); }), u"Table is empty");
  EXPECT_EQ(MessageOf([&] { t.Get(&key); }), u"Table is empty");
  // ContainsKey answers false on an empty table without looking at the key; with entries present
  // the null key raises.
  EXPECT_FALSE(t.ContainsKey(nullptr));
  EXPECT_EQ(MessageOf([&] { t.Put(nullptr, Value(1)); }), u"Argument is null");
  EXPECT_TRUE(owner->Calls.empty());

  t.Put(&key, Value(1));
  owner->Calls.clear();
  EXPECT_EQ(MessageOf([&] { t.Remove(nullptr); }), u"Argument is null");
  EXPECT_EQ(MessageOf([&] { t.ContainsKey(nullptr); }), u"Argument is null");
  EXPECT_TRUE(owner->Calls.empty());
  int other = 0;
  EXPECT_EQ(MessageOf([&] { t.Remove(&other); }), u"No such element");
  // The owner hears of a removal before the key is looked up, so "removing" does not mean that the
  // key exists or that a "changed" will follow.
  EXPECT_EQ(owner->Calls, std::vector<std::string>{"removing"});
  EXPECT_EQ(MessageOf([&] { t.Get(&other); }), u"No such element");
  EXPECT_EQ(MessageOf([&] { t.SetHashType(TGHashType::htFolding); }),
            u"Cannot perform this operation with non-empty table");
  // Setting the type the table already has is accepted even with entries, because no entry would
  // have to move.
  t.SetHashType(TGHashType::htDivision);
  EXPECT_EQ(MessageOf([&] { t.GetItemByIndex(1); }), u"List index out of bounds (1)");
  EXPECT_THROW(t.GetKeyByIndex(-1), EListError);
  EXPECT_EQ(t.GetCount(), 1);
  EXPECT_EQ(t.Get(&key), Value(1));

  TGHashIntTable ints;
  // For integer tables 0 is the null key and cannot be stored.
  EXPECT_EQ(MessageOf([&] { ints.Put(0, Value(1)); }), u"Argument is null");
  TGStringHashtable strings;
  EXPECT_FALSE(strings.ContainsKey(u""));
  strings.Put(u"a", Value(1));
  // Starts with a value that is not null, so that the check after the miss proves the out
  // parameter was cleared and not just left alone.
  void* found = Value(9);
  EXPECT_FALSE(strings.ContainsKey(u"", found));
  EXPECT_EQ(found, nullptr);
  EXPECT_TRUE(strings.ContainsKey(u"a", found));
  EXPECT_EQ(found, Value(1));
  t.SetTableOwner(nullptr);
}

TEST(GHashTable, LoadFactorAndCapacityLimits) {
  EXPECT_THROW(TGHashtable(101, 0.0f), EGHashtableError);
  TGHashtable t;
  EXPECT_EQ(MessageOf([&] { t.SetLoadFactor(-1.0f); }), u"Load factor must be between 0.0 and 0.1");
  // NaN compares false with everything, so a plain "less than or equal to zero" test would let it
  // through; it has to be refused as well.
  EXPECT_EQ(MessageOf([&] { t.SetLoadFactor(std::numeric_limits<float>::quiet_NaN()); }),
            u"Load factor must be between 0.0 and 0.1");
  // The refused values have left the default in place.
  EXPECT_EQ(t.GetLoadFactor(), 0.75f);

  // Capacity 0 on a non-empty table would drop every entry: refused.
  int a = 0;
  t.Put(&a, Value(1));
  EXPECT_EQ(MessageOf([&] { t.SetCapacity(0); }), u"Cannot perform this operation with non-empty table");
  EXPECT_EQ(t.Get(&a), Value(1));
  EXPECT_EQ(t.GetCapacity(), 101u);

  // An empty table may drop its buckets; the next put grows it first.
  TGHashIntTable empty;
  empty.SetCapacity(0);
  // With no buckets there is nothing to take a remainder by; the lookup must answer before it
  // computes a bucket.
  EXPECT_FALSE(empty.ContainsKey(5));
  EXPECT_EQ(empty.Put(5, Value(5)), nullptr);
  // 2 × 0 + 1 = 1 bucket. Its threshold is 0.75 rounded to 1, so the second key already finds the
  // table full and grows it to 2 × 1 + 1 = 3.
  EXPECT_EQ(empty.GetCapacity(), 1u);
  EXPECT_EQ(empty.Put(6, Value(6)), nullptr);
  EXPECT_EQ(empty.GetCapacity(), 3u);
  EXPECT_EQ(empty.Get(5), Value(5));
}

// Positional order runs from bucket 0 up, enumeration from the last bucket down; both walk a
// chain from its newest entry.
TEST(GHashTable, PositionalAndEnumerationOrder) {
  TGHashIntTable t;
  // 1 and 102 share bucket 1, with 102 at the head of the chain because it came later; 5 and 50
  // have buckets of their own.
  for (int32_t key : {1, 102, 5, 50}) t.Put(key, Value(key));
  std::vector<int32_t> positional;
  for (int32_t i = 0; i < t.GetCount(); ++i) positional.push_back(t.GetKeyByIndex(i));
  EXPECT_EQ(positional, (std::vector<int32_t>{102, 1, 5, 50}));
  std::vector<int32_t> backward;
  for (int32_t i = t.GetCount() - 1; i >= 0; --i) backward.push_back(t.GetKeyByIndex(i));
  // Reading by falling index must give the exact reverse, including inside the shared chain, where
  // stepping back is harder than following it.
  EXPECT_EQ(backward, (std::vector<int32_t>{50, 5, 1, 102}));

  std::vector<intptr_t> enumerated;
  TIntf<IIterator> keys = t.Indices();
  EXPECT_EQ(keys->GetCount(), 4);
  while (keys->HasMoreElements()) enumerated.push_back(reinterpret_cast<intptr_t>(keys->NextElement()));
  // This is not the positional order reversed: the buckets run downwards, but within bucket 1 the
  // newer 102 still comes before 1.
  EXPECT_EQ(enumerated, (std::vector<intptr_t>{50, 5, 102, 1}));
  // The iterator's count is what remains to be visited: 4 at the start, 0 at the end.
  EXPECT_EQ(keys->GetCount(), 0);
  EXPECT_EQ(MessageOf([&] { keys->NextElement(); }), u"No such element");

  std::vector<int32_t> own;
  // The table has an enumeration of its own beside the separate iterator objects; Reset takes it
  // to the start before the first Next.
  t.Reset();
  while (!t.GetEOT()) own.push_back(t.Next());
  EXPECT_EQ(own, (std::vector<int32_t>{50, 5, 102, 1}));

  std::unique_ptr<TGHashtableEnumerator> values = t.GetEnumerator();
  // Each value was stored equal to its key, so the order of the values can be compared with the
  // same numbers.
  std::vector<intptr_t> valueOrder;
  while (values->MoveNext()) valueOrder.push_back(reinterpret_cast<intptr_t>(values->GetCurrent()));
  EXPECT_EQ(valueOrder, (std::vector<intptr_t>{50, 5, 102, 1}));
}

// The positional cursor against a model of the buckets, through puts and removes that move
// or invalidate it and reads forward, backward and at random.
TEST(GHashTable, PositionalCursorFollowsChanges) {
  // The threshold is 101 × 20 = 2020 entries, while about four steps in ten are puts, some 1200 of
  // 3000. The capacity stays 101, which the model relies on when it computes key % 101.
  TGHashIntTable t(101, 20.0f);  // no growth within the test
  std::map<int32_t, std::deque<int32_t>> buckets;  // bucket -> keys, newest first
  std::vector<int32_t> keys;
  // A fixed seed, so a failure comes back at the same step in every run.
  std::mt19937 rng(19);
  auto expected = [&] {
    std::vector<int32_t> order;
    // The map runs through its buckets in rising order, which together with newest-first chains is
    // the positional order.
    for (const auto& [bucket, chain] : buckets) order.insert(order.end(), chain.begin(), chain.end());
    return order;
  };
  int32_t nextKey = 1;
  for (int step = 0; step < 3000; ++step) {
    const int op = static_cast<int>(rng() % 10);
    if (op < 4 || keys.empty()) {
      const int32_t key = nextKey;
      // Keys only grow, so each put adds a new entry and never replaces one. All are positive, so
      // the model needs no handling of the sign.
      nextKey += 1 + static_cast<int32_t>(rng() % 150);
      t.Put(key, Value(key));
      buckets[key % 101].push_front(key);
      keys.push_back(key);
    } else if (op < 6) {
      const size_t at = rng() % keys.size();
      const int32_t key = keys[at];
      // Often remove the entry the cursor holds, which moves the cursor back.
      const std::vector<int32_t> order = expected();
      int32_t victim = key;
      if (rng() % 2 && t.GetCount() > 0) {
        const int32_t position = static_cast<int32_t>(rng() % order.size());
        // Reading by index sets the cursor on this entry, and the removal below then takes the
        // entry from under it.
        ASSERT_EQ(t.GetKeyByIndex(position), order[static_cast<size_t>(position)]);
        victim = order[static_cast<size_t>(position)];
      }
      EXPECT_EQ(t.Remove(victim), Value(victim));
      auto& chain = buckets[victim % 101];
      chain.erase(std::find(chain.begin(), chain.end(), victim));
      if (chain.empty()) buckets.erase(victim % 101);
      keys.erase(std::find(keys.begin(), keys.end(), victim));
    } else {
      const std::vector<int32_t> order = expected();
      ASSERT_EQ(t.GetCount(), static_cast<int32_t>(order.size()));
      if (order.empty()) continue;
      int32_t position = static_cast<int32_t>(rng() % order.size());
      // 0 walks forward, 1 backward, and 2 reads the same position again, so the cursor is used
      // for a step either way and for no step at all.
      const int walk = static_cast<int>(rng() % 3);
      for (int i = 0; i < 5 && position >= 0 && position < t.GetCount(); ++i) {
        ASSERT_EQ(t.GetKeyByIndex(position), order[static_cast<size_t>(position)]) << "step " << step;
        position += walk == 0 ? 1 : walk == 1 ? -1 : 0;
      }
    }
  }
}

TEST(GHashTable, CollisionsFollowChains) {
  // 1, 102 and 203 all leave 1 when divided by 101, so they form a single chain, 203, 102, 1.
  TGHashIntTable t;
  t.Put(1, Value(1));
  t.Put(102, Value(2));
  t.Put(203, Value(3));
  EXPECT_EQ(t.GetCollisions(), 2);
  t.Remove(203);  // the bucket's head
  EXPECT_EQ(t.GetCollisions(), 1);
  // The tail of the chain this time, so unlinking behind another entry is covered as well as at
  // the head.
  t.Remove(1);
  EXPECT_EQ(t.GetCollisions(), 0);
  // The last entry of a bucket was no collision, so the count stays at 0 and must not go below it.
  t.Remove(102);
  EXPECT_EQ(t.GetCollisions(), 0);
}

TEST(GHashTable, DestructionTellsTheOwnerButFiresNoEvent) {
  TIntf<TOwnerLog> owner = NewIntf<TOwnerLog>();
  int changes = 0;
  {
    TGStringHashtable t;
    // Put before the owner and the handler are attached, so that the log holds only what the
    // destructor causes.
    t.Put(u"a", Value(1));
    t.SetTableOwner(owner.Get());
    t.SetOnChange([&](TObject*) { ++changes; });
  }
  EXPECT_EQ(owner->Calls, (std::vector<std::string>{"clearing", "changed"}));
  EXPECT_EQ(changes, 0);
  // Only the test's own reference is left: the destroyed table has kept none.
  EXPECT_EQ(owner->RefCount(), 1);
}

TEST(GHashTable, AssignCopiesSettingsAndEntries) {
  TGStringHashtable source(11, 0.5f);
  source.SetHashType(TGHashType::htFolding);
  // Each value is the length of its key, which makes "three" come back as 5.
  for (const char16_t* key : {u"one", u"two", u"three"}) source.Put(key, Value(std::u16string(key).size()));
  TGStringHashtable target;
  target.Put(u"old", Value(1));
  target.Assign(&source);
  EXPECT_EQ(target.GetCount(), 3);
  EXPECT_EQ(target.GetHashType(), TGHashType::htFolding);
  EXPECT_EQ(target.GetLoadFactor(), 0.5f);
  EXPECT_FALSE(target.ContainsKey(u"old"));
  EXPECT_EQ(target.Get(u"three"), Value(5));

  // Self-assignment changes nothing.
  int changes = 0;
  target.SetOnChange([&](TObject*) { ++changes; });
  target.Assign(&target);
  EXPECT_EQ(target.GetCount(), 3);
  EXPECT_EQ(changes, 0);

  // String keys and reference keys do not mix.
  TGHashtable untyped;
  // Refused in both directions, so neither kind of table can end up with keys it is unable to
  // hash.
  EXPECT_THROW(untyped.Assign(&source), EConvertError);
  EXPECT_THROW(source.Assign(&untyped), EConvertError);
  TGHashIntTable ints;
  ints.Put(7, Value(70));
  untyped.Assign(&ints);
  // An integer key turns into the pointer with the same number when it is copied to the untyped
  // table.
  EXPECT_EQ(untyped.Get(Value(7)), Value(70));
}

TEST(GHashTable, StringListsBothWays) {
  TStringList lines;
  TObject a, b;
  lines.AddObject(u"x", &a);
  lines.AddObject(u"y", &b);
  lines.AddObject(u"x", &b);  // a later duplicate replaces the value
  TGStringHashtable t;
  t.Assign(&lines);
  EXPECT_EQ(t.GetCount(), 2);
  EXPECT_EQ(t.Get(u"x"), &b);

  TStringList back;
  back.Add(u"stale");
  t.Put(u"z", &a);
  back.Assign(&t);
  // "stale" is gone: assigning to the list replaces its lines.
  ASSERT_EQ(back.GetCount(), 3);
  // Enumeration order: z (bucket 21), y (bucket 20), x (bucket 19).
  EXPECT_EQ(back.Get(0), u"z");
  EXPECT_EQ(back.GetObject(0), &a);
  EXPECT_EQ(t.ToArray(), (TStringArray{u"z", u"y", u"x"}));

  TStringList bad;
  bad.Add(u"ok");
  bad.Add(u"");
  EXPECT_EQ(MessageOf([&] { t.Assign(&bad); }), u"Argument is null");
  // Lines are stored one after another, so those before the empty line are already in the table
  // when it raises.
  EXPECT_TRUE(t.ContainsKey(u"ok"));
}

TEST(GHashTable, StringEnumerator) {
  TGStringHashtable t;
  t.Put(u"abc", Value(1));
  t.Put(u"b", Value(2));
  TIntf<IStringIterator> keys = t.Indices();
  std::vector<std::u16string> seen;
  while (keys->HasMoreElements()) seen.push_back(keys->NextElement());
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"b", u"abc"}));  // buckets 98 and 67
  // Reaching the end does not clear the current element; it remains the last one returned.
  EXPECT_EQ(keys->CurrentElement(), u"abc");
  TIntf<IIterator> untyped;
  ASSERT_TRUE(Supports(keys, untyped));

  // Made to iterate over the values, so asking for a key string is refused.
  TGStringHashTableEnumerator values(&t, false);
  EXPECT_EQ(MessageOf([&] { values.NextString(); }), u"Illegal NextElement Call, must be iterating over the keys");
  // The refused call has not moved the enumerator: this is still the first value, that of "b" in
  // bucket 98.
  EXPECT_EQ(static_cast<IIterator&>(values).NextElement(), Value(2));
  EXPECT_TRUE(t.ContainsItem(Value(1)));
  EXPECT_FALSE(t.ContainsItem(Value(3)));
}

// Capacity, HashType and LoadFactor are published: they stream and read back.
TEST(GHashTable, PublishedSettingsStream) {
  TGHashIntTable source(211, 1.5f);
  source.SetHashType(TGHashType::htMidSquare);
  TMemoryStream stream;
  {
    TWriter writer(&stream);
    // The properties are written without a surrounding object, so the end marker has to be added
    // by hand; the reading loop stops at it.
    writer.WriteProperties(&source);
    writer.WriteListEnd();
  }
  stream.SetPosition(0);
  TGHashIntTable target;
  {
    TReader reader(&stream);
    while (!reader.EndOfList()) reader.ReadProperty(&target);
  }
  EXPECT_EQ(target.GetCapacity(), 211u);
  EXPECT_EQ(target.GetHashType(), TGHashType::htMidSquare);
  EXPECT_EQ(target.GetLoadFactor(), 1.5f);
  EXPECT_EQ(target.GetThreshold(), 316);  // 211 × 1.5 = 316.5, half to even

  // A stream cannot make a table allocate an unbounded bucket array.
  const TPropInfo* capacity = GetPropInfo(&target, u"Capacity");
  ASSERT_NE(capacity, nullptr);
  EXPECT_THROW(SetOrdProp(&target, *capacity, 0x7FFFFFFF), EGHashtableError);
  EXPECT_EQ(target.GetCapacity(), 211u);
  // An ordinary size passes through the same property, so the refusal above was about the number
  // alone.
  SetOrdProp(&target, *capacity, 307);
  EXPECT_EQ(target.GetCapacity(), 307u);
}

namespace {

using streamtest::ReadRoot;
using streamtest::RootForm;

// A table stream: the signature, the class name, an empty name, what Props writes, the ends.
TBytes TableStream(const String& ClassName, const std::function<void(TWriter&)>& Props) {
  TBytesStream out;
  {
    TWriter w(&out);
    w.WriteSignature();
    w.WriteStr(ClassName);
    w.WriteStr(u"");
    Props(w);
    // The first marker ends the properties, the second the list of child components, which is
    // empty here.
    w.WriteListEnd();
    w.WriteListEnd();
  }
  return out.Bytes();
}

}  // namespace

// A table stream that fails part-way leaves the table as it was: the settings read before the
// bad one are not applied, and the entries stay. Every cut of a good stream fails the same way;
// the whole stream is then read in full.
TEST(GHashTable, FailedStreamReadsLeaveTheTable) {
  // The good settings, 211 and 1.5, differ from the table's 53 and 0.5, so one applied too early
  // would show.
  const auto capacity = [](TWriter& w) {
    w.WritePropName(u"Capacity");
    w.WriteInteger(211);
  };
  const auto loadFactor = [](TWriter& w) {
    w.WritePropName(u"LoadFactor");
    w.WriteSingle(1.5f);
  };
  struct TCase {
    const char* Name;
    std::function<void(TWriter&)> Props;
  };
  const TCase cases[] = {
      {"Capacity and LoadFactor, then an unknown HashType",
       [&](TWriter& w) {
         capacity(w);
         loadFactor(w);
         w.WritePropName(u"HashType");
         w.WriteIdent(u"htNoSuchHash");
       }},
      {"a HashType change on a table with entries",
       [&](TWriter& w) {
         // The name is valid; the change fails only because the table has entries, a rule that
         // depends on the target and not on the stream.
         capacity(w);
         w.WritePropName(u"HashType");
         w.WriteIdent(u"htFolding");
       }},
      {"a Capacity past the streamed limit", [&](TWriter& w) {
         loadFactor(w);
         w.WritePropName(u"Capacity");
         w.WriteInteger(int64_t{1} << 30);
       }},
      {"an unknown property", [&](TWriter& w) {
         capacity(w);
         w.WritePropName(u"Buckets");
         w.WriteInteger(3);
       }},
  };
  TGHashIntTable table(53, 0.5f);
  int values[3] = {};
  for (int32_t key = 1; key <= 3; ++key) table.Put(key, &values[key - 1]);
  const TBytes before = RootForm(&table);
  // The written form covers the settings; capacity, count and values are checked on their own as
  // well.
  const auto unchanged = [&] {
    EXPECT_EQ(RootForm(&table), before);
    EXPECT_EQ(table.GetCapacity(), 53u);
    EXPECT_EQ(table.GetCount(), 3);
    for (int32_t key = 1; key <= 3; ++key) EXPECT_EQ(table.Get(key), &values[key - 1]);
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_ANY_THROW(ReadRoot(TableStream(u"TGHashIntTable", c.Props), &table));
    unchanged();
  }

  TGHashIntTable source(211, 1.5f);
  source.SetHashType(TGHashType::htMidSquare);
  const TBytes good = RootForm(&source);
  // Empty on purpose: the good stream changes the hash type, which a table with entries refuses.
  TGHashIntTable empty;
  const TBytes emptyForm = RootForm(&empty);
  for (size_t cut = 0; cut < good.size(); ++cut) {
    EXPECT_ANY_THROW(ReadRoot(TBytes(good.begin(), good.begin() + static_cast<ptrdiff_t>(cut)), &empty)) << cut;
    // Stops at the first difference, since later cuts would start from a table that is no longer
    // in its first state.
    ASSERT_EQ(RootForm(&empty), emptyForm) << cut;
  }
  ReadRoot(good, &empty);
  EXPECT_EQ(RootForm(&empty), good);
}

namespace {

// A component whose published properties hold a table and a string stack.
class TTableHolder : public TComponent, public TPublishedProperties {
  KV_CLASS(TTableHolder, TComponent)
 public:
  explicit TTableHolder(TComponent* AOwner) : TComponent(AOwner) {}
  TGHashIntTable* GetTable() const { return FTable.get(); }
  TGStringStack* GetStack() const { return FStack.get(); }
  const TPropList& GetPropList() const override {
    // Neither property has a setter: reading a stream fills the objects the holder already has and
    // never exchanges them.
    static const TPropList props({Property<TTableHolder>(u"Table", &TTableHolder::GetTable, nullptr),
                                  Property<TTableHolder>(u"Stack", &TTableHolder::GetStack, nullptr)});
    return props;
  }

 private:
  // The holder owns both objects and the getters lend them out, so those pointers are valid only
  // as long as the holder.
  std::unique_ptr<TGHashIntTable> FTable = New<TGHashIntTable>(53, 0.5f);
  std::unique_ptr<TGStringStack> FStack = New<TGStringStack>();
};

}  // namespace

// Read from a component stream that is good for the first of an object's properties and bad for
// the next, the table and the stack behind the component's properties keep their settings,
// entries and strings; read whole, they take the stream's.
TEST(GHashTable, TablesBehindComponentPropertiesChangeOnlyWhenReadWhole) {
  auto holder = New<TTableHolder>(nullptr);
  int values[2] = {};
  holder->GetTable()->Put(1, &values[0]);
  holder->GetTable()->Put(2, &values[1]);
  holder->GetStack()->PushString(u"bottom");
  holder->GetStack()->PushString(u"top");
  // Writes a component with both properties. Table and Stack add further properties at the end of
  // their object, after the good ones, so that an error comes when part of the object has already
  // been read.
  const auto stream = [](const std::function<void(TWriter&)>& Table, const std::function<void(TWriter&)>& Stack) {
    TBytesStream out;
    TWriter w(&out);
    w.WriteSignature();
    w.WriteStr(u"TTableHolder");
    w.WriteStr(u"");
    w.WritePropName(u"Table");
    w.WriteListBegin();
    w.WritePropName(u"Capacity");
    w.WriteInteger(211);
    w.WritePropName(u"LoadFactor");
    w.WriteSingle(1.5f);
    Table(w);
    w.WriteListEnd();
    w.WritePropName(u"Stack");
    w.WriteListBegin();
    w.WritePropName(u"Strings");
    w.WriteListBegin();
    w.WriteString(u"one");
    w.WriteString(u"two");
    w.WriteListEnd();
    Stack(w);
    w.WriteListEnd();
    w.WriteListEnd();
    w.WriteListEnd();
    return out.Bytes();
  };
  const auto none = [](TWriter&) {};
  // The first stream fails inside the table. The second has a good table and fails in the stack,
  // where "Strings" comes again with an identifier in place of a list.
  const TBytes bad[] = {
      stream([](TWriter& w) { w.WritePropName(u"HashType"); w.WriteIdent(u"htNoSuchHash"); }, none),
      stream(none, [](TWriter& w) { w.WritePropName(u"Strings"); w.WriteIdent(u"x"); }),
  };
  for (const TBytes& bytes : bad) {
    TBytesStream in(bytes);
    EXPECT_THROW(ReadComponent(&in, holder.get()), EReadError);
    // Holds for the second stream too, although its table part is good: settings read from a
    // component are not applied until the whole component has been read.
    EXPECT_EQ(holder->GetTable()->GetCapacity(), 53u);
    EXPECT_EQ(holder->GetTable()->GetLoadFactor(), 0.5f);
    EXPECT_EQ(holder->GetTable()->GetCount(), 2);
    EXPECT_EQ(holder->GetTable()->Get(2), &values[1]);
    ASSERT_EQ(holder->GetStack()->GetCount(), 2);
    EXPECT_EQ(holder->GetStack()->GetTopString(), u"top");
  }
  TBytesStream in(stream(none, none));
  ReadComponent(&in, holder.get());
  EXPECT_EQ(holder->GetTable()->GetCapacity(), 211u);
  EXPECT_EQ(holder->GetTable()->GetLoadFactor(), 1.5f);
  // The new capacity and load factor arrive with the entries kept, so they were rehashed into 211
  // buckets.
  EXPECT_EQ(holder->GetTable()->Get(1), &values[0]);
  ASSERT_EQ(holder->GetStack()->GetCount(), 2);
  // The stream's strings replace the old ones, and the first string of the list becomes the top of
  // the stack.
  EXPECT_EQ(holder->GetStack()->GetTopString(), u"one");
}
