// TPriorityList: objects under integer priorities. The objects of one priority form a
// bucket (a TKvObjectQueue or TKvObjectStack, chosen at creation); the buckets sit in the
// integer heap it derives from, one heap element per priority.
//
// Count, item access and Delete(Index) number the objects, not the buckets: index k is the
// k-th object taking the buckets in the heap's pop order and each bucket from its last
// position to its first. Delete(0) is the list's pop: the next object of the top bucket in
// the bucket's own order. The inherited heap operations (Order, searches, elements) see the
// buckets as the elements' items.
#pragma once

#include "common/heaps/Heaps.h"
#include "common/heaps/ObjectQueues.h"

namespace kv {

// Thread safety: safe for concurrent readers; a change needs one thread at a time and no readers.
class TPriorityList : public TIntHeap {
  KV_CLASS(TPriorityList, TIntHeap)
 public:
  // An empty list whose buckets are made through OrderedListClass (a TKvObjectOrderedList
  // class; EInvalidCast otherwise).
  explicit TPriorityList(TKvObjectOrderedListClass OrderedListClass);
  // Frees the buckets, and the objects when FreeIfNoPop.
  ~TPriorityList() override;

  bool GetFreeIfNoPop() const { return FFreeIfNoPop; }
  // When True, objects leaving the list other than by Delete(0) are freed: by Delete(Index)
  // with Index > 0, SetItem, Clear and the destructor.
  void SetFreeIfNoPop(bool Value) { FFreeIfNoPop = Value; }
  TKvObjectOrderedListClass GetOrderedListClass() const { return FOrderedListClass; }

  using TIntHeap::Add;
  // Stores Item under Priority; returns the heap element of that priority's bucket.
  TIntHeapElement* Add(TObject* Item, Integer Priority) override;
  // Stores Item under the element class's default priority.
  THeapElement* Add(TObject* Item) override;

  // The number of objects in all buckets.
  Integer GetCount() const override;
  // The object at Index (0 .. Count - 1); Exception with the list-index message otherwise.
  TObject* GetItem(Integer Index) const override;
  // Replaces the object at Index. Storing the object already there changes nothing.
  void SetItem(Integer Index, TObject* Item);
  // Index 0 pops the top bucket (EListError on an empty list); any other index removes that
  // object and returns it, or nil when FreeIfNoPop freed it.
  using TIntHeap::Delete;
  TObject* Delete(Integer Index) override;
  void Clear() override;

 protected:
  // Copies another TPriorityList: its order, its priorities and a clone of each bucket
  // (sharing the objects). Any other source raises EConvertError.
  void DoAssign(TPersistent* Source) override;

 private:
  struct TPosition {
    TKvObjectOrderedList* Bucket;
    Integer Index;  // position within the bucket
  };
  TKvObjectOrderedList* BucketAt(Integer Slot) const;
  // Finds the object numbered Index; Exception with the list-index message when out of range.
  TPosition Locate(Integer Index) const;
  // Removes the heap element of an empty bucket and frees the bucket.
  void DropBucket(TKvObjectOrderedList* Bucket);
  // Frees every bucket (and every distinct object when FreeIfNoPop) and empties the heap.
  void FreeAll();

  TKvObjectOrderedListClass FOrderedListClass;
  Integer FCount = 0;
  bool FFreeIfNoPop = false;
};

}  // namespace kv
