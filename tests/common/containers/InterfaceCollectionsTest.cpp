/*
 * Exercises the string-keyed and the address-keyed hash tables that hold interface values. Counted
 * probes raise and lower a local counter, so a test can compare the number of living objects with
 * the references it expects the tables to hold. Errors are checked by their message text, which a
 * helper turns into a return value. Later tests walk a table through its iterators and enumerator,
 * and copy one table into another. The counter is declared before the tables in each test, because
 * a table that dies at the end of the scope still lowers it through its probes.
 */
#include "common/containers/InterfaceCollections.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

using namespace kv;
using interfacecollections::TIStringHashTable;

namespace {

// A counted object that tells a counter how many of its kind are alive.
class TProbe : public TInterfacedObject {
 public:
  TProbe(int& Alive, int32_t Id) : FAlive(Alive), FId(Id) { ++FAlive; }
  ~TProbe() override { --FAlive; }
  int32_t Id() const { return FId; }

 private:
  int& FAlive;
  int32_t FId;
};

// Gives -1 for a null reference, an id that no probe here uses. A non-null value must be a TProbe,
// since the cast result is used directly.
int32_t IdOf(const TIntf<IInterface>& intf) { return intf ? dynamic_cast<TProbe*>(intf.Get())->Id() : -1; }

template <class F>
std::u16string MessageOf(F f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  // Returned when f raises nothing; it matches no expected message, so the comparison fails with a
  // readable text.
  return u"(nothing raised)";
}

}  // namespace

// The table holds exactly one reference per stored value and gives it up on replace,
// remove, clear and destruction, also through growth.
TEST(InterfaceHashTables, ReferencesAreReleased) {
  int alive = 0;
  {
    TIStringHashTable t;
    TIntf<TProbe> first = NewIntf<TProbe>(alive, 1);
    EXPECT_EQ(t.Put(u"k", first.Get()), nullptr);
    // One reference belongs to first and one to the table.
    EXPECT_EQ(first->RefCount(), 2);
    TIntf<IInterface> previous = t.Put(u"k", NewIntf<TProbe>(alive, 2).Get());
    EXPECT_EQ(IdOf(previous), 1);
    EXPECT_EQ(t.GetCount(), 1);
    // Probe 1 now has two holders, first and previous. Dropping previous must leave a count of 1,
    // which shows that the replace gave up the table's own reference.
    previous = nullptr;
    EXPECT_EQ(first->RefCount(), 1);
    first = nullptr;
    EXPECT_EQ(alive, 1);

    // The removed probe lives on in the returned reference, so alive falls to 0 only when that is
    // cleared.
    TIntf<IInterface> removed = t.Remove(u"k");
    EXPECT_EQ(IdOf(removed), 2);
    EXPECT_EQ(alive, 1);
    removed = nullptr;
    EXPECT_EQ(alive, 0);

    // Growth rehashes the entries and keeps their references.
    for (int32_t i = 1; i <= 300; ++i) t.Put(u"key" + IntToStr(i), NewIntf<TProbe>(alive, i).Get());
    EXPECT_GT(t.GetCapacity(), 101u);
    EXPECT_EQ(alive, 300);
    EXPECT_EQ(IdOf(t.Get(u"key123")), 123);
    t.Clear();
    EXPECT_EQ(alive, 0);
    // These five stay in the table, so the zero checked after the block depends on its destructor.
    for (int32_t i = 1; i <= 5; ++i) t.Put(u"key" + IntToStr(i), NewIntf<TProbe>(alive, i).Get());
  }
  EXPECT_EQ(alive, 0);

  TIHashTable untyped;
  int keys[3];
  // The addresses of the array elements serve as keys; the elements themselves are never set or
  // read.
  for (int32_t i = 0; i < 3; ++i) untyped.Put(&keys[i], NewIntf<TProbe>(alive, i).Get());
  EXPECT_EQ(IdOf(untyped.Get(&keys[2])), 2);
  untyped.Put(&keys[0], nullptr);  // nil values are allowed and release the old one
  EXPECT_EQ(alive, 2);
  TIntf<IInterface> found;
  // A stored null still counts as an entry: the return value tells presence, while found is null
  // either way.
  EXPECT_TRUE(untyped.ContainsKey(&keys[0], found));
  EXPECT_EQ(found, nullptr);
  // The untyped operations see no interface value.
  EXPECT_EQ(untyped.GetValue(THashKey(&keys[1])), nullptr);
  EXPECT_FALSE(untyped.ContainsItem(untyped.Get(&keys[1]).Get()));
}

TEST(InterfaceHashTables, Errors) {
  int alive = 0;
  TIStringHashTable strings;
  TIHashTable untyped;
  int key = 0;
  EXPECT_EQ(MessageOf([&] { strings.Get(u"a"); }), u"Table is empty");
  EXPECT_EQ(MessageOf([&] { untyped.Remove(&key); }), u"Table is empty");
  EXPECT_EQ(MessageOf([&] { strings.Put(u"", nullptr); }), u"Argument is null");
  strings.Put(u"a", NewIntf<TProbe>(alive, 1).Get());
  untyped.Put(&key, NewIntf<TProbe>(alive, 2).Get());
  // With an entry present, a failed lookup raises a different message than on an empty table. The
  // string table appends the key; the address-keyed one does not.
  EXPECT_EQ(MessageOf([&] { strings.Get(u"missing"); }), u"No such element: missing");
  EXPECT_EQ(MessageOf([&] { strings.Remove(u"missing"); }), u"No such element: missing");
  int other = 0;
  EXPECT_EQ(MessageOf([&] { untyped.Get(&other); }), u"No such element");
  EXPECT_EQ(MessageOf([&] { untyped.ContainsKey(nullptr); }), u"Argument is null");
  TIntf<IInterface> found;
  EXPECT_FALSE(strings.ContainsKey(u"", found));
  EXPECT_EQ(MessageOf([&] { strings.GetItemByIndex(1); }), u"List index out of bounds (1)");
  EXPECT_EQ(IdOf(strings.GetItemByIndex(0)), 1);
  EXPECT_EQ(strings.GetCount(), 1);
  // One probe per table: the failed calls neither dropped nor added a reference.
  EXPECT_EQ(alive, 2);

  TIntf<IInterfaceIterator> values = strings.Elements();
  // The cursor starts before the first entry, so there is no current element until NextElement
  // succeeds. Running past the end leaves it without one again.
  EXPECT_EQ(MessageOf([&] { values->CurrentElement(); }), u"No such element");
  EXPECT_EQ(IdOf(values->NextElement()), 1);
  EXPECT_EQ(IdOf(values->CurrentElement()), 1);
  EXPECT_EQ(MessageOf([&] { values->NextElement(); }), u"No such element");
  EXPECT_EQ(MessageOf([&] { values->CurrentElement(); }), u"No such element");
}

// A string key whose accumulator sums to 0 holds an interface value like any other key.
TEST(InterfaceHashTables, StringKeysWhoseHashIsZero) {
  int alive = 0;
  {
    TIStringHashTable t;
    const std::u16string keys[] = {u"abhtyjjuk", std::u16string(2, u'\0')};
    for (int32_t i = 0; i < 2; ++i) EXPECT_EQ(t.Put(keys[i], NewIntf<TProbe>(alive, i).Get()), nullptr);
    TIntf<IInterface> found;
    EXPECT_TRUE(t.ContainsKey(keys[0], found));
    // Id 0 differs from the -1 of a null reference, so this proves that the stored probe came
    // back.
    EXPECT_EQ(IdOf(found), 0);
    EXPECT_EQ(IdOf(t.Get(keys[1])), 1);
    // Without this, found would keep probe 0 alive and the count after Remove would be 2.
    found = nullptr;
    EXPECT_EQ(IdOf(t.Remove(keys[0])), 0);
    EXPECT_EQ(alive, 1);
  }
  EXPECT_EQ(alive, 0);
}

// The key view and the value view share one cursor.
TEST(InterfaceHashTables, ViewsShareTheCursor) {
  int alive = 0;
  TIStringHashTable t;
  // Buckets 97, 98, 99: enumeration gives c, b, a.
  for (int32_t i = 0; i < 3; ++i) t.Put(String(1, static_cast<char16_t>(u'a' + i)), NewIntf<TProbe>(alive, i).Get());
  TIntf<IInterfaceIterator> values = t.Elements();
  TIntf<IStringIterator> keys;
  ASSERT_TRUE(Supports(values, keys));
  EXPECT_EQ(keys->NextElement(), u"c");
  EXPECT_EQ(IdOf(values->NextElement()), 1);  // the value of the next entry, b
  EXPECT_EQ(keys->CurrentElement(), u"b");
  // GetCount gives the entries still ahead of the cursor: 1 after two of three steps, and 3 again
  // after Reset, even when asked through the other view.
  EXPECT_EQ(values->GetCount(), 1);
  EXPECT_EQ(keys->NextElement(), u"a");
  EXPECT_FALSE(values->HasMoreElements());
  values->Reset();
  EXPECT_EQ(keys->GetCount(), 3);

  std::vector<int32_t> ids;
  for (const TIntf<IInterface>& v : t.ToIntfArray()) ids.push_back(IdOf(v));
  EXPECT_EQ(ids, (std::vector<int32_t>{2, 1, 0}));
  std::unique_ptr<TIStringHashtableEnumerator> each = t.GetEnumerator();
  ids.clear();
  while (each->MoveNext()) ids.push_back(IdOf(each->GetCurrent()));
  EXPECT_EQ(ids, (std::vector<int32_t>{2, 1, 0}));

  TIHashTable untyped;
  int key = 0;
  untyped.Put(&key, NewIntf<TProbe>(alive, 7).Get());
  TIntf<IInterfaceIterator> untypedValues = untyped.Elements();
  TIntf<IIterator> untypedKeys;
  ASSERT_TRUE(Supports(untypedValues, untypedKeys));
  EXPECT_EQ(untypedKeys->NextElement(), &key);
  EXPECT_EQ(IdOf(untypedValues->CurrentElement()), 7);
}

TEST(InterfaceHashTables, Assign) {
  int alive = 0;
  TIStringHashTable source;
  source.SetHashType(TGHashType::htFolding);
  for (int32_t i = 1; i <= 4; ++i) source.Put(u"s" + IntToStr(i), NewIntf<TProbe>(alive, i).Get());

  TIStringHashTable busy;
  busy.Put(u"x", NewIntf<TProbe>(alive, 9).Get());
  EXPECT_EQ(MessageOf([&] { busy.Assign(&source); }), u"Cannot perform this operation with non-empty table");
  EXPECT_EQ(busy.GetCount(), 1);
  // The refused copy must not have taken over the source's htFolding either.
  EXPECT_EQ(busy.GetHashType(), TGHashType::htDivision);

  TIStringHashTable empty;
  EXPECT_EQ(empty.ClassName(), u"TIStringHashTable");
  empty.Assign(&source);
  EXPECT_EQ(empty.GetHashType(), TGHashType::htFolding);
  ASSERT_EQ(empty.GetCount(), 4);
  // Both tables return the same objects, not copies, so alive stays at 5: four shared probes and
  // the one in busy.
  for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(empty.Get(u"s" + IntToStr(i)), source.Get(u"s" + IntToStr(i)));
  EXPECT_EQ(alive, 5);
  // Self-assignment is accepted although the table is not empty.
  empty.Assign(&empty);
  EXPECT_EQ(empty.GetCount(), 4);

  TIHashTable a, b;
  int k1 = 0, k2 = 0;
  a.Put(&k1, NewIntf<TProbe>(alive, 11).Get());
  a.Put(&k2, NewIntf<TProbe>(alive, 12).Get());
  b.Put(&k1, NewIntf<TProbe>(alive, 13).Get());
  // Unlike the string table, this one accepts a copy into a non-empty target: k1 is replaced and
  // k2 added. Probes 11 and 12 join the five from above, which makes 7.
  b.Assign(&a);
  EXPECT_EQ(IdOf(b.Get(&k1)), 11);
  EXPECT_EQ(IdOf(b.Get(&k2)), 12);
  EXPECT_EQ(alive, 7);  // 13 was released by the copy
}
