/*
 * Exercises hash tables with string keys: their notifications, access by position, unique names,
 * iterators, and copying to and from string lists, a text property and a stream. Several tests
 * attach a TEventCounter and reset it between steps, so that each expectation covers one
 * operation. The order of the entries is never written down as a constant. It is read from the
 * table itself, by enumeration or ToArray, and compared with the access path under test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/generics/KvGenericsCollections.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TypInfo.h"

using namespace kv;
using namespace kv::generics;

namespace {

using TTable = TKvStringHashTable<int32_t>;

// Counts the events of a table: key and value notifications and OnChange.
struct TEventCounter {
  int Keys = 0;
  int Values = 0;
  int Changes = 0;
  std::vector<std::string> ValueLog;

  // The handlers capture this, so the counter must stay at its address while the table can still
  // fire. Tests that declare it after the table destroy it first, which relies on the table's
  // destructor firing nothing.
  void Attach(TTable& t) {
    t.SetOnKeyNotify([this](TObject*, const String&, TCollectionNotification) { ++Keys; });
    t.SetOnValueNotify([this](TObject*, const int32_t& v, TCollectionNotification a) {
      ++Values;
      // Any action other than cnAdded is logged with a minus, so replacing 2 by 3 is logged as
      // "-2" and then "+3".
      ValueLog.push_back((a == TCollectionNotification::cnAdded ? "+" : "-") + std::to_string(v));
    });
    t.SetOnChange([this](TObject*) { ++Changes; });
  }
  // Assigns over the same object, so handlers attached earlier go on counting here and need no
  // second Attach.
  void Reset() { *this = TEventCounter(); }
};

String Key(int32_t i) { return u"k" + IntToStr(i); }

}  // namespace

TEST(KvHashTable, EmptyTable) {
  TTable t;
  EXPECT_TRUE(t.IsEmpty());
  try {
    t.Remove(u"a");
    FAIL() << "removed from an empty table";
  } catch (const EGHashtableError& e) {
    EXPECT_EQ(e.Message(), u"Table is empty");
  }
  // Unlike Remove, ExtractPair does not raise on an empty table: it hands back the requested key
  // with the default value.
  const auto p = t.ExtractPair(u"a");
  EXPECT_EQ(p.Key, u"a");
  EXPECT_EQ(p.Value, 0);
  EXPECT_THROW(t.Get(u"a"), EListError);
  EXPECT_FALSE(t.Indices()->HasMoreElements());
}

TEST(KvHashTable, EventsOfSingleOperations) {
  TTable t;
  // Added before Attach so that its own events are not counted, and so that the table is not
  // empty, since Remove would then raise.
  t.Add(u"a", 1);
  TEventCounter ev;
  ev.Attach(t);

  EXPECT_EQ(t.Remove(u"absent"), 0);  // nothing removed, but OnChange fires
  EXPECT_EQ(ev.Keys + ev.Values, 0);
  EXPECT_EQ(ev.Changes, 1);

  ev.Reset();
  // Put returns the value it replaced, or 0 for a new key.
  EXPECT_EQ(t.Put(u"b", 2), 0);
  EXPECT_EQ(ev.Changes, 1);
  EXPECT_EQ(ev.Keys, 1);

  ev.Reset();
  // The key stays in place, so only the value is notified: the old one leaves before the new one
  // arrives.
  EXPECT_EQ(t.Put(u"b", 3), 2);
  EXPECT_EQ(ev.Changes, 1);
  EXPECT_EQ(ev.Keys, 0);
  EXPECT_EQ(ev.ValueLog, (std::vector<std::string>{"-2", "+3"}));

  // Writing through the dictionary's SetItem bypasses DoSetValue: no OnChange.
  ev.Reset();
  t.SetItem(u"b", 4);
  EXPECT_EQ(ev.Changes, 0);
  EXPECT_EQ(ev.ValueLog, (std::vector<std::string>{"-3", "+4"}));
  int32_t found = 0;
  EXPECT_TRUE(t.ContainsKey(u"b", found));
  EXPECT_EQ(found, 4);
  EXPECT_TRUE(t.ContainsItem(4));
}

TEST(KvHashTable, UpdateBracketsFireOneChange) {
  TTable t;
  TEventCounter ev;
  ev.Attach(t);
  t.BeginUpdate();
  t.BeginUpdate();
  t.Add(u"a", 1);
  t.Add(u"b", 2);
  t.EndUpdate();
  t.Add(u"c", 3);
  EXPECT_EQ(ev.Keys + ev.Values + ev.Changes, 0);  // the outer bracket is still open
  t.EndUpdate();
  EXPECT_EQ(ev.Changes, 1);
  // Item notifications inside a bracket are dropped, not delivered late when it closes.
  EXPECT_EQ(ev.Keys + ev.Values, 0);

  ev.Reset();
  t.Clear();
  EXPECT_EQ(ev.Changes, 1);
  EXPECT_EQ(ev.Keys + ev.Values, 0);
  ev.Reset();
  t.Clear();  // an empty table fires once as well
  EXPECT_EQ(ev.Changes, 1);
}

TEST(KvHashTable, DestructionFiresNothing) {
  TEventCounter ev;
  {
    TTable t;
    // Filled before Attach, so a nonzero count at the end could only come from the destructor.
    for (int32_t i = 0; i < 5; ++i) t.Add(Key(i), i);
    ev.Attach(t);
  }
  EXPECT_EQ(ev.Keys + ev.Values + ev.Changes, 0);
}

TEST(KvHashTable, PositionalAccessMatchesEnumeration) {
  TTable t;
  auto check = [&](const char* when) {
    std::vector<String> keys;
    std::vector<int32_t> values;
    for (const auto& p : t) {
      keys.push_back(p.Key);
      values.push_back(p.Value);
    }
    // ASSERT leaves only this lambda, and the test goes on with its next step.
    ASSERT_EQ(static_cast<int32_t>(keys.size()), t.GetCount()) << when;
    for (int32_t i = 0; i < t.GetCount(); ++i) {  // forward
      EXPECT_EQ(t.GetKeyByIndex(i), keys[static_cast<size_t>(i)]) << when << " @" << i;
      EXPECT_EQ(t.GetItemByIndex(i), values[static_cast<size_t>(i)]) << when << " @" << i;
    }
    for (int32_t i = t.GetCount() - 1; i >= 0; --i)  // backward
      EXPECT_EQ(t.GetKeyByIndex(i), keys[static_cast<size_t>(i)]) << when << " @" << i;
    // The jumps move the remembered position forward and backward by more than one entry, which
    // the two walks above never do.
    for (int32_t i : {3, 0, 2, 1}) {  // jumps
      if (i < t.GetCount()) {
        EXPECT_EQ(t.GetKeyByIndex(i), keys[static_cast<size_t>(i)]) << when << " @" << i;
      }
    }
  };
  for (int32_t i = 0; i < 5; ++i) t.Add(Key(i), i);
  check("small");
  t.GetKeyByIndex(4);  // cursor at the end, then the table grows under it
  for (int32_t i = 5; i < 40; ++i) t.Add(Key(i), i);
  check("after growth");
  // Leaves the cursor in the middle, so the two removals happen while a position is remembered.
  t.GetKeyByIndex(20);
  t.Remove(Key(7));
  t.Remove(Key(21));
  check("after removal");
  t.GetKeyByIndex(30);
  t.TrimExcess();
  check("after TrimExcess");

  // AddOrSetValue of a present key at the threshold rebuilds the array without a key event.
  TTable g;
  for (int32_t i = 0; i < 3; ++i) g.Add(Key(i), i);
  // Puts the cursor on the last entry, so that it refers to the old array when AddOrSetValue grows
  // the table to 8 slots.
  EXPECT_EQ(g.GetKeyByIndex(2), g.ToArray()[2].Key);
  g.AddOrSetValue(Key(1), 10);
  ASSERT_EQ(g.GetCapacity(), 8);
  const auto pairs = g.ToArray();
  // Starts at index 2, where the cursor was left, so a position kept from the old array would be
  // used at once.
  for (int32_t i = 2; i >= 0; --i) EXPECT_EQ(g.GetItemByIndex(i), pairs[static_cast<size_t>(i)].Value);

  // These are the nearest invalid positions on either side: one below the first index and the
  // count itself.
  for (int32_t bad : {-1, t.GetCount()}) {
    try {
      t.GetItemByIndex(bad);
      FAIL() << bad;
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), u"List index out of bounds (" + IntToStr(bad) + u")");
    }
  }
}

TEST(KvHashTable, UniqueNames) {
  // Name comes back unchanged while it is free. Otherwise Append is added, and then a number: with
  // A and A Copy taken, the result is A Copy (1). For x-Copy the part before Copy is x-, which
  // gives x- Copy (1).
  struct Case {
    std::vector<String> Keys;
    String Name, Append, Expected;
  } cases[] = {
      {{}, u"A", u"Copy", u"A"},
      {{u"A"}, u"A", u"Copy", u"A Copy"},
      {{u"A", u"A Copy"}, u"A", u"Copy", u"A Copy (1)"},
      {{u"Node", u"Node Copy", u"Node Copy (1)"}, u"Node", u"Copy", u"Node Copy (2)"},
      // A name that already holds Append is cut before it and counted on.
      {{u"Node Copy", u"Node Copy (1)"}, u"Node Copy", u"Copy", u"Node Copy (2)"},
      {{u"x-Copy"}, u"x-Copy", u"Copy", u"x- Copy (1)"},
  };
  for (const auto& c : cases) {
    TTable t;
    for (const auto& k : c.Keys) t.Add(k, 0);
    EXPECT_EQ(t.GetUniqueName(c.Name, c.Append), c.Expected) << StringToUtf8(c.Expected);
  }
}

namespace {
class TNode : public TObject {
  KV_CLASS(TNode, TObject)
};
// A sibling of TNode: both derive from TObject, so a checked cast from one to the other must fail.
class TStranger : public TObject {
  KV_CLASS(TStranger, TObject)
};
}  // namespace

TEST(KvHashTable, IteratorsWalkSlotOrderAndStopAtTheEnd) {
  TKvStringObjectHashTable<TNode> t;
  // The nodes live on the stack, so the table may only point to them and must not free them.
  TNode nodes[5];
  for (int32_t i = 0; i < 5; ++i) t.Add(Key(i), &nodes[i]);
  const auto pairs = t.ToArray();

  auto keys = t.Indices();
  auto elements = t.Elements();
  EXPECT_EQ(keys->GetCount(), 5);
  EXPECT_EQ(keys->get_Count(), 5);
  // The second round shows that Reset makes a finished iterator usable again. Both iterators
  // advance in step, so their elements can be checked against the same pair.
  for (int round = 0; round < 2; ++round) {
    size_t i = 0;
    while (keys->HasMoreElements()) {
      ASSERT_LT(i, pairs.size());
      EXPECT_EQ(keys->NextElement(), pairs[i].Key);
      EXPECT_EQ(keys->CurrentElement(), pairs[i].Key);
      ASSERT_TRUE(elements->HasMoreElements());
      EXPECT_EQ(elements->NextElement(), pairs[i].Value);
      ++i;
    }
    EXPECT_EQ(i, pairs.size());
    EXPECT_THROW(keys->NextElement(), EListError);  // past the end: no read outside the array
    keys->Reset();
    elements->Reset();
  }
  EXPECT_THROW(keys->CurrentElement(), EListError);  // before the first element

  t.Clear();  // the iterator reads the live array, which is now empty
  EXPECT_FALSE(keys->HasMoreElements());
  EXPECT_THROW(keys->NextElement(), EListError);
}

TEST(KvHashTable, CopiesToAndFromStringLists) {
  TTable t;
  t.Add(u"one", 1);
  t.Add(u"two", 2);
  kv::TStringList lines;
  lines.Add(u"stale");
  lines.Assign(&t);  // the keys in enumeration order replace the lines
  std::vector<String> keys;
  for (const auto& p : t) keys.push_back(p.Key);
  ASSERT_EQ(lines.GetCount(), 2);
  EXPECT_EQ(lines.Get(0), keys[0]);
  EXPECT_EQ(lines.Get(1), keys[1]);

  kv::TStringList source;
  source.Add(u"x");
  source.Add(u"y");
  TEventCounter ev;
  ev.Attach(t);
  // The old keys go, and each line becomes a key with the default value, all under one OnChange.
  t.Assign(&source);
  EXPECT_EQ(t.GetCount(), 2);
  EXPECT_EQ(t.Get(u"x"), 0);
  EXPECT_FALSE(t.ContainsKey(u"one"));
  EXPECT_EQ(ev.Changes, 1);
  EXPECT_EQ(ev.Keys + ev.Values, 0);

  // A repeated line raises after the lines before it; the bracket is closed again.
  source.Add(u"x");
  ev.Reset();
  EXPECT_THROW(t.Assign(&source), EListError);
  EXPECT_EQ(t.GetCount(), 2);
  EXPECT_EQ(ev.Changes, 1);
  // A bracket left open by the exception would suppress this event, and Changes would stay at 1.
  t.Add(u"z", 1);
  EXPECT_EQ(ev.Changes, 2);

  // Neither a string list nor a "Text" property: the cannot-assign error, both ways.
  TKvDictionary<int32_t, int32_t> unrelated;
  EXPECT_THROW(t.Assign(&unrelated), EConvertError);
  EXPECT_THROW(unrelated.Assign(&t), EConvertError);
}

TEST(KvHashTable, ObjectTableCopiesObjectsWithACheckedCast) {
  TNode a, b;
  TKvStringObjectHashTable<TNode> t;
  t.Add(u"a", &a);
  t.Add(u"b", &b);
  kv::TStringList lines;
  lines.Assign(&t);
  ASSERT_EQ(lines.GetCount(), 2);
  // Looked up by line, because the order of the keys in the list is not known in advance.
  for (int32_t i = 0; i < 2; ++i) EXPECT_EQ(lines.GetObject(i), t.Get(lines.Get(i)));

  TKvStringObjectHashTable<TNode> copy;
  copy.Assign(&lines);
  EXPECT_EQ(copy.Get(u"a"), &a);
  EXPECT_EQ(copy.Get(u"b"), &b);

  // An object of another class is refused instead of being taken as a TNode.
  TStranger stranger;
  kv::TStringList mixed;
  mixed.AddObject(u"n", &a);
  mixed.AddObject(u"s", &stranger);
  mixed.AddObject(u"nil", nullptr);
  EXPECT_THROW(copy.Assign(&mixed), EInvalidCast);
  EXPECT_EQ(copy.Get(u"n"), &a);  // the lines before it stay
  // Without the stranger the same list is accepted, and a null object passes the cast and is
  // stored as null.
  mixed.Delete(1);
  copy.Assign(&mixed);
  EXPECT_EQ(copy.GetCount(), 2);
  EXPECT_EQ(copy.Get(u"nil"), nullptr);
}

namespace {
// A destination that is no string list but publishes a "Text" property.
class TMemo : public TPersistent, public TPublishedProperties {
  KV_CLASS(TMemo, TPersistent)
 public:
  const String& GetText() const { return FText; }
  void SetText(const String& Value) { FText = Value; }
  const TPropList& GetPropList() const override {
    // Static, so the list is built on the first call and the returned reference stays valid
    // afterwards.
    static const TPropList props({Property<TMemo>(u"Text", &TMemo::GetText, &TMemo::SetText)});
    return props;
  }

 private:
  String FText;
};
}  // namespace

TEST(KvHashTable, AssignToATextProperty) {
  TTable t;
  t.Add(u"one", 1);
  t.Add(u"two", 2);
  TMemo memo;
  memo.Assign(&t);
  String expected;
  // Every key ends with a line break, the last one included.
  for (const auto& p : t) expected += p.Key + u"\n";
  EXPECT_EQ(memo.GetText(), expected);
}

TEST(KvHashTable, ReadsAndDropsTheChainedTablesSettings) {
  TTable t;
  t.Add(u"kept", 1);
  TMemoryStream stream;
  {
    TWriter w(&stream);
    w.WriteProperties(&t);  // defines its settings but writes nothing
    EXPECT_EQ(stream.GetSize(), 0);
    // The settings are written by hand because the table itself writes none. Pairs comes last, as
    // a name the table does not know.
    w.WritePropName(u"LoadFactor");
    w.WriteFloat(0.75);
    w.WritePropName(u"HashType");
    w.WriteInteger(2);
    w.WritePropName(u"Capacity");
    w.WriteInteger(64);
    w.WritePropName(u"Pairs");
    w.WriteInteger(1);
  }
  stream.SetPosition(0);
  TReader r(&stream);
  // Each call consumes one name with its value, so three calls bring the reader to Pairs.
  for (int i = 0; i < 3; ++i) r.ReadProperty(&t);
  EXPECT_THROW(r.ReadProperty(&t), EReadError);  // only those three are known
  // Reading the settings leaves the stored entries as they were.
  EXPECT_EQ(t.GetCount(), 1);
  EXPECT_EQ(t.Get(u"kept"), 1);
}
