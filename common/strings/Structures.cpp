// The owner-notifying string lists TWqnList and TWqnFreeList.
#include "common/strings/Structures.h"

#include <memory>

#include "common/strings/StructuresInternal.h"

namespace kv {

// --- TWqnList -------------------------------------------------------------------------------

TWqnList::~TWqnList() {
  // The owner hears nothing of the list's end.
  FOwner = nullptr;
}

void TWqnList::Put(int32_t Index, const String& S) {
  if (FOwner) FOwner->NotifyPut(this, Index, S);
  TStringList::Put(Index, S);
}

void TWqnList::PutObject(int32_t Index, TObject* AObject) {
  if (FOwner) FOwner->NotifyPutObject(this, Index, AObject);
  TStringList::PutObject(Index, AObject);
}

int32_t TWqnList::AddObject(const String& S, TObject* AObject) {
  return detail::InUpdateBatch(*this, [&] { return TStringList::AddObject(S, AObject); });
}

void TWqnList::Clear() {
  if (FOwner) FOwner->NotifyClear(this);
  TStringList::Clear();
}

void TWqnList::Delete(int32_t Index) {
  if (FOwner) FOwner->NotifyDelete(this, Index);
  TStringList::Delete(Index);
}

int32_t TWqnList::IndexOf(const String& S) const {
  if (GetSorted()) {
    int32_t index;
    return Find(S, index) ? index : -1;
  }
  for (int32_t i = 0, n = GetCount(); i < n; ++i)
    if (Get(i) == S) return i;
  return -1;
}

void TWqnList::Sort() {
  if (FAssigning) return;
  TStringList::Sort();
}

void TWqnList::ForEach(TForEachObjectProc Proc, TForEachFilterProc FilterFunction, int32_t ATag) {
  detail::ForEachBackwards(*this, Proc, FilterFunction, ATag);
}

void TWqnList::ForEach(const TForEachObjectMethod& Proc, const TForEachFilterMethod& FilterFunction,
                       int32_t ATag) {
  detail::ForEachBackwards(*this, Proc, FilterFunction, ATag);
}

bool TWqnList::IsInOrder() const {
  String previous;
  for (int32_t i = 0, n = GetCount(); i < n; ++i) {
    String current = Get(i);
    if (i > 0 && CompareStrings(previous, current) > 0) return false;
    previous = std::move(current);
  }
  return true;
}

void TWqnList::DoAssign(TPersistent* Source) {
  auto* const source = dynamic_cast<TStringList*>(Source);
  detail::InUpdateBatch(*this, [&] {
    if (GetSorted() && source && source->GetSorted()) {
      // Copy unsorted so the items keep the source's order; switching sorting back on sorts
      // nothing while FAssigning is set.
      FAssigning = true;
      try {
        SetSorted(false);
        TStringList::DoAssign(Source);
      } catch (...) {
        SetSorted(true);
        FAssigning = false;
        throw;
      }
      SetSorted(true);
      FAssigning = false;
    } else {
      TStringList::DoAssign(Source);
    }
    // The source ordered its items by its own comparison (a descendant's, or an order changed
    // through Exchange), which need not be this list's: a sorted list whose neighbours are out
    // of order would make Find miss strings that are there.
    if (GetSorted() && !IsInOrder()) {
      SetSorted(false);
      SetSorted(true);
    }
  });
}

void TWqnList::SetUpdateState(bool Updating) {
  FUpdating = Updating;
  TStringList::SetUpdateState(Updating);
}

void TWqnList::Changed() {
  if (FUpdating) return;
  if (FOwner) FOwner->NotifyChanged(this);
  TStringList::Changed();
}

void TWqnList::Changing() {
  if (FUpdating) return;
  if (FOwner) FOwner->NotifyChanging(this);
  TStringList::Changing();
}

// --- TWqnFreeList ---------------------------------------------------------------------------

TWqnFreeList::~TWqnFreeList() {
  SetOnChange(nullptr);
  SetOnChanging(nullptr);
  try {
    Clear();
  } catch (...) {
    // A destructor must not raise; an owner or an object destructor that raised has already
    // had its say.
  }
}

void TWqnFreeList::PutObject(int32_t Index, TObject* AObject) {
  detail::InUpdateBatch(*this, [&] {
    TObject* const old = FFreeMembers ? GetObject(Index) : nullptr;
    TWqnList::PutObject(Index, AObject);
    // Freed once the item holds the new object, so the list never refers to a freed one; the
    // object already stored there stays.
    if (old != AObject) std::unique_ptr<TObject> owned(old);
  });
}

void TWqnFreeList::Delete(int32_t Index) {
  detail::InUpdateBatch(*this, [&] {
    TObject* const object = FFreeMembers ? GetObject(Index) : nullptr;
    TWqnList::Delete(Index);
    std::unique_ptr<TObject> owned(object);
  });
}

void TWqnFreeList::Clear() {
  detail::InUpdateBatch(*this, [&] {
    if (FFreeMembers)
      for (int32_t i = GetCount() - 1; i >= 0; --i) Delete(i);
    TWqnList::Clear();
  });
}

}  // namespace kv
