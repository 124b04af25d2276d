/*
 * Checks which objects TFreeList frees and when, then sorts six list classes through one table of
 * compare functions. Objects report their destruction to a log or a live counter, so a test can
 * see what was freed and in which order. The TFreeList tests mostly change a list step by step and
 * read the log in between. In the sort table a row fills a list with numbered items, sorts it with
 * the answers it is handed, reads the ids back, empties the list and returns the outcome, which
 * the shared table check then judges.
 */
#include "common/containers/GLists.FreeList.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/containers/InterfaceCollections.Lists.h"
#include "common/containers/InterfaceCollections.StringList.h"
#include "common/generics/KvGenericStringList.h"
#include "common/strings/Structures.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "tests/platform/SortTestKit.h"

namespace kv {
namespace {

// Records its destruction in a shared log.
class TTracked : public TObject {
 public:
  // The log is borrowed and written to by the destructor, so it has to outlive the object.
  // Pointing at the fixture's member ensures that for lists that are locals of a test body.
  TTracked(int AId, std::vector<int>* ALog) : Id(AId), Log(ALog) {}
  ~TTracked() override { Log->push_back(Id); }
  int Id;
  std::vector<int>* Log;
};

struct FreeListTest : ::testing::Test {
  std::vector<int> freed;
  // The caller gets a bare pointer: an owning list has to take it, or a unique_ptr when the list
  // under test does not own.
  TTracked* Make(int id) { return new TTracked(id, &freed); }
};

TEST_F(FreeListTest, OwningListFreesOnDeleteRemovePutClearAndDestruction) {
  auto list = std::make_unique<TFreeList>();
  TTracked* a = Make(1);
  TTracked* b = Make(2);
  list->Add(a);
  list->Add(b);
  list->Add(Make(3));
  list->Add(Make(4));
  list->Add(Make(5));
  // The list holds 1 to 5 here. Each step below frees what it drops at once, so the log grows in
  // step with the calls.
  list->Delete(0);
  EXPECT_EQ(freed, (std::vector<int>{1}));
  EXPECT_EQ(list->Remove(b), 0);
  // b was freed by the line before, so its address serves as a search key and must not be
  // dereferenced. Finding nothing gives -1 and frees nothing.
  EXPECT_EQ(list->Remove(b), -1);
  list->Put(0, Make(6));  // replaces 3
  EXPECT_EQ(freed, (std::vector<int>{1, 2, 3}));
  list->SetCount(1);  // cuts 5 then 4
  EXPECT_EQ(freed, (std::vector<int>{1, 2, 3, 5, 4}));
  list->Add(Make(7));
  list->Clear();
  // Clear works from the end: the list was [6, 7], so 7 is logged before 6, in the same direction
  // as the cut made by SetCount.
  EXPECT_EQ(freed, (std::vector<int>{1, 2, 3, 5, 4, 7, 6}));
  list->Add(Make(8));
  list.reset();
  EXPECT_EQ(freed.back(), 8);
}

TEST_F(FreeListTest, NonOwningListAndExtractAndMoveFreeNothing) {
  std::vector<std::unique_ptr<TTracked>> keep;
  for (int i = 0; i < 3; ++i) keep.emplace_back(Make(i));
  {
    // With false the list borrows. Delete, Put over another item, Clear and the destructor each
    // drop pointers that keep still owns, and freeing one here would lead to a second free later.
    TFreeList list(false);
    for (auto& k : keep) list.Add(k.get());
    list.Delete(0);
    list.Put(0, keep[0].get());
    list.Clear();
  }
  // Has to be checked while keep is alive, since keep logs its own objects when it goes.
  EXPECT_TRUE(freed.empty());

  TFreeList owner;
  for (auto& k : keep) owner.Add(k.get());
  // Move takes the item out and puts it back at the target index: [0, 1, 2] becomes [1, 2, 0]. In
  // an owning list the step in between must not free it.
  owner.Move(0, 2);
  EXPECT_EQ(owner.Get(0), keep[1].get());
  EXPECT_EQ(owner.Get(1), keep[2].get());
  EXPECT_EQ(owner.Get(2), keep[0].get());
  EXPECT_TRUE(owner.GetFreeItems());
  // Extract gives the object back without freeing it. The list has to be emptied this way because
  // keep owns the same objects, and an item left in owner would be freed twice.
  for (auto& k : keep) EXPECT_EQ(owner.Extract(k.get()), k.get());
  EXPECT_EQ(owner.Extract(keep[0].get()), nullptr);
  EXPECT_TRUE(freed.empty());
}

TEST_F(FreeListTest, PutOfTheStoredItemFreesNothing) {
  TFreeList list;
  TTracked* a = Make(1);
  list.Add(a);
  // Freeing the old item before storing the new one would leave a dangling pointer here, as both
  // are the same object.
  list.Put(0, a);
  EXPECT_TRUE(freed.empty());
  EXPECT_EQ(list.Get(0), a);
}

TEST_F(FreeListTest, NilItemsArePackedAndCountGrowsWithNils) {
  TFreeList list;
  list.Add(nullptr);
  list.Add(Make(1));
  // Growing fills the new places with nil, giving [nil, 1, nil, nil]. Pack then closes the gaps
  // and leaves the one object, unfreed.
  list.SetCount(4);
  EXPECT_EQ(list.GetCount(), 4);
  EXPECT_EQ(list.Get(3), nullptr);
  list.Pack();
  EXPECT_EQ(list.GetCount(), 1);
  EXPECT_TRUE(freed.empty());
}

TEST_F(FreeListTest, GrowthSteps) {
  TFreeList list(false);
  std::vector<Integer> seen;
  // The last capacity, 228, is reached by the 184th Add and filled exactly by the 228th, so no
  // further step shows up. The recorded steps add 4 up to 12, then 16 up to 76, and from there a
  // quarter rounded down: 76 + 19 = 95, 95 + 23 = 118.
  for (int i = 0; i < 228; ++i) {
    list.Add(nullptr);
    if (seen.empty() || seen.back() != list.GetCapacity()) seen.push_back(list.GetCapacity());
  }
  EXPECT_EQ(seen, (std::vector<Integer>{4, 8, 12, 28, 44, 60, 76, 95, 118, 147, 183, 228}));
}

TEST_F(FreeListTest, RangeErrorsCarryTheValue) {
  TFreeList list;
  list.Add(nullptr);
  // The calls run against a list of one item, so index 1 is already out of range for Delete while
  // Insert would still accept it. Exchange and Move name the offending index of their two, and a
  // capacity of 0 is refused because it is below the count.
  struct TCase {
    std::function<void()> Call;
    const char16_t* Message;
  } cases[] = {
      {[&] { list.Insert(2, nullptr); }, u"List index out of bounds (2)"},
      {[&] { list.Get(-1); }, u"List index out of bounds (-1)"},
      {[&] { list.Delete(1); }, u"List index out of bounds (1)"},
      {[&] { list.Exchange(0, 5); }, u"List index out of bounds (5)"},
      {[&] { list.Move(0, 3); }, u"List index out of bounds (3)"},
      {[&] { list.SetCapacity(0); }, u"List capacity out of bounds (0)"},
      {[&] { list.SetCount(-1); }, u"List count out of bounds (-1)"},
      {[&] { list.SetCount(TFreeList::MaxListSize + 1); }, u"List count out of bounds (268435455)"},
  };
  for (auto& c : cases) {
    try {
      c.Call();
      ADD_FAILURE() << "no error";
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
  }
  // The failed calls must not have changed the list.
  EXPECT_EQ(list.GetCount(), 1);
  list.Insert(1, nullptr);  // Insert(Count) appends
  EXPECT_EQ(list.GetCount(), 2);
}

TEST_F(FreeListTest, CopiesDoNotOwnTheSourcesObjects) {
  TFreeList list;
  list.Add(Make(1));
  list.Add(Make(2));
  {
    // Both copies share the object pointers with list. If either owned them, leaving the block
    // would free objects that list still holds and frees again at the end.
    std::unique_ptr<TFreeList> copy = list.Clone();
    EXPECT_TRUE(copy->Equals(&list));
    EXPECT_FALSE(copy->GetFreeItems());
    // Starts out owning by default, and Assign turns that off.
    TFreeList assigned;
    assigned.Assign(&list);
    EXPECT_TRUE(assigned.Equals(&list));
    EXPECT_FALSE(assigned.GetFreeItems());
  }
  EXPECT_TRUE(freed.empty());
  list.Assign(&list);  // self-assignment keeps the items
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_TRUE(freed.empty());
}

TEST_F(FreeListTest, EqualsNeedsTheSameOrder) {
  // The addresses alone matter. The ints are not objects, so the lists have to be non-owning and
  // must not call anything through these pointers.
  int x, y;
  TFreeList a(false), b(false);
  TPointerList p;
  a.Add(reinterpret_cast<TObject*>(&x));
  a.Add(reinterpret_cast<TObject*>(&y));
  b.Add(reinterpret_cast<TObject*>(&y));
  b.Add(reinterpret_cast<TObject*>(&x));
  p.Add(&x);
  p.Add(&y);
  EXPECT_FALSE(a.Equals(&b));
  // Equality is by content and order, across list classes too: a TPointerList with the same
  // pointers counts as equal.
  EXPECT_TRUE(a.Equals(&p));
  b.Assign(&p);
  EXPECT_TRUE(a.Equals(&b));
  TObject other;
  // An object that is no list gives false instead of raising.
  EXPECT_FALSE(a.Equals(&other));
}

TEST_F(FreeListTest, SortOrdersWithTheComparison) {
  std::vector<std::unique_ptr<TTracked>> keep;
  TFreeList list(false);
  for (int id : {5, 1, 4, 2, 3}) {
    keep.emplace_back(Make(id));
    list.Add(keep.back().get());
  }
  list.Sort([](void* a, void* b) -> Integer {
    // The sign of the difference gives the order. The ids run from 1 to 5, so the subtraction
    // cannot overflow.
    return static_cast<TTracked*>(a)->Id - static_cast<TTracked*>(b)->Id;
  });
  for (int i = 0; i < 5; ++i) EXPECT_EQ(static_cast<TTracked*>(list.Get(i))->Id, i + 1);
}

// The item kinds of the common lists' sort table: an interface and a collection item with an
// id, each counting the live ones.
using TNumberedIntf = sorttest::TNumbered<TInterfacedObject>;
// The cast yields null for another class, so this may be called only for items made as
// TNumberedIntf.
int IdOfIntf(IInterface* Item) { return dynamic_cast<TNumberedIntf*>(Item)->Id; }

// Global because the collection creates its items itself and passes them no counter.
int CollectionItemsAlive = 0;
class TNumberedItem : public TCollectionItem {
  KV_CLASS(TNumberedItem, TCollectionItem)
 public:
  explicit TNumberedItem(TCollection* Collection) : TCollectionItem(Collection) { ++CollectionItemsAlive; }
  ~TNumberedItem() override { --CollectionItemsAlive; }
  int Id = 0;
};

// An item string list ordering its lines (ids as text) through the answers of the row.
class TAnsweringStringList : public TGStringList {
 public:
  TAnsweringStringList() {
    // The lambda captures nothing and finds the answers through CurrentAnswers, which therefore
    // has to be set before Sort runs. The lines must be numbers, as StrToInt turns them back into
    // ids.
    FCompareTextProc = [](StringView A, StringView B) { return (*sorttest::CurrentAnswers)(StrToInt(A), StrToInt(B)); };
  }
};

// Every list sort of this library with a compare of every kind: the list keeps each item once
// (an owning list then frees each once), a raising compare leaves the order as it was, and a
// consistent compare gives the quicksort's order, equal keys included.
TEST(CommonListSort, KeepsEveryItemOnceWhateverTheCompareAnswers) {
  using namespace sorttest;
  const TSortRow rows[] = {
      {"TFreeList",
       [](TAnswers& answers) {
         // Items are handed the counter inside out, so the list is cleared before the return: a
         // local list is destroyed only after the return value has been made.
         TSortOutcome out;
         out.Owning = true;
         TFreeList l;
         for (int id = 0; id < kSortItems; ++id) l.Add(new TNumbered<>(id, out.AliveAfterClear));
         CurrentAnswers = &answers;
         out.Raised = RaisesCompareFailed(
             [&] { l.Sort([](void* a, void* b) { return (*CurrentAnswers)(IdOf(static_cast<TObject*>(a)), IdOf(static_cast<TObject*>(b))); }); });
         for (Integer i = 0; i < l.GetCount(); ++i) out.Ids.push_back(IdOf(l.Get(i)));
         l.Clear();
         return out;
       },
       TTies::Quick},
      {"TGInterfaceList",
       [](TAnswers& answers) {
         TSortOutcome out;
         out.Owning = true;
         {
           TGInterfaceList l;
           // The holder returned by NewIntf ends with this statement. From then on the reference
           // taken by the list keeps the item alive.
           for (int id = 0; id < kSortItems; ++id) l.Add(NewIntf<TNumberedIntf>(id, out.AliveAfterClear).Get());
           out.Raised = RaisesCompareFailed(
               [&] { l.Sort([&](IInterface* a, IInterface* b) { return answers(IdOfIntf(a), IdOfIntf(b)); }); });
           for (int32_t i = 0; i < l.GetCount(); ++i) out.Ids.push_back(IdOfIntf(l.Get(i).Get()));
           l.Clear();
         }
         return out;
       },
       TTies::Quick},
      {"TIStringList",
       [](TAnswers& answers) {
         TSortOutcome out;
         out.Owning = true;
         TIStringList l;
         l.SetFreeObjects(true);
         for (int id = 0; id < kSortItems; ++id) l.AddObject(u"line", new TNumbered<>(id, out.AliveAfterClear));
         out.Raised = RaisesCompareFailed([&] {
           // The compare gets positions, not items, and looks the ids up in the list as it stands
           // at that moment. The texts are all equal and would not tell the items apart.
           l.CustomSort([&](TStrings* List, int32_t a, int32_t b) { return answers(IdOf(List->GetObject(a)), IdOf(List->GetObject(b))); });
         });
         for (int32_t i = 0; i < l.GetCount(); ++i) out.Ids.push_back(IdOf(l.GetObject(i)));
         l.Clear();
         return out;
       },
       TTies::Quick},
      {"TGStringList",
       [](TAnswers& answers) {
         TSortOutcome out;
         out.Owning = true;
         TAnsweringStringList l;
         l.SetFreeObjects(true);
         // The id is stored twice, as the text that is compared and in the object that is read
         // back, so a swap that separated the two would show.
         for (int id = 0; id < kSortItems; ++id) l.AddObject(IntToStr(id), new TNumbered<>(id, out.AliveAfterClear));
         CurrentAnswers = &answers;
         out.Raised = RaisesCompareFailed([&] { l.Sort(); });
         for (int32_t i = 0; i < l.GetCount(); ++i) out.Ids.push_back(IdOf(l.GetObject(i)));
         l.Clear();
         return out;
       },
       TTies::Quick},
      {"generics::TStringList",
       [](TAnswers& answers) {
         TSortOutcome out;
         out.Owning = true;
         generics::TStringList<int> l(true);
         for (int id = 0; id < kSortItems; ++id) l.AddObject(u"line", new TNumbered<>(id, out.AliveAfterClear), id);
         out.Raised = RaisesCompareFailed([&] {
           l.Sort([&](generics::TStringList<int>* List, int32_t a, int32_t b) { return answers(List->GetData(a), List->GetData(b)); });
         });
         for (int32_t i = 0; i < l.GetCount(); ++i) out.Ids.push_back(l.GetData(i));
         l.Clear();
         return out;
       },
       TTies::Quick},
      {"TSortedCollection",
       [](TAnswers& answers) {
         TSortOutcome out;
         out.Owning = true;
         {
           TSortedCollection c(nullptr, TNumberedItem::StaticClass());
           for (int id = 0; id < kSortItems; ++id) static_cast<TNumberedItem*>(c.Add())->Id = id;
           // This compare calls everything equal, so the expected order can come only from the one
           // passed to CustomSort.
           c.SetOnCompare([](TObject*, TCollectionItem*, TCollectionItem*) { return 0; });
           out.Raised = RaisesCompareFailed([&] {
             c.CustomSort([&](TObject*, TCollectionItem* a, TCollectionItem* b) {
               return answers(static_cast<TNumberedItem*>(a)->Id, static_cast<TNumberedItem*>(b)->Id);
             });
           });
           for (Integer i = 0; i < c.GetCount(); ++i) out.Ids.push_back(static_cast<TNumberedItem*>(c.GetItem(i))->Id);
         }
         // Read after the block, when the collection and its items are gone.
         out.AliveAfterClear = CollectionItemsAlive;
         return out;
       },
       TTies::Quick},
  };
  ExpectSortTable(rows);
}

}  // namespace
}  // namespace kv
