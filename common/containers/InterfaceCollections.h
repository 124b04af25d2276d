// Collections of interface references. This part holds the interface-valued chained hash
// tables: TIHashTable (untyped keys compared by identity) and
// interfacecollections::TIStringHashTable (string keys compared exactly). They are the tables
// of GHashTable.h (bucket array, hash functions, growth, positional access, change
// notification, owner) whose entries hold one counted reference to their value, given up
// when the entry is replaced, removed or freed.
//
// The untyped operations they inherit (ContainsItem, GetValue, PutValue and RemoveValue with
// untyped values) see no interface value: the entries keep it in their own field.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/interfaces/CommonInterfaces.h"
#include "common/containers/GHashTable.h"
#include "common/containers/IteratorBridge.h"
#include "platform/rtl/Interfaces.h"

namespace kv {

class TIHashtableEnumerator;
class TIStringHashtableEnumerator;

// A growable array of interface references.
using TIntfArray = std::vector<TIntf<IInterface>>;

// An entry of TIHashTable: an untyped key and a counted interface value.
// Thread safety: as the table that holds it.
class TIHashtableEntry : public TGHashtableEntry {
  KV_CLASS(TIHashtableEntry, TGHashtableEntry)
 public:
  const TIntf<IInterface>& GetItem() const { return FItem; }
  void SetItem(IInterface* Value) { FItem = Value; }

 private:
  TIntf<IInterface> FItem;
};

// An entry of TIStringHashTable: a string key and a counted interface value.
// Thread safety: as the table that holds it.
class TIStringHashtableEntry : public TGStringHashtableEntry {
  KV_CLASS(TIStringHashtableEntry, TGStringHashtableEntry)
 public:
  const TIntf<IInterface>& GetItem() const { return FItem; }
  void SetItem(IInterface* Value) { FItem = Value; }

 private:
  TIntf<IInterface> FItem;
};

namespace detail {

// The interface-valued operations both tables share, over a chained table TBase whose
// entries are TEntry.
template <class TBase, class TEntry>
class TIHashTableOps : public TBase {
 public:
  using TBase::TBase;
  using TBase::PutValue;

  // Stores Value (a counted reference) under Key and returns the value stored there before
  // (nil for a new key). "Argument is null" for a null key.
  virtual TIntf<IInterface> PutValue(const THashKey& Key, IInterface* Value);
  // The value at a position of the positional order (EListError outside 0..Count-1).
  TIntf<IInterface> GetItemByIndex(int32_t Index);

 protected:
  // "Table is empty"; a missing key raises "No such element" ("No such element: <key>" for
  // string keys).
  TIntf<IInterface> GetIntfValue(const THashKey& Key);
  TIntf<IInterface> RemoveIntfValue(const THashKey& Key);
  bool ContainsIntfKey(const THashKey& Key, TIntf<IInterface>& FoundItem);
  // Copies the keys and interface values of Source in enumeration order inside one update
  // bracket (closed on failure too).
  void CopyEntries(TIHashTableOps* Source);
  std::unique_ptr<TGHashtableEntry> NewHashtableEntry() override { return std::make_unique<TEntry>(); }
  [[noreturn]] void RaiseNoSuchKey(const THashKey& Key) const;
};

// The shared cursor of the two views of an interface-table enumerator.
class TIHashCursor {
 public:
  explicit TIHashCursor(TGCustomHashtable* ATable) : FTable(ATable) { Reset(); }
  void Reset();
  bool HasMoreElements();
  // Advances and returns the entry; "No such element" (and no current entry) when none is
  // left.
  TGHashtableEntry* Advance();
  // The entry returned last; "No such element" before the first and after a failed advance.
  TGHashtableEntry* Current() const;
  int32_t GetCount() const { return FCount; }

 private:
  int32_t FIndex = 0;
  TGCustomHashtable* FTable;
  TGHashtableEntry* FEntry = nullptr;
  int32_t FCount = 0;
  TGHashtableEntry* FOldEntry = nullptr;
};

}  // namespace detail

// Untyped keys compared by identity, interface values.
// Thread safety: one thread at a time; nothing is locked.
class TIHashTable : public detail::TIHashTableOps<TGCustomHashtable, TIHashtableEntry> {
  using TInherited = detail::TIHashTableOps<TGCustomHashtable, TIHashtableEntry>;
  KV_CLASS(TIHashTable, TGCustomHashtable)
 public:
  // Out of line: see TGCustomHashtable in common/containers/GHashTable.h.
  explicit TIHashTable(uint32_t NewCapacity = DefaultCapacity, Single NewLoadFactor = DefaultLoadFactor);
  ~TIHashTable() override;

  TIntf<IInterface> Put(const void* Key, IInterface* Value) { return PutValue(THashKey(Key), Value); }
  TIntf<IInterface> Get(const void* Key) { return GetIntfValue(THashKey(Key)); }
  TIntf<IInterface> GetItem(const void* Key) { return GetIntfValue(THashKey(Key)); }
  void SetItem(const void* Key, IInterface* Value) { PutValue(THashKey(Key), Value); }
  TIntf<IInterface> Remove(const void* Key) { return RemoveIntfValue(THashKey(Key)); }
  bool ContainsKey(const void* Key) { return HasKey(THashKey(Key)); }
  // FoundItem receives the value, or nil when the key is absent.
  bool ContainsKey(const void* Key, TIntf<IInterface>& FoundItem) { return ContainsIntfKey(THashKey(Key), FoundItem); }
  void* GetKeyByIndex(int32_t Index) { return GoToEntry(Index)->GetKey().ToReference(); }
  // The own cursor's next key.
  void* Next();
  // A new enumerator over keys and values, handed out through its value view.
  TIntf<IInterfaceIterator> Elements();
  std::unique_ptr<TIHashtableEnumerator> GetEnumerator();

 protected:
  // From another TIHashTable: keys and interface values; other tables through the untyped
  // copy (no interface values).
  void DoAssign(TPersistent* Source) override;
};

namespace interfacecollections {

// String keys compared exactly (the empty string is the null key), interface values.
// Thread safety: one thread at a time; nothing is locked.
class TIStringHashTable : public detail::TIHashTableOps<TGStringHashtable, TIStringHashtableEntry> {
  using TInherited = detail::TIHashTableOps<TGStringHashtable, TIStringHashtableEntry>;
  KV_CLASS(TIStringHashTable, TGStringHashtable)
 public:
  // Out of line: see TGCustomHashtable in common/containers/GHashTable.h.
  explicit TIStringHashTable(uint32_t NewCapacity = DefaultCapacity, Single NewLoadFactor = DefaultLoadFactor);
  ~TIStringHashTable() override;
  using TGStringHashtable::ContainsKey;

  TIntf<IInterface> Put(StringView Key, IInterface* Value) { return PutValue(THashKey(Key), Value); }
  TIntf<IInterface> Get(StringView Key) { return GetIntfValue(THashKey(Key)); }
  TIntf<IInterface> GetItem(StringView Key) { return GetIntfValue(THashKey(Key)); }
  void SetItem(StringView Key, IInterface* Value) { PutValue(THashKey(Key), Value); }
  TIntf<IInterface> Remove(StringView Key) { return RemoveIntfValue(THashKey(Key)); }
  // False for the empty string; FoundItem receives the value, or nil.
  bool ContainsKey(StringView Key, TIntf<IInterface>& FoundItem);
  // Every value, in the order of the own cursor.
  TIntfArray ToIntfArray();
  TIntf<IInterfaceIterator> Elements();
  std::unique_ptr<TIStringHashtableEnumerator> GetEnumerator();

 protected:
  // From another TIStringHashTable: its load factor, capacity and hash type first (a
  // different hash type on a non-empty table raises "Cannot perform this operation with
  // non-empty table"), then its keys and interface values. Other sources go to the string
  // table's copy (string lists, or the untyped copy without interface values).
  void DoAssign(TPersistent* Source) override;
};

}  // namespace interfacecollections

// Walks a TIHashTable (last bucket first) through two views over one cursor: IIterator gives
// the keys, IInterfaceIterator the values, so advancing either advances both. Handed out as a
// counted interface it frees itself with its last reference; GetEnumerator's is freed by the
// caller. The table must outlive it and must not change while it walks.
// Thread safety: one thread at a time, together with its table.
class TIHashtableEnumerator : public TInterfacedObject,
                              public TIteratorBridge<IIterator>,
                              public TIteratorBridge<IInterfaceIterator> {
  KV_CLASS(TIHashtableEnumerator, TInterfacedObject)
  KV_INTERFACES(TInterfacedObject, IIterator, IInterfaceIterator)
 public:
  explicit TIHashtableEnumerator(TIHashTable* ATable) : FCursor(ATable) {}

  int32_t GetCount() override { return FCursor.GetCount(); }
  bool HasMoreElements() override { return FCursor.HasMoreElements(); }
  void Reset() override { FCursor.Reset(); }

  void* CurrentKey() { return FCursor.Current()->GetKey().ToReference(); }
  void* NextKey() { return FCursor.Advance()->GetKey().ToReference(); }
  // The value view's CurrentElement and NextElement.
  TIntf<IInterface> GetCurrent() { return As<TIHashtableEntry>(FCursor.Current())->GetItem(); }
  TIntf<IInterface> NextValue() { return As<TIHashtableEntry>(FCursor.Advance())->GetItem(); }
  bool MoveNext();

 protected:
  void* BridgeCurrent(IIterator*) override { return CurrentKey(); }
  void* BridgeNext(IIterator*) override { return NextKey(); }
  TIntf<IInterface> BridgeCurrent(IInterfaceIterator*) override { return GetCurrent(); }
  TIntf<IInterface> BridgeNext(IInterfaceIterator*) override { return NextValue(); }

 private:
  detail::TIHashCursor FCursor;
};

// The same over a TIStringHashTable, with IStringIterator as the key view.
// Thread safety: one thread at a time, together with its table.
class TIStringHashtableEnumerator : public TInterfacedObject,
                                    public TIteratorBridge<IStringIterator>,
                                    public TIteratorBridge<IInterfaceIterator> {
  KV_CLASS(TIStringHashtableEnumerator, TInterfacedObject)
  KV_INTERFACES(TInterfacedObject, IStringIterator, IInterfaceIterator)
 public:
  explicit TIStringHashtableEnumerator(interfacecollections::TIStringHashTable* ATable) : FCursor(ATable) {}

  int32_t GetCount() override { return FCursor.GetCount(); }
  bool HasMoreElements() override { return FCursor.HasMoreElements(); }
  void Reset() override { FCursor.Reset(); }

  String CurrentKey() { return String(FCursor.Current()->GetKey().GetText()); }
  String NextKey() { return String(FCursor.Advance()->GetKey().GetText()); }
  TIntf<IInterface> GetCurrent() { return As<TIStringHashtableEntry>(FCursor.Current())->GetItem(); }
  TIntf<IInterface> NextValue() { return As<TIStringHashtableEntry>(FCursor.Advance())->GetItem(); }
  bool MoveNext();

 protected:
  String BridgeCurrent(IStringIterator*) override { return CurrentKey(); }
  String BridgeNext(IStringIterator*) override { return NextKey(); }
  TIntf<IInterface> BridgeCurrent(IInterfaceIterator*) override { return GetCurrent(); }
  TIntf<IInterface> BridgeNext(IInterfaceIterator*) override { return NextValue(); }

 private:
  detail::TIHashCursor FCursor;
};

}  // namespace kv
