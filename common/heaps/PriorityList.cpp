#include "common/heaps/PriorityList.h"

#include <memory>
#include <unordered_set>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlConsts.h"

namespace kv {

namespace {
// Buckets are owned by the list but carried as the heap elements' items; these take and
// give up that ownership.
std::unique_ptr<TObject> Own(TObject* Object) { return std::unique_ptr<TObject>(Object); }
}  // namespace

TPriorityList::TPriorityList(TKvObjectOrderedListClass OrderedListClass) : FOrderedListClass(OrderedListClass) {
  if (!OrderedListClass || !OrderedListClass->InheritsFrom(TKvObjectOrderedList::StaticClass())) RaiseInvalidCast();
}

TPriorityList::~TPriorityList() { FreeAll(); }

TKvObjectOrderedList* TPriorityList::BucketAt(Integer Slot) const {
  return static_cast<TKvObjectOrderedList*>(Elements()[static_cast<size_t>(Slot)]->GetItem());
}

TIntHeapElement* TPriorityList::Add(TObject* Item, Integer Priority) {
  TIntHeapElement* element;
  const Integer slot = TIntHeap::IndexOf(Priority);
  if (slot >= 0) {
    element = static_cast<TIntHeapElement*>(Elements()[static_cast<size_t>(slot)].get());
    static_cast<TKvObjectOrderedList*>(element->GetItem())->Push(Item);
  } else {
    std::unique_ptr<TKvObjectOrderedList> bucket = NewInstance<TKvObjectOrderedList>(FOrderedListClass);
    bucket->Push(Item);
    element = TIntHeap::Add(bucket.get(), Priority);
    (void)bucket.release();  // now owned through the heap element
  }
  ++FCount;
  return element;
}

THeapElement* TPriorityList::Add(TObject* Item) { return Add(Item, TIntHeapElement::DefaultPriority); }

Integer TPriorityList::GetCount() const { return FCount; }

TPriorityList::TPosition TPriorityList::Locate(Integer Index) const {
  if (Index < 0 || Index >= FCount) throw Exception(rtlconsts::SListIndexError, {Index});
  if (Index == 0) {
    TKvObjectOrderedList* top = BucketAt(0);
    return {top, top->GetCount() - 1};
  }
  // Visit the buckets in pop order on a copy of the heap (the copy's elements share the
  // buckets; removing them frees only the copies).
  TIntHeap order;
  order.Assign(const_cast<TPriorityList*>(this));  // Assign only reads its source
  Integer left = Index;
  for (;;) {
    auto* bucket = static_cast<TKvObjectOrderedList*>(order.GetItem(0));
    const Integer n = bucket->GetCount();
    if (left < n) return {bucket, n - 1 - left};
    left -= n;
    order.Delete(0);
  }
}

TObject* TPriorityList::GetItem(Integer Index) const {
  const TPosition at = Locate(Index);
  return at.Bucket->GetItem(at.Index);
}

void TPriorityList::SetItem(Integer Index, TObject* Item) {
  const TPosition at = Locate(Index);
  TObject* old = at.Bucket->GetItem(at.Index);
  if (old == Item) return;
  at.Bucket->SetItem(at.Index, Item);
  if (FFreeIfNoPop) Own(old).reset();
}

void TPriorityList::DropBucket(TKvObjectOrderedList* Bucket) {
  const Integer slot = TIntHeap::IndexOf(static_cast<TObject*>(Bucket));
  RemoveSlot(slot);
  Own(Bucket).reset();
}

TObject* TPriorityList::Delete(Integer Index) {
  if (Index == 0) {
    // The pop. An empty list raises the element list's index error and stays as it is.
    if (FCount == 0) throw EListError(rtlconsts::SListIndexError, {0});
    TKvObjectOrderedList* top = BucketAt(0);
    TObject* item = top->Pop();
    --FCount;
    if (top->IsEmpty()) {
      RemoveSlot(0);
      Own(top).reset();
    }
    return item;
  }
  const TPosition at = Locate(Index);
  TObject* item = at.Bucket->GetItem(at.Index);
  at.Bucket->TList<TObject*>::Delete(at.Index);
  --FCount;
  if (at.Bucket->IsEmpty()) DropBucket(at.Bucket);
  if (FFreeIfNoPop) {
    Own(item).reset();
    return nullptr;
  }
  return item;
}

void TPriorityList::FreeAll() {
  TElements& heap = Elements();
  if (FFreeIfNoPop) {
    // An object listed more than once is freed once.
    std::unordered_set<TObject*> objects;
    for (const auto& e : heap)
      for (TObject* item : *static_cast<TKvObjectOrderedList*>(e->GetItem())) objects.insert(item);
    for (TObject* item : objects) Own(item).reset();
  }
  for (const auto& e : heap) Own(e->GetItem()).reset();
  heap.clear();
  FCount = 0;
}

void TPriorityList::Clear() { FreeAll(); }

void TPriorityList::DoAssign(TPersistent* Source) {
  auto* src = dynamic_cast<TPriorityList*>(Source);
  if (!src) {
    // The items of any other heap are not buckets.
    AssignError(Source);
  }
  // Build the copy first, so that a failure leaves this list as it was.
  std::vector<std::unique_ptr<TKvObjectOrderedList>> buckets;
  TIntHeap copy;
  copy.Assign(src);
  buckets.reserve(static_cast<size_t>(copy.GetCount()));
  for (Integer i = 0; i < copy.GetCount(); ++i)
    buckets.push_back(static_cast<TKvObjectOrderedList*>(copy.GetItem(i))->Clone());

  // Objects that stay listed after the copy are not freed with the old contents.
  if (FFreeIfNoPop) {
    std::unordered_set<TObject*> kept;
    for (const auto& b : buckets)
      for (TObject* item : *b) kept.insert(item);
    std::unordered_set<TObject*> dropped;
    for (const auto& e : Elements())
      for (TObject* item : *static_cast<TKvObjectOrderedList*>(e->GetItem()))
        if (!kept.count(item)) dropped.insert(item);
    for (TObject* item : dropped) Own(item).reset();
  }
  const bool freeObjects = FFreeIfNoPop;
  FFreeIfNoPop = false;
  FreeAll();
  FFreeIfNoPop = freeObjects;

  TIntHeap::DoAssign(&copy);
  for (size_t i = 0; i < buckets.size(); ++i) Elements()[i]->SetItem(buckets[i].release());
  FCount = src->FCount;
}

}  // namespace kv
