// The item string list TGStringList and its compare modes.
#include <algorithm>
#include <exception>
#include <limits>
#include <memory>
#include <utility>

#include "common/Structures.h"
#include "common/StructuresInternal.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/StrUtils.h"

namespace kv {

TCompareTextProc StringOpsCompareProc(TStringOpsType Value) {
  switch (Value) {
    case TStringOpsType::soCaseSensitive:
      return &CompareStr;
    case TStringOpsType::soCaseInsensitive:
      return &CompareText;
    case TStringOpsType::soCaseSensitiveLocale:
      return &AnsiCompareStr;
    case TStringOpsType::soCaseInsensitiveLocale:
      break;
  }
  return &AnsiCompareText;
}

namespace {

// Frees an object the list owns: it was handed over as a raw pointer and ends here.
void FreeOwned(TObject* AObject) { std::unique_ptr<TObject> owned(AObject); }

}  // namespace

TGStringList::TGStringList() : FCompareTextProc(StringOpsCompareProc(TStringOpsType::soCaseInsensitiveLocale)) {}

TGStringList::~TGStringList() {
  FOwner = nullptr;
  FOnChange = nullptr;
  FOnChanging = nullptr;
  try {
    Clear();
  } catch (...) {
    // A destructor must not raise; Clear has released every item before it rethrew.
  }
}

void TGStringList::CheckIndex(int32_t Index) const {
  if (Index < 0 || Index >= FCount) Error(rtlconsts::SListIndexError, Index);
}

String TGStringList::Get(int32_t Index) const {
  CheckIndex(Index);
  return FList[static_cast<size_t>(Index)].FString;
}

TObject* TGStringList::GetObject(int32_t Index) const {
  CheckIndex(Index);
  return FList[static_cast<size_t>(Index)].FObject;
}

TObject* TGStringList::GetData(int32_t Index) const {
  CheckIndex(Index);
  return FList[static_cast<size_t>(Index)].FData;
}

void TGStringList::Put(int32_t Index, const String& S) {
  if (FOwner) FOwner->NotifyPut(this, Index, S);
  if (FSorted) Error(rtlconsts::SSortedListError);
  CheckIndex(Index);
  Changing();
  CheckIndex(Index);  // an OnChanging handler may have shortened the list
  FList[static_cast<size_t>(Index)].FString = S;
  Changed();
}

void TGStringList::PutObject(int32_t Index, TObject* AObject) {
  if (FOwner) FOwner->NotifyPutObject(this, Index, AObject);
  CheckIndex(Index);
  Changing();
  CheckIndex(Index);
  // The item holds the new object before the old one is freed, so a destructor that looks at
  // the list never meets a freed object.
  TObject* const old = std::exchange(FList[static_cast<size_t>(Index)].FObject, AObject);
  if (FFreeObjects && old != AObject) FreeOwned(old);
  Changed();
}

void TGStringList::PutData(int32_t Index, TObject* AData) {
  CheckIndex(Index);
  Changing();
  CheckIndex(Index);
  TObject* const old = std::exchange(FList[static_cast<size_t>(Index)].FData, AData);
  if (FFreeData && old != AData) FreeOwned(old);
  Changed();
}

void TGStringList::SetCapacity(int32_t NewCapacity) {
  if (NewCapacity < FCount) Error(rtlconsts::SListCapacityError, NewCapacity);
  if (NewCapacity == FCapacity) return;
  FList.resize(static_cast<size_t>(NewCapacity));
  FCapacity = NewCapacity;
}

void TGStringList::Grow() {
  // The platform lists' steps: 4 up to 8, 16 up to 64, then a quarter.
  if (FCapacity == std::numeric_limits<int32_t>::max()) throw EOutOfMemory(String(rtlconsts::SOutOfMemory));
  const int64_t wanted = detail::GrowCapacity(FCapacity);
  SetCapacity(static_cast<int32_t>(std::min<int64_t>(wanted, std::numeric_limits<int32_t>::max())));
}

void TGStringList::InsertItem(int32_t Index, const String& S) {
  if (Index < 0 || Index > FCount) Error(rtlconsts::SListIndexError, Index);
  Changing();
  if (Index > FCount) Error(rtlconsts::SListIndexError, Index);
  if (FCount == FCapacity) Grow();
  const auto first = FList.begin() + Index;
  std::move_backward(first, FList.begin() + FCount, FList.begin() + FCount + 1);
  *first = TGStringItem{S, nullptr, nullptr};
  ++FCount;
  Changed();
}

int32_t TGStringList::Add(const String& S) {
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

int32_t TGStringList::AddObject(const String& S, TObject* AObject, TObject* AData) {
  const int32_t index = Add(S);
  PutObject(index, AObject);
  PutData(index, AData);
  return index;
}

void TGStringList::Insert(int32_t Index, const String& S) {
  if (FSorted) Error(rtlconsts::SSortedListError);
  InsertItem(Index, S);
}

void TGStringList::InsertObject(int32_t Index, const String& S, TObject* AObject, TObject* AData) {
  Insert(Index, S);
  PutObject(Index, AObject);
  PutData(Index, AData);
}

void TGStringList::AddStrings(TStrings* Strings) {
  auto* const source = dynamic_cast<TGStringList*>(Strings);
  if (!source) {
    TStrings::AddStrings(Strings);
    return;
  }
  if (FAssigning) {
    // Assign cleared this list first: take the source's array as it stands.
    FList = source->FList;
    FCount = source->FCount;
    FCapacity = source->FCapacity;
    return;
  }
  // A copy of the source's items, taken before this list changes: the source may be this list.
  const TGStringItemList items(source->FList.begin(), source->FList.begin() + source->FCount);
  detail::InUpdateBatch(*this, [&] {
    if (FSorted) {
      for (const TGStringItem& item : items) AddObject(item.FString, item.FObject, item.FData);
      return;
    }
    const int64_t total = int64_t{FCount} + static_cast<int64_t>(items.size());
    if (total > std::numeric_limits<int32_t>::max()) throw EOutOfMemory(String(rtlconsts::SOutOfMemory));
    SetCapacity(static_cast<int32_t>(total));
    std::copy(items.begin(), items.end(), FList.begin() + FCount);
    FCount = static_cast<int32_t>(total);
  });
}

void TGStringList::Clear() {
  if (FOwner) FOwner->NotifyClear(this);
  if (FCount == 0) return;
  Changing();
  TGStringItemList items;
  items.swap(FList);
  const int32_t count = FCount;
  FCount = 0;
  FCapacity = 0;
  // Every owned data and object is freed even when one destructor raises; the first exception
  // is passed on once all are gone.
  std::exception_ptr failure;
  for (int32_t i = 0; i < count; ++i) {
    TGStringItem& item = items[static_cast<size_t>(i)];
    try {
      if (FFreeData) FreeOwned(std::exchange(item.FData, nullptr));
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

void TGStringList::Delete(int32_t Index) {
  if (FOwner) FOwner->NotifyDelete(this, Index);
  CheckIndex(Index);
  Changing();
  CheckIndex(Index);
  const auto at = FList.begin() + Index;
  TGStringItem item = std::move(*at);
  std::move(at + 1, FList.begin() + FCount, at);
  --FCount;
  FList[static_cast<size_t>(FCount)] = TGStringItem{};
  // The item is gone before its data and object are freed (data first), so a destructor that
  // looks at the list sees it consistent.
  if (FFreeData) FreeOwned(item.FData);
  if (FFreeObjects) FreeOwned(item.FObject);
  Changed();
}

void TGStringList::Exchange(int32_t Index1, int32_t Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  Changing();
  CheckIndex(Index1);
  CheckIndex(Index2);
  std::swap(FList[static_cast<size_t>(Index1)], FList[static_cast<size_t>(Index2)]);
  Changed();
}

void TGStringList::Move(int32_t CurIndex, int32_t NewIndex) {
  if (CurIndex == NewIndex) return;
  if (FSorted) Error(rtlconsts::SSortedListError);
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  Changing();
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  detail::MoveElement(FList.begin(), CurIndex, NewIndex);
  Changed();
}

bool TGStringList::Find(const String& S, int32_t& Index) const {
  return FindSorted(
      FCount, FDuplicates, [&](int32_t i) { return FCompareTextProc(FList[static_cast<size_t>(i)].FString, S); }, Index);
}

int32_t TGStringList::IndexOf(const String& S) const {
  if (FSorted) {
    int32_t index;
    return Find(S, index) ? index : -1;
  }
  for (int32_t i = 0; i < FCount; ++i)
    if (FCompareTextProc(FList[static_cast<size_t>(i)].FString, S) == 0) return i;
  return -1;
}

int32_t TGStringList::IndexOfData(TObject* D) const {
  for (int32_t i = 0; i < FCount; ++i)
    if (FList[static_cast<size_t>(i)].FData == D) return i;
  return -1;
}

void TGStringList::QuickSort(int32_t L, int32_t R) {
  // Hoare partitioning around a copy of the middle string. The smaller part is sorted by
  // recursion and the larger by the loop, so the depth stays logarithmic; the bounds checks
  // keep a descendant's inconsistent comparison inside the array.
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
    if (j - L < R - i) {
      if (L < j) QuickSort(L, j);
      L = i;
    } else {
      if (i < R) QuickSort(i, R);
      R = j;
    }
  }
}

void TGStringList::Sort() {
  if (FSorted || FCount < 2) return;
  Changing();
  QuickSort(0, FCount - 1);
  Changed();
}

bool TGStringList::IsInOrder() const {
  for (int32_t i = 1; i < FCount; ++i)
    if (FCompareTextProc(FList[static_cast<size_t>(i - 1)].FString, FList[static_cast<size_t>(i)].FString) > 0)
      return false;
  return true;
}

void TGStringList::SortInPlace() {
  if (FCount < 2) return;
  Changing();
  QuickSort(0, FCount - 1);
  Changed();
}

void TGStringList::ForEach(TForEachObjectProc Proc, TForEachFilterProc FilterFunction, int32_t ATag) {
  detail::ForEachBackwards(*this, Proc, FilterFunction, ATag);
}

void TGStringList::ForEach(const TForEachObjectMethod& Proc, const TForEachFilterMethod& FilterFunction,
                           int32_t ATag) {
  detail::ForEachBackwards(*this, Proc, FilterFunction, ATag);
}

void TGStringList::SetSorted(bool Value) {
  if (FSorted == Value) return;
  if (Value) Sort();
  FSorted = Value;
}

void TGStringList::SetStringOpsType(TStringOpsType Value) {
  if (FStringOpsType == Value) return;
  FStringOpsType = Value;
  FCompareTextProc = StringOpsCompareProc(Value);
  if (FSorted) SortInPlace();
}

void TGStringList::DoAssign(TPersistent* Source) {
  if (auto* const source = dynamic_cast<TStringList*>(Source)) {
    detail::InUpdateBatch(*this, [&] {
      FSorted = false;
      FDuplicates = TDuplicates::dupAccept;
      TStrings::DoAssign(Source);
      FSorted = source->GetSorted();
      FDuplicates = source->GetDuplicates();
      // The source is ordered by its own comparison; Find here runs under this list's mode.
      if (FSorted && !IsInOrder()) SortInPlace();
    });
    return;
  }
  if (auto* const source = dynamic_cast<TGStringList*>(Source)) {
    detail::InUpdateBatch(*this, [&] {
      FAssigning = true;
      try {
        TStrings::DoAssign(Source);
      } catch (...) {
        FAssigning = false;
        throw;
      }
      FAssigning = false;
      FDuplicates = source->FDuplicates;
      FSorted = source->FSorted;
      FStringOpsType = source->FStringOpsType;
      FCompareTextProc = source->FCompareTextProc;
      // A sorted source may have been rearranged through Exchange.
      if (FSorted && !IsInOrder()) SortInPlace();
    });
    return;
  }
  TStrings::DoAssign(Source);
}

void TGStringList::SetUpdateState(bool Updating) {
  FUpdating = Updating;
  if (Updating)
    Changing();
  else
    Changed();
}

void TGStringList::Changed() {
  if (FUpdating) return;
  if (FOwner) FOwner->NotifyChanged(this);
  if (FOnChange) FOnChange(this);
}

void TGStringList::Changing() {
  if (FUpdating) return;
  if (FOwner) FOwner->NotifyChanging(this);
  if (FOnChanging) FOnChanging(this);
}

}  // namespace kv
