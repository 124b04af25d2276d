#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/Collections.h"
#include "platform/rtl/Exceptions.h"

using namespace kv;
using enum TCollectionNotification;

namespace {

class TNamedItem : public TCollectionItem {
  KV_CLASS(TNamedItem, TCollectionItem)
 public:
  using TCollectionItem::TCollectionItem;
  String Name;
  int Value = 0;

  String GetDisplayName() const override { return Name.empty() ? TCollectionItem::GetDisplayName() : Name; }
  void SetDisplayName(const String& AName) override {
    Name = AName;
    TCollectionItem::SetDisplayName(AName);
  }
  void Touch() { Changed(false); }

 protected:
  void DoAssign(TPersistent* Source) override {
    if (auto* s = dynamic_cast<TNamedItem*>(Source)) {
      Name = s->Name;
      Value = s->Value;
      return;
    }
    TCollectionItem::DoAssign(Source);
  }
};

// Logs notifications as "+name" (added), "x name" (extracting), "d name" (deleting) and updates
// as "u name" or "u *" (whole collection).
class TLoggedCollection : public TOwnedCollection {
  KV_CLASS(TLoggedCollection, TOwnedCollection)
 public:
  explicit TLoggedCollection(TPersistent* AOwner = nullptr)
      : TOwnedCollection(AOwner, TNamedItem::StaticClass()) {}
  std::vector<String> Log;

  TNamedItem* AddNamed(const String& Name) {
    auto* item = static_cast<TNamedItem*>(Add());
    item->Name = Name;
    return item;
  }
  String Names() const {
    String s;
    for (Integer i = 0; i < GetCount(); ++i) s += GetItem(i)->GetDisplayName();
    return s;
  }

 protected:
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override {
    // A new item is announced complete: its own overrides already answer. An item that leaves
    // from its destructor is only a TCollectionItem by then ("?").
    auto* named = dynamic_cast<TNamedItem*>(Item);
    const String name = Action == cnAdded ? Item->GetDisplayName() : named ? named->Name : u"?";
    Log.push_back((Action == cnAdded ? u"+" : Action == cnExtracting ? u"x " : u"d ") + name);
  }
  void Update(TCollectionItem* Item) override {
    Log.push_back(Item ? u"u " + static_cast<TNamedItem*>(Item)->Name : String(u"u *"));
  }
};

// The fixture of the change tables: a, b and c in C, x in Other.
void FillABC(TLoggedCollection& C, TLoggedCollection& Other) {
  for (auto n : {u"a", u"b", u"c"}) C.AddNamed(n);
  Other.AddNamed(u"x");
}

class TOwnerObject : public TPersistent {
  KV_CLASS(TOwnerObject, TPersistent)
 public:
  String GetNamePath() override { return u"Form1.Grid"; }
};

}  // namespace

TEST(Collection, NotificationAndUpdateOrder) {
  TLoggedCollection c;
  c.AddNamed(u"a");
  auto* b = c.AddNamed(u"b");
  c.AddNamed(u"c");
  EXPECT_EQ(c.Log, (std::vector<String>{u"+TNamedItem", u"u *", u"+TNamedItem", u"u *", u"+TNamedItem", u"u *"}));
  c.Log.clear();

  b->Touch();
  c.Delete(0);         // a: deleting, then extracting as it leaves
  c.BeginUpdate();
  b->Touch();          // no Update inside a batch
  c.BeginUpdate();
  c.Clear();           // last first
  c.EndUpdate();       // still inside the outer batch
  EXPECT_EQ(c.GetUpdateCount(), 1);
  c.EndUpdate();
  EXPECT_EQ(c.GetUpdateCount(), 0);
  EXPECT_EQ(c.Log, (std::vector<String>{u"u b", u"d a", u"x a", u"u *", u"x c", u"x b", u"u *"}));
}

TEST(Collection, CapacityMakesRoomWithoutChangingTheCollection) {
  TLoggedCollection c;
  c.AddNamed(u"a");
  c.AddNamed(u"b");
  c.Log.clear();
  // Room is made for the asked number: adding up to it keeps the list where it is.
  c.SetCapacity(100);
  EXPECT_GE(c.GetCapacity(), 100);
  const Integer room = c.GetCapacity();
  const TCollectionItem* first = c.GetItem(0);
  for (Integer i = 2; i < 100; ++i) c.AddNamed(u"n");
  EXPECT_EQ(c.GetCapacity(), room);
  EXPECT_EQ(c.GetItem(0), first);
  // Making room is no change: nothing was announced but the additions. A value at or below
  // the count (or below zero) changes nothing.
  EXPECT_EQ(c.Log.size(), 2u * 98u);
  for (const Integer value : {0, -1, 50, 100}) {
    c.SetCapacity(value);
    EXPECT_EQ(c.GetCount(), 100);
    EXPECT_EQ(c.GetCapacity(), room);
  }
  EXPECT_EQ(c.Names().substr(0, 2), u"ab");
}

TEST(Collection, DestroyingAnItemLeavesItsCollection) {
  TLoggedCollection c;
  c.AddNamed(u"a");
  auto* b = c.AddNamed(u"b");
  c.AddNamed(u"c");
  c.Log.clear();
  delete b;  // user code frees an item: the collection stops listing it
  EXPECT_EQ(c.Names(), u"ac");
  EXPECT_EQ(c.Log, (std::vector<String>{u"x ?", u"u *"}));

  // Taking an item out hands it to the caller; giving it to another collection moves it.
  TLoggedCollection other;
  TCollectionItem* a = c.GetItem(0);
  std::unique_ptr<TCollectionItem> owned(a);
  a->SetCollection(nullptr);
  EXPECT_EQ(a->GetIndex(), -1);
  EXPECT_EQ(c.Names(), u"c");
  owned.release()->SetCollection(&other);
  EXPECT_EQ(other.Names(), u"a");
  EXPECT_EQ(a->GetCollection(), &other);
  c.GetItem(0)->SetCollection(&other);
  EXPECT_EQ(other.Names(), u"ac");
  EXPECT_EQ(c.GetCount(), 0);
}

TEST(Collection, IndexMovesItemAndIdsStayUnique) {
  TLoggedCollection c;
  for (auto n : {u"a", u"b", u"c", u"d"}) c.AddNamed(n);
  auto* a = c.GetItem(0);
  c.Log.clear();
  a->SetIndex(2);
  EXPECT_EQ(c.Names(), u"bcad");
  EXPECT_EQ(c.Log, (std::vector<String>{u"u *"}));
  c.GetItem(3)->SetIndex(0);
  EXPECT_EQ(c.Names(), u"dbca");
  c.Exchange(0, 3);
  EXPECT_EQ(c.Names(), u"abcd");
  c.Move(1, 3);
  EXPECT_EQ(c.Names(), u"acdb");
  try {
    a->SetIndex(4);
    FAIL();
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), u"List index out of bounds (4)");
  }
  EXPECT_EQ(a->GetIndex(), 0);

  // IDs count up and are not reused after a delete.
  std::vector<Integer> ids;
  for (Integer i = 0; i < c.GetCount(); ++i) ids.push_back(c.GetItem(i)->GetID());
  c.Delete(c.GetCount() - 1);
  auto* e = c.AddNamed(u"e");
  for (Integer id : ids) EXPECT_NE(e->GetID(), id);
  EXPECT_EQ(c.FindItemID(e->GetID()), e);
  EXPECT_EQ(c.FindItemID(ids[0]), a);
  EXPECT_EQ(c.FindItemID(-1), nullptr);

  auto* x = static_cast<TNamedItem*>(c.Insert(1));
  x->Name = u"x";
  EXPECT_EQ(c.Names(), u"axcde");
  EXPECT_THROW(c.Insert(7), EListError);
  EXPECT_EQ(c.GetCount(), 5);
}

TEST(Collection, AssignCopiesItemsAndSelfAssignKeepsThem) {
  TLoggedCollection src, dst;
  src.AddNamed(u"a")->Value = 1;
  src.AddNamed(u"b")->Value = 2;
  dst.AddNamed(u"old");
  dst.Log.clear();
  dst.Assign(&src);
  EXPECT_EQ(dst.Names(), u"ab");
  EXPECT_EQ(static_cast<TNamedItem*>(dst.GetItem(1))->Value, 2);
  EXPECT_NE(dst.GetItem(0), src.GetItem(0));
  // One batch: the single Update comes at its end.
  EXPECT_EQ(dst.Log.back(), u"u *");
  EXPECT_EQ(std::count(dst.Log.begin(), dst.Log.end(), u"u *"), 1);

  src.Assign(&src);
  EXPECT_EQ(src.Names(), u"ab");

  // Item assignment copies into the item in place.
  TNamedItem* kept = static_cast<TNamedItem*>(dst.GetItem(0));
  dst.SetItem(0, src.GetItem(1));
  EXPECT_EQ(dst.GetItem(0), kept);
  EXPECT_EQ(kept->Name, u"b");
  EXPECT_THROW(dst.Assign(nullptr), EConvertError);
}

TEST(Collection, DisplayNameAndNamePath) {
  TOwnerObject owner;
  TLoggedCollection c(&owner);
  EXPECT_EQ(c.GetOwner(), &owner);
  auto* a = c.AddNamed(u"");
  EXPECT_EQ(a->GetDisplayName(), u"TNamedItem");
  a->SetDisplayName(u"alpha");
  EXPECT_EQ(a->GetDisplayName(), u"alpha");
  c.AddNamed(u"b");
  EXPECT_EQ(c.GetItem(1)->GetNamePath(), u"TLoggedCollection[1]");
  EXPECT_EQ(a->GetOwner(), &c);
  EXPECT_EQ(c.GetItemClass(), TNamedItem::StaticClass());
}

TEST(Collection, FailedJoinLeavesNothingListed) {
  // A collection whose Notify refuses new items: the item made by Add is freed and unlisted.
  class TRefusing : public TCollection {
   public:
    TRefusing() : TCollection(TNamedItem::StaticClass()) {}
    bool Refuse = false;

   protected:
    void Notify(TCollectionItem*, TCollectionNotification Action) override {
      if (Refuse && Action == cnAdded) throw EInvalidOperation(String(u"refused"));
    }
  };
  TRefusing c;
  c.Add();
  c.Refuse = true;
  EXPECT_THROW(c.Add(), EInvalidOperation);
  EXPECT_EQ(c.GetCount(), 1);
  c.Refuse = false;
  EXPECT_EQ(c.Add()->GetIndex(), 1);
}

// Every change of membership or order asks ItemsChanging first, whoever makes it: a collection
// that refuses keeps its items as they were, in their order, and takes the change once it
// stops refusing.
TEST(Collection, ItemsChangingIsAskedBeforeEveryChangeOfMembershipOrOrder) {
  class TGuarded : public TLoggedCollection {
   public:
    bool Refuse = false;

   protected:
    void ItemsChanging() override {
      if (Refuse) throw EInvalidOperation(String(u"refused"));
    }
  };
  struct TCase {
    const char* Name;
    std::function<void(TGuarded& C, TLoggedCollection& Other)> Change;
  };
  const TCase cases[] = {
      {"Add", [](TGuarded& c, TLoggedCollection&) { c.Add(); }},
      {"Insert", [](TGuarded& c, TLoggedCollection&) { c.Insert(0); }},
      {"Delete", [](TGuarded& c, TLoggedCollection&) { c.Delete(0); }},
      {"Clear", [](TGuarded& c, TLoggedCollection&) { c.Clear(); }},
      {"Move", [](TGuarded& c, TLoggedCollection&) { c.Move(0, 2); }},
      {"Exchange", [](TGuarded& c, TLoggedCollection&) { c.Exchange(0, 2); }},
      {"Assign", [](TGuarded& c, TLoggedCollection& o) { c.Assign(&o); }},
      {"an item's SetIndex", [](TGuarded& c, TLoggedCollection&) { c.GetItem(2)->SetIndex(0); }},
      {"an item leaving", [](TGuarded& c, TLoggedCollection& o) { c.GetItem(0)->SetCollection(&o); }},
      {"an item joining", [](TGuarded& c, TLoggedCollection& o) { o.GetItem(0)->SetCollection(&c); }},
      {"an item made with the collection",
       [](TGuarded& c, TLoggedCollection&) { New<TNamedItem>(static_cast<TCollection*>(&c)).release(); }},
  };
  for (const TCase& row : cases) {
    SCOPED_TRACE(row.Name);
    TGuarded c;
    TLoggedCollection other;
    FillABC(c, other);
    c.Refuse = true;
    EXPECT_THROW(row.Change(c, other), EInvalidOperation);
    EXPECT_EQ(c.Names(), u"abc");
    EXPECT_EQ(other.Names(), u"x");
    c.Refuse = false;
    row.Change(c, other);
    EXPECT_NE(c.Names() + u"|" + other.Names(), u"abc|x");
  }
}

// A Notify override may free the item it is told of, or move it to another collection: the
// collection does not touch it after the notification and stays consistent, and Add says
// clearly that it has no item to return.
TEST(Collection, NotifyMayFreeOrMoveTheItemItIsToldOf) {
  class TLetGo : public TLoggedCollection {
   public:
    TCollectionNotification When = cnDeleting;
    TCollection* MoveTo = nullptr;  // nil: the item is freed
    bool Armed = false;

   protected:
    void Notify(TCollectionItem* Item, TCollectionNotification Action) override {
      TLoggedCollection::Notify(Item, Action);
      if (!Armed || Action != When) return;
      Armed = false;
      if (MoveTo)
        Item->SetCollection(MoveTo);
      else
        delete Item;
    }
  };
  enum class TStep { Delete, Clear, TakeOut, Add };
  struct TCase {
    const char* Name;
    TStep Step;
    TCollectionNotification When;
    bool Move;
    const char16_t* Left;   // the names left in the collection
    const char16_t* Moved;  // the names of the other collection
  };
  const TCase cases[] = {
      {"Delete, freed as it is deleted", TStep::Delete, cnDeleting, false, u"bc", u"x"},
      {"Delete, freed as it leaves", TStep::Delete, cnExtracting, false, u"bc", u"x"},
      {"Clear, freed as it leaves", TStep::Clear, cnExtracting, false, u"", u"x"},
      {"Clear, moved as it leaves", TStep::Clear, cnExtracting, true, u"", u"xc"},
      {"taken out, freed as it leaves", TStep::TakeOut, cnExtracting, false, u"bc", u"x"},
      {"Add, freed as it joins", TStep::Add, cnAdded, false, u"abc", u"x"},
  };
  for (const TCase& row : cases) {
    SCOPED_TRACE(row.Name);
    TLetGo c;
    TLoggedCollection other;
    FillABC(c, other);
    c.When = row.When;
    c.MoveTo = row.Move ? &other : nullptr;
    c.Armed = true;
    switch (row.Step) {
      case TStep::Delete:
        c.Delete(0);
        break;
      case TStep::Clear:
        c.Clear();
        break;
      case TStep::TakeOut:
        c.GetItem(0)->SetCollection(nullptr);
        break;
      case TStep::Add:
        try {
          c.Add();
          ADD_FAILURE() << "no exception";
        } catch (const EListError& e) {
          EXPECT_EQ(e.Message(), u"Collection item left its collection while it was being added");
        }
        break;
    }
    EXPECT_EQ(c.Names(), row.Left);
    EXPECT_EQ(other.Names(), row.Moved);
    for (Integer i = 0; i < other.GetCount(); ++i) EXPECT_EQ(other.GetItem(i)->GetCollection(), &other);
    for (Integer i = 0; i < c.GetCount(); ++i) EXPECT_EQ(c.GetItem(i)->GetIndex(), i);
  }
}
