#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/generics/KvGenericsCollections.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"

using namespace kv;

namespace {

using TDataList = generics::TStringList<int32_t>;

std::vector<String> Lines(const TStrings& l) {
  std::vector<String> r;
  for (int32_t i = 0; i < l.GetCount(); ++i) r.push_back(l.Get(i));
  return r;
}

// An object that records its own destruction in a shared log.
class TTracked : public TObject {
  KV_CLASS(TTracked, TObject)
 public:
  TTracked(std::vector<int>& Log, int Id) : FLog(Log), FId(Id) {}
  ~TTracked() override { FLog.push_back(FId); }

 private:
  std::vector<int>& FLog;
  int FId;
};

struct TEventLog {
  int Changing = 0;
  int Changed = 0;
  void Attach(TDataList& l) {
    l.SetOnChanging([this](TObject*) { ++Changing; });
    l.SetOnChange([this](TObject*) { ++Changed; });
  }
};

}  // namespace

TEST(GenericStringList, Defaults) {
  TDataList l;
  EXPECT_EQ(l.GetCount(), 0);
  EXPECT_FALSE(l.GetSorted());
  EXPECT_EQ(l.GetDuplicates(), TDuplicates::dupIgnore);
  EXPECT_FALSE(l.GetCaseSensitive());
  EXPECT_FALSE(l.GetOwnsObjects());
}

TEST(GenericStringList, SortedInsertAndCaseSwitchResorts) {
  TDataList l;
  l.SetSorted(true);
  l.AddObject(u"B", nullptr, 2);
  l.AddObject(u"a", nullptr, 1);
  l.AddObject(u"C", nullptr, 3);
  EXPECT_EQ(Lines(l), (std::vector<String>{u"a", u"B", u"C"}));
  EXPECT_EQ(l.GetDataValues().ToArray(), (std::vector<int32_t>{1, 2, 3}));  // data travels with its line
  EXPECT_EQ(l.IndexOf(u"b"), 1);

  // Case-sensitive order of the locale: the ordering must follow AnsiCompareStr.
  l.SetCaseSensitive(true);
  for (int32_t i = 1; i < l.GetCount(); ++i) EXPECT_LE(AnsiCompareStr(l.Get(i - 1), l.Get(i)), 0);
  EXPECT_EQ(l.IndexOf(u"b"), -1);
  EXPECT_EQ(l.Get(l.IndexOf(u"B")), u"B");
  EXPECT_EQ(l.GetData(l.IndexOf(u"C")), 3);

  // An unsorted list appends and searches linearly.
  TDataList u;
  u.Add(u"z");
  u.Add(u"y");
  EXPECT_EQ(Lines(u), (std::vector<String>{u"z", u"y"}));
  EXPECT_EQ(u.IndexOf(u"Y"), 1);
}

TEST(GenericStringList, DuplicatesPolicyOnSortedList) {
  TDataList l;
  l.SetSorted(true);
  l.AddObject(u"a", nullptr, 1);
  l.AddObject(u"m", nullptr, 2);
  l.AddObject(u"z", nullptr, 3);

  EXPECT_EQ(l.AddObject(u"M", nullptr, 9), 1);  // ignore: index of the equal line, nothing stored
  EXPECT_EQ(l.GetCount(), 3);
  EXPECT_EQ(l.GetData(1), 2);

  l.SetDuplicates(TDuplicates::dupError);
  try {
    l.Add(u"m");
    FAIL() << "duplicate accepted";
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message(), u"String list does not allow duplicates");
  }
  EXPECT_EQ(l.GetCount(), 3);

  l.SetDuplicates(TDuplicates::dupAccept);
  EXPECT_EQ(l.AddObject(u"m", nullptr, 7), 1);  // before the equal lines
  EXPECT_EQ(l.AddObject(u"m", nullptr, 8), 1);
  EXPECT_EQ(l.GetDataValues().ToArray(), (std::vector<int32_t>{1, 8, 7, 2, 3}));
  int32_t index = -1;
  EXPECT_TRUE(l.Find(u"M", index));
  EXPECT_EQ(index, 1);  // the first of the equal lines

  EXPECT_THROW(l.Put(0, u"x"), EStringListError);
  EXPECT_THROW(l.Insert(0, u"x"), EStringListError);
  l.Exchange(0, 4);  // a sorted list is not protected against Exchange
  EXPECT_EQ(l.Get(0), u"z");
}

TEST(GenericStringList, RangeErrorsAndCapacityGrowth) {
  TDataList l;
  std::vector<int32_t> capacities;
  for (int i = 0; i < 5; ++i) {
    l.Add(u"x");
    capacities.push_back(l.GetCapacity());
  }
  EXPECT_EQ(capacities, (std::vector<int32_t>{1, 2, 4, 4, 8}));

  struct Case { const char* What; std::function<void()> Call; int32_t Index; } cases[] = {
      {"Get", [&] { l.Get(5); }, 5},
      {"GetObject", [&] { l.GetObject(-1); }, -1},
      {"GetData", [&] { l.GetData(5); }, 5},
      {"PutObject", [&] { l.PutObject(7, nullptr); }, 7},
      {"PutData", [&] { l.PutData(-2, 1); }, -2},
      {"Delete", [&] { l.Delete(5); }, 5},
      {"Exchange", [&] { l.Exchange(0, 9); }, 9},
      {"Insert", [&] { l.Insert(6, u"y"); }, 6},
  };
  for (auto& c : cases) {
    try {
      c.Call();
      ADD_FAILURE() << c.What << " accepted a bad index";
    } catch (const EStringListError& e) {
      EXPECT_EQ(e.Message(), u"List index out of bounds (" + IntToStr(c.Index) + u")") << c.What;
    }
  }
  EXPECT_EQ(l.GetCount(), 5);
  l.Insert(5, u"end");  // Count itself is a valid insertion point
  EXPECT_EQ(l.Get(5), u"end");
}

TEST(GenericStringList, OwnedObjectsAreFreedExactlyOnce) {
  std::vector<int> freed;
  {
    TDataList l(true);
    for (int i = 0; i < 6; ++i) l.AddObject(u"o" + IntToStr(i), new TTracked(freed, i));

    TTracked* replaced = static_cast<TTracked*>(l.GetObject(0));
    l.PutObject(0, new TTracked(freed, 10));  // never frees what it replaces
    EXPECT_TRUE(freed.empty());
    std::unique_ptr<TTracked> takeBack(replaced);

    l.Delete(1);  // frees that line's object after the line is gone
    EXPECT_EQ(freed, (std::vector<int>{1}));
    l.Move(0, 3);  // moving keeps the object
    EXPECT_EQ(freed, (std::vector<int>{1}));

    l.SetCapacity(2);  // drops lines 2.. and frees their objects
    EXPECT_EQ(l.GetCount(), 2);
    EXPECT_EQ(freed.size(), 4u);

    l.Clear();
    EXPECT_EQ(freed.size(), 6u);
    l.AddObject(u"last", new TTracked(freed, 20));
  }
  EXPECT_EQ(freed.size(), 8u);  // 20 on destruction, 0 through takeBack
  std::sort(freed.begin(), freed.end());
  EXPECT_EQ(freed, (std::vector<int>{0, 1, 2, 3, 4, 5, 10, 20}));

  // Without ownership nothing is freed; shrinking only drops lines.
  std::vector<int> none;
  TTracked keep(none, 1);
  TDataList l;
  l.AddObject(u"a", &keep);
  l.AddObject(u"b", &keep);
  l.AddObject(u"c", &keep);
  l.SetCapacity(1);
  EXPECT_EQ(Lines(l), (std::vector<String>{u"a"}));
  l.Clear();
  EXPECT_TRUE(none.empty());
}

TEST(GenericStringList, EventsAroundChangesAndSorting) {
  TDataList l;
  TEventLog ev;
  ev.Attach(l);
  l.Add(u"b");
  EXPECT_EQ(ev.Changing, 1);
  EXPECT_EQ(ev.Changed, 1);

  ev = TEventLog();
  l.Sort();  // one line: nothing
  EXPECT_EQ(ev.Changing + ev.Changed, 0);
  l.Add(u"a");
  l.SetSorted(true);
  EXPECT_EQ(Lines(l), (std::vector<String>{u"a", u"b"}));
  ev = TEventLog();
  l.Sort();  // marked sorted: nothing
  EXPECT_EQ(ev.Changing + ev.Changed, 0);

  // A batch fires one OnChanging and one OnChange.
  l.SetSorted(false);
  ev = TEventLog();
  l.BeginUpdate();
  l.Add(u"c");
  l.Add(u"d");
  l.EndUpdate();
  EXPECT_EQ(ev.Changing, 1);
  EXPECT_EQ(ev.Changed, 1);
}

TEST(GenericStringList, SortWithCustomCompareIsAPermutation) {
  // A seeded shuffle of 500 numbers sorted descending through the data values.
  TDataList l;
  std::vector<int32_t> values(500);
  for (int32_t i = 0; i < 500; ++i) values[static_cast<size_t>(i)] = (i * 7919) % 500;
  for (int32_t v : values) l.AddObject(IntToStr(v), nullptr, v);
  l.Sort([](TDataList* list, int32_t a, int32_t b) { return list->GetData(b) - list->GetData(a); });
  for (int32_t i = 0; i < l.GetCount(); ++i) {
    EXPECT_EQ(l.GetData(i), 499 - i);
    EXPECT_EQ(l.Get(i), IntToStr(499 - i));  // lines keep their data
  }
  // A compare function that is no order at all still ends inside the list.
  int calls = 0;
  l.Sort([&](TDataList*, int32_t, int32_t) { return (++calls % 3) - 1; });
  EXPECT_EQ(l.GetCount(), 500);
}

TEST(GenericStringList, AssignAndAddStrings) {
  TTracked* shared = nullptr;
  std::vector<int> freed;
  TDataList source(true);
  source.SetCaseSensitive(true);
  source.SetDuplicates(TDuplicates::dupAccept);
  source.AddObject(u"b", nullptr, 2);
  source.AddObject(u"a", shared = new TTracked(freed, 1), 1);
  source.SetSorted(true);

  TDataList copy;
  copy.Assign(&source);
  EXPECT_EQ(Lines(copy), (std::vector<String>{u"a", u"b"}));
  EXPECT_EQ(copy.GetObject(0), shared);
  EXPECT_EQ(copy.GetData(1), 2);
  EXPECT_TRUE(copy.GetCaseSensitive());
  EXPECT_EQ(copy.GetDuplicates(), TDuplicates::dupAccept);
  EXPECT_TRUE(copy.GetSorted());
  EXPECT_FALSE(copy.GetOwnsObjects());  // never copied: only the source frees the object

  copy.Assign(&copy);  // self-assignment changes nothing
  EXPECT_EQ(copy.GetCount(), 2);

  // AddStrings between unsorted lists appends the records, data included, in one batch.
  TDataList target;
  target.AddObject(u"z", nullptr, 26);
  TEventLog ev;
  ev.Attach(target);
  copy.SetSorted(false);
  target.AddStrings(&copy);
  EXPECT_EQ(Lines(target), (std::vector<String>{u"z", u"a", u"b"}));
  EXPECT_EQ(target.GetDataValues().ToArray(), (std::vector<int32_t>{26, 1, 2}));
  EXPECT_EQ(ev.Changing, 1);
  EXPECT_EQ(ev.Changed, 1);

  // Adding a sorted list to itself adds each line once.
  target.SetSorted(true);
  target.SetDuplicates(TDuplicates::dupAccept);
  target.AddStrings(&target);
  EXPECT_EQ(target.GetCount(), 6);

  // From the platform's string list: lines and objects in its order, then its settings.
  kv::TStringList platform;
  platform.Add(u"q");
  platform.Add(u"p");
  platform.SetCaseSensitive(true);
  TDataList fromPlatform;
  fromPlatform.SetSorted(true);
  fromPlatform.Assign(&platform);
  EXPECT_EQ(Lines(fromPlatform), (std::vector<String>{u"q", u"p"}));
  EXPECT_FALSE(fromPlatform.GetSorted());
  EXPECT_TRUE(fromPlatform.GetCaseSensitive());

  // And back: TStrings' own Assign fills the platform list.
  kv::TStringList back;
  back.Assign(&source);
  EXPECT_EQ(Lines(back), (std::vector<String>{u"a", u"b"}));
  EXPECT_EQ(back.GetObject(0), shared);
}

TEST(GenericStringList, DataValuesView) {
  TDataList l;
  l.Add(u"x");
  l.AddObject(u"y", nullptr, 5);
  l.Add(u"z");
  EXPECT_EQ(l.GetDataValues().ToArray(), (std::vector<int32_t>{0, 5, 0}));
  std::vector<int32_t> walked;
  for (int32_t v : l.GetDataValues()) walked.push_back(v);
  EXPECT_EQ(walked, (std::vector<int32_t>{0, 5, 0}));
  auto e = l.GetDataValues().GetEnumerator();
  EXPECT_THROW(e->GetCurrent(), EStringListError);  // before the first move
}
