// What the library's notifying string lists share: the owner they tell about changes
// (IStringsOwner), the callbacks of their ForEach, the compare modes of the item string lists
// (TStringOpsType), and TItemStringList, the body of the string lists whose items carry a
// string, an object and a data column of their own (TGStringList, TIStringList).
//
// Owners: a list holds its IStringsOwner as a plain, uncounted reference, so an owner that
// owns its list (the usual arrangement) is freed normally with its last reference. The owner
// must outlive the list or set the list's owner to nil before it goes; an owner that frees its
// list in its destructor is told of that list's final clear unless it detaches first.
#pragma once

#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "common/strings/StructuresInternal.h"
#include "platform/rtl/Events.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Interfaces.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"

namespace kv {

// The object told about the changes of a notifying string list. Every call passes the list as
// Sender. NotifyPut, NotifyPutObject, NotifyDelete and NotifyClear come first thing in the
// matching operation (before its checks, also inside update batches); NotifyChanging and
// NotifyChanged come before and after a change outside update batches. The list reads no
// result. The interface has no identifier: it is reached through the list, never queried.
struct IStringsOwner : virtual IInterface {
  virtual void NotifyChanged(TObject* Sender) = 0;
  virtual void NotifyChanging(TObject* Sender) = 0;
  virtual void NotifyPut(TObject* Sender, int32_t Index, const String& S) = 0;
  virtual void NotifyPutObject(TObject* Sender, int32_t Index, TObject* AObject) = 0;
  virtual void NotifyDelete(TObject* Sender, int32_t Index) = 0;
  virtual void NotifyClear(TObject* Sender) = 0;
};

// The callbacks of ForEach: Sender is the list, Index the item's index, AString and AObject its
// string and object, ATag the caller's number passed through. The filters return whether the
// item is to be handed to the procedure.
using TForEachObjectProc = void (*)(TObject* Sender, int32_t Index, const String& AString, TObject* AObject,
                                    int32_t ATag);
using TForEachFilterProc = bool (*)(TObject* Sender, int32_t Index, const String& AString, TObject* AObject,
                                    int32_t ATag);
using TForEachObjectMethod =
    TEvent<void(TObject* Sender, int32_t Index, const String& AString, TObject* AObject, int32_t ATag)>;
using TForEachFilterMethod =
    TEvent<bool(TObject* Sender, int32_t Index, const String& AString, TObject* AObject, int32_t ATag)>;

// Compare modes of the item string lists.
enum class TStringOpsType { soCaseSensitive, soCaseInsensitive, soCaseSensitiveLocale, soCaseInsensitiveLocale };

// Negative, zero or positive as S1 orders before, equal to or after S2.
using TCompareTextProc = int32_t (*)(StringView S1, StringView S2);

// The compare routine of a mode: CompareStr (ordinal), CompareText (ordinal, ASCII letters
// folded), AnsiCompareStr or AnsiCompareText (the user locale's collation).
TCompareTextProc StringOpsCompareProc(TStringOpsType Value);

// A string list whose items (TItem: FString, FObject and FData) live in one array that grows by
// 4 up to 8, by 16 up to 64 and by a quarter beyond (the platform's TArrayStrings keeps the
// array, its indexed access, search and events). It sorts and searches under one of four
// compare modes, can own its objects (FreeObjects), and tells an IStringsOwner and the
// OnChanging/OnChange events about every change.
//
// What the data column holds and when it is released is the descendant's: ReleaseData is
// called for every item Delete or Clear drops (after the item has left the list, before its
// object is freed). The destructor releases nothing, as ReleaseData cannot be reached from
// there: a descendant's destructor calls DestroyItems.
//
// Index errors, the sorted-list error and the duplicate error are EStringListError with the
// platform's messages; the owner calls of Put, PutObject, Delete and Clear come before those
// checks.
//
// Thread-safety: none; a list is used by one thread at a time.
template <class TItem>
class TItemStringList : public TArrayStrings<TItem> {
  using TBase = TArrayStrings<TItem>;

 public:
  // NotifyPut; the sorted-list error on a sorted list; then Changing, store, Changed.
  void Put(int32_t Index, const String& S) override {
    if (FOwner) FOwner->NotifyPut(this, Index, S);
    TBase::Put(Index, S);
  }
  // NotifyPutObject; frees the object held there under FreeObjects unless it is AObject.
  void PutObject(int32_t Index, TObject* AObject) override {
    if (FOwner) FOwner->NotifyPutObject(this, Index, AObject);
    this->ChangeItem(Index, [&](TItem& item) {
      // The item holds the new object before the old one is freed, so a destructor that looks
      // at the list never meets a freed object.
      TObject* const old = std::exchange(item.FObject, AObject);
      if (FFreeObjects && old != AObject) FreeOwned(old);
    });
  }

  // Unsorted: appends. Sorted: at the place Find gives; a string already there is returned
  // (dupIgnore), refused (dupError) or added before the equal ones (dupAccept).
  int32_t Add(const String& S) override {
    int32_t index;
    if (this->PlaceToAdd(S, index)) InsertItem(index, S);
    return index;
  }
  // The sorted-list error on a sorted list; Index is 0..Count.
  void Insert(int32_t Index, const String& S) override {
    if (FSorted) TStrings::Error(rtlconsts::SSortedListError);
    InsertItem(Index, S);
  }
  // NotifyClear (also when empty); on a non-empty list Changing, every item's data released
  // and then its object freed under FreeObjects, storage released (Capacity 0), Changed.
  void Clear() override {
    if (FOwner) FOwner->NotifyClear(this);
    if (FCount == 0) return;
    Changing();
    typename TBase::TItems items;
    items.swap(FList);
    const int32_t count = FCount;
    FCount = 0;
    FCapacity = 0;
    // Every item is released even when one destructor raises; the first exception is passed
    // on once all are gone.
    std::exception_ptr failure;
    for (int32_t i = 0; i < count; ++i) {
      TItem& item = items[static_cast<size_t>(i)];
      try {
        ReleaseData(item);
      } catch (...) {
        if (!failure) failure = std::current_exception();
      }
      try {
        if (FFreeObjects) FreeOwned(std::exchange(item.FObject, nullptr));
      } catch (...) {
        if (!failure) failure = std::current_exception();
      }
    }
    if (failure) std::rethrow_exception(failure);
    Changed();
  }
  // NotifyDelete; the item's data released, then its object freed under FreeObjects.
  void Delete(int32_t Index) override {
    if (FOwner) FOwner->NotifyDelete(this, Index);
    this->CheckIndex(Index);
    Changing();
    this->CheckIndex(Index);
    const auto at = FList.begin() + Index;
    TItem item = std::move(*at);
    std::move(at + 1, FList.begin() + FCount, at);
    --FCount;
    FList[static_cast<size_t>(FCount)] = TItem{};
    // The item is gone before its data and object go, so a destructor that looks at the list
    // sees it consistent.
    ReleaseData(item);
    if (FFreeObjects) FreeOwned(item.FObject);
    Changed();
  }

  // Calls Proc for every item that FilterFunction (when given) accepts, from the last index to
  // the first, so Proc may delete the item it is given (or any others: the walk goes on at the
  // next lower index that still exists). Proc must be given (EArgumentNilException).
  virtual void ForEach(TForEachObjectProc Proc, TForEachFilterProc FilterFunction = nullptr, int32_t ATag = 0) {
    detail::ForEachBackwards(*this, Proc, FilterFunction, ATag);
  }
  virtual void ForEach(const TForEachObjectMethod& Proc, const TForEachFilterMethod& FilterFunction = nullptr,
                       int32_t ATag = 0) {
    detail::ForEachBackwards(*this, Proc, FilterFunction, ATag);
  }
  // Quicksort under the current mode (not stable: the order of equal items follows the
  // quicksort's steps); nothing on a list marked sorted or with fewer than two items.
  void Sort() override {
    if (FSorted || FCount < 2) return;
    Changing();
    SortItems();
    Changed();
  }

  TStringOpsType GetStringOpsType() const { return FStringOpsType; }
  // Installs the mode's comparison; a sorted list of two or more items is sorted again at
  // once, with one Changing and one Changed.
  void SetStringOpsType(TStringOpsType Value) {
    if (FStringOpsType == Value) return;
    FStringOpsType = Value;
    FCompareTextProc = StringOpsCompareProc(Value);
    if (FSorted) SortInPlace();
  }
  bool GetFreeObjects() const { return FFreeObjects; }
  void SetFreeObjects(bool Value) { FFreeObjects = Value; }
  // The owner to tell, or nil. Not counted (see the top of this header).
  IStringsOwner* GetStringsOwner() const { return FOwner; }
  void SetStringsOwner(IStringsOwner* Value) { FOwner = Value; }

 protected:
  using TBase::FCapacity;
  using TBase::FCount;
  using TBase::FDuplicates;
  using TBase::FList;
  using TBase::FOnChange;
  using TBase::FOnChanging;
  using TBase::FSorted;

  // Empty, unsorted, dupIgnore, soCaseInsensitiveLocale, owning nothing, no owner.
  TItemStringList() : FCompareTextProc(StringOpsCompareProc(TStringOpsType::soCaseInsensitiveLocale)) {}

  // Releases what the data column of Item holds (the item has left the list).
  virtual void ReleaseData(TItem& Item) = 0;

  // For a descendant's destructor: tells nobody, then clears (objects and data released).
  void DestroyItems() noexcept {
    FOwner = nullptr;
    FOnChange = nullptr;
    FOnChanging = nullptr;
    try {
      Clear();
    } catch (...) {
      // A destructor must not raise; Clear has released every item before it rethrew.
    }
  }

  // Records the batch state, then Changing (opening, so silenced) or Changed (closing).
  void SetUpdateState(bool Updating) override {
    FUpdating = Updating;
    if (Updating)
      Changing();
    else
      Changed();
  }
  // Outside batches: the owner first, then the event.
  void Changed() override {
    if (FUpdating) return;
    if (FOwner) FOwner->NotifyChanged(this);
    if (FOnChange) FOnChange(this);
  }
  void Changing() override {
    if (FUpdating) return;
    if (FOwner) FOwner->NotifyChanging(this);
    if (FOnChanging) FOnChanging(this);
  }
  // Find and IndexOf order by the routine of the current mode.
  int32_t CompareItems(const String& S1, const String& S2) const override { return FCompareTextProc(S1, S2); }

  // Whether no two neighbours are out of order under the current comparison.
  bool IsInOrder() const {
    for (int32_t i = 1; i < FCount; ++i)
      if (FCompareTextProc(FList[static_cast<size_t>(i - 1)].FString, FList[static_cast<size_t>(i)].FString) > 0)
        return false;
    return true;
  }
  // Sorts whatever Sorted says: Changing, sort, Changed (nothing below two items).
  void SortInPlace() {
    if (FCount < 2) return;
    Changing();
    SortItems();
    Changed();
  }
  // Puts the items in the order of the current mode by the quicksort (not stable). Whatever a
  // descendant's comparison answers the list keeps the same items; one that raises leaves
  // them in place.
  void SortItems() {
    detail::SortIndexed<detail::SortSteps::Quick>(FList, [this] { return FCount; }, [this](int32_t a, int32_t b) {
      return FCompareTextProc(FList[static_cast<size_t>(a)].FString, FList[static_cast<size_t>(b)].FString);
    });
  }

  // Frees an object the list owns: it was handed over as a raw pointer and ends here.
  static void FreeOwned(TObject* AObject) { std::unique_ptr<TObject> owned(AObject); }

  // The routine of the current mode; a descendant may install its own.
  TCompareTextProc FCompareTextProc;
  TStringOpsType FStringOpsType = TStringOpsType::soCaseInsensitiveLocale;
  bool FFreeObjects = false;

 private:
  void Grow() {
    // The platform lists' steps: 4 up to 8, 16 up to 64, then a quarter, up to MaxListSize.
    this->SetCapacity(static_cast<int32_t>(std::min<int64_t>(detail::GrowCapacity(FCapacity), MaxListSize)));
    // A full list at the limit (or a descendant that declines to grow) cannot take another item.
    if (FCapacity <= FCount) TStrings::Error(rtlconsts::SListCapacityError, FCapacity);
  }
  // Changing, a new item with S and nothing else at Index (0..Count), Changed.
  void InsertItem(int32_t Index, const String& S) {
    if (Index < 0 || Index > FCount) TStrings::Error(rtlconsts::SListIndexError, Index);
    Changing();
    if (Index > FCount) TStrings::Error(rtlconsts::SListIndexError, Index);
    if (FCount == FCapacity) Grow();
    const auto first = FList.begin() + Index;
    std::move_backward(first, FList.begin() + FCount, FList.begin() + FCount + 1);
    TItem item;
    item.FString = S;
    *first = std::move(item);
    ++FCount;
    Changed();
  }

  bool FUpdating = false;
  IStringsOwner* FOwner = nullptr;
};

}  // namespace kv
