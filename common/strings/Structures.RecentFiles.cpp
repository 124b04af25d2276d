// String lists with a cap on their number of items, and the recent-files list.
#include <algorithm>

#include "common/strings/Structures.h"
#include "common/strings/StructuresInternal.h"
#include "platform/rtl/Exceptions.h"

namespace kv {

namespace {

constexpr char16_t SMaxCountExceeded[] = u"String List Max Count exceeded: %d";

}  // namespace

// --- TMaxCountStrings -----------------------------------------------------------------------

void TMaxCountStrings::SetMaxCount(int32_t Value) {
  if (Value == FMaxCount || Value < -1) return;
  FMaxCount = Value;
  if (Value < 0) return;
  // A lower cap holds at once: the items beyond it go, and a capacity above it comes down, so
  // the next growth meets the cap instead of filling the old capacity.
  if (GetCount() > Value) TrimToMaxCount();
  if (GetCapacity() > Value) TStringList::SetCapacity(std::max(Value, GetCount()));
  if (GetCapacity() < Value) SetCapacity(Value);
}

void TMaxCountStrings::SetCapacity(int32_t NewCapacity) {
  if (FMaxCount < 0) {
    TStringList::SetCapacity(NewCapacity);
    return;
  }
  const int32_t capacity = std::min(NewCapacity, FMaxCount);
  if (capacity >= FMaxCount && capacity <= GetCapacity()) throw EStringListError(SMaxCountExceeded, {FMaxCount});
  TStringList::SetCapacity(capacity);
}

void TMaxCountStrings::TrimToMaxCount() {
  detail::InUpdateBatch(*this, [&] {
    while (FMaxCount >= 0 && GetCount() > FMaxCount) Delete(GetCount() - 1);
  });
}

// --- TRecentFiles ---------------------------------------------------------------------------

TRecentFiles::TRecentFiles() {
  SetCaseSensitive(false);
  SetMaxCount(4);
}

int32_t TRecentFiles::Push(const String& Filename) {
  const int32_t index = IndexOf(Filename);
  if (index >= 0) {
    // The stored name moves as it is; its letter case stays.
    const int32_t newest = FPushAtEnd ? GetCount() - 1 : 0;
    Move(index, newest);
    return newest;
  }
  // Make room by dropping the oldest names while the list is at its cap.
  while (GetMaxCount() >= 0 && GetCount() > 0 && GetCount() >= GetMaxCount()) DeleteOldest();
  if (FPushAtEnd) return Add(Filename);
  Insert(0, Filename);
  return 0;
}

String TRecentFiles::DeleteOldest() {
  if (GetCount() == 0) return String();
  const int32_t oldest = FPushAtEnd ? 0 : GetCount() - 1;
  String name = Get(oldest);
  Delete(oldest);
  return name;
}

void TRecentFiles::TrimToMaxCount() {
  detail::InUpdateBatch(*this, [&] {
    while (GetMaxCount() >= 0 && GetCount() > GetMaxCount()) DeleteOldest();
  });
}

}  // namespace kv
