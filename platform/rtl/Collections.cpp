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
    collection->ItemsChanging();
    collection->InsertItem(this);
  }
}

TCollectionItem::~TCollectionItem() {
  // Whoever frees the item, the collection must stop listing (and owning) it.
  LeaveCollection();
}

void TCollectionItem::LeaveCollection() {
  if (FCollection) FCollection->RemoveItem(this).release();
}

void TCollectionItem::SetCollection(TCollection* Value) {
  if (FCollection == Value) return;
  if (FCollection) FCollection->ItemsChanging();
  if (Value) Value->ItemsChanging();
  // Ownership moves with the listing: the old collection lets go, the new one takes it; with
  // no new collection the caller holds the item.
  if (FCollection) {
    bool left = false;
    FCollection->RemoveItem(this, &left).release();
    if (left) return;  // the old collection's Notify freed or moved the item
  }
  if (Value) Value->InsertItem(this);
}

Integer TCollectionItem::GetIndex() const { return FCollection ? FCollection->IndexOfItem(this) : -1; }

void TCollectionItem::SetIndex(Integer Value) {
  if (FCollection) FCollection->ItemsChanging();
  const Integer cur = GetIndex();
  if (cur < 0 || cur == Value) return;
  if (Value < 0 || Value >= FCollection->GetCount()) RaiseListIndexError(Value);
  FCollection->MoveItem(cur, Value);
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

TCollection::TItemWatch::TItemWatch(TCollection& Owner, TCollectionItem* AItem)
    : Collection(Owner), Item(AItem), Outer(Owner.FWatches) {
  Owner.FWatches = this;
}

TCollection::TItemWatch::~TItemWatch() { Collection.FWatches = Outer; }

TCollectionItem* TCollection::Add() {
  ItemsChanging();
  // The item joins this collection as its creation completes, and the watch learns which item
  // it is then: the item is not read after its creation, whose notification may have freed it.
  // A class whose constructor does not pass the collection on joins here. Should joining fail,
  // the unique_ptr frees the item, which leaves the collection as it dies.
  TItemWatch joining(*this, nullptr);
  std::unique_ptr<TObject> made = FItemClass->CreateWith(static_cast<TCollection*>(this));
  if (!joining.Item) {
    joining.Item = dynamic_cast<TCollectionItem*>(made.get());
    joining.Item->SetCollection(this);
  }
  // From here on the collection owns the item, or (when Notify took it out again) Notify has
  // freed it or given it to another owner.
  made.release();
  if (joining.Gone) throw EListError(String(rtlconsts::SItemLeftCollection));
  return joining.Item;
}

TCollectionItem* TCollection::Insert(Integer Index) {
  ItemsChanging();
  if (Index < 0 || Index > GetCount()) RaiseListIndexError(Index);
  TCollectionItem* item = Add();
  // Notify may have moved the new item: it goes from where it is.
  const Integer cur = IndexOfItem(item);
  if (cur >= 0 && cur != Index && Index < GetCount()) MoveItem(cur, Index);
  return item;
}

void TCollection::Delete(Integer Index) {
  ItemsChanging();
  TCollectionItem* item = GetItem(Index);
  {
    TItemWatch deleting(*this, item);
    Notify(item, TCollectionNotification::cnDeleting);
    if (deleting.Gone) return;  // Notify freed or moved it: not ours to touch any more
  }
  std::unique_ptr<TCollectionItem> owned = RemoveItem(item);
}

void TCollection::Clear() {
  ItemsChanging();
  ClearItems();
}

void TCollection::ClearItems() {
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

void TCollection::Move(Integer CurIndex, Integer NewIndex) {
  ItemsChanging();
  GetItem(CurIndex)->SetIndex(NewIndex);
}

void TCollection::MoveItem(Integer CurIndex, Integer NewIndex) {
  detail::MoveElement(FItems.begin(), CurIndex, NewIndex);
  Changed();
}

void TCollection::Exchange(Integer Index1, Integer Index2) {
  ItemsChanging();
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
  ItemsChanging();
  TUpdateScope update(*this);
  Clear();
  for (Integer i = 0; i < source->GetCount(); ++i) Add()->Assign(source->GetItem(i));
}

void TCollection::ItemsChanging() {}

void TCollection::Notify(TCollectionItem*, TCollectionNotification) {}

void TCollection::Update(TCollectionItem*) {}

void TCollection::Changed() {
  if (FUpdateCount == 0) Update(nullptr);
}

void TCollection::SetCapacity(Integer Value) {
  if (Value > GetCount()) FItems.reserve(static_cast<size_t>(Value));
}

void TCollection::InsertItem(TCollectionItem* Item) {
  FItems.emplace_back(Item);
  Item->FCollection = this;
  Item->FListed = true;
  Item->FID = FNextID++;
  for (TItemWatch* w = FWatches; w; w = w->Outer)
    if (!w->Item) {
      w->Item = Item;  // the item Add is making
      break;
    }
  Notify(Item, TCollectionNotification::cnAdded);
  Changed();
}

std::unique_ptr<TCollectionItem> TCollection::RemoveItem(TCollectionItem* Item, bool* Left) {
  if (IndexOfItem(Item) < 0) {
    if (Item->FCollection == this) Item->FCollection = nullptr;
    return nullptr;
  }
  {
    TItemWatch extracting(*this, Item);
    Notify(Item, TCollectionNotification::cnExtracting);
    if (extracting.Gone) {
      if (Left) *Left = true;
      return nullptr;
    }
  }
  // Notify may have reordered the items: look the item up again (it is still listed).
  const Integer index = IndexOfItem(Item);
  std::unique_ptr<TCollectionItem> owned = std::move(FItems[static_cast<size_t>(index)]);
  FItems.erase(FItems.begin() + index);
  for (TItemWatch* w = FWatches; w; w = w->Outer)
    if (w->Item == Item) w->Gone = true;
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
