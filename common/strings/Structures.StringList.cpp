// The item string list TGStringList: its data column and its bulk copies.
#include <algorithm>
#include <limits>
#include <utility>

#include "common/strings/Structures.h"
#include "common/strings/StructuresInternal.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/RtlConsts.h"

namespace kv {

TGStringList::~TGStringList() { DestroyItems(); }

TObject* TGStringList::GetData(int32_t Index) const { return Item(Index).FData; }

void TGStringList::PutData(int32_t Index, TObject* AData) {
  ChangeItem(Index, [&](TGStringItem& item) {
    TObject* const old = std::exchange(item.FData, AData);
    if (FFreeData && old != AData) FreeOwned(old);
  });
}

void TGStringList::ReleaseData(TGStringItem& Item) {
  if (FFreeData) FreeOwned(std::exchange(Item.FData, nullptr));
}

int32_t TGStringList::AddObject(const String& S, TObject* AObject, TObject* AData) {
  const int32_t index = Add(S);
  PutObject(index, AObject);
  PutData(index, AData);
  return index;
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

int32_t TGStringList::IndexOfData(TObject* D) const {
  for (int32_t i = 0; i < FCount; ++i)
    if (FList[static_cast<size_t>(i)].FData == D) return i;
  return -1;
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

}  // namespace kv
