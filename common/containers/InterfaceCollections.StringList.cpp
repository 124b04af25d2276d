#include "common/containers/InterfaceCollections.StringList.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>
#include <utility>

#include "common/StructuresInternal.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/RtlConsts.h"

namespace kv {

namespace {
// Frees an object the list owns.
void FreeOwned(TObject* AObject) { std::unique_ptr<TObject> owned(AObject); }
}  // namespace

TIStringList::TIStringList() : FCompareTextProc(StringOpsCompareProc(TStringOpsType::soCaseInsensitiveLocale)) {}

TIStringList::~TIStringList() {
  FOwner = nullptr;
  FOnChange = nullptr;
  FOnChanging = nullptr;
  try {
    Clear();
  } catch (...) {
    // A destructor must not raise; Clear has released every item before it rethrew.
  }
}

void TIStringList::CheckIndex(int32_t Index) const {
  if (Index < 0 || Index >= FCount) Error(rtlconsts::SListIndexError, Index);
}

String TIStringList::Get(int32_t Index) const {
  CheckIndex(Index);
  return FList[static_cast<size_t>(Index)].FString;
}

TObject* TIStringList::GetObject(int32_t Index) const {
  CheckIndex(Index);
  return FList[static_cast<size_t>(Index)].FObject;
}

TIntf<IInterface> TIStringList::GetData(int32_t Index) const {
  CheckIndex(Index);
  return FList[static_cast<size_t>(Index)].FData;
}

void TIStringList::Put(int32_t Index, const String& S) {
  if (FOwner) FOwner->NotifyPut(this, Index, S);
  if (FSorted) Error(rtlconsts::SSortedListError);
  CheckIndex(Index);
  Changing();
  CheckIndex(Index);  // an OnChanging handler may have shortened the list
  FList[static_cast<size_t>(Index)].FString = S;
  Changed();
}

void TIStringList::PutObject(int32_t Index, TObject* AObject) {
  if (FOwner) FOwner->NotifyPutObject(this, Index, AObject);
  CheckIndex(Index);
  Changing();
  CheckIndex(Index);
  TObject* const old = std::exchange(FList[static_cast<size_t>(Index)].FObject, AObject);
  if (FFreeObjects && old != AObject) FreeOwned(old);
  Changed();
}

void TIStringList::PutData(int32_t Index, IInterface* AInterface) {
  CheckIndex(Index);
  Changing();
  CheckIndex(Index);
  TIntf<IInterface> old = std::exchange(FList[static_cast<size_t>(Index)].FData, TIntf<IInterface>(AInterface));
  old = nullptr;  // released once the item holds the new reference
  Changed();
}

void TIStringList::SetCapacity(int32_t NewCapacity) {
  if (NewCapacity < FCount) Error(rtlconsts::SListCapacityError, NewCapacity);
  if (NewCapacity == FCapacity) return;
  FList.resize(static_cast<size_t>(NewCapacity));
  FCapacity = NewCapacity;
}

void TIStringList::Grow() {
  if (FCapacity == std::numeric_limits<int32_t>::max()) throw EOutOfMemory(String(rtlconsts::SOutOfMemory));
  const int64_t wanted = detail::GrowCapacity(FCapacity);
  SetCapacity(static_cast<int32_t>(std::min<int64_t>(wanted, std::numeric_limits<int32_t>::max())));
}

void TIStringList::InsertItem(int32_t Index, const String& S) {
  if (Index < 0 || Index > FCount) Error(rtlconsts::SListIndexError, Index);
  Changing();
  if (Index > FCount) Error(rtlconsts::SListIndexError, Index);
  if (FCount == FCapacity) Grow();
  const auto first = FList.begin() + Index;
  std::move_backward(first, FList.begin() + FCount, FList.begin() + FCount + 1);
  *first = TIStringItem{S, nullptr, nullptr};
  ++FCount;
  Changed();
}

int32_t TIStringList::Add(const String& S) {
  int32_t index = FCount;
  if (FSorted && Find(S, index)) {
    switch (FDuplicates) {
      case TDuplicates::dupIgnore:
        return index;
      case TDuplicates::dupError:
        Error(rtlconsts::SDuplicateString);
      case TDuplicates::dupAccept:
        break;
    }
  }
  InsertItem(index, S);
  return index;
}

void TIStringList::Insert(int32_t Index, const String& S) {
  if (FSorted) Error(rtlconsts::SSortedListError);
  InsertItem(Index, S);
}

void TIStringList::Clear() {
  if (FOwner) FOwner->NotifyClear(this);
  if (FCount == 0) return;
  Changing();
  TIStringItemList items;
  items.swap(FList);
  const int32_t count = FCount;
  FCount = 0;
  FCapacity = 0;
  // Every interface is released and every owned object freed even when one destructor raises;
  // the first exception is passed on once all are gone.
  std::exception_ptr failure;
  for (int32_t i = 0; i < count; ++i) {
    TIStringItem& item = items[static_cast<size_t>(i)];
    try {
      item.FData = nullptr;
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

void TIStringList::Delete(int32_t Index) {
  if (FOwner) FOwner->NotifyDelete(this, Index);
  CheckIndex(Index);
  Changing();
  CheckIndex(Index);
  const auto at = FList.begin() + Index;
  TIStringItem item = std::move(*at);
  std::move(at + 1, FList.begin() + FCount, at);
  --FCount;
  FList[static_cast<size_t>(FCount)] = TIStringItem{};
  // The item is out of the list before its interface and object go.
  item.FData = nullptr;
  if (FFreeObjects) FreeOwned(item.FObject);
  Changed();
}

void TIStringList::Exchange(int32_t Index1, int32_t Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  Changing();
  CheckIndex(Index1);
  CheckIndex(Index2);
  std::swap(FList[static_cast<size_t>(Index1)], FList[static_cast<size_t>(Index2)]);
  Changed();
}

bool TIStringList::Find(const String& S, int32_t& Index) const {
  return FindSorted(
      FCount, FDuplicates, [&](int32_t i) { return FCompareTextProc(FList[static_cast<size_t>(i)].FString, S); }, Index);
}

int32_t TIStringList::IndexOf(const String& S) const {
  if (FSorted) {
    int32_t index;
    return Find(S, index) ? index : -1;
  }
  for (int32_t i = 0; i < FCount; ++i)
    if (FCompareTextProc(FList[static_cast<size_t>(i)].FString, S) == 0) return i;
  return -1;
}

int32_t TIStringList::CompareStrings(const String& S1, const String& S2) const { return FCompareTextProc(S1, S2); }

int32_t TIStringList::IndexOfData(IInterface* D) const {
  for (int32_t i = 0; i < FCount; ++i)
    if (FList[static_cast<size_t>(i)].FData.Get() == D) return i;
  return -1;
}

void TIStringList::QuickSort(int32_t L, int32_t R) {
  // Hoare partitioning around a copy of the middle string; the bounds checks keep an
  // inconsistent comparison inside the array.
  while (L < R) {
    int32_t i = L, j = R;
    const String pivot = FList[static_cast<size_t>(L + (R - L) / 2)].FString;
    do {
      while (i < R && FCompareTextProc(FList[static_cast<size_t>(i)].FString, pivot) < 0) ++i;
      while (j > L && FCompareTextProc(FList[static_cast<size_t>(j)].FString, pivot) > 0) --j;
      if (i <= j) {
        if (i != j) std::swap(FList[static_cast<size_t>(i)], FList[static_cast<size_t>(j)]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (L < j) QuickSort(L, j);
    L = i;
  }
}

void TIStringList::CustomQuickSort(int32_t L, int32_t R, const TStringsSortCompare& Compare) {
  while (L < R) {
    int32_t i = L, j = R;
    int32_t p = L + (R - L) / 2;  // the pivot item, followed when an exchange moves it
    do {
      while (i < R && Compare(this, i, p) < 0) ++i;
      while (j > L && Compare(this, j, p) > 0) --j;
      if (i <= j) {
        if (i != j) {
          std::swap(FList[static_cast<size_t>(i)], FList[static_cast<size_t>(j)]);
          if (p == i) p = j;
          else if (p == j) p = i;
        }
        ++i;
        --j;
      }
    } while (i <= j);
    if (L < j) CustomQuickSort(L, j, Compare);
    L = i;
  }
}

void TIStringList::Sort() {
  if (FSorted || FCount < 2) return;
  Changing();
  QuickSort(0, FCount - 1);
  Changed();
}

void TIStringList::CustomSort(const TStringsSortCompare& Compare) {
  if (FSorted || FCount < 2) return;
  Changing();
  CustomQuickSort(0, FCount - 1, Compare);
  Changed();
}

bool TIStringList::IsInOrder() const {
  for (int32_t i = 1; i < FCount; ++i)
    if (FCompareTextProc(FList[static_cast<size_t>(i - 1)].FString, FList[static_cast<size_t>(i)].FString) > 0)
      return false;
  return true;
}

void TIStringList::ForEach(TForEachObjectProc Proc, TForEachFilterProc FilterFunction, int32_t ATag) {
  detail::ForEachBackwards(*this, Proc, FilterFunction, ATag);
}

void TIStringList::ForEach(const TForEachObjectMethod& Proc, const TForEachFilterMethod& FilterFunction,
                           int32_t ATag) {
  detail::ForEachBackwards(*this, Proc, FilterFunction, ATag);
}

void TIStringList::SetSorted(bool Value) {
  if (FSorted == Value) return;
  if (Value) Sort();
  FSorted = Value;
}

void TIStringList::SetStringOpsType(TStringOpsType Value) {
  if (FStringOpsType == Value) return;
  FStringOpsType = Value;
  FCompareTextProc = StringOpsCompareProc(Value);
  if (FSorted && FCount > 1) {
    Changing();
    QuickSort(0, FCount - 1);
    Changed();
  }
}

void TIStringList::DoAssign(TPersistent* Source) {
  if (Source == this) return;
  auto* const intfSource = dynamic_cast<TIStringList*>(Source);
  if (!intfSource && !dynamic_cast<TStringList*>(Source)) {
    TStrings::DoAssign(Source);
    return;
  }
  // A copy of an interface list's items, taken whole before this list changes, so that each
  // interface stays with its own string whatever order this list keeps.
  TIStringItemList items;
  if (intfSource) items.assign(intfSource->FList.begin(), intfSource->FList.begin() + intfSource->FCount);
  detail::InUpdateBatch(*this, [&] {
    // The base copies the lines in the source's order (and the text settings); the sorted
    // flag is off meanwhile so that nothing is placed by this list's comparison.
    const bool sorted = FSorted;
    FSorted = false;
    try {
      TStrings::DoAssign(Source);
    } catch (...) {
      FSorted = sorted;
      throw;
    }
    FSorted = sorted;
    if (intfSource) {
      for (size_t i = 0; i < items.size() && i < static_cast<size_t>(FCount); ++i) FList[i] = std::move(items[i]);
      FStringOpsType = intfSource->FStringOpsType;
      FCompareTextProc = intfSource->FCompareTextProc;
    }
    // Find runs under this list's comparison: a sorted list is put back in order.
    if (FSorted && !IsInOrder()) QuickSort(0, FCount - 1);
  });
}

void TIStringList::SetUpdateState(bool Updating) {
  FUpdating = Updating;
  if (Updating)
    Changing();
  else
    Changed();
}

void TIStringList::Changed() {
  if (FUpdating) return;
  if (FOwner) FOwner->NotifyChanged(this);
  if (FOnChange) FOnChange(this);
}

void TIStringList::Changing() {
  if (FUpdating) return;
  if (FOwner) FOwner->NotifyChanging(this);
  if (FOnChanging) FOnChanging(this);
}

}  // namespace kv
