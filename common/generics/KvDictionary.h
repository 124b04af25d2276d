// The library's enumerable base and its open-addressing dictionary.
//
// TKvDictionary<TKey,TValue> keeps its pairs inline in one array whose length (the capacity)
// is 0 or a power of two of at least 4. A key's home slot is its cached hash code masked by
// capacity - 1; collisions probe forward with wrap-around. The table grows (doubles) before
// an insertion once three quarters of it are used, so at least one slot is always free and
// every search ends. Removal shifts later members of a probe chain back into the gap instead
// of leaving deleted markers, so searches do not slow down with churn.
//
// Notifications: every insertion, replacement, removal and clearing reports the key and the
// value through the virtual KeyNotify/ValueNotify, which fire OnKeyNotify/OnValueNotify.
//
// The dictionary takes no locks; callers serialise access. Enumerators and the key and value
// collections refer to the dictionary without owning it and must not outlive it.
#pragma once

#include <climits>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/rtl/Events.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Generics.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/RtlConsts.h"

namespace kv::generics {

// True when Item lies in the circular range that starts just after Bottom and ends at TopInc
// (inclusive), the range wrapping past the top when TopInc < Bottom.
bool InCircularRange(int32_t Bottom, int32_t Item, int32_t TopInc);

// The enumerable base of the library's collections: hands out an enumerator (owned by the
// caller) and copies the elements into an array. A range-for loop walks it through
// GetEnumerator.
// Thread safety: safe for concurrent readers; a change needs one thread at a time and no readers.
template <class T>
class TKvEnumerable : public TPersistent {
  KV_CLASS_NAMED(TKvEnumerable, TPersistent, u"TKvEnumerable")
 public:
  std::unique_ptr<TEnumerator<T>> GetEnumerator() const { return DoGetEnumerator(); }

  // The elements in enumeration order.
  virtual std::vector<T> ToArray() const {
    std::vector<T> result;
    auto e = GetEnumerator();
    while (e->MoveNext()) result.push_back(e->GetCurrent());
    return result;
  }

  TEnumeratorIterator<T> begin() const { return TEnumeratorIterator<T>(GetEnumerator()); }
  TEnumeratorSentinel end() const { return {}; }

 protected:
  virtual std::unique_ptr<TEnumerator<T>> DoGetEnumerator() const = 0;

  // Exactly Count elements in enumeration order; never more, even if the enumeration runs on.
  std::vector<T> ToArrayImpl(int32_t Count) const {
    std::vector<T> result;
    if (Count <= 0) return result;
    result.reserve(static_cast<size_t>(Count));
    auto e = GetEnumerator();
    while (static_cast<int32_t>(result.size()) < Count && e->MoveNext()) result.push_back(e->GetCurrent());
    result.resize(static_cast<size_t>(Count));
    return result;
  }
};

// Thread safety: safe for concurrent readers; a change needs one thread at a time and no readers.
template <class TKey, class TValue>
class TKvDictionary : public TKvEnumerable<TPair<TKey, TValue>> {
  using TInherited = TKvEnumerable<TPair<TKey, TValue>>;
  KV_CLASS_NAMED(TKvDictionary, TInherited, u"TKvDictionary")

 public:
  using TPairType = TPair<TKey, TValue>;
  using TComparer = TIntf<IEqualityComparer<TKey>>;
  using TKeyNotifyEvent = TCollectionNotifyEvent<TKey>;
  using TValueNotifyEvent = TCollectionNotifyEvent<TValue>;

  // One slot of the table. HashCode -1 marks a free slot; an occupied one holds 0..INT32_MAX.
  struct TItem {
    int32_t HashCode = -1;
    TKey Key{};
    TValue Value{};
  };
  using TItemArray = std::vector<TItem>;

  // Walks the live item array in ascending slot order. Changes of the dictionary during an
  // enumeration are not detected (elements may be skipped or repeated), but the enumerator
  // never reads outside the array.
  template <class TElem, class TSelect>
  class TSlotEnumerator : public TEnumerator<TElem> {
   public:
    explicit TSlotEnumerator(const TKvDictionary* ADictionary) : FDictionary(ADictionary) {}

    TElem GetCurrent() const {
      const TItemArray& items = FDictionary->FItems;
      if (FIndex < 0 || FIndex >= static_cast<int32_t>(items.size()))
        throw EArgumentOutOfRangeException(String(rtlconsts::SArgumentOutOfRange));
      return TSelect{}(items[static_cast<size_t>(FIndex)]);
    }

    bool MoveNext() {
      const TItemArray& items = FDictionary->FItems;
      const int32_t capacity = static_cast<int32_t>(items.size());
      while (FIndex < capacity - 1) {
        ++FIndex;
        if (items[static_cast<size_t>(FIndex)].HashCode != -1) return true;
      }
      FIndex = INT32_MAX;  // exhausted: later calls answer false as well
      return false;
    }

   protected:
    TElem DoGetCurrent() override { return GetCurrent(); }
    bool DoMoveNext() override { return MoveNext(); }

   private:
    const TKvDictionary* FDictionary;
    int32_t FIndex = -1;
  };

 private:
  struct TSelectKey {
    const TKey& operator()(const TItem& i) const { return i.Key; }
  };
  struct TSelectValue {
    const TValue& operator()(const TItem& i) const { return i.Value; }
  };
  struct TSelectPair {
    TPairType operator()(const TItem& i) const { return TPairType{i.Key, i.Value}; }
  };

 public:
  class TKeyEnumerator : public TSlotEnumerator<TKey, TSelectKey> {
    KV_CLASS_NAMED(TKeyEnumerator, TEnumerator<TKey>, u"TKeyEnumerator")
   public:
    using TSlotEnumerator<TKey, TSelectKey>::TSlotEnumerator;
  };
  class TValueEnumerator : public TSlotEnumerator<TValue, TSelectValue> {
    KV_CLASS_NAMED(TValueEnumerator, TEnumerator<TValue>, u"TValueEnumerator")
   public:
    using TSlotEnumerator<TValue, TSelectValue>::TSlotEnumerator;
  };
  class TPairEnumerator : public TSlotEnumerator<TPairType, TSelectPair> {
    KV_CLASS_NAMED(TPairEnumerator, TEnumerator<TPairType>, u"TPairEnumerator")
   public:
    using TSlotEnumerator<TPairType, TSelectPair>::TSlotEnumerator;
  };

  // The keys of the dictionary as an enumerable, in enumeration order.
  class TKeyCollection : public TKvEnumerable<TKey> {
    KV_CLASS_NAMED(TKeyCollection, TKvEnumerable<TKey>, u"TKeyCollection")
   public:
    explicit TKeyCollection(const TKvDictionary* ADictionary) : FDictionary(ADictionary) {}
    int32_t GetCount() const { return FDictionary->GetCount(); }
    std::unique_ptr<TKeyEnumerator> GetEnumerator() const { return std::make_unique<TKeyEnumerator>(FDictionary); }
    std::vector<TKey> ToArray() const override { return this->ToArrayImpl(GetCount()); }

   protected:
    std::unique_ptr<TEnumerator<TKey>> DoGetEnumerator() const override { return GetEnumerator(); }

   private:
    const TKvDictionary* FDictionary;
  };

  // The values of the dictionary as an enumerable, in enumeration order.
  class TValueCollection : public TKvEnumerable<TValue> {
    KV_CLASS_NAMED(TValueCollection, TKvEnumerable<TValue>, u"TValueCollection")
   public:
    explicit TValueCollection(const TKvDictionary* ADictionary) : FDictionary(ADictionary) {}
    int32_t GetCount() const { return FDictionary->GetCount(); }
    std::unique_ptr<TValueEnumerator> GetEnumerator() const { return std::make_unique<TValueEnumerator>(FDictionary); }
    std::vector<TValue> ToArray() const override { return this->ToArrayImpl(GetCount()); }

   protected:
    std::unique_ptr<TEnumerator<TValue>> DoGetEnumerator() const override { return GetEnumerator(); }

   private:
    const TKvDictionary* FDictionary;
  };

  // ---- construction ---------------------------------------------------------------------

  TKvDictionary() : TKvDictionary(0, nullptr) {}

  // ACapacity is rounded up to a power of two of at least 4 (0 stays 0); a negative one raises
  // EArgumentOutOfRangeException, one above MaxListSize EOutOfMemory "List capacity out of
  // bounds". A nil comparer means the default comparer of TKey.
  explicit TKvDictionary(int32_t ACapacity, TComparer AComparer = nullptr) : FComparer(std::move(AComparer)) {
    if (ACapacity < 0) throw EArgumentOutOfRangeException(String(rtlconsts::SArgumentOutOfRange));
    if constexpr (!HasDefaultHash<TKey>) {
      if (!FComparer) throw EArgumentNilException(String(rtlconsts::SArgumentNil));
    }
    SetCapacity(ACapacity);
  }

  explicit TKvDictionary(TComparer AComparer) : TKvDictionary(0, std::move(AComparer)) {}

  // Fills the dictionary from pairs in their order; a later pair with an equal key replaces
  // the earlier value.
  explicit TKvDictionary(const TKvEnumerable<TPairType>& Collection, TComparer AComparer = nullptr)
      : TKvDictionary(0, std::move(AComparer)) {
    for (const TPairType& p : Collection) AddOrSetValue(p.Key, p.Value);
  }
  TKvDictionary(std::initializer_list<TPairType> Collection, TComparer AComparer = nullptr)
      : TKvDictionary(0, std::move(AComparer)) {
    for (const TPairType& p : Collection) AddOrSetValue(p.Key, p.Value);
  }

  // Every remaining pair is notified as removed through this class's own KeyNotify and
  // ValueNotify (a descendant that filters notifications clears in its own destructor).
  // A handler that raises here cannot propagate out of a destructor: its exception is
  // dropped and the remaining pairs are still notified.
  ~TKvDictionary() override {
    TItemArray old = std::exchange(FItems, TItemArray());
    FCount = 0;
    FGrowThreshold = 0;
    for (const TItem& item : old) {
      if (item.HashCode == -1) continue;
      try {
        TKvDictionary::KeyNotify(item.Key, TCollectionNotification::cnRemoved);
      } catch (...) {
      }
      try {
        TKvDictionary::ValueNotify(item.Value, TCollectionNotification::cnRemoved);
      } catch (...) {
      }
    }
  }

  // ---- properties -----------------------------------------------------------------------

  int32_t GetCount() const { return FCount; }
  // The number of slots: 0 or a power of two of at least 4.
  int32_t GetCapacity() const { return static_cast<int32_t>(FItems.size()); }

  const TKeyCollection& GetKeys() const { return FKeyCollection; }
  TKeyCollection& GetKeys() { return FKeyCollection; }
  const TValueCollection& GetValues() const { return FValueCollection; }
  TValueCollection& GetValues() { return FValueCollection; }

  const TKeyNotifyEvent& GetOnKeyNotify() const { return FOnKeyNotify; }
  void SetOnKeyNotify(TKeyNotifyEvent Value) { FOnKeyNotify = std::move(Value); }
  const TValueNotifyEvent& GetOnValueNotify() const { return FOnValueNotify; }
  void SetOnValueNotify(TValueNotifyEvent Value) { FOnValueNotify = std::move(Value); }

  // The value of Key; EListError (item not found) when absent.
  TValue GetItem(const TKey& Key) const {
    const int32_t index = GetBucketIndex(Key, Hash(Key));
    if (index < 0) throw EListError(String(rtlconsts::SGenericItemNotFound));
    return FItems[static_cast<size_t>(index)].Value;
  }

  // Replaces the value of a present key (EListError when absent) and sends the value
  // notifications removed (old) and added (new). It does not go through DoSetValue.
  void SetItem(const TKey& Key, const TValue& Value) {
    const int32_t index = GetBucketIndex(Key, Hash(Key));
    if (index < 0) throw EListError(String(rtlconsts::SGenericItemNotFound));
    TItem& item = FItems[static_cast<size_t>(index)];
    TValue old = std::move(item.Value);
    item.Value = Value;
    ValueNotify(old, TCollectionNotification::cnRemoved);
    ValueNotify(Value, TCollectionNotification::cnAdded);
  }

  // ---- operations -----------------------------------------------------------------------

  // Adds a pair; EListError (duplicate) when the key is present. The table grows first when
  // it is at its threshold, also when the key then turns out to be a duplicate.
  void Add(const TKey& Key, const TValue& Value) {
    if (FCount >= FGrowThreshold) Grow();
    const int32_t hashCode = Hash(Key);
    const int32_t index = GetBucketIndex(Key, hashCode);
    if (index >= 0) throw EListError(String(rtlconsts::SGenericDuplicateItem));
    DoAdd(hashCode, ~index, Key, Value);
  }

  // Adds the pair, or replaces the value of a present key through DoSetValue.
  void AddOrSetValue(const TKey& Key, const TValue& Value) {
    if (FCount >= FGrowThreshold) Grow();
    const int32_t hashCode = Hash(Key);
    const int32_t index = GetBucketIndex(Key, hashCode);
    if (index >= 0)
      DoSetValue(index, Value);
    else
      DoAdd(hashCode, ~index, Key, Value);
  }

  // Removes Key and returns its value (the default value when absent).
  TValue Remove(const TKey& Key) { return DoRemove(Key, Hash(Key), TCollectionNotification::cnRemoved); }

  // Removes Key with the notification "extracted" and returns the pair; an absent key gives
  // the key with the default value and notifies nothing.
  TPairType ExtractPair(const TKey& Key) {
    const int32_t hashCode = Hash(Key);
    if (GetBucketIndex(Key, hashCode) < 0) return TPairType{Key, TValue{}};
    return TPairType{Key, DoRemove(Key, hashCode, TCollectionNotification::cnExtracted)};
  }

  // Empties the table (capacity 0), then notifies every former pair as removed in slot order;
  // handlers already see Count = 0.
  virtual void Clear() {
    TItemArray old = std::exchange(FItems, TItemArray());
    FCount = 0;
    FGrowThreshold = 0;
    ItemsRebuilt();
    for (const TItem& item : old) {
      if (item.HashCode == -1) continue;
      KeyNotify(item.Key, TCollectionNotification::cnRemoved);
      ValueNotify(item.Value, TCollectionNotification::cnRemoved);
    }
  }

  // Shrinks (or grows) the table to the smallest capacity that holds Count + 1 pairs.
  void TrimExcess() { SetCapacity(FCount + 1); }

  bool TryGetValue(const TKey& Key, TValue& Value) const {
    const int32_t index = GetBucketIndex(Key, Hash(Key));
    if (index < 0) {
      Value = TValue{};
      return false;
    }
    Value = FItems[static_cast<size_t>(index)].Value;
    return true;
  }

  bool ContainsKey(const TKey& Key) const { return GetBucketIndex(Key, Hash(Key)) >= 0; }

  // The hash code the default comparer files Key under. Callers that look the same key up
  // over and over (a program's variable, once per fitness case) compute it once and pass it
  // to FindValue.
  static int32_t DefaultKeyHash(const TKey& Key)
    requires HasDefaultHash<TKey>
  {
    return NormalizeHash(DefaultHash(Key));
  }

  // The value stored under Key, or nil when absent; HashCode is DefaultKeyHash(Key). A
  // dictionary with a comparer of its own hashes Key itself. The pointer stays valid until the
  // dictionary changes. No allocation, no copy of the value.
  const TValue* FindValue(const TKey& Key, int32_t HashCode) const {
    if (FComparer) HashCode = Hash(Key);
    const int32_t index = GetBucketIndex(Key, HashCode);
    return index >= 0 ? &FItems[static_cast<size_t>(index)].Value : nullptr;
  }

  // Scans the slots with the default equality of TValue.
  bool ContainsValue(const TValue& Value) const {
    for (const TItem& item : FItems)
      if (item.HashCode != -1 && DefaultEquals(item.Value, Value)) return true;
    return false;
  }

  std::vector<TPairType> ToArray() const override { return this->ToArrayImpl(FCount); }

  std::unique_ptr<TPairEnumerator> GetEnumerator() const { return std::make_unique<TPairEnumerator>(this); }

 protected:
  std::unique_ptr<TEnumerator<TPairType>> DoGetEnumerator() const override { return GetEnumerator(); }

  // Copies another dictionary of the same types: Clear, then Add each of its pairs in its
  // enumeration order (a duplicate under this dictionary's comparer raises as Add does).
  void DoAssign(TPersistent* Source) override {
    if (auto* source = dynamic_cast<TKvDictionary*>(Source)) {
      Clear();
      for (const TItem& item : source->FItems)
        if (item.HashCode != -1) Add(item.Key, item.Value);
      return;
    }
    TInherited::DoAssign(Source);
  }

  // Stores a new pair in the free slot Index, then notifies key and value as added.
  virtual void DoAdd(int32_t HashCode, int32_t Index, const TKey& Key, const TValue& Value) {
    TItem& item = FItems[static_cast<size_t>(Index)];
    item.HashCode = HashCode;
    item.Key = Key;
    item.Value = Value;
    ++FCount;
    KeyNotify(Key, TCollectionNotification::cnAdded);
    ValueNotify(Value, TCollectionNotification::cnAdded);
  }

  // Replaces the value in slot Index and notifies the old value as removed, the new as added.
  virtual void DoSetValue(int32_t Index, const TValue& Value) {
    TItem& item = FItems[static_cast<size_t>(Index)];
    TValue old = std::move(item.Value);
    item.Value = Value;
    ValueNotify(old, TCollectionNotification::cnRemoved);
    ValueNotify(Value, TCollectionNotification::cnAdded);
  }

  // Deletes Key (no-op returning the default value when absent) and closes the gap: later
  // members of the probe chain whose home slot is not in the circular range (gap, i] move
  // back into the gap, so every remaining key stays reachable from its home slot.
  virtual TValue DoRemove(const TKey& Key, int32_t HashCode, TCollectionNotification Notification) {
    const int32_t index = GetBucketIndex(Key, HashCode);
    if (index < 0) return TValue{};
    const int32_t mask = GetCapacity() - 1;
    TItem& found = FItems[static_cast<size_t>(index)];
    found.HashCode = -1;
    TValue result = std::move(found.Value);
    int32_t gap = index;
    int32_t i = index;
    for (;;) {
      i = (i + 1) & mask;
      TItem& item = FItems[static_cast<size_t>(i)];
      if (item.HashCode == -1) break;
      const int32_t home = item.HashCode & mask;
      if (!InCircularRange(gap, home, i)) {
        FItems[static_cast<size_t>(gap)] = std::move(item);
        item.HashCode = -1;
        gap = i;
      }
    }
    TItem& last = FItems[static_cast<size_t>(gap)];
    last.HashCode = -1;
    last.Key = TKey{};
    last.Value = TValue{};
    --FCount;
    KeyNotify(Key, Notification);
    ValueNotify(result, Notification);
    return result;
  }

  virtual void KeyNotify(const TKey& Key, TCollectionNotification Action) {
    if (FOnKeyNotify) FOnKeyNotify(this, Key, Action);
  }
  virtual void ValueNotify(const TValue& Value, TCollectionNotification Action) {
    if (FOnValueNotify) FOnValueNotify(this, Value, Action);
  }

  // Called whenever the item array is replaced (growth, TrimExcess, Clear), so descendants can
  // drop anything that refers to slots of the old array.
  virtual void ItemsRebuilt() {}

  // The live item array, for descendants that walk the slots.
  const TItemArray& ItemArray() const { return FItems; }

 private:
  int32_t Hash(const TKey& Key) const {
    int32_t h;
    if constexpr (HasDefaultHash<TKey>)
      h = FComparer ? FComparer->GetHashCode(Key) : DefaultHash(Key);
    else
      h = FComparer->GetHashCode(Key);
    return NormalizeHash(h);
  }

  // Occupied slots hold 0..INT32_MAX; computed unsigned, since 0x7FFFFFFF + 1 must wrap to 0.
  static int32_t NormalizeHash(int32_t h) {
    return static_cast<int32_t>(((static_cast<uint32_t>(h) & 0x7FFFFFFFu) + 1u) & 0x7FFFFFFFu);
  }

  bool KeysEqual(const TKey& Left, const TKey& Right) const {
    if constexpr (HasDefaultHash<TKey>)
      return FComparer ? FComparer->Equals(Left, Right) : DefaultEquals(Left, Right);
    else
      return FComparer->Equals(Left, Right);
  }

  // The slot of Key, or the bitwise complement of the free slot where it belongs; INT32_MIN
  // when the table has no slots.
  int32_t GetBucketIndex(const TKey& Key, int32_t HashCode) const {
    const int32_t capacity = GetCapacity();
    if (capacity == 0) return INT32_MIN;
    const int32_t mask = capacity - 1;
    int32_t i = HashCode & mask;
    for (;;) {
      const TItem& item = FItems[static_cast<size_t>(i)];
      if (item.HashCode == -1) return ~i;
      if (item.HashCode == HashCode && KeysEqual(item.Key, Key)) return i;
      i = (i + 1) & mask;
    }
  }

  void SetCapacity(int32_t ACapacity) {
    if (ACapacity < FCount) throw EArgumentOutOfRangeException(String(rtlconsts::SArgumentOutOfRange));
    // Beyond the lists' limit the slots cannot be held: out of memory, before any is taken.
    if (ACapacity > MaxListSize) throw EOutOfMemory(rtlconsts::SListCapacityError, {ACapacity});
    int32_t newCapacity = 0;
    if (ACapacity > 0) {
      newCapacity = 4;
      while (newCapacity < ACapacity) newCapacity = Doubled(newCapacity);
    }
    Rehash(newCapacity);
  }

  void Grow() { Rehash(GetCapacity() == 0 ? 4 : Doubled(GetCapacity())); }

  // Twice Capacity; out of memory when that no longer fits a positive 32-bit integer.
  static int32_t Doubled(int32_t Capacity) {
    if (Capacity > INT32_MAX / 2) throw EOutOfMemory(String(rtlconsts::SOutOfMemory));
    return Capacity * 2;
  }

  // Moves every pair into a new array of NewCapacity slots (ascending slot order, hash codes
  // reused). The old array stays intact until the new one is complete.
  void Rehash(int32_t NewCapacity) {
    if (NewCapacity == GetCapacity()) return;
    if (NewCapacity < 0) throw EOutOfMemory(String(rtlconsts::SOutOfMemory));
    TItemArray items;
    try {
      items.resize(static_cast<size_t>(NewCapacity));
    } catch (const std::bad_alloc&) {
      throw EOutOfMemory(String(rtlconsts::SOutOfMemory));
    } catch (const std::length_error&) {
      throw EOutOfMemory(String(rtlconsts::SOutOfMemory));
    }
    const int32_t mask = NewCapacity - 1;
    for (TItem& old : FItems) {
      if (old.HashCode == -1) continue;
      int32_t i = old.HashCode & mask;
      while (items[static_cast<size_t>(i)].HashCode != -1) i = (i + 1) & mask;
      items[static_cast<size_t>(i)] = std::move(old);
    }
    FItems = std::move(items);
    FGrowThreshold = NewCapacity / 2 + NewCapacity / 4;
    ItemsRebuilt();
  }

  int32_t FCount = 0;
  TComparer FComparer;  // nil: the default comparer of TKey, called without indirection
  int32_t FGrowThreshold = 0;
  TItemArray FItems;
  TKeyNotifyEvent FOnKeyNotify;
  TValueNotifyEvent FOnValueNotify;
  TKeyCollection FKeyCollection{this};
  TValueCollection FValueCollection{this};
};

}  // namespace kv::generics
