// Hash tables on top of the open-addressing dictionary: a change event with update brackets,
// Get/Put, lookups that return the found item, and positional access to the stored items in
// slot order through a cached cursor. TKvStringHashTable adds copying to and from string lists,
// unique-name generation and a key iterator; TKvStringObjectHashTable holds objects and adds a
// value iterator.
#pragma once

#include <cstdint>
#include <utility>

#include "common/interfaces/CommonInterfaces.h"
#include "common/generics/KvDictionary.h"
#include "platform/rtl/Events.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Interfaces.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/UpdateScope.h"

namespace kv::generics {

inline constexpr char16_t STableEmpty[] = u"Table is empty";

// Raised by the generic hash tables (Remove on an empty table).
KV_DECLARE_EXCEPTION(EGHashtableError, Exception);

// Thread safety: safe for concurrent readers; a change needs one thread at a time and no readers.
template <class TKey, class TValue>
class TKvHashTable : public TKvDictionary<TKey, TValue> {
  using TInherited = TKvDictionary<TKey, TValue>;
  KV_CLASS_NAMED(TKvHashTable, TInherited, u"TKvHashTable")

 public:
  using typename TInherited::TItem;
  using TInherited::TInherited;

  // Destroying a table fires no event: the pairs are cleared with all notifications held back
  // before the dictionary's destructor runs.
  ~TKvHashTable() override {
    ++FUpdating;
    try {
      TInherited::Clear();
    } catch (...) {
    }
  }

  // ---- change notification ----------------------------------------------------------------

  const TNotifyEvent& GetOnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

  // Inside a bracket no key, value or change event fires; closing the outermost bracket fires
  // OnChange once. Brackets must balance.
  virtual void BeginUpdate() { ++FUpdating; }
  virtual void EndUpdate() {
    if (--FUpdating == 0) Change();
  }

  // Empties the table inside an update bracket: OnChange fires once afterwards (unless an outer
  // bracket is open) and no key or value notification reaches an event.
  void Clear() override {
    TUpdateScope update(*this);
    TInherited::Clear();
  }

  // ---- lookups and updates ----------------------------------------------------------------

  bool IsEmpty() const { return this->GetCount() == 0; }
  bool GetEmpty() const { return IsEmpty(); }

  bool ContainsItem(const TValue& Value) const { return this->ContainsValue(Value); }
  using TInherited::ContainsKey;
  bool ContainsKey(const TKey& Key, TValue& FoundItem) const { return this->TryGetValue(Key, FoundItem); }

  // The value of Key; EListError (item not found) when absent.
  TValue Get(const TKey& Key) const { return this->GetItem(Key); }
  // Adds or replaces; returns the previous value (the default value when Key was absent).
  TValue Put(const TKey& Key, const TValue& Value) {
    TValue previous;
    this->TryGetValue(Key, previous);
    this->AddOrSetValue(Key, Value);
    return previous;
  }
  // The writer of Item: adds or replaces, and OnChange fires.
  void PutItem(const TKey& Key, const TValue& Value) { this->AddOrSetValue(Key, Value); }

  // The item and key at a position in slot order (0 .. Count - 1); EListError (list index)
  // outside it. Reading positions in order, forward or backward, costs one step each.
  TValue GetItemByIndex(int32_t Index) { return GetPairByIndex(Index).Value; }
  TKey GetKeyByIndex(int32_t Index) { return GetPairByIndex(Index).Key; }

  // A stream written for the chained hash tables carries their settings "LoadFactor",
  // "HashType" and "Capacity": they are read and thrown away, and never written. The pairs
  // themselves are not streamed.
  void DefineProperties(TFiler* Filer) override {
    TInherited::DefineProperties(Filer);
    Filer->DefineProperty(u"LoadFactor", TReaderProc::Bind(this, &TKvHashTable::DiscardFloatProperty), nullptr, false);
    Filer->DefineProperty(u"HashType", TReaderProc::Bind(this, &TKvHashTable::DiscardIntegerProperty), nullptr, false);
    Filer->DefineProperty(u"Capacity", TReaderProc::Bind(this, &TKvHashTable::DiscardIntegerProperty), nullptr, false);
  }

 protected:
  // Fires OnChange unless an update bracket is open.
  virtual void Change() {
    if (FUpdating <= 0 && FOnChange) FOnChange(this);
  }

  void DoAdd(int32_t HashCode, int32_t Index, const TKey& Key, const TValue& Value) override {
    TInherited::DoAdd(HashCode, Index, Key, Value);
    Change();
  }

  void DoSetValue(int32_t Index, const TValue& Value) override {
    TInherited::DoSetValue(Index, Value);
    Change();
  }

  // Raises "Table is empty" on an empty table; otherwise removes (nothing when the key is
  // absent) and fires OnChange in either case.
  TValue DoRemove(const TKey& Key, int32_t HashCode, TCollectionNotification Notification) override {
    if (this->GetCount() == 0) throw EGHashtableError(String(STableEmpty));
    TValue result = TInherited::DoRemove(Key, HashCode, Notification);
    Change();
    return result;
  }

  // Every key notification moves or drops a slot, so the position cache goes first.
  void KeyNotify(const TKey& Key, TCollectionNotification Action) override {
    ClearCache();
    if (FUpdating <= 0) TInherited::KeyNotify(Key, Action);
  }

  void ValueNotify(const TValue& Value, TCollectionNotification Action) override {
    if (FUpdating <= 0) TInherited::ValueNotify(Value, Action);
  }

  void ItemsRebuilt() override { ClearCache(); }

 private:
  // The item at a position, reached from the cached cursor.
  const TItem& GetPairByIndex(int32_t Index) {
    if (Index < 0 || Index >= this->GetCount()) throw EListError(rtlconsts::SListIndexError, {Index});
    if (FCachedIndex == -1) ResetEntry();
    if (Index == FCachedIndex) {
      // the cached slot
    } else if (Index == FCachedIndex + 1) {
      GetEntry(Index, 1);
    } else if (Index == FCachedIndex - 1) {
      GetEntry(Index, -1);
    } else {
      ResetEntry();
      GetEntry(Index, 1);
    }
    return this->ItemArray()[static_cast<size_t>(FCachedItemIndex)];
  }

  // Steps the cursor by Step (+1 or -1) over occupied slots until it stands at position Index.
  // The walk is bounded by the live array: a cursor that would leave it is dropped.
  void GetEntry(int32_t Index, int32_t Step) {
    const auto& items = this->ItemArray();
    const int32_t capacity = static_cast<int32_t>(items.size());
    while (FCachedIndex != Index) {
      do {
        FCachedItemIndex += Step;
        if (FCachedItemIndex < 0 || FCachedItemIndex >= capacity) {
          ClearCache();
          throw EListError(rtlconsts::SListIndexError, {Index});
        }
      } while (items[static_cast<size_t>(FCachedItemIndex)].HashCode == -1);
      FCachedIndex += Step;
    }
  }

  // Position 0 at the first occupied slot.
  void ResetEntry() {
    FCachedIndex = 0;
    FCachedItemIndex = -1;
    const auto& items = this->ItemArray();
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i].HashCode != -1) {
        FCachedItemIndex = static_cast<int32_t>(i);
        return;
      }
    ClearCache();
    throw EListError(rtlconsts::SListIndexError, {0});
  }

  void ClearCache() {
    FCachedIndex = -1;
    FCachedItemIndex = -1;
  }

  void DiscardFloatProperty(TReader* Reader) { Reader->ReadFloat(); }
  void DiscardIntegerProperty(TReader* Reader) { Reader->ReadInteger(); }

  TNotifyEvent FOnChange;
  int32_t FUpdating = 0;
  int32_t FCachedIndex = -1;
  int32_t FCachedItemIndex = -1;
};

// A hash table keyed by strings.
// Thread safety: safe for concurrent readers; a change needs one thread at a time and no readers.
template <class T>
class TKvStringHashTable : public TKvHashTable<String, T> {
  using TInherited = TKvHashTable<String, T>;
  KV_CLASS_NAMED(TKvStringHashTable, TInherited, u"TKvStringHashTable")

 public:
  using TInherited::TInherited;

  // The keys in slot order. HasMoreElements answers whether NextElement can deliver another
  // key; NextElement past the last key, and CurrentElement before the first, raise EListError.
  // The iterator reads the live table without owning it: the table must outlive it.
  class TStringIterator : public TInterfacedObject, public IStringIterator {
    KV_CLASS_NAMED(TStringIterator, TInterfacedObject, u"TStringIterator")
    KV_INTERFACES(TInterfacedObject, IStringIterator)
   public:
    explicit TStringIterator(const TKvStringHashTable* ATable) : FTable(ATable) {}

    String CurrentElement() override { return FTable->SlotAt(FIndex).Key; }
    int32_t GetCount() override { return FTable->GetCount(); }
    bool HasMoreElements() override { return FElementCount < FTable->GetCount(); }
    String NextElement() override {
      FIndex = FTable->NextOccupied(FIndex);
      ++FElementCount;
      return FTable->SlotAt(FIndex).Key;
    }
    void Reset() override {
      FIndex = -1;
      FElementCount = 0;
    }

   private:
    const TKvStringHashTable* FTable;
    int32_t FIndex = -1;
    int32_t FElementCount = 0;
  };

  // A key that is not stored: aName, or aName with Append and a counter (" (n)") added. A
  // candidate that already holds Append is cut before it (and before the blank in front of
  // it) and gets Append with the next counter value.
  String GetUniqueName(const String& aName, const String& Append) const {
    String result = aName;
    int32_t counter = 0;
    while (this->ContainsKey(result)) {
      const size_t p = Append.empty() ? String::npos : result.find(Append);
      if (p != String::npos) {
        ++counter;
        String head = result.substr(0, p);
        if (!head.empty() && head.back() == u' ') head.pop_back();
        result = head + u" " + Append + u" (" + IntToStr(counter) + u")";
      } else {
        result += u" " + Append;
      }
    }
    return result;
  }

  // A new iterator over the keys.
  TIntf<IStringIterator> Indices() const { return NewIntf<TStringIterator>(this); }

 protected:
  // Copies the keys into a string list (replacing its lines), or, for a destination that
  // publishes a "Text" property, stores the keys there as lines of text. Other destinations are
  // handed to the base, which raises the cannot-assign error.
  void AssignTo(TPersistent* Dest) override {
    if (auto* dest = dynamic_cast<TStrings*>(Dest)) {
      TUpdateScope update(*dest);
      FillStrings(dest);
      return;
    }
    if (const TPropInfo* text = Dest ? GetPropInfo(Dest, u"Text") : nullptr) {
      kv::TStringList lines;
      AssignTo(&lines);
      SetStrProp(Dest, *text, lines.GetText());
      return;
    }
    TInherited::AssignTo(Dest);
  }

  // From a string list: each line becomes a key with the default value, inside one update
  // bracket (a repeated line raises EListError after the lines before it were added).
  void DoAssign(TPersistent* Source) override {
    if (auto* source = dynamic_cast<TStrings*>(Source)) {
      TUpdateScope update(*this);
      this->Clear();
      AddStrings(source);
      return;
    }
    TInherited::DoAssign(Source);
  }

  // The lines of Dest become the keys (with their values where the table holds objects).
  virtual void FillStrings(TStrings* Dest) const {
    Dest->Clear();
    for (const auto& item : this->ItemArray())
      if (item.HashCode != -1) Dest->Add(item.Key);
  }

  // Adds each line of Source as a key.
  virtual void AddStrings(TStrings* Source) {
    for (int32_t i = 0; i < Source->GetCount(); ++i) this->Add(Source->Get(i), T{});
  }

  // The first occupied slot after Index, or the capacity when there is none.
  int32_t NextOccupied(int32_t Index) const {
    const auto& items = this->ItemArray();
    const int32_t capacity = static_cast<int32_t>(items.size());
    int32_t i = Index < -1 ? -1 : Index;
    while (++i < capacity)
      if (items[static_cast<size_t>(i)].HashCode != -1) return i;
    return capacity;
  }

  // The slot at Index of the live array; EListError when Index lies outside it.
  const typename TInherited::TItem& SlotAt(int32_t Index) const {
    const auto& items = this->ItemArray();
    if (Index < 0 || Index >= static_cast<int32_t>(items.size()))
      throw EListError(rtlconsts::SListIndexError, {Index});
    return items[static_cast<size_t>(Index)];
  }
};

// A string-keyed table of objects of class T (values are T*). The table never frees them.
// Thread safety: safe for concurrent readers; a change needs one thread at a time and no readers.
template <class T>
class TKvStringObjectHashTable : public TKvStringHashTable<T*> {
  static_assert(std::is_base_of_v<TObject, T>, "TKvStringObjectHashTable holds objects");
  using TInherited = TKvStringHashTable<T*>;
  KV_CLASS_NAMED(TKvStringObjectHashTable, TInherited, u"TKvStringObjectHashTable")

 public:
  using TInherited::TInherited;

  // The values in slot order, as objects; same rules as the key iterator.
  class TObjectIterator : public TInterfacedObject, public IObjectIterator {
    KV_CLASS_NAMED(TObjectIterator, TInterfacedObject, u"TObjectIterator")
    KV_INTERFACES(TInterfacedObject, IObjectIterator)
   public:
    explicit TObjectIterator(const TKvStringObjectHashTable* ATable) : FTable(ATable) {}

    TObject* CurrentElement() override { return FTable->SlotAt(FIndex).Value; }
    int32_t GetCount() override { return FTable->GetCount(); }
    bool HasMoreElements() override { return FElementCount < FTable->GetCount(); }
    TObject* NextElement() override {
      FIndex = FTable->NextOccupied(FIndex);
      ++FElementCount;
      return FTable->SlotAt(FIndex).Value;
    }
    void Reset() override {
      FIndex = -1;
      FElementCount = 0;
    }

   private:
    const TKvStringObjectHashTable* FTable;
    int32_t FIndex = -1;
    int32_t FElementCount = 0;
  };

  // A new iterator over the values.
  TIntf<IObjectIterator> Elements() const { return NewIntf<TObjectIterator>(this); }

 protected:
  // Each line carries the object stored under its key.
  void FillStrings(TStrings* Dest) const override {
    Dest->Clear();
    for (const auto& item : this->ItemArray())
      if (item.HashCode != -1) Dest->AddObject(item.Key, item.Value);
  }

  // Each line's object becomes the value; an object that is not a T raises EInvalidCast
  // (the lines before it stay added).
  void AddStrings(TStrings* Source) override {
    for (int32_t i = 0; i < Source->GetCount(); ++i) this->Add(Source->Get(i), As<T>(Source->GetObject(i)));
  }
};

}  // namespace kv::generics
