// TIStringList: a platform string list whose items carry a string, an object and a counted
// interface reference (Data). It sorts and searches under one of four compare modes, can own
// its objects (FreeObjects), and tells an IStringsOwner and the OnChanging/OnChange events
// about every change, as the library's other notifying string lists do.
//
// Items grow by 4 up to 8, by 16 up to 64 and by a quarter beyond. Index errors, positional
// writes to a sorted list and duplicates under dupError raise EStringListError with the
// platform's messages; Put, PutObject, Delete and Clear tell the owner before their checks.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "common/Structures.h"
#include "platform/rtl/Interfaces.h"
#include "platform/rtl/StringList.h"

namespace kv {

// One item: a string, an object (not counted) and an interface (counted).
struct TIStringItem {
  String FString;
  TObject* FObject = nullptr;
  TIntf<IInterface> FData;
};
using PIStringItem = TIStringItem*;
using TIStringItemList = std::vector<TIStringItem>;

// Orders two items of List by index: negative, zero or positive.
using TStringsSortCompare = std::function<int32_t(TStrings* List, int32_t Index1, int32_t Index2)>;

// Thread safety: none; a list, its owner and its events are used by one thread at a time.
class TIStringList : public TStrings {
  KV_CLASS(TIStringList, TStrings)
 public:
  // Empty, unsorted, dupIgnore, soCaseInsensitiveLocale, owning no objects, no owner.
  TIStringList();
  // Tells nobody; releases every item (its object freed under FreeObjects).
  ~TIStringList() override;

  String Get(int32_t Index) const override;
  int32_t GetCount() const override { return FCount; }
  TObject* GetObject(int32_t Index) const override;
  virtual TIntf<IInterface> GetData(int32_t Index) const;
  // NotifyPut; the sorted-list error on a sorted list; then Changing, store, Changed.
  void Put(int32_t Index, const String& S) override;
  // NotifyPutObject; under FreeObjects the object held there is freed unless it is AObject.
  // The item's string and interface stay.
  void PutObject(int32_t Index, TObject* AObject) override;
  // Stores a counted reference, releasing the old one.
  virtual void PutData(int32_t Index, IInterface* AInterface);
  int32_t GetCapacity() const override { return FCapacity; }
  // Below Count: EStringListError "List capacity out of bounds (%d)" (no item is ever lost).
  void SetCapacity(int32_t NewCapacity) override;

  // Unsorted: appends. Sorted: at the place Find gives; a string already there is returned
  // (dupIgnore), refused (dupError) or added before the equal ones (dupAccept).
  int32_t Add(const String& S) override;
  // The sorted-list error on a sorted list; Index is 0..Count.
  void Insert(int32_t Index, const String& S) override;
  // NotifyClear (also when empty); on a non-empty list Changing, every item released (objects
  // freed under FreeObjects), storage freed, Changed.
  void Clear() override;
  // NotifyDelete; the item's interface released and its object freed under FreeObjects.
  void Delete(int32_t Index) override;
  // Swaps two whole items.
  void Exchange(int32_t Index1, int32_t Index2) override;
  // Unsorted: the first item equal to S under the mode. Sorted: through Find.
  int32_t IndexOf(const String& S) const override;
  int32_t CompareStrings(const String& S1, const String& S2) const override;

  // Binary search under the mode: whether S is present, and in Index where it is (with
  // dupAccept the first of equal items) or would go.
  virtual bool Find(const String& S, int32_t& Index) const;
  // The first item whose interface is D (nil finds the first item without one), or -1.
  virtual int32_t IndexOfData(IInterface* D) const;
  // From the last item to the first (see TWqnList::ForEach).
  virtual void ForEach(TForEachObjectProc Proc, TForEachFilterProc FilterFunction = nullptr, int32_t ATag = 0);
  virtual void ForEach(const TForEachObjectMethod& Proc, const TForEachFilterMethod& FilterFunction = nullptr,
                       int32_t ATag = 0);
  // Nothing on a sorted list or below two items; otherwise Changing, sort, Changed.
  virtual void CustomSort(const TStringsSortCompare& Compare);
  virtual void Sort();

  bool GetSorted() const { return FSorted; }
  // Turning it on sorts first.
  void SetSorted(bool Value);
  TDuplicates GetDuplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
  TStringOpsType GetStringOpsType() const { return FStringOpsType; }
  // Installs the mode's comparison; a sorted list of two or more items is sorted again, with
  // one Changing and one Changed.
  void SetStringOpsType(TStringOpsType Value);
  bool GetFreeObjects() const { return FFreeObjects; }
  void SetFreeObjects(bool Value) { FFreeObjects = Value; }
  // The owner to tell, or nil. Not counted (as for the library's other notifying lists).
  IStringsOwner* GetStringsOwner() const { return FOwner; }
  void SetStringsOwner(IStringsOwner* Value) { FOwner = Value; }
  const TNotifyEvent& GetOnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  const TNotifyEvent& GetOnChanging() const { return FOnChanging; }
  void SetOnChanging(TNotifyEvent Value) { FOnChanging = std::move(Value); }

 protected:
  // From a TIStringList: whole items (string, object, interface) in its order, with its mode;
  // a sorted list whose items are then out of order under that mode is sorted again. From a
  // platform string list: the base's copy (a sorted source's order kept, then re-sorted when
  // out of order). All in one update bracket; assigning the list to itself changes nothing.
  void DoAssign(TPersistent* Source) override;
  // Records the bracket state, then Changing (opening, silenced) or Changed (closing).
  void SetUpdateState(bool Updating) override;
  // Outside brackets: the owner first, then the event.
  virtual void Changed();
  virtual void Changing();

  // The comparison of the current mode; a descendant may install its own.
  TCompareTextProc FCompareTextProc;

 private:
  void CheckIndex(int32_t Index) const;
  void Grow();
  void InsertItem(int32_t Index, const String& S);
  void QuickSort(int32_t L, int32_t R);
  void CustomQuickSort(int32_t L, int32_t R, const TStringsSortCompare& Compare);
  bool IsInOrder() const;

  bool FUpdating = false;
  IStringsOwner* FOwner = nullptr;
  TIStringItemList FList;  // its length is the capacity; items past FCount are empty
  int32_t FCount = 0;
  int32_t FCapacity = 0;
  bool FSorted = false;
  TDuplicates FDuplicates = TDuplicates::dupIgnore;
  TNotifyEvent FOnChange;
  TNotifyEvent FOnChanging;
  TStringOpsType FStringOpsType = TStringOpsType::soCaseInsensitiveLocale;
  bool FFreeObjects = false;
};

}  // namespace kv
