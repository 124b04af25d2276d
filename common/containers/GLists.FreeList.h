// TFreeList: an array list of object references that, while it owns its items (FreeItems,
// the default), frees an object when it leaves the list by deletion, replacement, clearing
// or destruction. Extract and Move free nothing. Nil items are allowed and never notified or
// freed.
//
// Capacity grows by 4 up to 8, by 16 up to 64 and by a quarter beyond (4, 8, 12, 28, 44, ...).
// Index, count and capacity errors raise EListError with the platform's list messages and the
// offending value; a failed operation leaves the list unchanged.
//
// One owner per object: a copy (Assign from an owning TFreeList, Clone) holds the same
// references without owning them, so an object is never freed twice.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/rtl/Lists.h"
#include "platform/rtl/Persistent.h"

namespace kv {

// Thread safety: one thread at a time; nothing is locked.
class TFreeList : public TPersistent {
  KV_CLASS(TFreeList, TPersistent)
 public:
  static constexpr Integer MaxListSize = kv::MaxListSize;

  TFreeList() = default;
  explicit TFreeList(bool IsOwner) : FFreeItems(IsOwner) {}
  // Clear (an owning list frees its items, the last first).
  ~TFreeList() override;

  virtual Integer Add(TObject* Item);
  // 0 <= Index <= Count; Index = Count appends.
  virtual void Insert(Integer Index, TObject* Item);
  virtual void Delete(Integer Index);
  // Deletes the first occurrence and returns its former index, or -1.
  Integer Remove(TObject* Item);
  // Takes the first occurrence out without freeing it and returns it; nil when absent.
  TObject* Extract(TObject* Item);
  virtual TObject* Get(Integer Index) const;
  // Storing the item already there changes nothing; otherwise the old item is notified as
  // deleted (freed by an owning list), then the new one as added.
  virtual void Put(Integer Index, TObject* Value);
  TObject* First() const { return Get(0); }
  TObject* Last() const { return Get(FCount - 1); }
  Integer IndexOf(TObject* Item) const;
  void Exchange(Integer Index1, Integer Index2);
  // Moves an item without freeing it (ownership is off for the move).
  void Move(Integer CurIndex, Integer NewIndex);
  // Deletes every nil item.
  void Pack();
  // Quicksort by Compare (negative: the first item first), no notifications. Not stable: the
  // order of equal items follows the quicksort's steps. Any answers of Compare leave the same
  // items; a Compare that raises leaves their order as it was.
  void Sort(TListSortCompare Compare);
  // Grows when full; returns the list.
  TFreeList* Expand();
  // SetCount(0), then SetCapacity(0).
  virtual void Clear();

  using TPersistent::Assign;
  // From a platform pointer list: Clear, then its items in index order (references only).
  void Assign(const TPointerList* Source);
  // Fills Dest with this list's references (Dest->Assign(this)) and returns it; the copy does
  // not own them when this list does. A nil Dest raises EArgumentNilException: Clone() makes
  // the new list.
  virtual TFreeList* Clone(TFreeList* Dest) const;
  // A new list of this list's class filled as above; the caller owns it.
  std::unique_ptr<TFreeList> Clone() const;
  // The same references in the same order as a TFreeList or a platform pointer list.
  virtual bool Equals(const TObject* AList) const;
  // Raises EListError with Msg formatted with Data.
  [[noreturn]] static void Error(const char16_t* Msg, Integer Data);

  Integer GetCount() const { return FCount; }
  virtual void SetCount(Integer NewCount);
  Integer GetCapacity() const { return FCapacity; }
  void SetCapacity(Integer NewCapacity);
  bool GetFreeItems() const { return FFreeItems; }
  void SetFreeItems(bool Value) { FFreeItems = Value; }
  bool GetOwnsObjects() const { return FFreeItems; }
  void SetOwnsObjects(bool Value) { FFreeItems = Value; }
  // The item array (Capacity slots, the first Count in use).
  TObject* const* GetList() const { return FList.get(); }

 protected:
  // From another TFreeList: Clear, then its items (references); when Source owns its items
  // this list stops owning. Assigning the list to itself changes nothing. Anything else goes
  // to the persistent base.
  void DoAssign(TPersistent* Source) override;
  virtual void Grow();
  // Deleted: an owning list frees Ptr. Added and extracted do nothing here.
  virtual void Notify(TObject* Ptr, TListNotification Action);

 private:
  void CheckIndex(Integer Index) const;

  std::unique_ptr<TObject*[]> FList;
  Integer FCount = 0;
  Integer FCapacity = 0;
  bool FFreeItems = true;
};

}  // namespace kv
