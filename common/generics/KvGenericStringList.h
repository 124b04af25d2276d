// A string list whose every line carries a string, an object reference and a data value of
// type T: optional sorted order with binary search and a duplicates policy, a case switch,
// ownership of the objects, change events and an enumerable view of the data values.
//
// kv::generics::TStringList<T> is distinct from the platform's concrete kv::TStringList; both
// derive from kv::TStrings.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "common/generics/KvDictionary.h"
#include "platform/rtl/Events.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/UpdateScope.h"

namespace kv::generics {

// Thread safety: safe for concurrent readers; a change needs one thread at a time and no readers.
template <class T>
class TStringList : public TStrings {
  KV_CLASS_NAMED(TStringList, TStrings, u"TStringList")

 public:
  // One line. Records past the count are empty.
  struct TKvStringItem {
    String FString;
    TObject* FObject = nullptr;
    T FData{};
  };
  using TKvStringItemList = std::vector<TKvStringItem>;

  // Orders two lines of List by index: negative, zero or positive.
  using TStringListSortCompare = std::function<int32_t(TStringList* List, int32_t Index1, int32_t Index2)>;

  // Walks the data values in line order.
  class TValueEnumerator : public TEnumerator<T> {
    KV_CLASS_NAMED(TValueEnumerator, TEnumerator<T>, u"TValueEnumerator")
   public:
    explicit TValueEnumerator(const TStringList* AList) : FList(AList) {}
    // The data of the current line; EStringListError outside the lines.
    T GetCurrent() const { return FList->GetData(FIndex); }
    bool MoveNext() {
      if (FIndex < FList->GetCount()) ++FIndex;
      return FIndex < FList->GetCount();
    }

   protected:
    T DoGetCurrent() override { return GetCurrent(); }
    bool DoMoveNext() override { return MoveNext(); }

   private:
    const TStringList* FList;
    int32_t FIndex = -1;
  };

  // The data values as an enumerable; it lives with the list and must not outlive it.
  class TValueCollection : public TKvEnumerable<T> {
    KV_CLASS_NAMED(TValueCollection, TKvEnumerable<T>, u"TValueCollection")
   public:
    explicit TValueCollection(const TStringList* AList) : FList(AList) {}
    int32_t GetCount() const { return FList->GetCount(); }
    std::unique_ptr<TValueEnumerator> GetEnumerator() const { return std::make_unique<TValueEnumerator>(FList); }
    std::vector<T> ToArray() const override { return this->ToArrayImpl(GetCount()); }

   protected:
    std::unique_ptr<TEnumerator<T>> DoGetEnumerator() const override { return GetEnumerator(); }

   private:
    const TStringList* FList;
  };

  // ---- construction -----------------------------------------------------------------------

  TStringList() = default;
  // With OwnsObjects the list frees the objects of the lines it drops.
  explicit TStringList(bool OwnsObjects) : FOwnsObject(OwnsObjects) {}

  // Frees owned objects in line order; no event fires.
  ~TStringList() override {
    std::vector<TObject*> owned = TakeObjects();
    FCount = 0;
    FList.clear();
    FreeObjects(owned);
  }

  // ---- TStrings primitives ----------------------------------------------------------------

  String Get(int32_t Index) const override { return Item(Index).FString; }
  int32_t GetCount() const override { return FCount; }
  TObject* GetObject(int32_t Index) const override { return Item(Index).FObject; }
  T GetData(int32_t Index) const { return Item(Index).FData; }

  // Raises the sorted-list error on a sorted list.
  void Put(int32_t Index, const String& S) override {
    if (FSorted) Error(rtlconsts::SSortedListError);
    CheckIndex(Index);
    Changing();
    FList[static_cast<size_t>(Index)].FString = S;
    Changed();
  }
  // Never frees the object it replaces, even when the list owns its objects.
  void PutObject(int32_t Index, TObject* AObject) override {
    CheckIndex(Index);
    Changing();
    FList[static_cast<size_t>(Index)].FObject = AObject;
    Changed();
  }
  void PutData(int32_t Index, const T& Value) {
    CheckIndex(Index);
    Changing();
    FList[static_cast<size_t>(Index)].FData = Value;
    Changed();
  }

  int32_t GetCapacity() const override { return static_cast<int32_t>(FList.size()); }
  // Below the count the lines past NewCapacity are dropped; their owned objects are freed
  // (after the lines are gone, in line order). A negative capacity or one above MaxListSize
  // raises EStringListError.
  void SetCapacity(int32_t NewCapacity) override {
    if (NewCapacity < 0 || NewCapacity > MaxListSize) Error(rtlconsts::SListCapacityError, NewCapacity);
    std::vector<TObject*> dropped;
    if (NewCapacity < FCount && FOwnsObject)
      for (int32_t i = NewCapacity; i < FCount; ++i)
        if (TObject* o = FList[static_cast<size_t>(i)].FObject) dropped.push_back(o);
    Resize(NewCapacity);
    if (NewCapacity < FCount) FCount = NewCapacity;
    FreeObjects(dropped);
  }

  // CaseSensitive: AnsiCompareStr; otherwise AnsiCompareText.
  int32_t CompareStrings(const String& S1, const String& S2) const override {
    return FCaseSensitive ? AnsiCompareStr(S1, S2) : AnsiCompareText(S1, S2);
  }

  // ---- lines ------------------------------------------------------------------------------

  int32_t Add(const String& S) override { return AddObject(S, nullptr); }
  int32_t AddObject(const String& S, TObject* AObject) override { return AddItem(S, AObject, T{}); }
  // Unsorted: appends. Sorted: inserts where Find says, subject to Duplicates (ignore returns
  // the index of the equal line and stores nothing; error raises the duplicate-string error).
  virtual int32_t AddObject(const String& S, TObject* AObject, const T& AData) { return AddItem(S, AObject, AData); }

  void Insert(int32_t Index, const String& S) override { InsertObject(Index, S, nullptr); }
  // Raises the sorted-list error on a sorted list and the list-index error outside 0..Count.
  void InsertObject(int32_t Index, const String& S, TObject* AObject) override {
    if (FSorted) Error(rtlconsts::SSortedListError);
    if (Index < 0 || Index > FCount) Error(rtlconsts::SListIndexError, Index);
    InsertItem(Index, S, AObject);
  }

  // From another TStringList<T>: every record with its data (sorted lists add line by line
  // under their duplicates policy; unsorted ones append the records in one step). From any
  // other TStrings: line by line with objects.
  void AddStrings(TStrings* Strings) override {
    auto* source = dynamic_cast<TStringList*>(Strings);
    if (!source) {
      TStrings::AddStrings(Strings);
      return;
    }
    if (FAssigning) {
      FList = source->FList;
      FCount = source->FCount;
      return;
    }
    TUpdateScope update(*this);
    if (FSorted) {
      // A snapshot, so that adding a list to itself adds each of its lines once.
      const TKvStringItemList lines(source->FList.begin(), source->FList.begin() + source->FCount);
      for (const TKvStringItem& line : lines) AddObject(line.FString, line.FObject, line.FData);
    } else {
      const int32_t added = source->FCount;
      const int32_t newCount = CheckedAdd(FCount, added);
      if (newCount > GetCapacity()) Resize(newCount);
      for (int32_t i = 0; i < added; ++i)
        FList[static_cast<size_t>(FCount + i)] = source->FList[static_cast<size_t>(i)];
      FCount = newCount;
    }
  }

  void Delete(int32_t Index) override {
    CheckIndex(Index);
    Changing();
    DoDelete(Index);
    Changed();
  }

  void Clear() override {
    if (FCount == 0) return;
    Changing();
    DoClear();
    Changed();
  }

  // Allowed on a sorted list (the caller answers for the order).
  void Exchange(int32_t Index1, int32_t Index2) override {
    CheckIndex(Index1);
    CheckIndex(Index2);
    Changing();
    ExchangeItems(Index1, Index2);
    Changed();
  }

  // Moves a line with its object and data; an owned object is not freed. Raises the
  // sorted-list error on a sorted list.
  void Move(int32_t CurIndex, int32_t NewIndex) override {
    if (CurIndex == NewIndex) return;
    if (FSorted) Error(rtlconsts::SSortedListError);
    CheckIndex(CurIndex);
    CheckIndex(NewIndex);
    Changing();
    auto first = FList.begin();
    if (CurIndex < NewIndex)
      std::rotate(first + CurIndex, first + CurIndex + 1, first + NewIndex + 1);
    else
      std::rotate(first + NewIndex, first + CurIndex, first + CurIndex + 1);
    Changed();
  }

  // Binary search under CompareStrings. True when S is present; Index is then an equal line
  // (with dupAccept the first of them), otherwise where S belongs.
  virtual bool Find(const String& S, int32_t& Index) const {
    bool result = false;
    int32_t l = 0;
    int32_t h = FCount - 1;
    while (l <= h) {
      const int32_t i = l + (h - l) / 2;
      const int32_t c = CompareStrings(FList[static_cast<size_t>(i)].FString, S);
      if (c < 0) {
        l = i + 1;
      } else {
        h = i - 1;
        if (c == 0) {
          result = true;
          if (FDuplicates != TDuplicates::dupAccept) l = i;
        }
      }
    }
    Index = l;
    return result;
  }

  // Sorted: through Find. Unsorted: the first line that compares equal.
  int32_t IndexOf(const String& S) const override {
    if (!FSorted) return TStrings::IndexOf(S);
    int32_t index = -1;
    return Find(S, index) ? index : -1;
  }

  // Sorts by CompareStrings; does nothing on a list marked sorted.
  void Sort() { Sort(&TStringList::StringListCompareStrings); }
  // Quicksort by Compare when the list is not marked sorted and has two lines or more. Not
  // stable: the order of equal lines follows the quicksort's steps. The lines move only once
  // their order is known: any answers of Compare leave the same lines, and a Compare that
  // raises leaves them where they were.
  void Sort(const TStringListSortCompare& Compare) {
    if (FSorted || FCount <= 1) return;
    Changing();
    detail::SortIndexed<detail::SortSteps::Quick>(FList, [this] { return FCount; },
                                                  [&](int32_t a, int32_t b) { return Compare(this, a, b); });
    Changed();
  }

  // ---- properties -------------------------------------------------------------------------

  const TValueCollection& GetDataValues() const { return FValueCollection; }
  TValueCollection& GetDataValues() { return FValueCollection; }

  TDuplicates GetDuplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
  bool GetSorted() const { return FSorted; }
  // Turning it on sorts the list first.
  void SetSorted(bool Value) {
    if (Value == FSorted) return;
    if (Value) Sort();
    FSorted = Value;
  }
  bool GetCaseSensitive() const { return FCaseSensitive; }
  // A sorted list is sorted again under the new comparison.
  void SetCaseSensitive(bool Value) {
    if (Value == FCaseSensitive) return;
    FCaseSensitive = Value;
    if (FSorted) {
      SetSorted(false);
      SetSorted(true);
    }
  }
  bool GetOwnsObjects() const { return FOwnsObject; }
  void SetOwnsObjects(bool Value) { FOwnsObject = Value; }

  const TNotifyEvent& GetOnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  const TNotifyEvent& GetOnChanging() const { return FOnChanging; }
  void SetOnChanging(TNotifyEvent Value) { FOnChanging = std::move(Value); }

 protected:
  // From another TStringList<T>: its records (objects shared, OwnsObjects not copied), then
  // its case sensitivity, duplicates setting and sorted flag as plain values. From the
  // platform's TStringList: its lines in its order, then its settings. Otherwise as TStrings.
  void DoAssign(TPersistent* Source) override {
    if (auto* source = dynamic_cast<TStringList*>(Source)) {
      FAssigning = true;
      try {
        TStrings::DoAssign(Source);
      } catch (...) {
        FAssigning = false;
        throw;
      }
      FAssigning = false;
      FCaseSensitive = source->FCaseSensitive;
      FDuplicates = source->FDuplicates;
      FSorted = source->FSorted;
      return;
    }
    if (auto* platformList = dynamic_cast<kv::TStringList*>(Source)) {
      SetSorted(false);
      FDuplicates = TDuplicates::dupAccept;
      TStrings::DoAssign(Source);
      FCaseSensitive = platformList->GetCaseSensitive();
      FDuplicates = platformList->GetDuplicates();
      FSorted = platformList->GetSorted();
      return;
    }
    TStrings::DoAssign(Source);
  }

  // OnChanging / OnChange, only outside update batches.
  virtual void Changed() {
    if (GetUpdateCount() == 0 && FOnChange) FOnChange(this);
  }
  virtual void Changing() {
    if (GetUpdateCount() == 0 && FOnChanging) FOnChanging(this);
  }
  void SetUpdateState(bool Updating) override {
    if (Updating)
      Changing();
    else
      Changed();
  }

  // Removes line Index without events; an owned object is freed after the line is gone.
  virtual void DoDelete(int32_t Index) {
    TObject* owned = FOwnsObject ? FList[static_cast<size_t>(Index)].FObject : nullptr;
    auto first = FList.begin();
    std::move(first + Index + 1, first + FCount, first + Index);
    --FCount;
    FList[static_cast<size_t>(FCount)] = TKvStringItem{};
    std::unique_ptr<TObject> dropped(owned);
  }

  // Removes every line without events (capacity 0); owned objects are freed afterwards, in line
  // order.
  virtual void DoClear() {
    std::vector<TObject*> owned = TakeObjects();
    FCount = 0;
    TKvStringItemList().swap(FList);
    FreeObjects(owned);
  }

  // The one path of every insertion: OnChanging, then the range test (0..Count, raising
  // EArgumentOutOfRangeException), room for one more line, the line, OnChange.
  virtual void InsertItem(int32_t Index, const String& S, TObject* AObject) { InsertItem(Index, S, AObject, T{}); }
  virtual void InsertItem(int32_t Index, const String& S, TObject* AObject, const T& AData) {
    Changing();
    if (Index < 0 || Index > FCount) throw EArgumentOutOfRangeException(String(rtlconsts::SArgumentOutOfRange));
    TKvStringItem line{S, AObject, AData};  // built before the array moves: S may be a line's own
    GrowCheck(FCount + 1);
    auto first = FList.begin();
    std::move_backward(first + Index, first + FCount, first + FCount + 1);
    FList[static_cast<size_t>(Index)] = std::move(line);
    ++FCount;
    Changed();
  }

  void ExchangeItems(int32_t Index1, int32_t Index2) {
    std::swap(FList[static_cast<size_t>(Index1)], FList[static_cast<size_t>(Index2)]);
  }

  // Makes room for ACount lines: the first growth gives exactly ACount, later ones double, up
  // to MaxListSize.
  void Grow(int32_t ACount) {
    int64_t capacity = GetCapacity();
    if (capacity == 0) {
      capacity = ACount;
    } else {
      while (capacity < ACount) capacity *= 2;
      capacity = std::min<int64_t>(capacity, std::max(ACount, MaxListSize));
    }
    SetCapacity(static_cast<int32_t>(capacity));
  }
  void GrowCheck(int32_t ACount) {
    if (ACount < 0) throw EOutOfMemory(String(rtlconsts::SOutOfMemory));
    if (ACount > GetCapacity()) Grow(ACount);
  }

  static int32_t StringListCompareStrings(TStringList* List, int32_t Index1, int32_t Index2) {
    return List->CompareStrings(List->FList[static_cast<size_t>(Index1)].FString,
                                List->FList[static_cast<size_t>(Index2)].FString);
  }

 private:
  const TKvStringItem& Item(int32_t Index) const {
    CheckIndex(Index);
    return FList[static_cast<size_t>(Index)];
  }
  void CheckIndex(int32_t Index) const {
    if (Index < 0 || Index >= FCount) Error(rtlconsts::SListIndexError, Index);
  }

  int32_t AddItem(const String& S, TObject* AObject, const T& AData) {
    int32_t index = FCount;
    if (FSorted && Find(S, index)) {
      if (FDuplicates == TDuplicates::dupIgnore) return index;
      if (FDuplicates == TDuplicates::dupError) Error(rtlconsts::SDuplicateString);
    }
    InsertItem(index, S, AObject, AData);
    return index;
  }

  // Resizes the record array to exactly Capacity records.
  void Resize(int32_t Capacity) {
    try {
      FList.resize(static_cast<size_t>(Capacity));
    } catch (const std::bad_alloc&) {
      throw EOutOfMemory(String(rtlconsts::SOutOfMemory));
    } catch (const std::length_error&) {
      throw EOutOfMemory(String(rtlconsts::SOutOfMemory));
    }
  }

  // The owned objects of all lines in line order (empty when the list owns none).
  std::vector<TObject*> TakeObjects() const {
    std::vector<TObject*> owned;
    if (FOwnsObject)
      for (int32_t i = 0; i < FCount; ++i)
        if (TObject* o = FList[static_cast<size_t>(i)].FObject) owned.push_back(o);
    return owned;
  }
  static void FreeObjects(const std::vector<TObject*>& Objects) {
    for (TObject* o : Objects) std::unique_ptr<TObject> dropped(o);
  }

  bool FAssigning = false;
  bool FSorted = false;
  TDuplicates FDuplicates = TDuplicates::dupIgnore;
  bool FCaseSensitive = false;
  TNotifyEvent FOnChange;
  TNotifyEvent FOnChanging;
  bool FOwnsObject = false;
  TValueCollection FValueCollection{this};
  TKvStringItemList FList;
  int32_t FCount = 0;
};

}  // namespace kv::generics
