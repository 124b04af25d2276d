/*
 * Tests a string list whose entries carry a string, an object and a counted interface. It covers
 * comparison modes, sorting and duplicates, change notifications, ownership of objects, and
 * copying. TRecorder attaches to a list both as its strings owner and as its event handler, and
 * writes both to one log, so a single comparison shows the order across the two channels. Where
 * setup would add entries of its own, the log is cleared or the recorder attached late.
 */
#include "common/containers/InterfaceCollections.StringList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"

namespace kv {
namespace {

// Records the owner calls and the events as short texts.
class TRecorder : public TInterfacedObject, public IStringsOwner {
 public:
  std::vector<std::string> Log;
  void NotifyChanged(TObject*) override { Log.push_back("changed"); }
  void NotifyChanging(TObject*) override { Log.push_back("changing"); }
  void NotifyPut(TObject*, int32_t Index, const String&) override { Log.push_back("put" + std::to_string(Index)); }
  void NotifyPutObject(TObject*, int32_t Index, TObject*) override { Log.push_back("putobject" + std::to_string(Index)); }
  void NotifyDelete(TObject*, int32_t Index) override { Log.push_back("delete" + std::to_string(Index)); }
  void NotifyClear(TObject*) override { Log.push_back("clear"); }
  // The lambdas capture `this` without counting a reference, so the recorder must outlive the
  // list's events. The tests declare it before the list, which makes it go last.
  void Watch(TIStringList& List) {
    List.SetStringsOwner(this);
    List.SetOnChange([this](TObject*) { Log.push_back("OnChange"); });
    List.SetOnChanging([this](TObject*) { Log.push_back("OnChanging"); });
  }
};

class TTracked : public TObject {
 public:
  explicit TTracked(int* AFreed) : Freed(AFreed) {}
  // Unlike the optional counters elsewhere, this one is required: the pointer is used without a
  // null check.
  ~TTracked() override { ++*Freed; }
  int* Freed;
};

class TItem : public TInterfacedObject {};

std::vector<String> Strings(const TIStringList& l) {
  std::vector<String> r;
  for (int32_t i = 0; i < l.GetCount(); ++i) r.push_back(l.Get(i));
  return r;
}

TEST(IStringList, CompareModes) {
  struct TCase {
    TStringOpsType Mode;
    bool SameCaseBlind;
  } cases[] = {{TStringOpsType::soCaseInsensitiveLocale, true},
               {TStringOpsType::soCaseSensitive, false},
               {TStringOpsType::soCaseInsensitive, true},
               {TStringOpsType::soCaseSensitiveLocale, false}};
  TIStringList list;
  EXPECT_EQ(list.GetStringOpsType(), TStringOpsType::soCaseInsensitiveLocale);
  list.Add(u"abc");
  for (const auto& c : cases) {
    // The mode changes on a list that is already filled, so it must take effect for stored strings
    // too, not just for later ones.
    list.SetStringOpsType(c.Mode);
    EXPECT_EQ(list.IndexOf(u"ABC") == 0, c.SameCaseBlind) << static_cast<int>(c.Mode);
    EXPECT_EQ(list.IndexOf(u"abc"), 0);
  }
}

TEST(IStringList, SortedDuplicateRules) {
  TIStringList list;
  list.SetSorted(true);
  list.Add(u"c");
  list.Add(u"a");
  // Add returns the place in sort order: b goes between a and c, at 1. The repeated b returns the
  // index of the existing entry and leaves the count at 3.
  EXPECT_EQ(list.Add(u"b"), 1);
  EXPECT_EQ(list.Add(u"b"), 1);  // ignored
  EXPECT_EQ(list.GetCount(), 3);
  list.SetDuplicates(TDuplicates::dupAccept);
  // Marks the first b so that it can be told from its twin. The new b takes index 1, and the
  // marked one is found at 2.
  auto keep = TIntf<IInterface>(new TItem());
  list.PutData(1, keep.Get());
  EXPECT_EQ(list.Add(u"b"), 1);  // before the existing one
  EXPECT_EQ(list.GetData(2), keep);
  list.SetDuplicates(TDuplicates::dupError);
  try {
    list.Add(u"a");
    FAIL();
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message(), u"String list does not allow duplicates");
  }
}

TEST(IStringList, OwnerIsToldBeforeFailingPutAndDelete) {
  TIntf<TRecorder> rec(new TRecorder());
  TIStringList list;
  list.Add(u"a");
  rec->Watch(list);
  list.SetSorted(true);
  rec->Log.clear();
  try {
    list.Put(0, u"x");
    FAIL();
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message(), u"Operation not allowed on sorted list");
  }
  EXPECT_THROW(list.Insert(0, u"x"), EStringListError);
  EXPECT_THROW(list.Delete(1), EStringListError);
  // Put and Delete reach the owner before their own checks fail, while the refused Insert leaves
  // no entry. No changing or changed call follows from a refused operation.
  EXPECT_EQ(rec->Log, (std::vector<std::string>{"put0", "delete1"}));
  // With the owner detached, this Clear only empties the list. Its events are still attached and
  // may log, which is why the log is cleared again before the call under test.
  list.SetStringsOwner(nullptr);
  list.Clear();
  rec->Watch(list);
  rec->Log.clear();
  list.Clear();  // empty: the clear callback only
  EXPECT_EQ(rec->Log, (std::vector<std::string>{"clear"}));
}

TEST(IStringList, UpdateBracketSendsOneChange) {
  TIntf<TRecorder> rec(new TRecorder());
  TIStringList list;
  rec->Watch(list);
  list.BeginUpdate();
  list.Add(u"a");
  list.Add(u"b");
  list.Add(u"c");
  EXPECT_TRUE(rec->Log.empty());
  list.EndUpdate();
  // Three adds inside the bracket end in one changed call, owner first and then the event. No
  // changing call is sent at all.
  EXPECT_EQ(rec->Log, (std::vector<std::string>{"changed", "OnChange"}));
}

TEST(IStringList, ModeChangeResortsWithOneChangePair) {
  TIntf<TRecorder> rec(new TRecorder());
  TIStringList list;
  list.SetStringOpsType(TStringOpsType::soCaseSensitive);
  list.Add(u"b");
  list.Add(u"A");
  list.Add(u"a");
  list.SetSorted(true);
  // Case-sensitive order puts the capital first: A, a, b.
  EXPECT_EQ(Strings(list), (std::vector<String>{u"A", u"a", u"b"}));
  rec->Watch(list);
  list.SetStringOpsType(TStringOpsType::soCaseInsensitive);
  EXPECT_EQ(rec->Log, (std::vector<std::string>{"changing", "OnChanging", "changed", "OnChange"}));
  // Without case, A and a are equal and either may come first, so index 0 is compared by text and
  // only b has a fixed place.
  EXPECT_EQ(CompareText(list.Get(0), u"a"), 0);
  EXPECT_EQ(list.Get(2), u"b");
}

TEST(IStringList, ObjectsFreedAsTheFlagSays) {
  int freed = 0;
  {
    TIStringList list;
    list.SetFreeObjects(true);
    // The list owns these five. Replacing one brings the counter to 1, Delete to 2, and Clear
    // frees the other four for 6. The object added afterwards goes with the list and makes 7.
    for (int i = 0; i < 5; ++i) list.AddObject(u"s", new TTracked(&freed));
    auto intf = TIntf<IInterface>(new TItem());
    list.PutData(0, intf.Get());
    TObject* same = list.GetObject(0);
    list.PutObject(0, same);  // the object already stored: nothing freed
    EXPECT_EQ(freed, 0);
    list.PutObject(0, new TTracked(&freed));
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(list.GetData(0), intf);  // the interface stays
    list.Delete(1);
    EXPECT_EQ(freed, 2);
    list.Clear();
    EXPECT_EQ(freed, 6);
    list.AddObject(u"t", new TTracked(&freed));
  }
  EXPECT_EQ(freed, 7);
  // Lives on the stack, so a list with the default flag must not delete it, neither in Delete nor
  // in its destructor. Its own destructor adds to `freed` after the last check, which is why
  // `freed` is declared earlier.
  TTracked kept(&freed);
  {
    TIStringList list;
    list.AddObject(u"s", &kept);
    list.Delete(0);
    list.AddObject(u"s", &kept);
  }
  EXPECT_EQ(freed, 7);
}

TEST(IStringList, ForEachVisitsAcceptedItemsFromTheLast) {
  TIStringList list;
  for (auto s : {u"x1", u"y", u"x2", u"x3"}) list.Add(s);
  std::vector<String> seen;
  // The first callable receives the accepted items and the second decides which are accepted.
  // Going from the end, x3 and x2 pass, y is skipped and x1 comes last.
  list.ForEach(TForEachObjectMethod([&](TObject*, int32_t, const String& s, TObject*, int32_t) { seen.push_back(s); }),
               TForEachFilterMethod([](TObject*, int32_t, const String& s, TObject*, int32_t) { return s[0] == u'x'; }));
  EXPECT_EQ(seen, (std::vector<String>{u"x3", u"x2", u"x1"}));
}

TEST(IStringList, IndexOfDataAndCapacity) {
  TIStringList list;
  auto a = TIntf<IInterface>(new TItem());
  list.Add(u"p");
  list.Add(u"q");
  list.PutData(0, a.Get());
  // Null is a value that can be searched for: it finds the first entry without an interface, here
  // q at 1.
  EXPECT_EQ(list.IndexOfData(nullptr), 1);
  EXPECT_EQ(list.IndexOfData(a.Get()), 0);
  try {
    // A capacity below the count is refused instead of cutting the list, so both entries remain.
    list.SetCapacity(1);
    FAIL();
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message(), u"List capacity out of bounds (1)");
  }
  EXPECT_EQ(list.GetCount(), 2);
}

TEST(IStringList, AssignCopiesWholeItemsEvenIntoASortedList) {
  TIStringList source;
  TObject o1, o2;
  auto i1 = TIntf<IInterface>(new TItem()), i2 = TIntf<IInterface>(new TItem());
  source.SetStringOpsType(TStringOpsType::soCaseSensitive);
  source.AddObject(u"zeta", &o1);
  source.PutData(0, i1.Get());
  source.AddObject(u"alpha", &o2);
  source.PutData(1, i2.Get());

  TIStringList target;
  target.SetSorted(true);
  // The target takes over the source's comparison mode but stays sorted, so zeta, alpha arrives as
  // alpha, zeta. String, object and interface must move as one entry; sorting strings alone would
  // pair alpha with i1.
  target.Assign(&source);
  EXPECT_EQ(target.GetStringOpsType(), TStringOpsType::soCaseSensitive);
  ASSERT_EQ(Strings(target), (std::vector<String>{u"alpha", u"zeta"}));
  EXPECT_EQ(target.GetObject(0), &o2);
  EXPECT_EQ(target.GetData(0), i2);  // each interface stays with its own string
  EXPECT_EQ(target.GetData(1), i1);

  TIStringList plain;
  plain.Assign(&source);
  // An unsorted target keeps the order of the source.
  EXPECT_EQ(plain.Get(0), u"zeta");
  EXPECT_EQ(plain.GetData(0), i1);
  // Emptying the target before copying would lose the data here, as source and target are the same
  // list.
  plain.Assign(&plain);  // self-assignment keeps everything
  EXPECT_EQ(plain.GetCount(), 2);
  EXPECT_EQ(plain.GetData(1), i2);
}

TEST(IStringList, CustomSortAndAssignFromAPlatformList) {
  TIStringList list;
  for (auto s : {u"ccc", u"a", u"bb"}) list.Add(s);
  // The callback gets indexes, not strings, and has to look them up in the list passed to it. The
  // sizes are made signed before subtracting, so length 1 against 3 gives -2 and sorts first.
  list.CustomSort([](TStrings* l, int32_t i, int32_t j) {
    return static_cast<int32_t>(l->Get(i).size()) - static_cast<int32_t>(l->Get(j).size());
  });
  EXPECT_EQ(Strings(list), (std::vector<String>{u"a", u"bb", u"ccc"}));

  TStringList platform;
  platform.Add(u"b");
  platform.Add(u"a");
  platform.SetSorted(true);
  TIStringList sorted;
  sorted.SetSorted(true);
  // A platform string list is accepted as a source too, and the target remains sorted after the
  // copy.
  sorted.Assign(&platform);
  EXPECT_EQ(Strings(sorted), (std::vector<String>{u"a", u"b"}));
  EXPECT_TRUE(sorted.GetSorted());
}

}  // namespace
}  // namespace kv
