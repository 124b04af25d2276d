// The owner-notifying string lists TWqnList and TWqnFreeList.
#include "common/strings/Structures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"

using namespace kv;

namespace {

using TLog = std::vector<std::string>;

// Keeps the low byte of each code unit, which is enough for the ASCII strings used here.
std::string Narrow(const String& S) { return std::string(S.begin(), S.end()); }

// Writes every owner call to a log, as "Changed", "Put 1 x", "Delete 2", ...
class TRecordingOwner : public TInterfacedObject, public IStringsOwner {
 public:
  explicit TRecordingOwner(TLog& Log) : FLog(Log) {}
  void NotifyChanged(TObject*) override { FLog.push_back("Changed"); }
  void NotifyChanging(TObject*) override { FLog.push_back("Changing"); }
  void NotifyPut(TObject*, int32_t Index, const String& S) override {
    FLog.push_back("Put " + std::to_string(Index) + " " + Narrow(S));
  }
  void NotifyPutObject(TObject*, int32_t Index, TObject*) override {
    FLog.push_back("PutObject " + std::to_string(Index));
  }
  void NotifyDelete(TObject*, int32_t Index) override { FLog.push_back("Delete " + std::to_string(Index)); }
  void NotifyClear(TObject*) override { FLog.push_back("Clear"); }

 private:
  TLog& FLog;
};

// An object that writes its name to a log when it is freed.
class TTracked : public TObject {
 public:
  TTracked(TLog& Log, std::string Name) : FLog(Log), FName(std::move(Name)) {}
  ~TTracked() override { FLog.push_back("free " + FName); }

 private:
  TLog& FLog;
  std::string FName;
};

// A list with an owner and both events writing to one log.
struct TWatchedList {
  // The order of the members matters: the owner binds to the log, and the list, declared last, is
  // destroyed first, so whatever it reports on its way out still finds a live owner and log.
  TLog Log;
  TRecordingOwner Owner{Log};
  TWqnList List;
  // The events capture this and the list keeps the owner's address, so an instance must stay where
  // it was built and not be copied or moved.
  TWatchedList() {
    List.SetStringsOwner(&Owner);
    List.SetOnChange([this](TObject*) { Log.push_back("OnChange"); });
    List.SetOnChanging([this](TObject*) { Log.push_back("OnChanging"); });
  }
};

}  // namespace

// Add works as a batch of its own, which sends no "Changing"; Insert sends the full pair. Code
// that must act before a change cannot count on hearing of an Add.
TEST(WqnList, AddIsOneBatchInsertIsChangingThenChanged) {
  TWatchedList w;
  w.List.Add(u"a");
  EXPECT_EQ(w.Log, (TLog{"Changed", "OnChange"}));
  w.Log.clear();
  w.List.Insert(0, u"b");
  EXPECT_EQ(w.Log, (TLog{"Changing", "OnChanging", "Changed", "OnChange"}));
  w.Log.clear();
  // Inside an outer batch an addition tells nobody until the batch closes.
  w.List.BeginUpdate();
  w.List.AddObject(u"c", nullptr);
  EXPECT_TRUE(w.Log.empty());
  w.List.EndUpdate();
  EXPECT_EQ(w.Log, (TLog{"Changed", "OnChange"}));
}

// Batches nest, and only the outermost close sends the change notice. Deletions are told at once
// with the index valid at that moment: 3 drops "d", 0 drops "a", and 1 then drops "c".
TEST(WqnList, BatchedDeletesAreToldThenOneChanged) {
  TWatchedList w;
  for (const char16_t* s : {u"a", u"b", u"c", u"d"}) w.List.Add(s);
  w.Log.clear();
  w.List.BeginUpdate();
  w.List.BeginUpdate();
  w.List.Delete(3);
  w.List.Delete(0);
  w.List.Delete(1);
  w.List.EndUpdate();
  EXPECT_EQ(w.Log, (TLog{"Delete 3", "Delete 0", "Delete 1"}));
  w.List.EndUpdate();
  EXPECT_EQ(w.Log, (TLog{"Delete 3", "Delete 0", "Delete 1", "Changed", "OnChange"}));
  EXPECT_EQ(w.List.GetCount(), 1);
  EXPECT_EQ(w.List.Get(0), u"b");
}

// The owner is called before the index and the sorted state are checked, so it can hear of a
// change that never happens and must not treat the call as proof.
TEST(WqnList, OwnerIsToldBeforeThePlatformRefuses) {
  TWatchedList w;
  w.List.Add(u"a");
  w.Log.clear();
  EXPECT_THROW(w.List.Delete(5), EStringListError);
  EXPECT_THROW(w.List.PutObject(-1, nullptr), EStringListError);
  w.List.SetSorted(true);
  EXPECT_THROW(w.List.Put(0, u"x"), EStringListError);
  // Clear reaches the owner ahead of the change pair, so the owner hears of it while the items are
  // still there.
  w.List.Clear();
  EXPECT_EQ(w.Log, (TLog{"Delete 5", "PutObject -1", "Put 0 x", "Clear", "Changing", "OnChanging", "Changed",
                         "OnChange"}));
}

// Unsorted, the search needs an exact match even though the list ignores case. Sorted, it uses the
// list's comparison, so "ALPHA" is found as well.
TEST(WqnList, IndexOfIsOrdinalUnsortedAndFindSorted) {
  TWqnList list;  // case-insensitive, as the platform list starts
  for (const char16_t* s : {u"beta", u"Alpha", u"alpha"}) list.Add(s);
  EXPECT_EQ(list.IndexOf(u"alpha"), 2);
  EXPECT_EQ(list.IndexOf(u"ALPHA"), -1);
  EXPECT_EQ(list.IndexOf(u"Beta"), -1);
  list.SetSorted(true);
  // "Alpha" and "alpha" are equal here and either may come first, so no exact index is expected.
  // "beta" follows both and must be at 2.
  EXPECT_GE(list.IndexOf(u"ALPHA"), 0);
  EXPECT_EQ(list.IndexOf(u"BETA"), 2);
  EXPECT_EQ(list.IndexOf(u"gamma"), -1);
}

namespace {

// Plain procedures reach their caller's state through Sender.
class TVisitList : public TWqnList {
 public:
  // Filled in the order of the calls, so it also shows the direction of the walk.
  std::vector<int32_t> Visited;
};

// Packs index and tag into one number: index 4 with tag 7 gives 407. The cast is valid only when
// the walked list is a TVisitList.
void RecordIndex(TObject* Sender, int32_t Index, const String&, TObject*, int32_t ATag) {
  static_cast<TVisitList*>(Sender)->Visited.push_back(Index * 100 + ATag);
}
bool EvenOnly(TObject*, int32_t Index, const String&, TObject*, int32_t) { return Index % 2 == 0; }

}  // namespace

TEST(WqnList, ForEachWalksBackwardsThroughTheFilter) {
  TVisitList list;
  for (const char16_t* s : {u"a", u"b", u"c", u"d", u"e"}) list.Add(s);
  // The filter lets indexes 4, 2 and 0 through, and the walk meets them in that order: 407, 207,
  // 7.
  list.ForEach(&RecordIndex, &EvenOnly, 7);
  EXPECT_EQ(list.Visited, (std::vector<int32_t>{407, 207, 7}));

  std::vector<String> strings;
  // The wrapper types select the overload that takes callable objects, which can capture local
  // state and need no tag.
  list.ForEach(TForEachObjectMethod([&](TObject* Sender, int32_t, const String& S, TObject*, int32_t) {
                 EXPECT_EQ(Sender, &list);
                 strings.push_back(S);
               }),
               TForEachFilterMethod([](TObject*, int32_t, const String& S, TObject*, int32_t) { return S != u"c"; }));
  EXPECT_EQ(strings, (std::vector<String>{u"e", u"d", u"b", u"a"}));

  // The cast picks the plain procedure overload, since a bare nullptr would not say which one is
  // meant.
  EXPECT_THROW(list.ForEach(TForEachObjectProc(nullptr)), EArgumentNilException);
}

// The callback may remove items the walk has not reached yet. Going backwards, the walk has to
// check its next index against the current count before it reads an item.
TEST(WqnList, ForEachSurvivesDeletionsDuringTheWalk) {
  TWqnList list;
  for (const char16_t* s : {u"a", u"b", u"c", u"d", u"e", u"f"}) list.Add(s);
  // Delete the item given, and on "d" also the two items below it.
  std::vector<String> seen;
  list.ForEach(TForEachObjectMethod([&](TObject*, int32_t Index, const String& S, TObject*, int32_t) {
    seen.push_back(S);
    list.Delete(Index);
    // S is read after its item has been deleted, so this callback depends on the string outliving
    // the item.
    if (S == u"d") {
      // At "d" the index is 3, so these remove "c" at 2 and "b" at 1; going downwards keeps the
      // second index right. Only "a" is left, and the walk skips to it at index 0.
      list.Delete(Index - 1);
      list.Delete(Index - 2);
    }
  }));
  EXPECT_EQ(seen, (std::vector<String>{u"f", u"e", u"d", u"a"}));
  EXPECT_EQ(list.GetCount(), 0);

  // A procedure that clears the whole list ends the walk.
  for (const char16_t* s : {u"a", u"b", u"c"}) list.Add(s);
  int calls = 0;
  list.ForEach(TForEachObjectMethod([&](TObject*, int32_t, const String&, TObject*, int32_t) {
    ++calls;
    list.Clear();
  }));
  EXPECT_EQ(calls, 1);
}

namespace {

// A sorted platform list that orders its strings backwards.
class TBackwardsList : public TStringList {
 public:
  // Negating the result reverses the order in which the list places its strings: "c", "b", "a".
  int32_t CompareStrings(const String& S1, const String& S2) const override { return -CompareStr(S1, S2); }
};

std::vector<String> Strings(const TStrings& List) {
  std::vector<String> result;
  for (int32_t i = 0; i < List.GetCount(); ++i) result.push_back(List.Get(i));
  return result;
}

}  // namespace

// Assign keeps a sorted source's order if it also holds under this list's comparison and sorts
// again if not. Otherwise the binary search would miss strings and additions would land in the
// wrong place.
TEST(WqnList, AssignFromASortedListKeepsOrderAndFindsEveryString) {
  TStringList source;
  source.SetCaseSensitive(true);
  source.SetSorted(true);
  for (const char16_t* s : {u"b", u"C", u"a"}) source.Add(s);

  TWatchedList w;
  w.List.SetSorted(true);
  w.List.Add(u"old");
  w.Log.clear();
  w.List.Assign(&source);
  EXPECT_EQ(Strings(w.List), Strings(source));
  EXPECT_TRUE(w.List.GetSorted());
  // The old content goes and the new arrives in one batch: one clear, one change and no
  // "Changing".
  EXPECT_EQ(w.Log, (TLog{"Clear", "Changed", "OnChange"}));

  // A source sorted by another comparison: the copy is sorted again under this list's own.
  TBackwardsList backwards;
  backwards.SetSorted(true);
  for (const char16_t* s : {u"a", u"c", u"b"}) backwards.Add(s);
  ASSERT_EQ(Strings(backwards), (std::vector<String>{u"c", u"b", u"a"}));
  w.List.Assign(&backwards);
  EXPECT_TRUE(w.List.GetSorted());
  EXPECT_EQ(Strings(w.List), (std::vector<String>{u"a", u"b", u"c"}));
  for (const char16_t* s : {u"a", u"b", u"c"}) EXPECT_GE(w.List.IndexOf(s), 0) << Narrow(s);
  // Lands between "b" at 1 and "c", which shows that additions follow this list's order and not
  // the backwards one.
  EXPECT_EQ(w.List.Add(u"bb"), 2);

  // Assigning a list to itself changes nothing and tells nobody.
  w.Log.clear();
  w.List.Assign(&w.List);
  EXPECT_EQ(Strings(w.List), (std::vector<String>{u"a", u"b", u"bb", u"c"}));
  EXPECT_TRUE(w.Log.empty());
}

// Objects are freed from the last item to the first, each right after the owner hears of its
// deletion, so the owner can still look at the object during that call.
TEST(WqnFreeList, ClearFreesNotifiesAndEmpties) {
  TLog log;
  TRecordingOwner owner(log);
  // FreeMembers is on from the start, so objects added here belong to the list unless it is turned
  // off.
  TWqnFreeList list;
  list.SetStringsOwner(&owner);
  for (const char* s : {"a", "b", "c"}) list.AddObject(String(s, s + 1), new TTracked(log, s));
  log.clear();
  list.Clear();
  EXPECT_EQ(log, (TLog{"Delete 2", "free c", "Delete 1", "free b", "Delete 0", "free a", "Clear", "Changed"}));
  EXPECT_EQ(list.GetCount(), 0);

  // Without FreeMembers nothing is freed; the owner still hears of the clear.
  TTracked kept(log, "kept");
  // Has to come before the clear, because the object is on the stack and must not be freed by the
  // list.
  list.SetFreeMembers(false);
  list.AddObject(u"k", &kept);
  log.clear();
  list.Clear();
  EXPECT_EQ(log, (TLog{"Clear", "Changed"}));
}

// An object is freed when its item is deleted or when another object replaces it, and putting the
// same one back leaves it alone. "c" survives the refused Delete and goes with the list.
TEST(WqnFreeList, ReplacingAndDeletingFreeOnlyWhatIsDropped) {
  TLog log;
  TWqnFreeList list;
  auto* a = new TTracked(log, "a");
  list.AddObject(u"x", a);
  list.PutObject(0, a);  // the object already there: nothing freed
  EXPECT_TRUE(log.empty());
  list.PutObject(0, new TTracked(log, "b"));
  EXPECT_EQ(log, (TLog{"free a"}));
  list.AddObject(u"y", new TTracked(log, "c"));
  list.Delete(0);
  EXPECT_EQ(log, (TLog{"free a", "free b"}));
  EXPECT_THROW(list.Delete(3), EStringListError);
  // The destructor frees what is left and still tells the owner.
  TRecordingOwner owner(log);
  {
    // The inner block ends this list's life before the check. The owner is declared outside it
    // because the destructor still calls the owner.
    TWqnFreeList dying;
    dying.SetStringsOwner(&owner);
    dying.AddObject(u"z", new TTracked(log, "z"));
    // Drops the notices of the addition, leaving only what the destructor causes.
    log.clear();
  }
  EXPECT_EQ(log, (TLog{"Delete 0", "free z", "Clear", "Changed"}));
}

namespace {

// An interfaced owner that owns its list, as containers built on these lists do.
class TListHolder : public TInterfacedObject, public IStringsOwner {
 public:
  // Passes itself to the list as a plain owner. The flag is held by reference and must outlive the
  // holder, because the destructor sets it.
  explicit TListHolder(bool& Freed) : FFreed(Freed) {
    FList = std::make_unique<TWqnFreeList>();
    FList->SetStringsOwner(this);
  }
  ~TListHolder() override {
    // The list is a member and is destroyed after this body has run. Its destructor notifies its
    // owner, which would by then be a half-destroyed holder, so the link is cut first.
    FList->SetStringsOwner(nullptr);
    FFreed = true;
  }
  TWqnFreeList& List() { return *FList; }
  void NotifyChanged(TObject*) override { ++Changes; }
  void NotifyChanging(TObject*) override {}
  void NotifyPut(TObject*, int32_t, const String&) override {}
  void NotifyPutObject(TObject*, int32_t, TObject*) override {}
  void NotifyDelete(TObject*, int32_t) override {}
  void NotifyClear(TObject*) override {}
  int Changes = 0;

 private:
  bool& FFreed;
  std::unique_ptr<TWqnFreeList> FList;
};

}  // namespace

// Holder and list point at each other. If the list counted its reference, the count would never
// reach zero and neither would be freed.
TEST(WqnFreeList, AnOwnerThatOwnsItsListIsFreedWithItsLastReference) {
  bool freed = false;
  TLog log;
  {
    TIntf<TListHolder> holder = NewIntf<TListHolder>(freed);
    TListHolder* h = holder.Get();
    h->List().AddObject(u"a", new TTracked(log, "a"));
    // The addition is one batch, so it reaches the holder as a single change.
    EXPECT_EQ(h->Changes, 1);
    EXPECT_EQ(h->RefCount(), 1);  // the list holds no count on its owner
  }
  EXPECT_TRUE(freed);
  // The list still frees its object although it was detached from its owner first.
  EXPECT_EQ(log, (TLog{"free a"}));
}
