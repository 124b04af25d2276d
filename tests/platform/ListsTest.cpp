/*
 * Checks the generic lists, the pointer list and the string list by calling them and comparing
 * contents, return values and error messages, then drives the shared sorting routine directly.
 * Small subclasses override Notify to log what a list reports, and a counter raised in a
 * constructor and lowered in a destructor shows what an owning list frees. The sort tests fill
 * lists with numbered items, so the ids read back afterwards tell both the order and whether an
 * item was lost or doubled. Each test builds its own lists, but within a test the steps depend on
 * the state left by the earlier ones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "platform/rtl/Lists.h"
#include "platform/rtl/StringList.h"
#include "tests/platform/SmallStackKit.h"
#include "tests/platform/SortTestKit.h"

using namespace kv;
using enum TCollectionNotification;

namespace {

// Turns an expected error into a comparable string. When f raises nothing, the placeholder text is
// returned, so a missing error shows up as a plain mismatch; exceptions of other types pass
// through to the test.
template <class F>
String ListErrorOf(F f) {
  try {
    f();
  } catch (const EListError& e) {
    return e.Message();
  }
  return u"<no EListError>";
}

// Records every notification as "+x", "-x" (removed) or "^x" (extracted).
class TRecordingList : public TList<String> {
 public:
  std::vector<String> Log;

 protected:
  // The inherited Notify runs first, so overriding it here does not cut off what the base class
  // does with a notification.
  void Notify(const String& Item, TCollectionNotification Action) override {
    TList<String>::Notify(Item, Action);
    Log.push_back((Action == cnAdded ? u"+" : Action == cnRemoved ? u"-" : u"^") + Item);
  }
};

class TPointerLog : public TPointerList {
 public:
  std::vector<std::pair<void*, TListNotification>> Log;

 protected:
  // Stores the bare address and never dereferences it, so entries stay valid to compare after the
  // list has dropped the pointer.
  void Notify(void* Ptr, TListNotification Action) override { Log.emplace_back(Ptr, Action); }
};

// Counts its live instances, so owned objects can be shown freed exactly once (ASan catches a
// second free).
class TCounted : public TObject {
  KV_CLASS(TCounted, TObject)
 public:
  // Keeps a reference to the caller's counter, so that counter must outlive the instance,
  // including instances freed by a list's destructor.
  explicit TCounted(int& Alive) : FAlive(Alive) { ++FAlive; }
  ~TCounted() override { --FAlive; }

 private:
  int& FAlive;
};

}  // namespace

TEST(GenericList, IndexErrorsNameTheIndex) {
  TList<int> l;
  l.Add(10);
  l.Add(20);
  // The list cases share l through a reference capture and expect its count to remain 2, so an
  // operation that wrongly succeeded could spoil later cases. On an empty list First asks for
  // index 0 and Last for Count - 1, hence the -1 in its message.
  struct Case { std::function<void()> Op; const char16_t* Message; } cases[] = {
      {[&] { l.GetItem(2); }, u"List index out of bounds (2)"},
      {[&] { l.GetItem(-1); }, u"List index out of bounds (-1)"},
      {[&] { l.SetItem(5, 1); }, u"List index out of bounds (5)"},
      {[&] { l.Delete(2); }, u"List index out of bounds (2)"},
      {[&] { l.Insert(3, 1); }, u"List index out of bounds (3)"},
      {[&] { l.Move(0, 2); }, u"List index out of bounds (2)"},
      {[&] { l.Exchange(-3, 0); }, u"List index out of bounds (-3)"},
      {[&] { l.SetCapacity(1); }, u"List capacity out of bounds (1)"},
      {[] { TList<int>().First(); }, u"List index out of bounds (0)"},
      {[] { TList<int>().Last(); }, u"List index out of bounds (-1)"},
  };
  for (auto& c : cases) EXPECT_EQ(ListErrorOf(c.Op), c.Message);
  // A failed operation changes nothing.
  ASSERT_EQ(l.GetCount(), 2);
  EXPECT_EQ(l[0], 10);
  EXPECT_EQ(l[1], 20);
}

TEST(GenericList, NotifyReportsEveryEntryAndExitInOrder) {
  TRecordingList l;
  std::vector<String> events;
  // The handler writes "-" for extractions as well as removals. That is enough here, because its
  // events are compared with the log by number, not by content.
  l.SetOnNotify([&](TObject* Sender, const String& Item, TCollectionNotification Action) {
    EXPECT_EQ(Sender, &l);
    events.push_back(Item + (Action == cnAdded ? u"+" : u"-"));
  });
  l.Add(u"a");
  l.Add(u"b");
  l.Insert(0, u"c");            // c a b
  // Replacing an item counts as an exit followed by an entry: "-a" is logged before "+d".
  l.SetItem(1, u"d");           // c d b
  EXPECT_EQ(l.Extract(u"b"), u"b");
  // A missing item yields an empty string and leaves no log entry, just as the failed Remove below
  // returns -1 silently.
  EXPECT_EQ(l.Extract(u"zz"), u"");
  EXPECT_EQ(l.Remove(u"c"), 0);  // d
  EXPECT_EQ(l.Remove(u"zz"), -1);
  l.Add(u"e");
  l.Clear();
  EXPECT_EQ(l.Log, (std::vector<String>{u"+a", u"+b", u"+c", u"-a", u"+d", u"^b", u"-c", u"+e", u"-d", u"-e"}));
  EXPECT_EQ(events.size(), l.Log.size());
  EXPECT_EQ(l.GetCount(), 0);
}

TEST(GenericList, MoveExchangeAndSelfReferencingInsert) {
  TList<String> l;
  for (auto s : {u"a", u"b", u"c", u"d"}) l.Add(s);
  // The target index applies after the item has been taken out: a leaves "b c d" and goes in at 2,
  // giving "b c a d".
  l.Move(0, 2);  // b c a d
  l.Move(3, 1);  // b d c a
  l.Exchange(0, 3);
  EXPECT_EQ(std::vector<String>(l.begin(), l.end()), (std::vector<String>{u"a", u"d", u"c", u"b"}));
  // Adding an element of the list itself while the list grows must copy it first.
  for (int i = 0; i < 100; ++i) l.Add(l[0]);
  EXPECT_EQ(l.Last(), u"a");
  EXPECT_EQ(l.GetCount(), 104);
}

TEST(GenericList, SortIsStableAndBinarySearchFindsFirstOrInsertionPoint) {
  TList<std::pair<int, char>> l;
  for (auto p : {std::pair{3, 'a'}, {1, 'b'}, {3, 'c'}, {2, 'd'}, {1, 'e'}}) l.Add(p);
  // Compares the numbers alone, so the letters reveal how ties were ordered. The 1s were added as
  // b, e and the 3s as a, c, which gives "bedac" after a stable sort.
  auto byKey = [](const std::pair<int, char>& x, const std::pair<int, char>& y) { return x.first - y.first; };
  l.Sort(byKey);
  std::string order;
  for (auto& p : l) order += p.second;
  EXPECT_EQ(order, "bedac");

  struct Case { int Key; bool Found; Integer Index; } cases[] = {
      {1, true, 0}, {2, true, 2}, {3, true, 3}, {0, false, 0}, {4, false, 5}};
  for (auto& c : cases) {
    // Starts at a value no case expects, so a search that fails to set the index is noticed. In
    // the sorted keys 1 1 2 3 3, key 3 gives its first position 3, and the absent key 4 gives 5,
    // the end.
    Integer index = -7;
    EXPECT_EQ(l.BinarySearch({c.Key, ' '}, index, byKey), c.Found) << c.Key;
    EXPECT_EQ(index, c.Index) << c.Key;
  }
}

TEST(GenericList, CapacityGrowsAndShrinksOnlyToCount) {
  TList<int> l;
  EXPECT_EQ(l.GetCapacity(), 0);
  for (int i = 0; i < 100; ++i) {
    l.Add(i);
    EXPECT_GE(l.GetCapacity(), l.GetCount());
  }
  // 100 equals the count, the smallest capacity accepted; going below the count raises an error,
  // as the index error test shows.
  l.SetCapacity(100);
  EXPECT_EQ(l.GetCapacity(), 100);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(l[i], i);
  l.Clear();
  EXPECT_EQ(l.GetCapacity(), 0);
}

TEST(ObjectList, FreesDroppedObjectsOnceAndExtractHandsBack) {
  int alive = 0;
  // Declared after the counter and outside the list's block, so the extracted object survives the
  // list and can still lower the counter when it is freed.
  std::unique_ptr<TCounted> extracted;
  {
    TObjectList<TCounted> l;
    EXPECT_TRUE(l.GetOwnsObjects());
    for (int i = 0; i < 5; ++i) l.Add(new TCounted(alive));
    EXPECT_EQ(alive, 5);
    l.Delete(0);
    EXPECT_EQ(alive, 4);
    l.Remove(l[0]);
    EXPECT_EQ(alive, 3);
    extracted.reset(l.Extract(l[0]));
    EXPECT_EQ(alive, 3);
    EXPECT_EQ(l.GetCount(), 2);
    l.SetItem(0, l[0]);  // storing the same object keeps it
    EXPECT_EQ(alive, 3);
    // The new object brings the counter to 4 and freeing the replaced one brings it back to 3.
    l.SetItem(0, new TCounted(alive));
    EXPECT_EQ(alive, 3);
  }
  EXPECT_EQ(alive, 1);  // the list freed the rest when destroyed
  extracted.reset();
  EXPECT_EQ(alive, 0);

  TCounted kept(alive);
  {
    // The list must not own its items here: kept lives on the stack, and deleting it would be an
    // error.
    TObjectList<TCounted> l(false);
    l.Add(&kept);
    l.Clear();
  }
  EXPECT_EQ(alive, 1);
}

TEST(PointerList, NotifiesNonNilPointersAndPacks) {
  int a = 0, b = 0, c = 0;
  using enum TListNotification;
  TPointerLog l;
  l.Add(&a);
  l.Add(nullptr);
  l.Add(&b);
  l.Insert(0, &c);  // c a nil b
  EXPECT_EQ(l.Extract(&a), &a);
  EXPECT_EQ(l.Extract(&a), nullptr);
  l.Pack();  // c b
  EXPECT_EQ(l.GetCount(), 2);
  // Growing pads with nil entries, which are not reported; the later Put over one of them
  // therefore logs an addition without a deletion.
  l.SetCount(4);  // c b nil nil
  EXPECT_EQ(l.Get(3), nullptr);
  l.Put(2, &a);
  // Drops indexes 3, 2 and 1 in that order. The nil at 3 is silent, so the log ends with a and
  // then b.
  l.SetCount(1);  // deletes from the end
  EXPECT_EQ(l.First(), &c);
  using E = std::pair<void*, TListNotification>;
  EXPECT_EQ(l.Log, (std::vector<E>{{&a, lnAdded}, {&b, lnAdded}, {&c, lnAdded}, {&a, lnExtracted},
                                   {&a, lnAdded}, {&a, lnDeleted}, {&b, lnDeleted}}));
  EXPECT_EQ(ListErrorOf([&] { l.Get(1); }), u"List index out of bounds (1)");
  EXPECT_EQ(ListErrorOf([&] { l.SetCount(-2); }), u"List count out of bounds (-2)");
}

TEST(PointerList, SortAndMove) {
  int v[4] = {3, 1, 4, 2};
  TPointerList l;
  for (int& x : v) l.Add(&x);
  l.Sort([](void* x, void* y) -> Integer { return *static_cast<int*>(x) - *static_cast<int*>(y); });
  std::vector<int> got;
  for (void* p : l) got.push_back(*static_cast<int*>(p));
  EXPECT_EQ(got, (std::vector<int>{1, 2, 3, 4}));
  // 1 2 3 4 becomes 2 3 4 1, and the exchange makes it 3 2 4 1. The address of v[3], which holds
  // 2, is then at index 1.
  l.Move(0, 3);
  l.Exchange(0, 1);
  got.clear();
  for (void* p : l) got.push_back(*static_cast<int*>(p));
  EXPECT_EQ(got, (std::vector<int>{3, 2, 4, 1}));
  EXPECT_EQ(l.IndexOf(&v[3]), 1);
  EXPECT_EQ(l.Remove(&v[3]), 1);
  EXPECT_EQ(l.IndexOf(&v[3]), -1);
}

// Every list sort of the platform with a compare of every kind: the list keeps each item once
// (an owning list then frees each once), a raising compare leaves the order as it was, and a
// consistent compare sorts stably.
TEST(ListSort, KeepsEveryItemOnceWhateverTheCompareAnswers) {
  using namespace sorttest;
  const TSortRow rows[] = {
      {"TList<int>",
       [](TAnswers& answers) {
         TSortOutcome out;
         TList<int> l;
         for (int id = 0; id < kSortItems; ++id) l.Add(id);
         out.Raised = RaisesCompareFailed([&] { l.Sort([&](int a, int b) { return answers(a, b); }); });
         out.Ids.assign(l.begin(), l.end());
         return out;
       }},
      {"TObjectList",
       [](TAnswers& answers) {
         TSortOutcome out;
         out.Owning = true;
         {
           TObjectList<TNumbered<>> l;
           for (int id = 0; id < kSortItems; ++id) l.Add(new TNumbered<>(id, out.AliveAfterClear));
           out.Raised = RaisesCompareFailed(
               [&] { l.Sort([&](TNumbered<>* a, TNumbered<>* b) { return answers(a->Id, b->Id); }); });
           // The ids must be read before Clear, which frees the objects they are read from.
           for (TNumbered<>* n : l) out.Ids.push_back(n->Id);
           l.Clear();
         }
         return out;
       }},
      {"TPointerList",
       [](TAnswers& answers) {
         TSortOutcome out;
         static int ids[kSortItems];
         TPointerList l;
         for (int id = 0; id < kSortItems; ++id) l.Add(&(ids[id] = id));
         // The compare below captures nothing, so it reaches the answers through this pointer,
         // which has to be set before Sort runs.
         CurrentAnswers = &answers;
         out.Raised = RaisesCompareFailed([&] {
           l.Sort([](void* a, void* b) { return (*CurrentAnswers)(*static_cast<int*>(a), *static_cast<int*>(b)); });
         });
         for (void* p : l) out.Ids.push_back(*static_cast<int*>(p));
         return out;
       }},
      {"TStringList",
       [](TAnswers& answers) {
         TSortOutcome out;
         out.Owning = true;
         TStringList l(true);
         for (int id = 0; id < kSortItems; ++id) l.AddObject(u"line", new TNumbered<>(id, out.AliveAfterClear));
         out.Raised = RaisesCompareFailed([&] {
           // The compare receives two indexes instead of items. All lines have the same text, so
           // the attached objects supply the ids.
           l.CustomSort([&](TStringList* List, int32_t a, int32_t b) {
             return answers(IdOf(List->GetObject(a)), IdOf(List->GetObject(b)));
           });
         });
         for (int32_t i = 0; i < l.GetCount(); ++i) out.Ids.push_back(IdOf(l.GetObject(i)));
         // Clearing has to come before the return: a local list is destroyed only after the result
         // has been initialized, which could be too late for the counter held in out.
         l.Clear();
         return out;
       }},
  };
  ExpectSortTable(rows);
}

// The lists' quicksort, run on an index, gives exactly the order of the quicksort taken
// literally, equal keys included: seeded random keys with many ties, sizes from two up.
TEST(ListSort, QuickSortOrdersEqualKeysAsTheLiteralQuicksort) {
  struct Row {
    int Count;
    int DistinctKeys;
  };
  const Row rows[] = {{2, 1}, {3, 2}, {9, 2}, {17, 3}, {64, 4}, {200, 50}, {500, 7}, {1000, 1}, {1000, 1000}};
  for (const Row& row : rows)
    for (unsigned seed = 1; seed <= 40; ++seed) {
      SCOPED_TRACE(std::to_string(row.Count) + " items, " + std::to_string(row.DistinctKeys) + " keys, seed " +
                   std::to_string(seed));
      // This generator's sequence is fixed by the standard, so the seed in the trace reproduces a
      // failing set of keys.
      std::mt19937 gen(seed);
      std::vector<int> keys(static_cast<size_t>(row.Count));
      for (int& k : keys) k = static_cast<int>(gen() % static_cast<unsigned>(row.DistinctKeys));
      // Keys lie between 0 and 999 at most, so the subtraction cannot overflow.
      const auto byKey = [&](int a, int b) { return keys[static_cast<size_t>(a)] - keys[static_cast<size_t>(b)]; };
      std::vector<int> ids(keys.size());
      std::iota(ids.begin(), ids.end(), 0);
      // SortedOrder yields starting indexes. Since ids holds 0, 1, 2 and so on, each id is its own
      // starting index and the two results can be compared directly.
      EXPECT_EQ(detail::SortedOrder<detail::SortSteps::Quick>(row.Count, byKey),
                sorttest::ReferenceQuickSorted(ids, byKey));
    }
}

// Constant answers put every pivot at one end of its range; the quicksort still recurses only
// into the smaller part, so it sorts thousands of items on a small stack and keeps each once.
TEST(ListSort, QuickSortRunsOnASmallStackWhateverTheCompareAnswers) {
  constexpr Integer kCount = 3000;
  for (const Integer answer : {-1, 1}) {
    SCOPED_TRACE(answer);
    std::vector<Integer> order;
    // Recursing once per item would leave about 21 bytes of the 65536 for each of 3000 levels.
    // Entering only the smaller part at least halves the range each time, which keeps the depth
    // under 12.
    stacktest::RunOnSmallStack(64 * 1024, [&] {
      order = detail::SortedOrder<detail::SortSteps::Quick>(kCount, [answer](Integer, Integer) { return answer; });
    });
    // A constant answer defines no meaningful order, so the result is sorted by value and compared
    // with 0 to 2999 to show that it is a permutation.
    std::sort(order.begin(), order.end());
    std::vector<Integer> all(static_cast<size_t>(kCount));
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(order, all);
  }
}
