// The unlocked lists of interface references:
//   TGInterfaceList   a growable list (raw array of counted references, growing by 4 up to 8,
//                     by 16 up to 64 and by a quarter beyond) that tells descendants of every
//                     non-nil item added or deleted through Notify;
//   TIList            the same with Clone;
//   interfacecollections::TIQueue / TIStack   first-in first-out / last-in first-out;
//   TGInterfaceListEnumerator, TIListEnumerator   for-each enumerators (the caller frees them).
//
// Entries hold one counted reference each (or nil); duplicates are allowed; identity is the
// IInterface pointer. A deleted or replaced reference is released after its notifications.
// Range, count and capacity errors raise EListError with the platform's list messages and
// the offending value; a failed operation changes nothing. The lists keep their own
// reference count, starting at 0 (see TRefCountedPersistent).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/containers/KvInterfaceCollections.h"
#include "common/containers/RefCountedPersistent.h"
#include "platform/rtl/Lists.h"

namespace kv {

// A growable array of interface references.
using TInterfaceArray = std::vector<TIntf<IInterface>>;

class TGInterfaceListEnumerator;

// Thread safety: one thread at a time; only the reference count is atomic.
class TGInterfaceList : public TRefCountedPersistent {
  KV_CLASS(TGInterfaceList, TRefCountedPersistent)
 public:
  static constexpr int32_t MaxListSize = kv::MaxListSize;

  TGInterfaceList() = default;
  // Clears the list; a descendant that must hear the final deletions clears in its own
  // destructor (a list freed by its last release is cleared before destruction).
  ~TGInterfaceList() override;
  void BeforeDestruction() override;

  int32_t Add(IInterface* Item);
  // 0 <= Index <= Count.
  void Insert(int32_t Index, IInterface* Item);
  TIntf<IInterface> Get(int32_t Index) const;
  // Notify(old, deleted), then Notify(Item, added), each for a non-nil item.
  void Put(int32_t Index, IInterface* Item);
  TIntf<IInterface> First() const { return Get(0); }
  TIntf<IInterface> Last() const { return Get(FCount - 1); }
  void Delete(int32_t Index);
  int32_t Remove(IInterface* Item);
  int32_t IndexOf(IInterface* Item) const;
  void Exchange(int32_t Index1, int32_t Index2);
  // No notification.
  void Move(int32_t CurIndex, int32_t NewIndex);
  // Deletes every nil item.
  void Pack();
  TGInterfaceList* Expand();
  // Quicksort by Compare (negative: the first item first); no notification. Not stable: the
  // order of equal items follows the quicksort's steps. Any answers of Compare leave the same
  // items; a Compare that raises leaves their order as it was.
  void Sort(const TInterfaceCompare& Compare);
  // Every non-nil item is notified as deleted, the last first, and the storage is freed.
  virtual void Clear();
  std::unique_ptr<TGInterfaceListEnumerator> GetEnumerator();

  int32_t GetCount() const { return FCount; }
  // Growing adds nil items (no notification); shrinking deletes from the end.
  void SetCount(int32_t NewCount);
  int32_t GetCapacity() const { return FCapacity; }
  void SetCapacity(int32_t NewCapacity);
  IInterface* const* GetList() const { return FList.get(); }

  [[noreturn]] static void Error(const char16_t* Msg, int32_t Data);

 protected:
  // From another TGInterfaceList: Clear, then its items added in order (self-assignment
  // changes nothing). Otherwise the persistent base's rules.
  void DoAssign(TPersistent* Source) override;
  virtual void Grow();
  virtual void Notify(IInterface* Item, TListNotification Action);

 private:
  void CheckIndex(int32_t Index) const;

  std::unique_ptr<IInterface*[]> FList;  // slots 0..Count-1 each hold one counted reference
  int32_t FCount = 0;
  int32_t FCapacity = 0;
};

class TIListEnumerator;

// Thread safety: one thread at a time; only the reference count is atomic.
class TIList : public TGInterfaceList {
  KV_CLASS(TIList, TGInterfaceList)
 public:
  // A new list of this list's class holding the same references.
  virtual std::unique_ptr<TIList> Clone() const;
  std::unique_ptr<TIListEnumerator> GetEnumerator();
};

// Walks a TGInterfaceList for the for-each pattern; the list must outlive it.
// Thread safety: one thread at a time, together with its list.
class TGInterfaceListEnumerator : public TObject {
  KV_CLASS(TGInterfaceListEnumerator, TObject)
 public:
  explicit TGInterfaceListEnumerator(const TGInterfaceList* AInterfaceList) : FInterfaceList(AInterfaceList) {}
  bool MoveNext();
  TIntf<IInterface> GetCurrent() const { return FInterfaceList->Get(FIndex); }

 private:
  int32_t FIndex = -1;
  const TGInterfaceList* FInterfaceList;
};

// Thread safety: one thread at a time, together with its list.
class TIListEnumerator : public TGInterfaceListEnumerator {
  KV_CLASS(TIListEnumerator, TGInterfaceListEnumerator)
 public:
  using TGInterfaceListEnumerator::TGInterfaceListEnumerator;
};

namespace interfacecollections {

using TIListClass = TClass;

// First-in first-out: Push appends, Peek and Pop take index 0. Empty: EListError
// "list is empty".
// Thread safety: one thread at a time.
class TIQueue : public TIList {
  KV_CLASS(TIQueue, TIList)
 public:
  virtual int32_t Push(IInterface* Value) { return Add(Value); }
  virtual TIntf<IInterface> Peek();
  virtual TIntf<IInterface> Pop();
  bool IsEmpty() const { return GetCount() == 0; }
  bool GetEmpty() const { return IsEmpty(); }
};

// Last-in first-out: Peek and Pop take the last index.
// Thread safety: one thread at a time.
class TIStack : public TIQueue {
  KV_CLASS(TIStack, TIQueue)
 public:
  TIntf<IInterface> Peek() override;
  TIntf<IInterface> Pop() override;
};

}  // namespace interfacecollections
}  // namespace kv
