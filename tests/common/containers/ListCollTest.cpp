#include "common/containers/ListColl.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/rtl/Exceptions.h"

using namespace kv;

namespace {

// An object that counts its own destruction.
class TCounted : public TObject {
 public:
  TCounted(int& Freed, int Id) : FFreed(Freed), FId(Id) {}
  ~TCounted() override { ++FFreed; }
  int Id() const { return FId; }

 private:
  int& FFreed;
  int FId;
};

int IdOf(TObject* o) { return o ? static_cast<TCounted*>(o)->Id() : -1; }

}  // namespace

TEST(ListCollection, FreesOnlyAtDestruction) {
  int freed = 0;
  std::vector<std::unique_ptr<TCounted>> kept;
  {
    TListCollection list;
    for (int i = 0; i < 3; ++i) list.Add(new TCounted(freed, i));
    list.Add(nullptr);
    // Deleted and extracted items are the caller's again.
    kept.emplace_back(static_cast<TCounted*>(list.GetItem(0)));
    list.Delete(0);
    kept.emplace_back(static_cast<TCounted*>(list.Extract(list.GetItem(1))));
    EXPECT_EQ(IdOf(kept.back().get()), 2);
    list.Add(list.GetItem(0));  // held twice by mistake: still freed once
    list.Add(new TCounted(freed, 9));
    EXPECT_EQ(freed, 0);
  }
  EXPECT_EQ(freed, 2);
  kept.clear();
  EXPECT_EQ(freed, 4);

  int three = 0;
  {
    TListCollection list;
    for (int i = 0; i < 3; ++i) list.Add(new TCounted(three, i));
  }
  EXPECT_EQ(three, 3);
}

TEST(ListCollection, SearchesAndForEach) {
  int freed = 0;
  TListCollection list;
  int calls = 0;
  EXPECT_EQ(list.FirstThat([&](TObject*) { ++calls; return true; }), nullptr);
  EXPECT_EQ(calls, 0);
  for (int i = 0; i < 5; ++i) list.Add(new TCounted(freed, i));
  const auto even = [](TObject* o) { return IdOf(o) % 2 == 0; };
  EXPECT_EQ(IdOf(list.FirstThat(even)), 0);
  EXPECT_EQ(IdOf(list.LastThat(even)), 4);
  EXPECT_EQ(IdOf(list.LastThat([](TObject*) { return true; })), 4);
  EXPECT_EQ(IdOf(list.NextThat(list.GetItem(0), even)), 2);
  EXPECT_EQ(IdOf(list.PrevThat(list.GetItem(4), even)), 2);
  EXPECT_EQ(list.NextThat(list.GetItem(4), even), nullptr);
  EXPECT_EQ(list.PrevThat(list.GetItem(0), even), nullptr);
  TCounted outsider(freed, 7);
  EXPECT_EQ(list.NextThat(&outsider, even), nullptr);
  EXPECT_EQ(list.PrevThat(&outsider, even), nullptr);

  std::vector<int> visited;
  list.ForEach([&](TObject* o) { visited.push_back(IdOf(o)); });
  EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 3, 4}));
}

// ForEach reads the count once: a callback that removes items shifts the later ones down, the
// walk passes over the item moved into the place just visited, and the first position no longer
// held raises EListError with that position. A callback that adds items does not prolong it.
TEST(ListCollection, ForEachReadsTheCountOnce) {
  struct TCase {
    const char* Name;
    // Changes List while it is at O; returns the objects it took out.
    std::vector<TObject*> (*Callback)(TListCollection& List, TObject* O);
    std::vector<int> Visited;
    std::vector<int> Left;
    const char16_t* Raised;
  };
  const TCase cases[] = {
      {"the item it is given",
       [](TListCollection& l, TObject* o) {
         l.Remove(o);
         return std::vector<TObject*>{o};
       },
       {0, 2, 4}, {1, 3}, u"List index out of bounds (3)"},
      {"the item after it",
       [](TListCollection& l, TObject* o) {
         const int32_t next = l.IndexOf(o) + 1;
         if (next >= l.GetCount()) return std::vector<TObject*>{};
         TObject* after = l.GetItem(next);
         l.Delete(next);
         return std::vector<TObject*>{after};
       },
       {0, 2, 4}, {0, 2, 4}, u"List index out of bounds (3)"},
      {"the first item, at the third",
       [](TListCollection& l, TObject* o) {
         if (IdOf(o) != 2) return std::vector<TObject*>{};
         TObject* first = l.GetItem(0);
         l.Delete(0);
         return std::vector<TObject*>{first};
       },
       {0, 1, 2, 4}, {1, 2, 3, 4}, u"List index out of bounds (4)"},
      {"every item",
       [](TListCollection& l, TObject*) {
         std::vector<TObject*> all(l.begin(), l.end());
         l.Clear();
         return all;
       },
       {0}, {}, u"List index out of bounds (1)"},
      {"none, adding one",
       [](TListCollection& l, TObject* o) {
         if (IdOf(o) == 0) l.Add(nullptr);
         return std::vector<TObject*>{};
       },
       {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4, -1}, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    int freed = 0;
    std::vector<int> visited, left;
    String raised;
    {
      std::vector<std::unique_ptr<TObject>> removed;
      TListCollection list;
      for (int i = 0; i < 5; ++i) list.Add(new TCounted(freed, i));
      try {
        list.ForEach([&](TObject* o) {
          visited.push_back(IdOf(o));
          for (TObject* r : c.Callback(list, o)) removed.emplace_back(r);
        });
      } catch (const EListError& e) {
        raised = e.Message();
      }
      for (TObject* o : list) left.push_back(IdOf(o));
    }
    EXPECT_EQ(raised, c.Raised ? String(c.Raised) : String());
    EXPECT_EQ(visited, c.Visited);
    EXPECT_EQ(left, c.Left);
    EXPECT_EQ(freed, 5);  // each object once: the removed ones here, the others by the list
  }
}
