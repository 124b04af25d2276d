// Capped string lists and the recent-files list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/strings/Structures.h"
#include "platform/rtl/Exceptions.h"

using namespace kv;

namespace {

std::vector<String> Strings(const TStrings& List) {
  std::vector<String> result;
  for (int32_t i = 0; i < List.GetCount(); ++i) result.push_back(List.Get(i));
  return result;
}

// Adds S and returns the message of the exception it raised ("" when none).
String AddError(TStrings& List, const String& S) {
  try {
    List.Add(S);
  } catch (const EStringListError& e) {
    return e.Message();
  }
  return String();
}

}  // namespace

TEST(MaxCountStrings, TheCapRefusesGrowthAndKeepsTheItems) {
  struct TCase {
    int32_t MaxCount;
    int32_t Accepted;
  };
  for (const TCase& c : {TCase{2, 2}, TCase{0, 0}, TCase{5, 5}, TCase{9, 9}}) {
    SCOPED_TRACE(c.MaxCount);
    TMaxCountStrings list;
    list.SetMaxCount(c.MaxCount);
    for (int32_t i = 0; i < c.Accepted; ++i) EXPECT_EQ(AddError(list, u"s" + String(1, u'a' + i)), u"");
    EXPECT_EQ(AddError(list, u"extra"), u"String List Max Count exceeded: " + String(1, u'0' + c.MaxCount));
    EXPECT_EQ(list.GetCount(), c.Accepted);
    EXPECT_EQ(list.IndexOf(u"extra"), -1);
  }
}

TEST(MaxCountStrings, SettingTheCap) {
  TMaxCountStrings list;
  EXPECT_EQ(list.GetMaxCount(), -1);
  list.SetMaxCount(-5);
  EXPECT_EQ(list.GetMaxCount(), -1);
  list.SetMaxCount(3);
  EXPECT_EQ(list.GetCapacity(), 3);
  list.SetMaxCount(-5);
  EXPECT_EQ(list.GetMaxCount(), 3);
  // -1 lifts the cap.
  list.SetMaxCount(-1);
  for (int i = 0; i < 20; ++i) list.Add(u"x");
  EXPECT_EQ(list.GetCount(), 20);

  // A cap below the count drops the last items and holds from then on.
  list.SetMaxCount(2);
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(AddError(list, u"y"), u"String List Max Count exceeded: 2");
  // A cap between the count and the capacity brings the capacity down to it.
  TMaxCountStrings roomy;
  roomy.SetCapacity(16);
  roomy.Add(u"a");
  roomy.SetMaxCount(2);
  EXPECT_EQ(roomy.GetCapacity(), 2);
  roomy.Add(u"b");
  EXPECT_EQ(AddError(roomy, u"c"), u"String List Max Count exceeded: 2");
}

TEST(RecentFiles, NewestFirst) {
  TRecentFiles files;
  EXPECT_EQ(files.GetMaxCount(), 4);
  EXPECT_EQ(files.GetCapacity(), 4);
  for (const char16_t* s : {u"a", u"b", u"c", u"d", u"e"}) EXPECT_EQ(files.Push(s), 0);
  EXPECT_EQ(Strings(files), (std::vector<String>{u"e", u"d", u"c", u"b"}));
  // A listed name moves to the front as it was stored.
  EXPECT_EQ(files.Push(u"B"), 0);
  EXPECT_EQ(Strings(files), (std::vector<String>{u"b", u"e", u"d", u"c"}));
  EXPECT_EQ(files.DeleteOldest(), u"c");
  EXPECT_EQ(files.GetCount(), 3);
}

TEST(RecentFiles, NewestLast) {
  TRecentFiles files;
  files.SetPushAtEnd(true);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(files.Push(String(1, u'a' + i)), i < 4 ? i : 3);
  EXPECT_EQ(Strings(files), (std::vector<String>{u"b", u"c", u"d", u"e"}));
  EXPECT_EQ(files.Push(u"C"), 3);
  EXPECT_EQ(Strings(files), (std::vector<String>{u"b", u"d", u"e", u"c"}));
  EXPECT_EQ(files.DeleteOldest(), u"b");
}

TEST(RecentFiles, LoweringTheCapDropsTheOldestAndPushKeepsRotating) {
  for (bool atEnd : {false, true}) {
    SCOPED_TRACE(atEnd ? "newest last" : "newest first");
    TRecentFiles files;
    files.SetPushAtEnd(atEnd);
    for (const char16_t* s : {u"a", u"b", u"c", u"d"}) files.Push(s);
    files.SetMaxCount(2);
    EXPECT_EQ(Strings(files), atEnd ? (std::vector<String>{u"c", u"d"}) : (std::vector<String>{u"d", u"c"}));
    for (const char16_t* s : {u"e", u"f", u"g"}) files.Push(s);
    EXPECT_EQ(Strings(files), atEnd ? (std::vector<String>{u"f", u"g"}) : (std::vector<String>{u"g", u"f"}));
    // Raising the cap again makes room for more.
    files.SetMaxCount(3);
    files.Push(u"h");
    EXPECT_EQ(files.GetCount(), 3);
  }
}

TEST(RecentFiles, EdgeCases) {
  TRecentFiles files;
  EXPECT_EQ(files.DeleteOldest(), u"");
  EXPECT_EQ(files.GetCount(), 0);
  // A cap of 0 holds nothing: the push raises and the list stays empty.
  files.SetMaxCount(0);
  EXPECT_THROW(files.Push(u"a"), EStringListError);
  EXPECT_EQ(files.GetCount(), 0);
  // Self-assignment changes nothing.
  files.SetMaxCount(4);
  files.Push(u"a");
  files.Push(u"b");
  files.Assign(&files);
  EXPECT_EQ(Strings(files), (std::vector<String>{u"b", u"a"}));
}
