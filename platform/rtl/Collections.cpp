#include "platform/rtl/Collections.h"

#include <algorithm>
#include <utility>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/UpdateScope.h"

namespace kv {

// ---------------------------------------------------------------------------------------------
// TCollectionItem

void TCollectionItem::AfterConstruction() {
  TPersistent::AfterConstruction();
  if (FCollection && !FListed) {
    TCollection* collection = std::exchange(FCollection, nullptr);
    collection->InsertItem(this);
  }
}

TCollectionItem::~TCollectionItem() {
  // Whoever frees the item, the collection must stop listing (and owning) it.
  if (FCollection) FCollection->RemoveItem(this).release();
}

void TCollectionItem::SetCollection(TCollection* Value) {
  if (FCollection == Value) return;
  // Ownership moves with the listing: the old collection lets go, the new one takes it; with
  // no new collection the caller holds the item.
  if (FCollection) FCollection->RemoveItem(this).release();
  if (Value) Value->InsertItem(this);
}

Integer TCollectionItem::GetIndex() const { return FCollection ? FCollection->IndexOfItem(this) : -1; }

void TCollectionItem::SetIndex(Integer Value) {
  const Integer cur = GetIndex();
  if (cur < 0 || cur == Value) return;
  auto& items = FCollection->FItems;
  if (Value < 0 || Value >= static_cast<Integer>(items.size())) RaiseListIndexError(Value);
  auto first = items.begin();
  if (cur < Value)
    std::rotate(first + cur, first + cur + 1, first + Value + 1);
  else
    std::rotate(first + Value, first + cur, first + cur + 1);
  Changed(true);
}

String TCollectionItem::GetDisplayName() const { return ClassName(); }

void TCollectionItem::SetDisplayName(const String&) { Changed(false); }

TPersistent* TCollectionItem::GetOwner() { return FCollection; }

String TCollectionItem::GetNamePath() {
  if (!FCollection) return ClassName();
  return Format(u"%s[%d]", {FCollection->GetNamePath(), GetIndex()});
}

void TCollectionItem::Changed(bool AllItems) {
  if (FCollection && FCollection->FUpdateCount == 0) FCollection->Update(AllItems ? nullptr : this);
}

// ---------------------------------------------------------------------------------------------
// TCollection

TCollection::TCollection(TClass ItemClass) : FItemClass(ItemClass) {
  if (!ItemClass || !ItemClass->InheritsFrom(TCollectionItem::StaticClass())) RaiseInvalidCast();
}

TCollection::~TCollection() {
  FUpdateCount = 1;
  while (!FItems.empty()) {
    std::unique_ptr<TCollectionItem> item = std::move(FItems.back());
    FItems.pop_back();
    item->FCollection = nullptr;  // already unlisted: its destructor has nothing to leave
    item->FListed = false;
  }
}

TCollectionItem* TCollection::Add() {
  std::unique_ptr<TCollectionItem> item =
      NewInstance<TCollectionItem>(FItemClass, static_cast<TCollection*>(this));
  // The item joined this collection as its creation completed; a class whose constructor does
  // not pass the collection on joins here. Should that fail, the unique_ptr frees the item,
  // which leaves the collection as it dies.
  if (item->FCollection != this) item->SetCollection(this);
  return item.release();
}

TCollectionItem* TCollection::Insert(Integer Index) {
  if (Index < 0 || Index > GetCount()) RaiseListIndexError(Index);
  TCollectionItem* item = Add();
  item->SetIndex(Index);
  return item;
}

void TCollection::Delete(Integer Index) {
  TCollectionItem* item = GetItem(Index);
  Notify(item, TCollectionNotification::cnDeleting);
  std::unique_ptr<TCollectionItem> owned = RemoveItem(item);
}

void TCollection::Clear() {
  if (FItems.empty()) return;
  TUpdateScope update(*this);
  while (!FItems.empty()) std::unique_ptr<TCollectionItem> owned = RemoveItem(FItems.back().get());
}

void TCollection::SetItem(Integer Index, TCollectionItem* Value) { GetItem(Index)->Assign(Value); }

TCollectionItem* TCollection::FindItemID(Integer ID) const {
  for (const auto& item : FItems)
    if (item->FID == ID) return item.get();
  return nullptr;
}

void TCollection::Move(Integer CurIndex, Integer NewIndex) { GetItem(CurIndex)->SetIndex(NewIndex); }

void TCollection::Exchange(Integer Index1, Integer Index2) {
  GetItem(Index1);
  GetItem(Index2);
  if (Index1 == Index2) return;
  std::swap(FItems[static_cast<size_t>(Index1)], FItems[static_cast<size_t>(Index2)]);
  Changed();
}

void TCollection::BeginUpdate() { ++FUpdateCount; }

void TCollection::EndUpdate() {
  if (FUpdateCount > 0) --FUpdateCount;
  Changed();
}

String TCollection::GetNamePath() { return ClassName(); }

void TCollection::DoAssign(TPersistent* Source) {
  auto* source = dynamic_cast<TCollection*>(Source);
  if (!source) {
    TPersistent::DoAssign(Source);
    return;
  }
  TUpdateScope update(*this);
  Clear();
  for (Integer i = 0; i < source->GetCount(); ++i) Add()->Assign(source->GetItem(i));
}

void TCollection::Notify(TCollectionItem*, TCollectionNotification) {}

void TCollection::Update(TCollectionItem*) {}

void TCollection::Changed() {
  if (FUpdateCount == 0) Update(nullptr);
}

void TCollection::InsertItem(TCollectionItem* Item) {
  FItems.emplace_back(Item);
  Item->FCollection = this;
  Item->FListed = true;
  Item->FID = FNextID++;
  Notify(Item, TCollectionNotification::cnAdded);
  Changed();
}

std::unique_ptr<TCollectionItem> TCollection::RemoveItem(TCollectionItem* Item) {
  if (IndexOfItem(Item) < 0) {
    if (Item->FCollection == this) Item->FCollection = nullptr;
    return nullptr;
  }
  Notify(Item, TCollectionNotification::cnExtracting);
  // Notify may have reordered the items: look the item up again.
  const Integer index = IndexOfItem(Item);
  std::unique_ptr<TCollectionItem> owned;
  if (index >= 0) {
    owned = std::move(FItems[static_cast<size_t>(index)]);
    FItems.erase(FItems.begin() + index);
  }
  Item->FCollection = nullptr;
  Item->FListed = false;
  Changed();
  return owned;
}

Integer TCollection::IndexOfItem(const TCollectionItem* Item) const {
  // From the end: an item is listed once, and Clear and the destructor let go of the last.
  for (size_t i = FItems.size(); i-- > 0;)
    if (FItems[i].get() == Item) return static_cast<Integer>(i);
  return -1;
}

}  // namespace kv
