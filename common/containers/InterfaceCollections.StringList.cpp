#include "common/containers/InterfaceCollections.StringList.h"

#include <utility>

#include "common/strings/StructuresInternal.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/RtlConsts.h"

namespace kv {

TIStringList::~TIStringList() { DestroyItems(); }

TIntf<IInterface> TIStringList::GetData(int32_t Index) const { return Item(Index).FData; }

void TIStringList::PutData(int32_t Index, IInterface* AInterface) {
  ChangeItem(Index, [&](TIStringItem& item) {
    TIntf<IInterface> old = std::exchange(item.FData, TIntf<IInterface>(AInterface));
    old = nullptr;  // released once the item holds the new reference
  });
}

void TIStringList::ReleaseData(TIStringItem& Item) { Item.FData = nullptr; }

int32_t TIStringList::CompareStrings(const String& S1, const String& S2) const { return FCompareTextProc(S1, S2); }

int32_t TIStringList::IndexOfData(IInterface* D) const {
  for (int32_t i = 0; i < FCount; ++i)
    if (FList[static_cast<size_t>(i)].FData.Get() == D) return i;
  return -1;
}

void TIStringList::CustomSort(const TStringsSortCompare& Compare) {
  if (FSorted || FCount < 2) return;
  Changing();
  detail::SortIndexed<detail::SortSteps::Quick>(FList, [this] { return FCount; },
                                                [&](int32_t a, int32_t b) { return Compare(this, a, b); });
  Changed();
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
    if (FSorted && !IsInOrder()) SortItems();
  });
}

}  // namespace kv
