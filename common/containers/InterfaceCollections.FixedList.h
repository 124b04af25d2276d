// TIFixedList: a list of interface references that never allocates. It works in a fixed block
// of slots: one the caller supplies, or 25 slots inside the list itself. Going past the
// capacity raises Exception "List capacity exhausted"; index and count errors raise EListError
// with the platform's list-index message and the offending value. A failed call changes
// nothing (an Assign from a longer list keeps the items it had already added).
//
// Clear only sets Count to 0: the references stay in their slots until a slot is written
// again, Count grows over it, or the storage goes (the built-in slots with the list; a
// caller's block when the caller finalises it). No operation sends a notification.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "common/containers/RefCountedPersistent.h"
#include "platform/rtl/Interfaces.h"
#include "platform/rtl/Lists.h"

namespace kv {

// The storage a fixed list works in: Size slots of counted references, each nil or holding
// one reference (a value-initialised array qualifies).
using TInterfaceHeap = TIntf<IInterface>*;
using TSmallInterfaceHeap = std::array<TIntf<IInterface>, 25>;

class TIFixedListEnumerator;

// Thread safety: one thread at a time; only the reference count is atomic.
class TIFixedList : public TRefCountedPersistent {
  KV_CLASS(TIFixedList, TRefCountedPersistent)
 public:
  static constexpr int32_t MaxListSize = kv::MaxListSize;
  static constexpr int32_t SmallCapacity = 25;

  // Works in the built-in 25 slots (pointed at once they exist, in the body).
  TIFixedList() : FCapacity(SmallCapacity), FList(nullptr) { FList = FSpace.data(); }
  // Works in the caller's block of Size slots, which must outlive the list. A nil Heap or a
  // negative Size raises EArgumentException.
  TIFixedList(TInterfaceHeap Heap, int32_t Size);

  int32_t Add(IInterface* Item);
  // 0 <= Index <= Count.
  void Insert(int32_t Index, IInterface* Item);
  TIntf<IInterface> Get(int32_t Index) const;
  void Put(int32_t Index, IInterface* Item);
  TIntf<IInterface> First() const { return Get(0); }
  TIntf<IInterface> Last() const { return Get(FCount - 1); }
  void Delete(int32_t Index);
  int32_t Remove(IInterface* Item);
  int32_t IndexOf(IInterface* Item) const;
  void Exchange(int32_t Index1, int32_t Index2);
  // Count becomes 0; the references stay in their slots.
  virtual void Clear();
  std::unique_ptr<TIFixedListEnumerator> GetEnumerator() const;

  int32_t GetCapacity() const { return FCapacity; }
  int32_t GetCount() const { return FCount; }
  // Growing makes nil items (releasing what was left in those slots); shrinking deletes from
  // the end.
  void SetCount(int32_t NewCount);

 protected:
  // From another TIFixedList: Clear, then its items added in order (self-assignment changes
  // nothing). Otherwise the persistent base's rules.
  void DoAssign(TPersistent* Source) override;

 private:
  void CheckIndex(int32_t Index) const;
  [[noreturn]] static void CapacityError();
  TIntf<IInterface>& Slot(int32_t Index) const { return FList[Index]; }

  int32_t FCapacity;
  int32_t FCount = 0;
  TInterfaceHeap FList;
  TSmallInterfaceHeap FSpace{};
};

// Walks a TIFixedList for the for-each pattern; the list must outlive it.
// Thread safety: one thread at a time, together with its list.
class TIFixedListEnumerator : public TObject {
  KV_CLASS(TIFixedListEnumerator, TObject)
 public:
  explicit TIFixedListEnumerator(const TIFixedList* AInterfaceList) : FInterfaceList(AInterfaceList) {}
  bool MoveNext();
  TIntf<IInterface> GetCurrent() const { return FInterfaceList->Get(FIndex); }

 private:
  int32_t FIndex = -1;
  const TIFixedList* FInterfaceList;
};

}  // namespace kv
