#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Streams.h"

using namespace kv;

namespace {

using Lines = std::vector<String>;

Lines LinesOf(const TStrings& s) {
  Lines r;
  for (int32_t i = 0; i < s.GetCount(); ++i) r.push_back(s.Get(i));
  return r;
}

void AddAll(TStrings& s, const Lines& lines) {
  for (const String& l : lines) s.Add(l);
}

template <class E, class F>
String MessageOf(F&& f) {
  try {
    f();
  } catch (const E& e) {
    return e.Message();
  }
  return u"<no exception>";
}

// A string list that records what passes through its virtual hooks.
class TProbeList : public TStringList {
  KV_CLASS(TProbeList, TStringList)
 public:
  std::vector<int32_t> Capacities;   // every capacity asked for
  std::vector<bool> UpdateStates;    // every SetUpdateState argument
  int32_t Refuse = -1;               // growth to this capacity or beyond is declined
  int Changings = 0, Changes = 0;

  TProbeList() {
    SetOnChanging([this](TObject*) { ++Changings; });
    SetOnChange([this](TObject*) { ++Changes; });
  }
  void SetCapacity(int32_t NewCapacity) override {
    Capacities.push_back(NewCapacity);
    if (Refuse >= 0 && NewCapacity >= Refuse) return;
    TStringList::SetCapacity(NewCapacity);
  }

 protected:
  void SetUpdateState(bool Updating) override {
    UpdateStates.push_back(Updating);
    TStringList::SetUpdateState(Updating);
  }
};

// An object that logs its destruction, for the lists that own objects.
class TTracked : public TObject {
  KV_CLASS(TTracked, TObject)
 public:
  TTracked(std::vector<int>* Log, int Id) : FLog(Log), FId(Id) {}
  ~TTracked() override { FLog->push_back(FId); }

 private:
  std::vector<int>* FLog;
  int FId;
};

// The smallest TStrings: only the primitives, so the base's own operations are exercised.
class TVectorStrings : public TStrings {
  KV_CLASS(TVectorStrings, TStrings)
 public:
  String Get(int32_t Index) const override { return FItems.at(Checked(Index)).first; }
  int32_t GetCount() const override { return static_cast<int32_t>(FItems.size()); }
  TObject* GetObject(int32_t Index) const override { return FItems.at(Checked(Index)).second; }
  void PutObject(int32_t Index, TObject* AObject) override { FItems.at(Checked(Index)).second = AObject; }
  void Insert(int32_t Index, const String& S) override {
    if (Index < 0 || Index > GetCount()) Error(u"List index out of bounds (%d)", Index);
    FItems.insert(FItems.begin() + Index, {S, nullptr});
  }
  void Delete(int32_t Index) override { FItems.erase(FItems.begin() + Checked(Index)); }
  void Clear() override { FItems.clear(); }

 private:
  size_t Checked(int32_t Index) const {
    if (Index < 0 || Index >= GetCount()) Error(u"List index out of bounds (%d)", Index);
    return static_cast<size_t>(Index);
  }
  std::vector<std::pair<String, TObject*>> FItems;
};

class StringList : public ::testing::Test {
 protected:
  void SetUp() override {
    FSaved = UserLocale();
    SetUserLocale(u"en-US");
  }
  void TearDown() override { SetUserLocale(FSaved); }

 private:
  String FSaved;
};

}  // namespace

TEST_F(StringList, CapacityGrowsInStepsThroughSetCapacity) {
  auto list = New<TProbeList>();
  std::vector<int32_t> seenAt;  // capacity right after each addition
  for (int i = 0; i < 118; ++i) {
    list->Add(u"x");
    seenAt.push_back(list->GetCapacity());
  }
  EXPECT_EQ(list->Capacities, (std::vector<int32_t>{4, 8, 12, 28, 44, 60, 76, 95, 118}));
  EXPECT_EQ(seenAt[3], 4);   // 4th item fits
  EXPECT_EQ(seenAt[4], 8);   // 5th item grows to 8
  EXPECT_EQ(seenAt[8], 12);  // 9th to 12
  EXPECT_EQ(seenAt[12], 28);

  // Capacity below the count is refused and keeps every item.
  EXPECT_EQ(MessageOf<EStringListError>([&] { list->SetCapacity(5); }), u"List capacity out of bounds (5)");
  EXPECT_EQ(list->GetCount(), 118);
}

TEST_F(StringList, DeclinedGrowthRaisesWithoutChangeOrEvents) {
  auto list = New<TProbeList>();
  list->Refuse = 8;
  AddAll(*list, {u"a", u"b", u"c", u"d"});
  const int changings = list->Changings, changes = list->Changes;
  EXPECT_THROW(list->Add(u"e"), EStringListError);
  EXPECT_EQ(LinesOf(*list), (Lines{u"a", u"b", u"c", u"d"}));
  EXPECT_EQ(list->Changings, changings);
  EXPECT_EQ(list->Changes, changes);
}

TEST_F(StringList, SortedAddFindAndIndexOf) {
  auto list = New<TStringList>();
  list->SetSorted(true);
  EXPECT_EQ(list->Add(u"b"), 0);
  EXPECT_EQ(list->Add(u"A"), 0);
  EXPECT_EQ(list->Add(u"a"), 0);  // equal to "A" without case: ignored, index of "A"
  EXPECT_EQ(LinesOf(*list), (Lines{u"A", u"b"}));

  int32_t index = -1;
  EXPECT_TRUE(list->Find(u"B", index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(list->Find(u"c", index));
  EXPECT_EQ(index, 2);
  EXPECT_FALSE(list->Find(u"0", index));
  EXPECT_EQ(index, 0);
  EXPECT_EQ(list->IndexOf(u"B"), 1);
  EXPECT_EQ(list->IndexOf(u"c"), -1);

  auto exact = New<TStringList>();
  exact->SetCaseSensitive(true);
  exact->SetSorted(true);
  AddAll(*exact, {u"b", u"A", u"a", u"\u00E4"});
  EXPECT_EQ(LinesOf(*exact), (Lines{u"a", u"A", u"\u00E4", u"b"}));  // locale order, lower case first
  EXPECT_EQ(exact->IndexOf(u"B"), -1);

  // Unsorted IndexOf scans in order under the list's comparison.
  auto plain = New<TStringList>();
  AddAll(*plain, {u"x", u"B", u"b"});
  EXPECT_EQ(plain->IndexOf(u"b"), 1);
  plain->SetCaseSensitive(true);
  EXPECT_EQ(plain->IndexOf(u"b"), 2);
}

TEST_F(StringList, DuplicatesPolicyOnSortedLists) {
  struct Case { TDuplicates Dup; int32_t WantIndex; Lines Want; bool Raises; } cases[] = {
      {TDuplicates::dupIgnore, 1, {u"a", u"b", u"c"}, false},
      {TDuplicates::dupAccept, 1, {u"a", u"B", u"b", u"c"}, false},  // goes before the equal line
      {TDuplicates::dupError, -1, {u"a", u"b", u"c"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Dup));
    auto list = New<TStringList>();
    list->SetSorted(true);
    list->SetDuplicates(c.Dup);
    AddAll(*list, {u"c", u"a", u"b"});
    if (c.Raises) {
      EXPECT_EQ(MessageOf<EStringListError>([&] { list->Add(u"B"); }), u"String list does not allow duplicates");
    } else {
      EXPECT_EQ(list->Add(u"B"), c.WantIndex);
    }
    EXPECT_EQ(LinesOf(*list), c.Want);
  }
  // With dupAccept, Find lands on the first of the equal lines.
  auto list = New<TStringList>();
  list->SetSorted(true);
  list->SetDuplicates(TDuplicates::dupAccept);
  AddAll(*list, {u"a", u"b", u"b", u"b", u"c"});
  int32_t index = -1;
  EXPECT_TRUE(list->Find(u"b", index));
  EXPECT_EQ(index, 1);

  // The policy applies only while sorted.
  auto unsorted = New<TStringList>();
  unsorted->SetDuplicates(TDuplicates::dupError);
  AddAll(*unsorted, {u"b", u"b"});
  EXPECT_EQ(unsorted->GetCount(), 2);
}

TEST_F(StringList, CaseSwitchResortsWithOneEventPair) {
  auto list = New<TProbeList>();
  list->SetDuplicates(TDuplicates::dupAccept);
  list->SetSorted(true);
  AddAll(*list, {u"b", u"a", u"B", u"A"});
  EXPECT_EQ(LinesOf(*list), (Lines{u"A", u"a", u"B", u"b"}));
  list->Changings = list->Changes = 0;
  list->SetCaseSensitive(true);
  EXPECT_EQ(LinesOf(*list), (Lines{u"a", u"A", u"b", u"B"}));
  EXPECT_TRUE(list->GetSorted());
  EXPECT_EQ(list->Changings, 1);
  EXPECT_EQ(list->Changes, 1);
  // Searching uses the new comparison at once.
  EXPECT_EQ(list->IndexOf(u"B"), 3);

  // Sort on a list marked sorted does nothing and fires nothing.
  list->Sort();
  EXPECT_EQ(list->Changes, 1);
}

TEST_F(StringList, SortingTurnsOnAndCustomSortOrders) {
  auto list = New<TProbeList>();
  AddAll(*list, {u"ccc", u"a", u"bb", u"dddd"});
  list->CustomSort([](TStringList* l, int32_t i, int32_t j) {
    return static_cast<int32_t>(l->Get(j).size()) - static_cast<int32_t>(l->Get(i).size());
  });
  EXPECT_EQ(LinesOf(*list), (Lines{u"dddd", u"ccc", u"bb", u"a"}));
  list->SetSorted(true);
  EXPECT_EQ(LinesOf(*list), (Lines{u"a", u"bb", u"ccc", u"dddd"}));
}

TEST_F(StringList, UpdateBracketFiresOnePairAtTheOutermostLevel) {
  auto list = New<TProbeList>();
  list->Add(u"x");  // outside a batch: one event each
  EXPECT_EQ(list->Changings, 1);
  EXPECT_EQ(list->Changes, 1);
  list->Changings = list->Changes = 0;

  list->BeginUpdate();
  list->BeginUpdate();
  AddAll(*list, {u"a", u"b", u"c"});
  list->Delete(0);
  list->Exchange(0, 1);
  list->EndUpdate();
  EXPECT_EQ(list->Changes, 0);
  EXPECT_EQ(list->GetUpdateCount(), 1);
  list->EndUpdate();
  EXPECT_EQ(list->UpdateStates, (std::vector<bool>{true, false}));
  EXPECT_EQ(list->Changings, 1);
  EXPECT_EQ(list->Changes, 1);

  // A stray EndUpdate does not leave the list stuck in a batch.
  list->EndUpdate();
  EXPECT_EQ(list->GetUpdateCount(), 0);
  list->Add(u"d");
  EXPECT_EQ(list->Changes, 2);
  EXPECT_EQ(list->UpdateStates.size(), 2u);
}

TEST_F(StringList, IndexAndSortedListErrors) {
  auto list = New<TStringList>();
  AddAll(*list, {u"a", u"b", u"c"});
  struct Case { const char* Name; std::function<void()> Run; const char16_t* Message; } cases[] = {
      {"Get(-1)", [&] { list->Get(-1); }, u"List index out of bounds (-1)"},
      {"Get(3)", [&] { list->Get(3); }, u"List index out of bounds (3)"},
      {"GetObject(3)", [&] { list->GetObject(3); }, u"List index out of bounds (3)"},
      {"Put(5)", [&] { list->Put(5, u"x"); }, u"List index out of bounds (5)"},
      {"Delete(3)", [&] { list->Delete(3); }, u"List index out of bounds (3)"},
      {"Insert(4)", [&] { list->Insert(4, u"x"); }, u"List index out of bounds (4)"},
      {"Exchange(0,7)", [&] { list->Exchange(0, 7); }, u"List index out of bounds (7)"},
      {"Move(0,3)", [&] { list->Move(0, 3); }, u"List index out of bounds (3)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(MessageOf<EStringListError>(c.Run), c.Message);
    EXPECT_EQ(LinesOf(*list), (Lines{u"a", u"b", u"c"}));
  }
  list->Insert(3, u"d");  // Count is a valid insertion index
  EXPECT_EQ(list->Get(3), u"d");

  list->SetSorted(true);
  for (auto run : std::vector<std::function<void()>>{[&] { list->Put(0, u"z"); }, [&] { list->Insert(0, u"z"); },
                                                     [&] { list->Move(0, 2); }}) {
    EXPECT_EQ(MessageOf<EStringListError>(run), u"Operation not allowed on sorted list");
    EXPECT_EQ(LinesOf(*list), (Lines{u"a", u"b", u"c", u"d"}));
  }
  list->Exchange(0, 3);  // allowed: the caller answers for the order
  EXPECT_EQ(LinesOf(*list), (Lines{u"d", u"b", u"c", u"a"}));
}

TEST_F(StringList, OwnedObjectsAreFreedOnlyWhenDropped) {
  std::vector<int> freed;
  {
    auto list = New<TStringList>(true);
    for (int i = 0; i < 6; ++i) list->AddObject(u"s", New<TTracked>(&freed, i).release());
    list->Delete(1);
    EXPECT_EQ(freed, (std::vector<int>{1}));
    // Moving and exchanging keep the objects with their lines.
    TObject* moved = list->GetObject(0);
    list->Move(0, 3);
    list->Exchange(0, 1);
    EXPECT_EQ(list->GetObject(3), moved);
    EXPECT_EQ(freed.size(), 1u);
    // PutObject hands the old object back to the caller.
    std::unique_ptr<TObject> replaced(list->GetObject(4));
    list->PutObject(4, New<TTracked>(&freed, 9).release());
    EXPECT_EQ(freed.size(), 1u);
    replaced.reset();
    EXPECT_EQ(freed, (std::vector<int>{1, 5}));
    freed.clear();
    // In line order the objects are now 3, 2, 4, 0, 9; Clear frees them in that order.
    list->Clear();
    EXPECT_EQ(freed, (std::vector<int>{3, 2, 4, 0, 9}));
    freed.clear();
    list->AddObject(u"last", New<TTracked>(&freed, 7).release());
  }
  EXPECT_EQ(freed, (std::vector<int>{7}));

  // Without OwnsObjects nothing is freed.
  TTracked keep(&freed, 8);
  {
    auto list = New<TStringList>();
    list->AddObject(u"k", &keep);
    list->Delete(0);
    list->AddObject(u"k", &keep);
  }
  EXPECT_EQ(freed, (std::vector<int>{7}));
}

TEST_F(StringList, TextSplitsOnEveryLineBreakAndJoinsWithLF) {
  struct Case { const char16_t* Text; Lines Want; } cases[] = {
      {u"a\r\nb\rc\n\nd", {u"a", u"b", u"c", u"", u"d"}},
      {u"a\n", {u"a"}},
      {u"a\n\r", {u"a", u""}},  // LF then CR: two breaks
      {u"\n", {u""}},
      {u"", {}},
      {u"one", {u"one"}},
  };
  auto list = New<TStringList>();
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Text));
    list->SetText(c.Text);
    EXPECT_EQ(LinesOf(*list), c.Want);
    auto copy = New<TStringList>();
    copy->SetText(list->GetText());
    EXPECT_EQ(LinesOf(*copy), c.Want);
  }
  list->SetText(u"a\r\nb");
  EXPECT_EQ(list->GetText(), u"a\nb\n");
  list->SetTrailingLineBreak(false);
  EXPECT_EQ(list->GetText(), u"a\nb");
  list->SetLineBreak(u"\r\n");
  EXPECT_EQ(list->GetText(), u"a\r\nb");
}

TEST_F(StringList, CommaAndDelimitedText) {
  auto list = New<TStringList>();
  const Lines lines{u"plain", u"with space", u"with,comma", u"with\"quote", u""};
  AddAll(*list, lines);
  EXPECT_EQ(list->GetCommaText(), u"plain,\"with space\",\"with,comma\",\"with\"\"quote\",");
  auto back = New<TStringList>();
  back->SetCommaText(list->GetCommaText());
  EXPECT_EQ(LinesOf(*back), lines);

  struct Case { const char16_t* Text; Lines Want; } cases[] = {
      {u" a , b ,c ", {u"a", u"b", u"c"}},
      {u"a,,b", {u"a", u"", u"b"}},
      {u"a,", {u"a", u""}},
      {u",a", {u"", u"a"}},
      {u"\"x\"\"y\",z", {u"x\"y", u"z"}},
      {u"\"abc", {u"abc"}},  // unterminated quote takes the rest
      {u"a b", {u"a", u"b"}},
      {u"\"\"", {u""}},
      {u"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Text));
    list->SetCommaText(c.Text);
    EXPECT_EQ(LinesOf(*list), c.Want);
  }
  list->Clear();
  list->Add(u"");
  EXPECT_EQ(list->GetCommaText(), u"\"\"");

  // Own delimiter and quote, strict: blanks belong to the items.
  list->SetDelimiter(u';');
  list->SetQuoteChar(u'\'');
  list->SetStrictDelimiter(true);
  list->SetDelimitedText(u"a b;'c;d'; e");
  EXPECT_EQ(LinesOf(*list), (Lines{u"a b", u"c;d", u" e"}));
  EXPECT_EQ(list->GetDelimitedText(), u"a b;'c;d'; e");
}

TEST_F(StringList, NamesAndValues) {
  auto list = New<TStringList>();
  AddAll(*list, {u"a=1", u"Key=x=y", u"novalue"});
  EXPECT_EQ(list->GetName(1), u"Key");
  EXPECT_EQ(list->GetValue(u"KEY"), u"x=y");
  EXPECT_EQ(list->GetValueFromIndex(1), u"x=y");
  EXPECT_EQ(list->GetName(2), u"");
  EXPECT_EQ(list->GetValueFromIndex(2), u"");
  EXPECT_EQ(list->IndexOfName(u"novalue"), -1);
  list->SetValue(u"b", u"2");
  list->SetValue(u"a", u"9");
  list->SetValueFromIndex(1, u"z");
  EXPECT_EQ(LinesOf(*list), (Lines{u"a=9", u"Key=z", u"novalue", u"b=2"}));
  list->SetValue(u"A", u"");
  EXPECT_EQ(LinesOf(*list), (Lines{u"Key=z", u"novalue", u"b=2"}));
  list->SetNameValueSeparator(u':');
  list->Add(u"c:3");
  EXPECT_EQ(list->GetValue(u"c"), u"3");
}

TEST_F(StringList, AssignFromSortedListKeepsEveryLineAndSettings) {
  auto source = New<TStringList>();
  source->SetCaseSensitive(true);
  source->SetDuplicates(TDuplicates::dupAccept);
  source->SetSorted(true);
  AddAll(*source, {u"b", u"a", u"A", u"a"});
  source->SetLineBreak(u"\r\n");

  // A sorted, case-insensitive target that ignores duplicates would drop lines if it
  // added them under its own rules.
  auto target = New<TProbeList>();
  target->SetSorted(true);
  target->Add(u"old");
  target->Changings = target->Changes = 0;
  target->Assign(source.get());
  EXPECT_EQ(LinesOf(*target), LinesOf(*source));
  EXPECT_TRUE(target->GetSorted());
  EXPECT_TRUE(target->GetCaseSensitive());
  EXPECT_EQ(target->GetDuplicates(), TDuplicates::dupAccept);
  EXPECT_EQ(target->GetLineBreak(), u"\r\n");
  EXPECT_EQ(target->Changings, 1);
  EXPECT_EQ(target->Changes, 1);
  EXPECT_TRUE(target->Equals(source.get()));

  target->Assign(target.get());
  EXPECT_EQ(LinesOf(*target), LinesOf(*source));
}

TEST_F(StringList, BaseOperationsWorkThroughThePrimitives) {
  auto s = New<TVectorStrings>();
  TObject a, b;
  s->AddObject(u"one", &a);
  s->AddObject(u"two", &b);
  s->Add(u"three");
  s->Put(0, u"ONE");  // keeps the object
  EXPECT_EQ(s->GetObject(0), &a);
  s->Exchange(0, 1);
  EXPECT_EQ(LinesOf(*s), (Lines{u"two", u"ONE", u"three"}));
  EXPECT_EQ(s->GetObject(0), &b);
  s->Move(0, 2);
  EXPECT_EQ(LinesOf(*s), (Lines{u"ONE", u"three", u"two"}));
  EXPECT_EQ(s->GetObject(2), &b);
  // A bad destination is refused before the line is taken out.
  EXPECT_THROW(s->Move(0, 3), EStringListError);
  EXPECT_EQ(LinesOf(*s), (Lines{u"ONE", u"three", u"two"}));
  EXPECT_EQ(s->IndexOf(u"one"), 0);  // the default comparison ignores case
  EXPECT_EQ(s->IndexOfObject(&b), 2);
  s->AddStrings(s.get());
  EXPECT_EQ(s->GetCount(), 6);

  auto sorted = New<TStringList>();
  sorted->SetSorted(true);
  sorted->Assign(s.get());  // from a foreign list: added under the target's own rules
  EXPECT_EQ(LinesOf(*sorted), (Lines{u"ONE", u"three", u"two"}));
}

TEST_F(StringList, SaveAndLoadWithEachByteOrderMark) {
  const Lines lines{u"stra\u00DFe", u"\u00C4\u00D6\u00DC", u"\U0001D11E x"};
  struct Case { TEncoding* Enc; TBytes Bom; } cases[] = {
      {TEncoding::UTF8(), {0xEF, 0xBB, 0xBF}},
      {TEncoding::Unicode(), {0xFF, 0xFE}},
      {TEncoding::BigEndianUnicode(), {0xFE, 0xFF}},
      {TEncoding::Default(), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Enc->ClassName()) + " bom " + std::to_string(c.Bom.size()));
    auto list = New<TStringList>();
    AddAll(*list, lines);
    TBytesStream saved;
    list->SaveToStream(&saved, c.Enc);
    TBytes want = c.Bom;
    const TBytes body = c.Enc->GetBytes(u"stra\u00DFe\n\u00C4\u00D6\u00DC\n\U0001D11E x\n");
    want.insert(want.end(), body.begin(), body.end());
    EXPECT_EQ(saved.Bytes(), want);

    // Loading detects the encoding, and saving without one writes it again.
    auto loaded = New<TStringList>();
    loaded->Add(u"replaced");
    saved.SetPosition(0);
    loaded->LoadFromStream(&saved);
    EXPECT_EQ(LinesOf(*loaded), lines);
    EXPECT_EQ(loaded->GetEncoding(), c.Enc);
    TBytesStream again;
    loaded->SaveToStream(&again);
    EXPECT_EQ(again.Bytes(), want);

    // Without WriteBOM only the text is written.
    loaded->SetWriteBOM(false);
    TBytesStream bare;
    loaded->SaveToStream(&bare);
    EXPECT_EQ(bare.Bytes(), body);
  }
}

// A first line that starts with U+FEFF is not taken for a byte-order mark when loaded, in any
// encoding; a lone surrogate, which UTF-8 cannot hold, is refused by a UTF-8 save.
TEST_F(StringList, FirstCharactersThatLookLikeAMarkAndLoneSurrogates) {
  const Lines lines{u"\uFEFF", u"\uFEFFx", u"\U0001D11E"};
  for (TEncoding* encoding : {TEncoding::UTF8(), TEncoding::Unicode(), TEncoding::BigEndianUnicode(), TEncoding::Default()}) {
    SCOPED_TRACE(StringToUtf8(encoding->ClassName()));
    auto list = New<TStringList>();
    AddAll(*list, lines);
    TBytesStream saved;
    list->SaveToStream(&saved, encoding);
    auto loaded = New<TStringList>();
    saved.SetPosition(0);
    loaded->LoadFromStream(&saved);
    EXPECT_EQ(LinesOf(*loaded), lines);
    TBytesStream again;
    loaded->SaveToStream(&again);
    EXPECT_EQ(again.Bytes(), saved.Bytes());

    list->Add(String(1, char16_t(0xD800)));
    TBytesStream lone;
    if (encoding == TEncoding::UTF8() || encoding == TEncoding::Default()) {
      EXPECT_THROW(list->SaveToStream(&lone, encoding), EEncodingError);
      EXPECT_EQ(lone.GetSize(), 0);
    } else {
      list->SaveToStream(&lone, encoding);
      lone.SetPosition(0);
      loaded->LoadFromStream(&lone);
      EXPECT_EQ(loaded->Get(3), String(1, char16_t(0xD800)));
    }
  }
}

TEST_F(StringList, LoadReadsFromThePositionAndToleratesBadBytes) {
  auto list = New<TStringList>();
  TBytesStream stream(TBytes{'s', 'k', 'i', 'p', 'a', 0xFF, '\r', '\n', 'b'});
  stream.SetPosition(4);
  list->LoadFromStream(&stream);
  EXPECT_EQ(LinesOf(*list), (Lines{u"a\uFFFD", u"b"}));
  EXPECT_EQ(list->GetEncoding(), TEncoding::Default());

  // A given encoding skips its own byte-order mark.
  TBytesStream utf16(TBytes{0xFF, 0xFE, 'h', 0, 'i', 0});
  list->LoadFromStream(&utf16, TEncoding::Unicode());
  EXPECT_EQ(LinesOf(*list), (Lines{u"hi"}));
}

// The "Strings" property is read whole before the lines change: a bad entry after good ones
// leaves them as they were; a good list replaces them.
TEST_F(StringList, StringsPropertyReadsWholeOrNotAtAll) {
  auto list = New<TStringList>();
  AddAll(*list, {u"kept"});
  const auto read = [&](const std::function<void(TWriter&)>& Entries) {
    TBytesStream s;
    {
      TWriter w(&s);
      w.WritePropName(u"Strings");
      w.WriteListBegin();
      Entries(w);
      w.WriteListEnd();
    }
    s.SetPosition(0);
    TReader r(&s);
    r.ReadProperty(list.get());
  };
  EXPECT_THROW(read([](TWriter& w) { w.WriteString(u"new"); w.WriteInteger(5); }), EReadError);
  EXPECT_EQ(LinesOf(*list), (Lines{u"kept"}));
  read([](TWriter& w) { w.WriteString(u"a"); w.WriteString(u"b"); });
  EXPECT_EQ(LinesOf(*list), (Lines{u"a", u"b"}));
}

TEST_F(StringList, FileRoundTrip) {
  const std::string path = ::testing::TempDir() + "kv_stringlist_roundtrip.txt";
  const String name = Utf8ToString(path);
  auto list = New<TStringList>();
  AddAll(*list, {u"first", u"\u00E4\u00F6\u00FC", u""});
  list->SaveToFile(name, TEncoding::Unicode());
  auto loaded = New<TStringList>();
  loaded->LoadFromFile(name);
  EXPECT_EQ(LinesOf(*loaded), LinesOf(*list));
  EXPECT_EQ(loaded->GetEncoding(), TEncoding::Unicode());
  std::remove(path.c_str());
  EXPECT_THROW(loaded->LoadFromFile(name), EFOpenError);
}

namespace {

// An encoding that writes a preamble and then fails, as a full disk would halfway through.
class TFailingEncoding : public TEncoding {
  KV_CLASS(TFailingEncoding, TEncoding)
 public:
  TBytes GetBytes(StringView) const override { throw EWriteError(u"no space left"); }
  String GetString(const uint8_t*, size_t) const override { return String(); }
  TBytes GetPreamble() const override { return TBytes{'x', 'y'}; }
};

std::string ReadAll(const std::string& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[256];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
  }
  return text;
}

}  // namespace

TEST_F(StringList, AFailedSaveKeepsTheOldFileAndASaveThroughALinkWritesItsTarget) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(::testing::TempDir()) / "kv_stringlist_save";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path target = dir / "lines.txt";
  auto list = New<TStringList>();
  AddAll(*list, {u"old"});
  list->SaveToFile(Utf8ToString(target.string()));
  ASSERT_EQ(ReadAll(target.string()), "old\n");

  // The write fails after the first bytes: the old file stays whole and nothing else is left.
  list->Clear();
  AddAll(*list, {u"new"});
  TFailingEncoding failing;
  EXPECT_THROW(list->SaveToFile(Utf8ToString(target.string()), &failing), EWriteError);
  EXPECT_EQ(ReadAll(target.string()), "old\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

  // Through a relative link, and a link to that link: the link stays, its target is written.
  fs::create_symlink("lines.txt", dir / "link1");
  fs::create_symlink(dir / "link1", dir / "link2");
  list->SaveToFile(Utf8ToString((dir / "link2").string()));
  EXPECT_TRUE(fs::is_symlink(dir / "link2"));
  EXPECT_TRUE(fs::is_symlink(dir / "link1"));
  EXPECT_EQ(ReadAll(target.string()), "new\n");
  // A link to a file that does not exist yet creates that file.
  fs::create_symlink("later.txt", dir / "dangling");
  list->SaveToFile(Utf8ToString((dir / "dangling").string()));
  EXPECT_TRUE(fs::is_symlink(dir / "dangling"));
  EXPECT_EQ(ReadAll((dir / "later.txt").string()), "new\n");

  // A target that cannot be replaced (a folder) fails with the name the caller gave.
  fs::create_directories(dir / "folder");
  const String folder = Utf8ToString((dir / "folder").string());
  const String message = MessageOf<EFCreateError>([&] { list->SaveToFile(folder); });
  EXPECT_NE(message.find(u"\"" + folder + u"\""), String::npos) << StringToUtf8(message);
  EXPECT_EQ(message.find(u".tmp"), String::npos) << StringToUtf8(message);
  fs::remove_all(dir);
}
