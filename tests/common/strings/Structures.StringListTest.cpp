// The item string list TGStringList.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/strings/Structures.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"

using namespace kv;

namespace {

using TLog = std::vector<std::string>;

// Turns every code unit from 0x80 up into '?', so a failure message stays plain ASCII; "á" prints
// as "?".
std::string Narrow(const String& S) {
  std::string result;
  for (char16_t c : S) result += c < 0x80 ? static_cast<char>(c) : '?';
  return result;
}

// Copies the list through Get in index order, so a single comparison checks the count, the strings
// and their order.
std::vector<String> Strings(const TStrings& List) {
  std::vector<String> result;
  for (int32_t i = 0; i < List.GetCount(); ++i) result.push_back(List.Get(i));
  return result;
}

// Logs each owner call as text. The tests point the list's events and the tracked objects at the
// same log, so one comparison also shows how these calls interleave. The log is held by reference
// and has to outlive the owner.
class TRecordingOwner : public TInterfacedObject, public IStringsOwner {
 public:
  explicit TRecordingOwner(TLog& Log) : FLog(Log) {}
  void NotifyChanged(TObject*) override { FLog.push_back("Changed"); }
  void NotifyChanging(TObject*) override { FLog.push_back("Changing"); }
  void NotifyPut(TObject*, int32_t Index, const String&) override { FLog.push_back("Put " + std::to_string(Index)); }
  void NotifyPutObject(TObject*, int32_t Index, TObject*) override {
    FLog.push_back("PutObject " + std::to_string(Index));
  }
  void NotifyDelete(TObject*, int32_t Index) override { FLog.push_back("Delete " + std::to_string(Index)); }
  void NotifyClear(TObject*) override { FLog.push_back("Clear"); }

 private:
  TLog& FLog;
};

// Logs its name when freed, which makes ownership visible. Tests declare the log before the list,
// because a list that still owns such objects frees them at the end of the test and they write to
// the log then.
class TTracked : public TObject {
 public:
  TTracked(TLog& Log, std::string Name) : FLog(Log), FName(std::move(Name)) {}
  ~TTracked() override { FLog.push_back("free " + FName); }

 private:
  TLog& FLog;
  std::string FName;
};

// Pins the user locale for the locale-aware modes and restores it afterwards.
class GStringList : public ::testing::Test {
 protected:
  void SetUp() override {
    FSaved = UserLocale();
    SetUserLocale(u"en-US");
  }
  void TearDown() override { SetUserLocale(FSaved); }

 private:
  // The locale found at SetUp. It is put back even when a test fails, so the pinned one does not
  // leak into other tests.
  String FSaved;
};

struct TModeCase {
  TStringOpsType Mode;
  std::vector<String> Sorted;  // "a", "A", "á", "b" added to a sorted dupIgnore list
  int32_t IndexOfUpperA;       // IndexOf("A") in an unsorted list of "a", "á", "A"
};

}  // namespace

// Runs the same four strings through each mode, once sorted and once unsorted. The ordinal modes
// place "á" (0xE1) after "b" (0x62), while the locale modes place it next to "a". The modes that
// ignore case drop "A" as a duplicate of "a", which leaves three strings; no mode treats "á" as
// equal to "a".
TEST_F(GStringList, CompareModesOrderAndMatchCaseAndAccents) {
  const TModeCase cases[] = {
      {TStringOpsType::soCaseSensitive, {u"A", u"a", u"b", u"\u00e1"}, 2},
      {TStringOpsType::soCaseInsensitive, {u"a", u"b", u"\u00e1"}, 0},
      {TStringOpsType::soCaseSensitiveLocale, {u"a", u"A", u"\u00e1", u"b"}, 2},
      {TStringOpsType::soCaseInsensitiveLocale, {u"a", u"\u00e1", u"b"}, 0},
  };
  for (const TModeCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Mode));
    TGStringList sorted;
    sorted.SetStringOpsType(c.Mode);
    sorted.SetSorted(true);
    for (const char16_t* s : {u"a", u"A", u"\u00e1", u"b"}) sorted.Add(s);
    EXPECT_EQ(Strings(sorted), c.Sorted);
    // Looks each kept string up through the sorted search, which succeeds only if the search uses
    // the same comparison that placed the items.
    for (const String& s : c.Sorted) EXPECT_GE(sorted.IndexOf(s), 0);

    TGStringList unsorted;
    unsorted.SetStringOpsType(c.Mode);
    for (const char16_t* s : {u"a", u"\u00e1", u"A"}) unsorted.Add(s);
    // With case ignored the scan stops at "a", index 0. With case respected it passes "a" and "á"
    // and reaches index 2.
    EXPECT_EQ(unsorted.IndexOf(u"A"), c.IndexOfUpperA);
    EXPECT_EQ(unsorted.IndexOf(u"B"), -1);
  }
}

// Covers the three duplicate settings on sorted lists. The mode decides what counts as a
// duplicate, so the same string can be refused under one mode and accepted under another.
TEST_F(GStringList, DuplicatesPerMode) {
  // The default mode ignores case: "a" finds "A" and adds nothing.
  TGStringList list;
  list.SetSorted(true);
  EXPECT_EQ(list.Add(u"b"), 0);
  EXPECT_EQ(list.Add(u"A"), 0);
  EXPECT_EQ(list.Add(u"a"), 0);
  EXPECT_EQ(Strings(list), (std::vector<String>{u"A", u"b"}));

  // The setting acts on later additions. "B" equals the stored "b" while case is ignored, so the
  // next Add raises.
  list.SetDuplicates(TDuplicates::dupError);
  try {
    list.Add(u"B");
    // Reached only when Add did not raise; without it a missing exception would pass unnoticed.
    ADD_FAILURE() << "no exception";
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message(), u"String list does not allow duplicates");
  }
  list.SetStringOpsType(TStringOpsType::soCaseSensitive);
  EXPECT_EQ(list.Add(u"B"), 1);  // ordinal: no longer a duplicate, and "A" < "B" < "b"
  EXPECT_EQ(Strings(list), (std::vector<String>{u"A", u"B", u"b"}));

  // dupAccept adds before the equal items, and Find goes to the first of them.
  TGStringList accept;
  accept.SetStringOpsType(TStringOpsType::soCaseInsensitive);
  accept.SetSorted(true);
  accept.SetDuplicates(TDuplicates::dupAccept);
  // Equal strings go in at the index where the first match stands: "a", "x" becomes "a", "X", "x",
  // and the last "x" then lands at 1 in front of "X".
  for (const char16_t* s : {u"x", u"a", u"X", u"x"}) accept.Add(s);
  EXPECT_EQ(Strings(accept), (std::vector<String>{u"a", u"x", u"X", u"x"}));
  int32_t index = -1;
  EXPECT_TRUE(accept.Find(u"X", index));
  EXPECT_EQ(index, 1);
  // A failed Find still sets the index, to the place where the string would go: "m" belongs
  // between "a" at 0 and "x" at 1.
  EXPECT_FALSE(accept.Find(u"m", index));
  EXPECT_EQ(index, 1);
}

// A new mode invalidates the order of a sorted list, so the switch has to sort again. Ordinal
// order puts "C" (0x43) before "a" (0x61); with case ignored it goes last.
TEST_F(GStringList, ModeSwitchResortsWithOneChangePair) {
  TLog log;
  TRecordingOwner owner(log);
  TGStringList list;
  list.SetStringOpsType(TStringOpsType::soCaseSensitive);
  list.SetSorted(true);
  for (const char16_t* s : {u"b", u"C", u"a"}) list.Add(s);
  ASSERT_EQ(Strings(list), (std::vector<String>{u"C", u"a", u"b"}));
  // The owner and events are attached only after the additions, so the log holds nothing but the
  // mode switch. The owner is told before the matching event in both halves of the pair.
  list.SetStringsOwner(&owner);
  list.SetOnChange([&](TObject*) { log.push_back("OnChange"); });
  list.SetOnChanging([&](TObject*) { log.push_back("OnChanging"); });
  list.SetStringOpsType(TStringOpsType::soCaseInsensitive);
  EXPECT_EQ(Strings(list), (std::vector<String>{u"a", u"b", u"C"}));
  EXPECT_EQ(log, (TLog{"Changing", "OnChanging", "Changed", "OnChange"}));
  // An unsorted list only changes its comparison.
  log.clear();
  list.SetSorted(false);
  list.SetStringOpsType(TStringOpsType::soCaseSensitive);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(Strings(list), (std::vector<String>{u"a", u"b", u"C"}));
}

// The list grows by 4 up to a capacity of 8, by 16 from 12 to 60, and by a quarter, rounded down,
// beyond that: 76 + 19 = 95, then 95 + 23 = 118.
TEST_F(GStringList, CapacityGrowsInSteps) {
  TGStringList list;
  EXPECT_EQ(list.GetCapacity(), 0);
  // Each item count is one more than the capacity before it, so each check falls on the very
  // addition that forces growth.
  const std::pair<int32_t, int32_t> steps[] = {{1, 4}, {5, 8}, {9, 12}, {13, 28}, {29, 44},
                                               {45, 60}, {61, 76}, {77, 95}, {96, 118}};
  int32_t count = 0;
  for (const auto& [items, capacity] : steps) {
    while (count < items) list.Add(String(1, static_cast<char16_t>(u'a' + count++ % 26)));
    EXPECT_EQ(list.GetCapacity(), capacity) << items << " items";
  }
  // The capacity never drops below the count.
  EXPECT_THROW(list.SetCapacity(95), EStringListError);
  // The refused capacity of 95 left all 96 items in place.
  EXPECT_EQ(list.GetCount(), 96);
  list.SetCapacity(200);
  EXPECT_EQ(list.GetCapacity(), 200);
  // Clear gives the storage back as well as the items, so growth starts from 0 again.
  list.Clear();
  EXPECT_EQ(list.GetCapacity(), 0);
}

// Follows the order of owner calls and events through plain changes, refused changes and a batch.
// OnChanging is left unset, so "Changing" appears here only as the owner's call.
TEST_F(GStringList, NotificationsAndTheirOrder) {
  TLog log;
  TRecordingOwner owner(log);
  TGStringList list;
  list.SetStringsOwner(&owner);
  list.SetOnChange([&](TObject*) { log.push_back("OnChange"); });
  // Clear on an empty list tells the owner and fires nothing.
  list.Clear();
  EXPECT_EQ(log, (TLog{"Clear"}));
  log.clear();
  list.Add(u"a");
  EXPECT_EQ(log, (TLog{"Changing", "Changed", "OnChange"}));
  log.clear();
  // The owner hears of Put, PutObject and Delete before their checks.
  EXPECT_THROW(list.Delete(4), EStringListError);
  EXPECT_THROW(list.PutObject(-1, nullptr), EStringListError);
  // Sorting makes both Put and Insert illegal. Put is logged before it is refused, Insert leaves
  // no trace, and turning sorting on for a single item logs nothing either.
  list.SetSorted(true);
  EXPECT_THROW(list.Put(0, u"b"), EStringListError);
  EXPECT_THROW(list.Insert(0, u"b"), EStringListError);
  EXPECT_EQ(log, (TLog{"Delete 4", "PutObject -1", "Put 0"}));
  // A batch tells nobody until it closes, then once.
  log.clear();
  // "b" is placed after "a", then "a" is deleted. The deletion is told at once even inside the
  // batch; only the change notice waits for the close, and no "Changing" is sent.
  list.BeginUpdate();
  list.Add(u"b");
  list.Delete(0);
  list.EndUpdate();
  EXPECT_EQ(log, (TLog{"Delete 0", "Changed", "OnChange"}));
  try {
    // One item is left after the batch, so index 1 is the first one out of range, and the message
    // carries it.
    list.Get(1);
    ADD_FAILURE() << "no exception";
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message(), u"List index out of bounds (1)");
  }
}

// Each item frees its data first and its object second. Clear walks from the first item to the
// last and keeps that order within each item.
TEST_F(GStringList, OwnedDataGoesBeforeItsObject) {
  TLog log;
  TGStringList list;
  list.SetFreeObjects(true);
  list.SetFreeData(true);
  list.AddObject(u"a", new TTracked(log, "object a"), new TTracked(log, "data a"));
  list.AddObject(u"b", new TTracked(log, "object b"), new TTracked(log, "data b"));
  list.AddObject(u"c", new TTracked(log, "object c"), new TTracked(log, "data c"));
  list.Delete(1);
  EXPECT_EQ(log, (TLog{"free data b", "free object b"}));
  log.clear();
  list.Clear();
  EXPECT_EQ(log, (TLog{"free data a", "free object a", "free data c", "free object c"}));

  // Only the flags that are set own anything.
  log.clear();
  // These live on the stack, so the list must not free the object. FreeObjects is turned off
  // before it is added, and the item is deleted before the object goes out of scope.
  TTracked object(log, "object"), data(log, "data");
  list.SetFreeObjects(false);
  list.AddObject(u"x", &object, new TTracked(log, "owned data"));
  list.Delete(0);
  EXPECT_EQ(log, (TLog{"free owned data"}));
}

// Owned pointers are freed only when a different pointer takes their place; freeing on every Put
// would destroy an object that the item still holds.
TEST_F(GStringList, ReplacingObjectsAndData) {
  TLog log;
  TGStringList list;
  list.SetFreeObjects(true);
  list.SetFreeData(true);
  auto* first = new TTracked(log, "first");
  auto* data = new TTracked(log, "data");
  // Duplicates are looked for only in a sorted list, so the later "K" can match "k" only because
  // of this.
  list.SetSorted(true);
  list.AddObject(u"k", first, data);
  // The same object and data again: nothing is freed.
  list.PutObject(0, first);
  list.PutData(0, data);
  EXPECT_TRUE(log.empty());
  // dupIgnore: adding an equal string replaces the item's object and data.
  EXPECT_EQ(list.AddObject(u"K", new TTracked(log, "second"), new TTracked(log, "data 2")), 0);
  EXPECT_EQ(list.GetCount(), 1);
  // A replacement frees the old object before the old data, the reverse of what Delete does.
  EXPECT_EQ(log, (TLog{"free first", "free data"}));
  // The lookup compares pointers. Null is not found because the only item has data.
  EXPECT_EQ(list.IndexOfData(list.GetData(0)), 0);
  EXPECT_EQ(list.IndexOfData(nullptr), -1);
}

// The list owns its objects and data, so a Move built on an ordinary delete and insert would free
// them and show up in the log.
TEST_F(GStringList, MoveAndExchangeKeepWholeItems) {
  TLog log;
  TGStringList list;
  list.SetFreeObjects(true);
  list.SetFreeData(true);
  for (const char* s : {"a", "b", "c"})
    list.AddObject(String(s, s + 1), new TTracked(log, std::string("o") + s), new TTracked(log, std::string("d") + s));
  TObject* const objectA = list.GetObject(0);
  TObject* const dataA = list.GetData(0);
  // The target index counts after the item has been taken out: "a" leaves "b", "c" and goes in at
  // 2, the end.
  list.Move(0, 2);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(Strings(list), (std::vector<String>{u"b", u"c", u"a"}));
  EXPECT_EQ(list.GetObject(2), objectA);
  EXPECT_EQ(list.GetData(2), dataA);
  // Swaps "b" and "a" with everything attached to them, giving "a", "c", "b".
  list.Exchange(0, 2);
  EXPECT_EQ(list.GetObject(0), objectA);
  EXPECT_EQ(list.GetData(0), dataA);
  // Exchange is allowed on a sorted list; Move is not.
  list.SetSorted(true);
  // Leaves "b", "a", "c" in a list still marked as sorted, so a caller can break the order this
  // way.
  list.Exchange(0, 1);
  EXPECT_THROW(list.Move(0, 1), EStringListError);
  // The refused Move raised before taking anything out.
  EXPECT_EQ(list.GetCount(), 3);
  EXPECT_TRUE(log.empty());
}

// A copy can inherit the sorted flag from a list ordered by another comparison. Searching such a
// copy would miss strings, so Assign has to restore the order under its own mode.
TEST_F(GStringList, AssignFromAPlatformListResortsUnderThisListsMode) {
  TStringList source;  // sorted by the user locale, letter case ignored
  source.SetSorted(true);
  for (const char16_t* s : {u"c", u"B", u"a"}) source.Add(s);
  ASSERT_EQ(Strings(source), (std::vector<String>{u"a", u"B", u"c"}));

  // Same order under this list's mode: kept as it is.
  TGStringList same;
  same.Assign(&source);
  EXPECT_TRUE(same.GetSorted());
  EXPECT_EQ(Strings(same), Strings(source));
  EXPECT_EQ(same.GetStringOpsType(), TStringOpsType::soCaseInsensitiveLocale);

  // Ordinal order puts "B" first: the copy is sorted again, so every string is found and an
  // addition lands in place.
  TLog log;
  TRecordingOwner owner(log);
  TGStringList list;
  list.SetStringOpsType(TStringOpsType::soCaseSensitive);
  list.SetStringsOwner(&owner);
  list.Assign(&source);
  EXPECT_TRUE(list.GetSorted());
  // Sorted and Duplicates come from the source, while the mode stays the list's own.
  EXPECT_EQ(list.GetDuplicates(), TDuplicates::dupIgnore);
  EXPECT_EQ(list.GetStringOpsType(), TStringOpsType::soCaseSensitive);
  EXPECT_EQ(Strings(list), (std::vector<String>{u"B", u"a", u"c"}));
  for (const char16_t* s : {u"a", u"B", u"c"}) EXPECT_GE(list.IndexOf(s), 0) << Narrow(s);
  // Ordinal order puts "C" (0x43) between "B" (0x42) and "a" (0x61), so it lands at 1.
  EXPECT_EQ(list.Add(u"C"), 1);
  EXPECT_EQ(log.back(), "Changed");
  // The second sort is part of the assign and adds no notice of its own.
  EXPECT_EQ(std::count(log.begin(), log.end(), "Changed"), 2);  // the assign's, then the add's
}

// Between two item lists Assign also carries the data pointers, the mode and the capacity. No
// ownership flag is set, so both lists merely borrow the stack objects.
TEST_F(GStringList, AssignAndAddStringsFromAnItemList) {
  TObject o1, o2;
  TGStringList source;
  source.SetStringOpsType(TStringOpsType::soCaseSensitive);
  source.AddObject(u"y", &o1, &o2);
  // The objects are crossed over between the two items, so a string that got separated from its
  // object or data would be noticed.
  source.AddObject(u"x", &o2, &o1);
  source.SetSorted(true);
  source.SetDuplicates(TDuplicates::dupAccept);

  TGStringList copy;
  copy.Add(u"old");
  copy.Assign(&source);
  EXPECT_EQ(Strings(copy), (std::vector<String>{u"x", u"y"}));
  EXPECT_EQ(copy.GetObject(0), &o2);
  EXPECT_EQ(copy.GetData(0), &o1);
  EXPECT_TRUE(copy.GetSorted());
  EXPECT_EQ(copy.GetDuplicates(), TDuplicates::dupAccept);
  EXPECT_EQ(copy.GetStringOpsType(), TStringOpsType::soCaseSensitive);
  EXPECT_EQ(copy.GetCapacity(), source.GetCapacity());

  // A sorted source rearranged through Exchange is sorted again in the copy.
  source.Exchange(0, 1);
  copy.Assign(&source);
  EXPECT_EQ(Strings(copy), (std::vector<String>{u"x", u"y"}));

  // Into an unsorted list: whole items appended, the capacity just the combined count.
  TGStringList target;
  for (const char16_t* s : {u"a", u"b", u"c"}) target.Add(s);
  target.AddStrings(&source);
  EXPECT_EQ(Strings(target), (std::vector<String>{u"a", u"b", u"c", u"y", u"x"}));
  EXPECT_EQ(target.GetData(3), &o2);
  // 3 + 2 = 5 with no spare room, so the next addition grows by the usual 4 to 9.
  EXPECT_EQ(target.GetCapacity(), 5);
  target.Add(u"d");
  EXPECT_EQ(target.GetCapacity(), 9);
  // Adding a list to itself doubles it.
  target.AddStrings(&target);
  // 6 + 6 = 12: the number of items to copy must be settled before the list starts to grow.
  EXPECT_EQ(target.GetCount(), 12);
  EXPECT_EQ(target.Get(11), u"d");

  // Into a sorted list: item by item, placed and subject to Duplicates.
  TGStringList sorted;
  sorted.SetSorted(true);
  sorted.Add(u"Y");
  sorted.AddStrings(&source);
  // "y" matches "Y" with case ignored, so the stored spelling stays and the item takes over the
  // object of "y"; "x" is new and goes in front.
  EXPECT_EQ(Strings(sorted), (std::vector<String>{u"x", u"Y"}));
  EXPECT_EQ(sorted.GetObject(1), &o1);

  // Self-assignment changes nothing.
  copy.Assign(&copy);
  EXPECT_EQ(Strings(copy), (std::vector<String>{u"x", u"y"}));
  EXPECT_EQ(copy.GetObject(1), &o1);
}

// The fixed seed gives the same strings on every run. One to four letters out of six allow at most
// 6 + 36 + 216 + 1296 = 1554 different strings, so 2000 of them must contain repeats.
TEST_F(GStringList, SortOrdersLargeListsLikeTheComparison) {
  std::mt19937 random(20261217);
  for (TStringOpsType mode : {TStringOpsType::soCaseSensitive, TStringOpsType::soCaseInsensitiveLocale}) {
    TGStringList list;
    list.SetStringOpsType(mode);
    list.SetDuplicates(TDuplicates::dupAccept);
    std::vector<String> expected;
    for (int i = 0; i < 2000; ++i) {
      String s;
      for (int k = 0, n = 1 + static_cast<int>(random() % 4); k < n; ++k)
        s += static_cast<char16_t>(u"aAbBcC"[random() % 6]);
      list.Add(s);
      expected.push_back(s);
    }
    // The items were added unsorted, so this sorts all 2000 at once instead of placing them one by
    // one.
    list.SetSorted(true);
    const TCompareTextProc compare = StringOpsCompareProc(mode);
    for (int32_t i = 1; i < list.GetCount(); ++i) ASSERT_LE(compare(list.Get(i - 1), list.Get(i)), 0) << i;
    std::vector<String> got = Strings(list);
    // Sorting both sides by plain string order removes the effect of the mode; equality then
    // proves that no string was lost, doubled or altered.
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
    for (int i = 0; i < 50; ++i) {
      int32_t index;
      const String& probe = expected[random() % expected.size()];
      ASSERT_TRUE(list.Find(probe, index));
      EXPECT_EQ(compare(list.Get(index), probe), 0);
      // Among equal strings Find has to return the first, so the item before it must compare
      // lower.
      EXPECT_TRUE(index == 0 || compare(list.Get(index - 1), probe) < 0);
    }
  }
}

// The walk runs from the last index to the first, so deleting the current item does not shift
// those still to come. The filter skips "b", which stays.
TEST_F(GStringList, ForEachDeletingAsItGoes) {
  TLog log;
  TGStringList list;
  list.SetFreeObjects(true);
  for (const char* s : {"a", "b", "c", "d"}) list.AddObject(String(s, s + 1), new TTracked(log, s), nullptr);
  list.ForEach(
      TForEachObjectMethod([&](TObject* Sender, int32_t Index, const String&, TObject*, int32_t) {
        static_cast<TGStringList*>(Sender)->Delete(Index);
      }),
      TForEachFilterMethod([](TObject*, int32_t, const String& S, TObject*, int32_t) { return S != u"b"; }));
  EXPECT_EQ(Strings(list), (std::vector<String>{u"b"}));
  EXPECT_EQ(log, (TLog{"free d", "free c", "free a"}));
}
