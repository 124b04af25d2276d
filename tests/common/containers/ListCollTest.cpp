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

  // The count is read once: a callback that removes items makes later reads fail.
  std::vector<std::unique_ptr<TObject>> removed;
  EXPECT_THROW(list.ForEach([&](TObject* o) {
    removed.emplace_back(o);
    list.Remove(o);
  }),
               EListError);
  EXPECT_EQ(removed.size(), 3u);
  EXPECT_EQ(list.GetCount(), 2);
}
