// Collection items that watch each other, TGCollection and TSortedCollection.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/strings/Structures.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"

using namespace kv;

namespace {

using TLog = std::vector<std::string>;

std::string Narrow(const String& S) { return std::string(S.begin(), S.end()); }

using TNames = std::map<const TGCollectionItem*, std::string>;

// An item with a name and a tag that logs the notifications it gets; CallBase decides whether
// its Notification calls the inherited one. The item being destroyed is no more than a
// TGCollectionItem by then, so it is named by its address.
class TNamedItem : public TGCollectionItem {
  KV_CLASS(TNamedItem, TGCollectionItem)
 public:
  explicit TNamedItem(TCollection* Collection) : TGCollectionItem(Collection) {}
  String GetDisplayName() const override { return Name; }
  void Notification(TGCollectionItem* Item) override {
    if (Log) Log->push_back(Narrow(Name) + " told of " + Names->at(Item));
    if (CallBase) TGCollectionItem::Notification(Item);
    if (Victim) GetCollection()->Delete(std::exchange(Victim, nullptr)->GetIndex());
  }
  std::vector<TGCollectionItem*> Watched() const {
    const auto* list = GetFreeNotifications();
    return list ? std::vector<TGCollectionItem*>(list->begin(), list->end()) : std::vector<TGCollectionItem*>{};
  }
  bool HasList() const { return GetFreeNotifications() != nullptr; }

  String Name;
  int Tag = 0;
  TLog* Log = nullptr;
  TNames* Names = nullptr;
  bool CallBase = true;
  TNamedItem* Victim = nullptr;  // freed by the next Notification
};

TNamedItem* AddNamed(TCollection& Collection, const String& Name, int Tag = 0) {
  // The key is set before the item joins, so a sorted collection places it by that key.
  std::unique_ptr<TNamedItem> item = New<TNamedItem>(static_cast<TCollection*>(nullptr));
  item->Name = Name;
  item->Tag = Tag;
  TNamedItem* const raw = item.get();
  raw->SetCollection(&Collection);
  item.release();  // the collection owns it now
  return raw;
}

TNamedItem* At(TCollection& Collection, Integer Index) { return static_cast<TNamedItem*>(Collection.GetItem(Index)); }

std::string Order(TCollection& Collection) {
  std::string result;
  for (Integer i = 0; i < Collection.GetCount(); ++i) {
    result += Narrow(At(Collection, i)->Name);
    if (At(Collection, i)->Tag) result += std::to_string(At(Collection, i)->Tag);
    result += ' ';
  }
  return result;
}

TCollectionItemCompareEvent ByName() {
  return [](TObject*, TCollectionItem* A, TCollectionItem* B) {
    return CompareStr(static_cast<TNamedItem*>(A)->Name, static_cast<TNamedItem*>(B)->Name);
  };
}

}  // namespace

TEST(GCollectionItem, RegistrationIsMutualAndEndsBothWays) {
  TGCollection c(nullptr, TNamedItem::StaticClass());
  TNamedItem* a = AddNamed(c, u"a");
  TNamedItem* x = AddNamed(c, u"x");
  EXPECT_FALSE(a->HasList());
  a->FreeNotification(x);
  a->FreeNotification(x);  // already registered
  EXPECT_EQ(a->Watched(), (std::vector<TGCollectionItem*>{x}));
  EXPECT_EQ(x->Watched(), (std::vector<TGCollectionItem*>{a}));
  x->RemoveFreeNotification(a);
  EXPECT_FALSE(a->HasList());
  EXPECT_FALSE(x->HasList());
  a->FreeNotification(nullptr);
  EXPECT_FALSE(a->HasList());
}

// Run under the sanitizer build: a reference left to a freed item shows up there.
TEST(GCollectionItem, AnItemWatchedByTwoOthersFreedFirstOrLast) {
  for (bool callBase : {true, false}) {
    SCOPED_TRACE(callBase ? "watchers call their base" : "watchers skip their base");
    TLog log;
    TNames names;
    TGCollection c(nullptr, TNamedItem::StaticClass());
    auto make = [&](const char16_t* Name) {
      TNamedItem* item = AddNamed(c, Name);
      item->Log = &log;
      item->Names = &names;
      item->CallBase = callBase;
      names[item] = Narrow(Name);
      return item;
    };
    TNamedItem* x = make(u"x");
    TNamedItem* a = make(u"a");
    TNamedItem* b = make(u"b");
    a->FreeNotification(x);
    b->FreeNotification(x);

    // Freed first: both watchers are told, the later registration first, and let go of it.
    c.Delete(x->GetIndex());
    EXPECT_EQ(log, (TLog{"b told of x", "a told of x"}));
    EXPECT_FALSE(a->HasList());
    EXPECT_FALSE(b->HasList());

    // Freed last: the watched item is told of each watcher and ends with no list.
    x = make(u"x");
    a->FreeNotification(x);
    b->FreeNotification(x);
    log.clear();
    c.Delete(a->GetIndex());
    EXPECT_EQ(x->Watched(), (std::vector<TGCollectionItem*>{b}));
    c.Delete(b->GetIndex());
    EXPECT_EQ(log, (TLog{"x told of a", "x told of b"}));
    EXPECT_FALSE(x->HasList());
    c.Delete(x->GetIndex());
    EXPECT_EQ(log.size(), 2u);
  }
}

TEST(GCollectionItem, AWatcherThatFreesAnotherWatcherLeavesNoReferenceBehind) {
  TLog log;
  TNames names;
  TGCollection c(nullptr, TNamedItem::StaticClass());
  std::vector<TNamedItem*> items;
  for (const char16_t* s : {u"x", u"a", u"b", u"c"}) {
    items.push_back(AddNamed(c, s));
    items.back()->Log = &log;
    items.back()->Names = &names;
    names[items.back()] = Narrow(s);
  }
  TNamedItem *x = items[0], *a = items[1], *b = items[2], *cc = items[3];
  for (TNamedItem* watcher : {a, b, cc}) watcher->FreeNotification(x);
  cc->Victim = b;  // told first, it frees the next watcher in line
  c.Delete(x->GetIndex());
  EXPECT_EQ(log, (TLog{"c told of x", "a told of x"}));
  EXPECT_FALSE(a->HasList());
  EXPECT_FALSE(cc->HasList());
  EXPECT_EQ(c.GetCount(), 2);
}

TEST(GCollection, IndexOfAndAssignToStrings) {
  TGCollection c(nullptr, TNamedItem::StaticClass());
  for (const char16_t* s : {u"one", u"Two", u"three"}) AddNamed(c, s);
  EXPECT_EQ(c.IndexOf(u"Two"), 1);
  EXPECT_EQ(c.IndexOf(u"two"), -1);
  EXPECT_EQ(c.IndexOf(u"four"), -1);

  TStringList list;
  list.Add(u"stale");
  int changes = 0;
  list.SetOnChange([&](TObject*) { ++changes; });
  list.Assign(&c);
  ASSERT_EQ(list.GetCount(), 3);
  for (Integer i = 0; i < 3; ++i) {
    EXPECT_EQ(list.Get(i), At(c, i)->Name);
    EXPECT_EQ(list.GetObject(i), c.GetItem(i));
  }
  EXPECT_EQ(changes, 1);

  // Into anything but a string list: the platform's assignment error.
  TGCollection other(nullptr, TNamedItem::StaticClass());
  TNamedItem* item = AddNamed(other, u"z");
  try {
    item->Assign(&c);
    ADD_FAILURE() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"Cannot assign a TGCollection to a TNamedItem");
  }
  // Self-assignment changes nothing.
  c.Assign(&c);
  EXPECT_EQ(Order(c), "one Two three ");
}

TEST(SortedCollection, AddedItemsArePlacedInBothOrders) {
  for (TSortOrder order : {TSortOrder::soAscending, TSortOrder::soDescending}) {
    TSortedCollection c(nullptr, TNamedItem::StaticClass());
    c.SetOnCompare(ByName());
    c.SetSortOrder(order);
    c.SetSorted(true);
    for (const char16_t* s : {u"c", u"a", u"b", u"e", u"d"}) AddNamed(c, s);
    EXPECT_EQ(Order(c), order == TSortOrder::soAscending ? "a b c d e " : "e d c b a ");
  }
}

TEST(SortedCollection, EqualKeysAndCompareResultsOfAnySize) {
  TSortedCollection c(nullptr, TNamedItem::StaticClass());
  // Results far from -1 and 1 work as their signs.
  c.SetOnCompare([](TObject*, TCollectionItem* A, TCollectionItem* B) {
    return CompareStr(static_cast<TNamedItem*>(A)->Name, static_cast<TNamedItem*>(B)->Name) < 0   ? -7
           : CompareStr(static_cast<TNamedItem*>(A)->Name, static_cast<TNamedItem*>(B)->Name) > 0 ? 12
                                                                                                 : 0;
  });
  c.SetSorted(true);
  AddNamed(c, u"a", 1);
  AddNamed(c, u"b", 1);
  AddNamed(c, u"b", 2);  // equal to the last item: stays last
  EXPECT_EQ(Order(c), "a1 b1 b2 ");
  AddNamed(c, u"c", 1);
  AddNamed(c, u"b", 3);  // the search meets b1: takes its index
  EXPECT_EQ(Order(c), "a1 b3 b1 b2 c1 ");
  AddNamed(c, u"a", 2);  // the search meets a1 last: goes before it
  EXPECT_EQ(Order(c), "a2 a1 b3 b1 b2 c1 ");
}

TEST(SortedCollection, SortedAndSortOrderSwitches) {
  TSortedCollection c(nullptr, TNamedItem::StaticClass());
  for (const char16_t* s : {u"b", u"c", u"a"}) AddNamed(c, s);
  // Without OnCompare nothing sorts.
  c.Sort();
  c.SetSorted(true);
  EXPECT_EQ(Order(c), "b c a ");
  c.SetSorted(false);
  c.SetOnCompare(ByName());
  // On an unsorted collection the order only changes the setting.
  c.SetSortOrder(TSortOrder::soDescending);
  EXPECT_EQ(Order(c), "b c a ");
  c.SetSorted(true);
  EXPECT_EQ(Order(c), "c b a ");
  c.SetSortOrder(TSortOrder::soAscending);
  EXPECT_EQ(Order(c), "a b c ");
  c.SetSorted(false);
  EXPECT_FALSE(c.GetSorted());
  EXPECT_EQ(Order(c), "a b c ");

  // CustomSort orders by its own routine and marks the collection sorted.
  c.CustomSort([](TObject*, TCollectionItem* A, TCollectionItem* B) {
    return static_cast<TNamedItem*>(A)->Name == u"b" ? -1 : static_cast<TNamedItem*>(B)->Name == u"b" ? 1 : 0;
  });
  EXPECT_EQ(At(c, 0)->Name, u"b");
  EXPECT_TRUE(c.GetSorted());
}

TEST(SortedCollection, ACompareErrorClosesTheBatchAndKeepsSortedAsItWas) {
  TSortedCollection c(nullptr, TNamedItem::StaticClass());
  for (const char16_t* s : {u"b", u"c", u"a"}) AddNamed(c, s);
  c.SetOnCompare([](TObject*, TCollectionItem*, TCollectionItem*) -> int32_t { throw std::runtime_error("compare"); });
  EXPECT_THROW(c.Sort(), std::runtime_error);
  EXPECT_EQ(c.GetUpdateCount(), 0);
  EXPECT_FALSE(c.GetSorted());
  EXPECT_EQ(c.GetCount(), 3);
}

TEST(SortedCollection, SortsLargeCollectionsAndPlacesIntoThem) {
  std::mt19937 random(1217);
  TSortedCollection c(nullptr, TNamedItem::StaticClass());
  c.SetOnCompare([](TObject*, TCollectionItem* A, TCollectionItem* B) {
    return static_cast<TNamedItem*>(A)->Tag - static_cast<TNamedItem*>(B)->Tag;
  });
  for (int i = 0; i < 500; ++i) AddNamed(c, u"n", static_cast<int>(random() % 100) + 1);
  c.SetSorted(true);
  for (int i = 0; i < 200; ++i) AddNamed(c, u"m", static_cast<int>(random() % 100) + 1);
  ASSERT_EQ(c.GetCount(), 700);
  for (Integer i = 1; i < c.GetCount(); ++i) ASSERT_LE(At(c, i - 1)->Tag, At(c, i)->Tag) << i;
}
