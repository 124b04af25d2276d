// Separately chained hash tables: an array of buckets, each the head of a singly linked chain
// of entries. A table maps a key to an untyped value (a pointer the table never owns).
//   TGHashtable        keys are untyped references compared by identity;
//   TGHashIntTable     keys are 32-bit integers (the same key space, sign-extended);
//   TGStringHashtable  keys are strings compared exactly (case-sensitive).
// The common base TGCustomHashtable selects one of four numeric hash functions, grows the
// bucket array (to 2 × Capacity + 1) when a new key finds Count at the threshold, gives
// positional access through a cached cursor, enumerators handed out as counted interfaces,
// change notification with update brackets and an optional owner told of every put, remove,
// clear and change.
//
// Orders: positional access (ItemByIndex, KeyByIndex) runs from bucket 0 upwards; every
// enumerator (and so Assign, AssignTo, ToArray and Next) runs from the last bucket down to 0.
// Both walk each chain from its head, where new entries are put, to its tail.
//
// All failures raise kv::ghashtable::EGHashtableError with this unit's texts, except a
// position outside 0..Count-1 (EListError, the platform's list-index message) and assigning an
// unsupported class (EConvertError, the platform's assign message).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/interfaces/CommonInterfaces.h"
#include "common/containers/IteratorBridge.h"
#include "platform/rtl/Events.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Interfaces.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Types.h"

namespace kv {

namespace ghashtable {

// The exception of the chained hash tables (the generic collections raise their own
// kv::generics::EGHashtableError).
KV_DECLARE_EXCEPTION(EGHashtableError, Exception);

inline constexpr char16_t SNullArgument[] = u"Argument is null";
inline constexpr char16_t STableEmpty[] = u"Table is empty";
inline constexpr char16_t SNoElement[] = u"No such element";
inline constexpr char16_t SOutOfRange[] = u"Subscript out of range";
inline constexpr char16_t SInvalidOperation[] = u"Cannot perform this operation with non-empty table";
inline constexpr char16_t SNotEnumeratingKeys[] = u"Illegal NextElement Call, must be iterating over the keys";
inline constexpr char16_t SNoStringElement[] = u"No such element: %s";
inline constexpr char16_t SInvalidLoadFactor[] = u"Load factor must be between 0.0 and 0.1";

}  // namespace ghashtable

class TGCustomHashtable;

// The numeric hash function of a table.
enum class TGHashType : uint8_t { htTruncation, htDivision, htMidSquare, htFolding };

// The value names of TGHashType, for the published HashType property.
const TEnumTypeInfo& TGHashTypeInfo();

// A key of the chained hash tables. It says what it holds: an untyped reference, a 32-bit
// integer or a string. References and integers share one key space (an integer is its value
// sign-extended to pointer width, as a reference key of that value) and compare by value;
// strings compare by content and never equal a reference. A string key views characters it
// does not own: it lives for the call it is passed to (entries keep their own copy).
// Thread safety: a value type; copies are independent.
class THashKey {
 public:
  enum class TKind : uint8_t { hkReference, hkInteger, hkString };

  THashKey(std::nullptr_t) {}
  THashKey(const void* Reference) : FValue(reinterpret_cast<intptr_t>(Reference)) {}
  THashKey(int32_t Value) : FKind(TKind::hkInteger), FValue(Value) {}
  THashKey(StringView Text) : FKind(TKind::hkString), FText(Text) {}
  THashKey(const String& Text) : THashKey(StringView(Text)) {}
  THashKey(const char16_t* Text) : THashKey(Text ? StringView(Text) : StringView()) {}

  TKind GetKind() const { return FKind; }
  bool IsString() const { return FKind == TKind::hkString; }
  // The null key: the nil reference, the integer 0 or the empty string.
  bool IsNull() const { return IsString() ? FText.empty() : FValue == 0; }
  // The low 32 bits of a reference or integer key, read as a signed integer.
  int32_t LowBits() const { return static_cast<int32_t>(static_cast<uint32_t>(FValue)); }
  // The value of a reference or integer key (0 for a string).
  intptr_t GetValue() const { return FValue; }
  // The text of a string key (empty otherwise).
  StringView GetText() const { return FText; }
  // The key as the untyped iterators (IIterator) report it: the reference, the integer
  // widened to a reference, or the address of the string's characters.
  void* ToReference() const;
  // Reference and integer keys are equal when their values are; string keys when their texts
  // are; a string key never equals another kind.
  bool SameAs(const THashKey& Other) const {
    if (IsString() || Other.IsString()) return IsString() && Other.IsString() && FText == Other.FText;
    return FValue == Other.FValue;
  }

 private:
  TKind FKind = TKind::hkReference;
  intptr_t FValue = 0;
  StringView FText;
};

// The owner of a table: told of every put, remove, clear and change. It cannot veto anything.
// Thread safety: called on the thread that changes the table.
struct IHashTableOwner : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{89ABE037-360D-11D3-A5FD-00C04F8EDA5F}");
  // After a change, when no update bracket is open.
  virtual void HashTableChanged(TGCustomHashtable* Table) = 0;
  // At the start of every put, before anything is looked up or changed. Value is the
  // untyped value (for the interface tables, the interface pointer).
  virtual void HashTablePutting(TGCustomHashtable* Table, const THashKey& Key, void* Value) = 0;
  // At the start of every remove, after the empty-table and null-key checks.
  virtual void HashTableRemoving(TGCustomHashtable* Table, const THashKey& Key) = 0;
  // At the start of Clear on a non-empty table, before any entry is freed.
  virtual void HashTableClearing(TGCustomHashtable* Table) = 0;
};

// One chain link: the bucket it sits in, its key, its untyped value and the next entry of the
// bucket. The table creates, links and frees its entries; only the value may be changed from
// outside.
// Thread safety: as the table that holds it.
class TGHashtableEntry : public TObject {
  KV_CLASS(TGHashtableEntry, TObject)
 public:
  TGHashtableEntry() = default;

  // The bucket index at which the entry is stored.
  uint32_t GetHash() const { return FHash; }
  void* GetItem() const { return FItem; }
  void SetItem(void* Value) { FItem = Value; }
  TGHashtableEntry* GetNext() const { return FNext; }

  virtual THashKey GetKey() const;
  // Identity for reference and integer keys (see THashKey::SameAs).
  virtual bool KeyEquals(const THashKey& AKey) const;

 protected:
  // Stores the key; this entry holds reference and integer keys (a string key raises
  // EInvalidCast).
  virtual void SetKey(const THashKey& Key);

 private:
  friend class TGCustomHashtable;
  uint32_t FHash = 0;
  bool FIntegerKey = false;
  intptr_t FKey = 0;
  void* FItem = nullptr;
  TGHashtableEntry* FNext = nullptr;
};

// An entry with a string key, of which it keeps its own copy.
// Thread safety: as the table that holds it.
class TGStringHashtableEntry : public TGHashtableEntry {
  KV_CLASS(TGStringHashtableEntry, TGHashtableEntry)
 public:
  THashKey GetKey() const override { return THashKey(StringView(FKey)); }
  // True when AKey is a string of the same code units.
  bool KeyEquals(const THashKey& AKey) const override { return AKey.IsString() && AKey.GetText() == FKey; }

 protected:
  // Copies a string key (another kind raises EInvalidCast).
  void SetKey(const THashKey& Key) override;

 private:
  String FKey;
};

// A cursor over the keys (Keys true) or values of a table, walking its buckets live from the
// last to the first. Handed out as a counted interface (Indices, Elements) it frees itself
// with its last reference; GetEnumerator returns one as a plain object that the caller frees
// (never take a counted reference to such an object). The table must outlive the enumerator
// and must not change while it walks.
// Thread safety: one thread at a time, together with its table.
class TGHashtableEnumerator : public TInterfacedObject, public IIterator {
  KV_CLASS(TGHashtableEnumerator, TInterfacedObject)
  KV_INTERFACES(TInterfacedObject, IIterator)
 public:
  TGHashtableEnumerator(TGCustomHashtable* ATable, bool Keys);

  // IIterator: elements are keys (THashKey::ToReference) or untyped values.
  void* CurrentElement() override { return FCurrentElement; }
  // The elements not yet returned.
  int32_t GetCount() override { return FCount; }
  bool HasMoreElements() override;
  // The next element; "No such element" when none is left.
  void* NextElement() override;
  void Reset() override;

  // The for-each pattern: MoveNext advances when an element is left, GetCurrent reads it.
  void* GetCurrent() const { return FCurrentElement; }
  bool MoveNext();

  bool GetKeys() const { return FKeys; }
  void SetKeys(bool Value) { FKeys = Value; }

  // Advances like NextElement and returns the entry itself.
  TGHashtableEntry* NextEntry();

 protected:
  // Remembers what an advance returned; descendants keep more of it.
  virtual void Took(TGHashtableEntry* Entry);
  TGCustomHashtable* GetTable() const { return FTable; }

 private:
  bool FKeys;
  int32_t FIndex = 0;
  TGHashtableEntry* FEntry = nullptr;
  void* FCurrentElement = nullptr;
  int32_t FCount = 0;
  TGCustomHashtable* FTable;
};

class TGStringHashtable;

// The enumerator of the string table: IIterator as its base, and IStringIterator over the
// keys as strings. The string forms refuse with "Illegal NextElement Call, must be iterating
// over the keys" when the enumerator walks values.
// Thread safety: one thread at a time, together with its table.
class TGStringHashTableEnumerator : public TGHashtableEnumerator, public TIteratorBridge<IStringIterator> {
  KV_CLASS(TGStringHashTableEnumerator, TGHashtableEnumerator)
  KV_INTERFACES(TGHashtableEnumerator, IStringIterator)
 public:
  TGStringHashTableEnumerator(TGStringHashtable* ATable, bool Keys);

  int32_t GetCount() override { return TGHashtableEnumerator::GetCount(); }
  bool HasMoreElements() override { return TGHashtableEnumerator::HasMoreElements(); }
  void Reset() override;

  // The key returned last, as a string ("" before the first).
  String CurrentString();
  // The next key as a string; "No such element" when none is left.
  String NextString();
  String GetCurrent() { return CurrentString(); }
  bool MoveNext();

 protected:
  void Took(TGHashtableEntry* Entry) override;
  String BridgeCurrent(IStringIterator*) override { return CurrentString(); }
  String BridgeNext(IStringIterator*) override { return NextString(); }

 private:
  void CheckKeys() const;
  String FCurrentKey;
};

// The base of the chained tables. Keys reach it as THashKey; values are untyped.
//
// The tables below are constructed and destroyed in the library, never inline in a user's
// code. A table has two vtable pointers side by side (TPersistent's and
// TPublishedProperties'). An inline constructor that sets them after calling this class's
// constructor lets g++ 12 at -O2 merge the two stores into one vector store, which its
// devirtualiser does not count as a vtable-pointer store: it then takes the object for a
// bare TGCustomHashtable and marks the next call of a method declared below it unreachable.
// The library's other classes with two adjacent vtable pointers whose base is constructed out
// of line (graph nodes and edges, the locked interface lists, the published genetic
// algorithm) define their constructors out of line for the same reason; so should a class
// derived from one of them.
// Thread safety: one thread at a time; nothing is locked.
class TGCustomHashtable : public TPersistent, public TPublishedProperties {
  KV_CLASS(TGCustomHashtable, TPersistent)
 public:
  static constexpr uint32_t DefaultCapacity = 101;
  static constexpr Single DefaultLoadFactor = 0.75f;
  // The largest number of buckets: the bucket array is a list of entry references, sized as
  // the lists are (MaxListSize).
  static constexpr uint32_t MaxCapacity = static_cast<uint32_t>(MaxListSize);
  // The largest capacity the published Capacity property accepts (from a component stream,
  // which may come from outside): 2^24 buckets, 128 MiB of bucket array. SetCapacity itself
  // goes up to MaxCapacity.
  static constexpr uint32_t MaxStreamedCapacity = 1u << 24;
  // The smallest load factor accepted: below it the first puts would grow the bucket array
  // far beyond any use before the threshold reaches 1.
  static constexpr Single MinLoadFactor = 0.01f;

  // An empty table with NewCapacity buckets, hash type htDivision. A load factor that is not a
  // finite number of at least MinLoadFactor raises "Load factor must be between 0.0 and 0.1".
  explicit TGCustomHashtable(uint32_t NewCapacity = DefaultCapacity, Single NewLoadFactor = DefaultLoadFactor);
  // Fires no OnChange; an owner still hears the clearing.
  ~TGCustomHashtable() override;

  // ---- update brackets and change notification ------------------------------------------
  virtual void BeginUpdate();
  // Closes a bracket and runs Change when the outermost one closes; a stray EndUpdate (no
  // bracket open) does nothing.
  virtual void EndUpdate();
  const TNotifyEvent& GetOnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  const TIntf<IHashTableOwner>& GetTableOwner() const { return FOwner; }
  void SetTableOwner(IHashTableOwner* Value) { FOwner = Value; }

  // ---- the untyped operations -------------------------------------------------------------
  // Removes and frees every entry (nothing on an empty table); the capacity stays.
  virtual void Clear();
  // Whether some entry's value is Value (identity).
  virtual bool ContainsItem(void* Value) const;
  bool HasKey(const THashKey& Key);
  // Entry receives the entry (nil when absent). False on an empty table; a null key raises
  // "Argument is null" on a non-empty one.
  virtual bool HasKey(const THashKey& Key, TGHashtableEntry*& Entry);
  // "Table is empty", "No such element".
  virtual void* GetValue(const THashKey& Key);
  // Adds or replaces; returns the previous value (nil for a new key).
  virtual void* PutValue(const THashKey& Key, void* Value);
  // Removes the key and returns its value: "Table is empty", "Argument is null", "No such
  // element" (after the owner heard HashTableRemoving).
  virtual void* RemoveValue(const THashKey& Key);

  // ---- enumeration and positional access --------------------------------------------------
  TIntf<IIterator> Indices();
  TIntf<IIterator> Elements();
  // A cursor over the values that the caller frees.
  std::unique_ptr<TGHashtableEnumerator> GetEnumerator();
  // The table's own cursor over its keys.
  virtual void Reset();
  virtual void* NextElement();
  bool GetEOT() const;
  // The value at a position of the positional order; EListError outside 0..Count-1.
  void* GetItemByIndex(int32_t Index);

  // ---- properties ---------------------------------------------------------------------------
  uint32_t GetCapacity() const { return FCapacity; }
  // Rebuckets every entry (no change notification). Capacity 0 releases the buckets of an
  // empty table; on a non-empty one it raises "Cannot perform this operation with non-empty
  // table". Above MaxCapacity: EListError "List capacity out of bounds", nothing changed.
  void SetCapacity(uint32_t NewCapacity);
  TGHashType GetHashType() const { return FHashType; }
  // A different hash type on a non-empty table raises "Cannot perform this operation with
  // non-empty table".
  void SetHashType(TGHashType Value);
  Single GetLoadFactor() const { return FLoadFactor; }
  void SetLoadFactor(Single Value);
  int32_t GetCollisions() const { return FCollisions; }
  int32_t GetCount() const { return FCount; }
  bool GetEmpty() const { return FCount == 0; }
  // Capacity × LoadFactor rounded half to even (in double precision).
  int32_t GetThreshold() const;

  const TPropList& GetPropList() const override;
  // The writer of the published Capacity: "Subscript out of range" above MaxStreamedCapacity.
  void SetPublishedCapacity(uint32_t NewCapacity);

  // ---- protected steps, public for the owner and the enumerators ---------------------------
  // The entry of Key or nil (nil on an empty table).
  TGHashtableEntry* FindEntry(const THashKey& Key);
  // The first entry of a bucket (nil for an empty bucket or an index outside the array).
  TGHashtableEntry* BucketHead(int32_t Index) const;

 protected:
  void DoAssign(TPersistent* Source) override;

  // The bucket of Key for Capacity: "Argument is null" for a null key, then the selected
  // numeric function of the key's low 32 bits.
  virtual int32_t HashCode(const THashKey& Key, int32_t Capacity);
  // The numeric function that HashType selects, applied to Bits (no null check). A capacity
  // below 1 raises "Subscript out of range" (there is no bucket to reduce to).
  int32_t HashBits(int32_t Bits, int32_t Capacity);
  virtual std::unique_ptr<TGHashtableEntry> NewHashtableEntry();
  // Grows to 2 × Capacity + 1 buckets.
  virtual void Rehash();
  virtual int32_t DivisionHash(int32_t Key, int32_t Capacity);
  virtual int32_t TruncationHash(int32_t Key, int32_t Capacity);
  virtual int32_t MidSquareHash(int32_t Key, int32_t Capacity);
  virtual int32_t FoldingHash(int32_t Key, int32_t Capacity);
  // Unless an update bracket is open: the owner's HashTableChanged, then OnChange.
  virtual void Change();
  // Whether the keys are strings; tables copy only from tables of the same kind of key.
  virtual bool HasStringKeys() const { return false; }

  void ClearCache() { FCachedIndex = -1; }
  // The table's own cursor (Reset, NextElement, EOT, Next).
  TGHashtableEnumerator* OwnCursor() const { return FEnumerator.get(); }
  // The entry at a position (EListError outside 0..Count-1), through the cache.
  TGHashtableEntry* GoToEntry(int32_t Index);
  void SetCount(int32_t Value) { FCount = Value; }
  void SetCollisions(int32_t Value) { FCollisions = Value; }

  // ---- building blocks of put and remove, shared with the interface tables ----------------
  enum class TPutStep { psFound, psNew, psGrow };
  // Raises "Argument is null" for a null key, then tells the owner of the put.
  void BeginPut(const THashKey& Key, void* Value);
  // Where a put of Key goes: the matching entry (psFound), a new entry in Bucket (psNew), or
  // nowhere yet because the table must grow first (psGrow: no buckets, or Count has reached
  // the threshold).
  TPutStep LocatePut(const THashKey& Key, int32_t& Bucket, TGHashtableEntry*& Entry);
  // Creates an entry for Key and links it at the head of Bucket (value still unset).
  TGHashtableEntry* AddEntry(const THashKey& Key, int32_t Bucket);
  // The checks of a remove ("Table is empty", "Argument is null"), then the owner is told.
  void BeginRemove(const THashKey& Key);
  // Unlinks the entry of Key and hands it over; nil (nothing changed) when the key is absent.
  std::unique_ptr<TGHashtableEntry> DetachEntry(const THashKey& Key);
  void NotifyOwnerChanged();

  // The hash of Key for the current capacity, checked against the bucket range.
  int32_t BucketOf(const THashKey& Key);

 private:
  void StepForward();
  void StepBack();
  void FirstPosition();
  // Frees every entry without notifications (destruction after a failed Clear).
  void FreeAllEntries();

  uint32_t FCapacity;
  int32_t FCollisions = 0;
  int32_t FCount = 0;
  TGHashType FHashType = TGHashType::htDivision;
  std::unique_ptr<TGHashtableEnumerator> FEnumerator;
  std::vector<TGHashtableEntry*> FTable;
  TNotifyEvent FOnChange;
  int32_t FUpdating = 0;
  Single FLoadFactor;
  TIntf<IHashTableOwner> FOwner;
  int32_t FCachedIndex = -1;
  TGHashtableEntry* FCachedEntry = nullptr;
  int32_t FCachedHashIndex = -1;

  friend class TGHashtableEnumerator;
};

// Untyped keys compared by identity. Get, Put and Remove forward to the overridable GetValue,
// PutValue and RemoveValue (they are not virtual themselves, so that the interface tables can
// give them interface results).
// Thread safety: one thread at a time; nothing is locked.
class TGHashtable : public TGCustomHashtable {
  KV_CLASS(TGHashtable, TGCustomHashtable)
 public:
  explicit TGHashtable(uint32_t NewCapacity = DefaultCapacity, Single NewLoadFactor = DefaultLoadFactor);
  ~TGHashtable() override;

  bool ContainsKey(const void* Key) { return HasKey(THashKey(Key)); }
  // FoundItem receives the value, or nil when the key is absent.
  bool ContainsKey(const void* Key, void*& FoundItem);
  void* Get(const void* Key) { return GetValue(THashKey(Key)); }
  void* Put(const void* Key, void* Value) { return PutValue(THashKey(Key), Value); }
  void* Remove(const void* Key) { return RemoveValue(THashKey(Key)); }
  // The own cursor's next key (the cursor is set to walk keys).
  void* Next();
  void* GetItem(const void* Key) { return GetValue(THashKey(Key)); }
  void SetItem(const void* Key, void* Value) { PutValue(THashKey(Key), Value); }
  void* GetKeyByIndex(int32_t Index) { return GoToEntry(Index)->GetKey().ToReference(); }
};

// 32-bit integer keys; key 0 is the null key.
// Thread safety: one thread at a time; nothing is locked.
class TGHashIntTable : public TGHashtable {
  KV_CLASS(TGHashIntTable, TGHashtable)
 public:
  explicit TGHashIntTable(uint32_t NewCapacity = DefaultCapacity, Single NewLoadFactor = DefaultLoadFactor);
  ~TGHashIntTable() override;

  bool ContainsKey(int32_t Key) { return HasKey(THashKey(Key)); }
  bool ContainsKey(int32_t Key, void*& FoundItem);
  void* Get(int32_t Key) { return GetValue(THashKey(Key)); }
  void* Put(int32_t Key, void* Value) { return PutValue(THashKey(Key), Value); }
  void* Remove(int32_t Key) { return RemoveValue(THashKey(Key)); }
  int32_t Next();
  void* GetItem(int32_t Key) { return GetValue(THashKey(Key)); }
  void SetItem(int32_t Key, void* Value) { PutValue(THashKey(Key), Value); }
  int32_t GetKeyByIndex(int32_t Index) { return GoToEntry(Index)->GetKey().LowBits(); }
};

// The keys of a string table.
using TStringArray = std::vector<String>;

// String keys compared exactly; the empty string is the null key.
// Thread safety: one thread at a time; nothing is locked.
class TGStringHashtable : public TGCustomHashtable {
  KV_CLASS(TGStringHashtable, TGCustomHashtable)
 public:
  explicit TGStringHashtable(uint32_t NewCapacity = DefaultCapacity, Single NewLoadFactor = DefaultLoadFactor);
  ~TGStringHashtable() override;

  // False for the empty string (on any table).
  bool ContainsKey(StringView Key);
  bool ContainsKey(StringView Key, void*& FoundItem);
  void* Get(StringView Key) { return GetValue(THashKey(Key)); }
  void* Put(StringView Key, void* Value) { return PutValue(THashKey(Key), Value); }
  void* Remove(StringView Key) { return RemoveValue(THashKey(Key)); }
  String Next();
  TIntf<IStringIterator> Indices();
  // Every key, in the order of the own cursor.
  TStringArray ToArray();
  String GetKeyByIndex(int32_t Index) { return String(GoToEntry(Index)->GetKey().GetText()); }
  void* GetItem(StringView Key) { return GetValue(THashKey(Key)); }
  void SetItem(StringView Key, void* Value) { PutValue(THashKey(Key), Value); }

 protected:
  // From a string list: each line is put with its object as the value, in one update bracket
  // (a later duplicate replaces the earlier value; an empty line raises "Argument is null").
  void DoAssign(TPersistent* Source) override;
  // To a string list: one line per key, in enumeration order, with its value as the object.
  void AssignTo(TPersistent* Dest) override;
  // The string hash (37 × h + c over short keys, 39 × h + c over every (L div 8)-th code unit
  // of keys of 16 or more), reduced by the selected numeric function; the empty string raises
  // "Argument is null" (a non-empty key whose hash is 0 is an ordinary key).
  int32_t HashCode(const THashKey& Key, int32_t Capacity) override;
  std::unique_ptr<TGHashtableEntry> NewHashtableEntry() override;
  bool HasStringKeys() const override { return true; }

 public:
  // The accumulated 32-bit string hash of Key before reduction to a bucket.
  static uint32_t StringHash(StringView Key);
};

}  // namespace kv
