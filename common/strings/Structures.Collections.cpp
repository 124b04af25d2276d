// Collection items that watch each other, and the string-filling and sorted collections.
#include <algorithm>

#include "common/strings/Structures.h"
#include "common/strings/StructuresInternal.h"

namespace kv {

// --- TGCollectionItem -----------------------------------------------------------------------

TGCollectionItem::~TGCollectionItem() {
  // No new registration may start while the watchers are told: it could keep the walk going.
  FDestroying = true;
  // The later registration first. Each watcher's Notification normally ends the pair; the
  // pair is ended here too, so a watcher whose override skips its base keeps no reference to
  // this item. A watcher may end other pairs as well: go on at the next index that exists.
  for (Integer i = FNotifications ? FNotifications->GetCount() - 1 : -1; i >= 0;) {
    TGCollectionItem* const watcher = FNotifications->GetItem(i);
    try {
      watcher->Notification(this);
    } catch (...) {
      // A destructor must not raise; the pair is ended below all the same.
    }
    // A watcher freed by its own Notification has already ended the pair as it went.
    if (FNotifications && FNotifications->Contains(watcher)) {
      watcher->Unlink(this);
      Unlink(watcher);
    }
    if (!FNotifications) break;
    i = std::min(i - 1, FNotifications->GetCount() - 1);
  }
  FNotifications.reset();
}

void TGCollectionItem::Notification(TGCollectionItem* Item) {
  if (!FNotifications) return;
  RemoveFreeNotification(Item);
  Item->RemoveFreeNotification(this);
}

void TGCollectionItem::FreeNotification(TGCollectionItem* Item) {
  if (!Item || FDestroying || Item->FDestroying) return;
  if (!FNotifications)
    FNotifications = std::make_unique<TList<TGCollectionItem*>>();
  else if (FNotifications->Contains(Item))
    return;
  FNotifications->Add(Item);
  // The reverse link; the call back to this item stops at the check above.
  Item->FreeNotification(this);
}

void TGCollectionItem::RemoveFreeNotification(TGCollectionItem* Item) {
  if (!Item) return;
  Unlink(Item);
  Item->Unlink(this);
}

void TGCollectionItem::Unlink(TGCollectionItem* Item) {
  if (!FNotifications) return;
  FNotifications->Remove(Item);
  if (FNotifications->GetCount() == 0) FNotifications.reset();
}

// --- TGCollection ---------------------------------------------------------------------------

Integer TGCollection::IndexOf(const String& DisplayName) const {
  for (Integer i = 0, n = GetCount(); i < n; ++i)
    if (GetItem(i)->GetDisplayName() == DisplayName) return i;
  return -1;
}

void TGCollection::AssignTo(TPersistent* Dest) {
  auto* const strings = dynamic_cast<TStrings*>(Dest);
  if (!strings) {
    TOwnedCollection::AssignTo(Dest);
    return;
  }
  detail::InUpdateBatch(*strings, [&] {
    strings->Clear();
    for (Integer i = 0, n = GetCount(); i < n; ++i) {
      TCollectionItem* const item = GetItem(i);
      strings->AddObject(item->GetDisplayName(), item);
    }
  });
}

// --- TSortedCollection ----------------------------------------------------------------------

int32_t TSortedCollection::Compare(TCollectionItem* Item1, TCollectionItem* Item2) {
  return FOnCompare(this, Item1, Item2);
}

bool TSortedCollection::IsSortable() { return static_cast<bool>(FOnCompare); }

void TSortedCollection::Sort() { CustomSort(FOnCompare); }

int32_t TSortedCollection::Rank(const TCollectionItemCompareEvent* SCompare, TCollectionItem* A, TCollectionItem* B) {
  const int32_t c = SCompare ? (*SCompare)(this, A, B) : Compare(A, B);
  const int32_t sign = c < 0 ? -1 : c > 0 ? 1 : 0;
  return FSortOrder == TSortOrder::soAscending ? sign : -sign;
}

void TSortedCollection::CustomSort(const TCollectionItemCompareEvent& SCompare) {
  if (GetCount() < 2 || !IsSortable() || !SCompare) return;
  detail::InUpdateBatch(*this, [&] {
    // The order is worked out first, then the items are exchanged into it (inside the batch
    // an exchange announces nothing): any answers of SCompare leave the same items, and one
    // that raises leaves them where they were.
    const Integer count = GetCount();
    std::vector<Integer> order = detail::SortedOrder<detail::SortSteps::Quick>(
        count, [&](Integer a, Integer b) { return Rank(&SCompare, GetItem(a), GetItem(b)); });
    if (GetCount() != count) throw EInvalidOperation(String(rtlconsts::SInvalidOperation));
    detail::ApplyOrder(std::move(order), [this](Integer a, Integer b) { Exchange(a, b); });
    FSorted = true;
  });
}

void TSortedCollection::SetSorted(bool Value) {
  if (FSorted == Value) return;
  FSorted = Value;
  if (Value) Sort();
}

void TSortedCollection::SetSortOrder(TSortOrder Value) {
  if (FSortOrder == Value) return;
  FSortOrder = Value;
  if (FSorted) Sort();
}

void TSortedCollection::Notify(TCollectionItem* Item, TCollectionNotification Action) {
  if (FDoNotNotify) return;
  if (Action == TCollectionNotification::cnAdded && FSorted) SortItem(Item);
  TGCollection::Notify(Item, Action);
}

void TSortedCollection::SortItem(TCollectionItem* Item) {
  if (!IsSortable()) return;
  const Integer count = GetCount();
  const Integer index = Item->GetIndex();
  if (count >= 2 && index >= 0) {
    const bool beforePrevious = index > 0 && Rank(nullptr, Item, GetItem(index - 1)) < 0;
    const bool afterNext = index < count - 1 && Rank(nullptr, Item, GetItem(index + 1)) > 0;
    if (beforePrevious || afterNext) {
      if (count == 2) {
        Item->SetIndex(1 - index);
      } else {
        // A binary search over the other items, as if the item were out of the collection;
        // the answer is the item's index once it is back in. Position k of the others is
        // index k, or k+1 from the item's own index on.
        FDoNotNotify = true;
        Integer lo = 0, hi = count - 2, answer = -1;
        try {
          while (lo <= hi) {
            const Integer mid = lo + (hi - lo) / 2;
            const int32_t c = Rank(nullptr, Item, GetItem(mid < index ? mid : mid + 1));
            if (c < 0) {
              hi = mid - 1;
            } else if (c > 0) {
              lo = mid + 1;
            } else {
              answer = mid;
              break;
            }
          }
        } catch (...) {
          FDoNotNotify = false;
          throw;
        }
        FDoNotNotify = false;
        Item->SetIndex(answer >= 0 ? answer : lo);
      }
    }
  }
  if (GetUpdateCount() == 0) Update(Item);
}

}  // namespace kv
