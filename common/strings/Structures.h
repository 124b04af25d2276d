// The structures unit: string lists that tell an owner about every change (TWqnList and the
// owning TWqnFreeList), the item string list with four compare modes (TGStringList), collection
// items that watch each other (TGCollectionItem), collections that fill string lists and keep
// their items sorted (TGCollection, TSortedCollection), and string lists with a cap on their
// number of items (TMaxCountStrings, TRecentFiles).
//
// The owner of a notifying list (IStringsOwner) and the rules for holding it are in
// ItemStringList.h.
#pragma once

#include <cstdint>
#include <memory>

#include "common/strings/ItemStringList.h"
#include "platform/rtl/Collections.h"
#include "platform/rtl/Events.h"
#include "platform/rtl/Interfaces.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"

namespace kv {

// ---------------------------------------------------------------------------------------------
// A platform string list that tells its owner about every change.
//
// Every addition (Add, AddObject) runs in an update batch of its own, so it ends with one
// NotifyChanged and one OnChange and never calls NotifyChanging or fires OnChanging. Opening an
// update batch tells nobody; closing the outermost one calls NotifyChanged and fires OnChange
// once. Destroying the list tells the owner nothing.
//
// Thread-safety: none; a list and its owner are used by one thread at a time.
class TWqnList : public TStringList {
  KV_CLASS(TWqnList, TStringList)
 public:
  TWqnList() = default;
  ~TWqnList() override;

  // The owner to tell, or nil. Not counted (see ItemStringList.h).
  IStringsOwner* GetStringsOwner() const { return FOwner; }
  void SetStringsOwner(IStringsOwner* Value) { FOwner = Value; }

  // NotifyPut, then the platform's replacement (which may still refuse it).
  void Put(int32_t Index, const String& S) override;
  // NotifyPutObject, then the platform's replacement.
  void PutObject(int32_t Index, TObject* AObject) override;
  // The platform's addition inside an update batch of its own.
  int32_t AddObject(const String& S, TObject* AObject) override;
  // NotifyClear, then the platform's clearing.
  void Clear() override;
  // NotifyDelete, then the platform's deletion.
  void Delete(int32_t Index) override;
  // Unsorted: the first item whose string equals S exactly (ordinal and case-sensitive,
  // whatever CaseSensitive says). Sorted: through Find, which honours CaseSensitive. -1 when
  // absent.
  int32_t IndexOf(const String& S) const override;
  // The platform's sort, except while Assign copies a sorted source.
  void Sort() override;

  // Calls Proc for every item that FilterFunction (when given) accepts, from the last index to
  // the first, so Proc may delete the item it is given (or any others: the walk goes on at the
  // next lower index that still exists). Proc must be given (EArgumentNilException).
  virtual void ForEach(TForEachObjectProc Proc, TForEachFilterProc FilterFunction = nullptr, int32_t ATag = 0);
  virtual void ForEach(const TForEachObjectMethod& Proc, const TForEachFilterMethod& FilterFunction = nullptr,
                       int32_t ATag = 0);

 protected:
  // From a sorted platform string list into this sorted list: the items in the source's order
  // with no sort on the way. Whenever the list ends up sorted, it is sorted again (inside the
  // same batch) if any two neighbours are out of order under this list's comparison, so Find
  // and IndexOf never miss a string that is there.
  void DoAssign(TPersistent* Source) override;
  // Records the batch state first, so that opening a batch tells nobody.
  void SetUpdateState(bool Updating) override;
  // Outside batches: the owner first, then the platform's event.
  void Changed() override;
  void Changing() override;

 private:
  bool IsInOrder() const;

  bool FAssigning = false;
  bool FUpdating = false;
  IStringsOwner* FOwner = nullptr;
};

// A TWqnList that owns the objects of its items while FreeMembers is set (the default): it
// frees the objects it drops through PutObject, Delete, Clear and its destructor. Use
// FreeMembers, not the platform's OwnsObjects, to give it the objects.
//
// Thread-safety: none; a list and its owner are used by one thread at a time.
class TWqnFreeList : public TWqnList {
  KV_CLASS(TWqnFreeList, TWqnList)
 public:
  TWqnFreeList() = default;
  // Clears the events, then clears the list as Clear does (the owner is still told).
  ~TWqnFreeList() override;

  bool GetFreeMembers() const { return FFreeMembers; }
  void SetFreeMembers(bool Value) { FFreeMembers = Value; }

  // Frees the object the item holds unless it is AObject itself, then replaces it.
  void PutObject(int32_t Index, TObject* AObject) override;
  // Deletes the item (the owner is told first), then frees its object.
  void Delete(int32_t Index) override;
  // With FreeMembers, deletes the items from the last to the first (NotifyDelete and a freed
  // object for each), then clears (NotifyClear); all in one update batch.
  void Clear() override;

 private:
  bool FFreeMembers = true;
};

// ---------------------------------------------------------------------------------------------
// One item of a TGStringList: a string, an object and a second object reference, its data.
struct TGStringItem {
  String FString;
  TObject* FObject = nullptr;
  TObject* FData = nullptr;
};
using PGStringItem = TGStringItem*;
using TGStringItemList = std::vector<TGStringItem>;

// A string list on the platform's abstract TStrings whose items carry a string, an object and
// a data reference. It sorts and searches under one of four compare modes, can own its objects
// (FreeObjects), its data (FreeData) or both, and tells an IStringsOwner about changes as
// TWqnList does. The shared body (growth, insertion, deletion, search, sorting, notification)
// is TItemStringList's; the data column and the bulk copies are this class's.
//
// Copies from another TGStringList (Assign, AddStrings) copy object and data references: with
// FreeObjects or FreeData on both lists, the same objects would be owned twice.
//
// Thread-safety: none; a list is used by one thread at a time.
class TGStringList : public TItemStringList<TGStringItem> {
  KV_CLASS(TGStringList, TStrings)
 public:
  // Empty, unsorted, dupIgnore, soCaseInsensitiveLocale, owning nothing.
  TGStringList() = default;
  // Frees objects and data by the flags; the owner is not told.
  ~TGStringList() override;

  virtual TObject* GetData(int32_t Index) const;
  // As PutObject for the data under FreeData, with no owner call.
  virtual void PutData(int32_t Index, TObject* AData);

  using TStrings::AddObject;
  // Add, then PutObject and PutData at the index Add returned: with dupIgnore and an equal
  // string present, this replaces that item's object and data.
  virtual int32_t AddObject(const String& S, TObject* AObject, TObject* AData);
  using TStrings::InsertObject;
  virtual void InsertObject(int32_t Index, const String& S, TObject* AObject, TObject* AData);
  // From another TGStringList: whole items copied in one step (into a sorted list item by item
  // through AddObject, so placement and duplicates rules apply). Otherwise the base's.
  void AddStrings(TStrings* Strings) override;
  // Moves a whole item (string, object and data) without freeing anything; the sorted-list
  // error on a sorted list.
  void Move(int32_t CurIndex, int32_t NewIndex) override { MoveItem(CurIndex, NewIndex); }

  // The first item whose data is D, or -1.
  virtual int32_t IndexOfData(TObject* D) const;

  bool GetFreeData() const { return FFreeData; }
  void SetFreeData(bool Value) { FFreeData = Value; }

 protected:
  // From a platform string list: its items in its order, then its Sorted and Duplicates (the
  // mode stays this list's). From a TGStringList: its item array, Duplicates, Sorted and mode.
  // Either way a list that ends up sorted is sorted again under its own comparison when two
  // neighbours are out of order, all inside one batch.
  void DoAssign(TPersistent* Source) override;
  // Frees the data under FreeData.
  void ReleaseData(TGStringItem& Item) override;

 private:
  bool FFreeData = false;
  bool FAssigning = false;
};

// ---------------------------------------------------------------------------------------------
// A collection item that other items can watch. FreeNotification registers two items with each
// other; when either is destroyed, every item registered with it gets Notification(dying item),
// the later registration first, and the pair is dropped. The pair is dropped also when an
// override of Notification does not call this class's, so no item ever keeps a reference to a
// destroyed one.
//
// Thread-safety: none; items and their collections are used by one thread at a time.
class TGCollectionItem : public TCollectionItem {
  KV_CLASS(TGCollectionItem, TCollectionItem)
 public:
  explicit TGCollectionItem(TCollection* Collection) : TCollectionItem(Collection) {}
  ~TGCollectionItem() override;

  // Called on every watcher when Item is being destroyed (Item is then no more than a
  // TGCollectionItem). Overrides drop their references to Item and call this one, which ends
  // the registration.
  virtual void Notification(TGCollectionItem* Item);
  // This item and Item watch each other (nothing for nil, or for a pair already registered).
  virtual void FreeNotification(TGCollectionItem* Item);
  // Ends the registration of the pair, both ways.
  virtual void RemoveFreeNotification(TGCollectionItem* Item);

 protected:
  // The items registered with this one, in registration order; nil while there are none.
  const TList<TGCollectionItem*>* GetFreeNotifications() const { return FNotifications.get(); }

 private:
  // Takes Item out of this item's list, dropping the list when it runs empty.
  void Unlink(TGCollectionItem* Item);

  std::unique_ptr<TList<TGCollectionItem*>> FNotifications;
  bool FDestroying = false;
};

// An owned collection that can fill a string list and find an item by display name.
//
// Thread-safety: none; a collection is used by one thread at a time.
class TGCollection : public TOwnedCollection {
  KV_CLASS(TGCollection, TOwnedCollection)
 public:
  TGCollection(TPersistent* AOwner, TClass ItemClass) : TOwnedCollection(AOwner, ItemClass) {}

  // The index of the first item whose display name equals DisplayName (ordinal,
  // case-sensitive), or -1.
  Integer IndexOf(const String& DisplayName) const;

 protected:
  // Into a string list: cleared, then one line per item in index order, the display name with
  // the item as its object, in one update batch. Anything else: EConvertError.
  void AssignTo(TPersistent* Dest) override;
};

// Orders two collection items: negative when Item1 comes first.
using TCollectionItemCompareEvent = TEvent<int32_t(TObject* Sender, TCollectionItem* Item1, TCollectionItem* Item2)>;

enum class TSortOrder { soAscending, soDescending };

// A collection kept in the order of its compare event while Sorted is set: Sort orders all
// items, and every item added while sorted is placed by a binary search. Under soAscending an
// item sorts before another when the comparison is negative; under soDescending when positive.
// An added item that compares equal to an item the search meets goes before it; one equal to
// the last item stays last.
//
// Thread-safety: none; a collection is used by one thread at a time.
class TSortedCollection : public TGCollection {
  KV_CLASS(TSortedCollection, TGCollection)
 public:
  TSortedCollection(TPersistent* AOwner, TClass ItemClass) : TGCollection(AOwner, ItemClass) {}

  // OnCompare with (this, Item1, Item2).
  virtual int32_t Compare(TCollectionItem* Item1, TCollectionItem* Item2);
  // CustomSort(OnCompare).
  virtual void Sort();
  // With OnCompare assigned and two or more items: a quicksort by SCompare and SortOrder in an
  // update batch (not stable: the order of equal items follows the quicksort's steps), then
  // Sorted is set. An exception from SCompare closes the batch and leaves the items in their
  // order and Sorted as it was.
  virtual void CustomSort(const TCollectionItemCompareEvent& SCompare);
  // Whether OnCompare is assigned.
  virtual bool IsSortable();

  bool GetSorted() const { return FSorted; }
  // Turning it on sorts; turning it off keeps the order.
  void SetSorted(bool Value);
  TSortOrder GetSortOrder() const { return FSortOrder; }
  // A sorted collection is sorted again at once.
  void SetSortOrder(TSortOrder Value);
  const TCollectionItemCompareEvent& GetOnCompare() const { return FOnCompare; }
  void SetOnCompare(TCollectionItemCompareEvent Value) { FOnCompare = std::move(Value); }

 protected:
  // Places an item added while Sorted before the platform's handling; does nothing at all
  // while an item is being placed.
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override;
  // Moves Item to its place when it is out of place, then Update(Item) outside update batches.
  virtual void SortItem(TCollectionItem* Item);

 private:
  // Whether A sorts before (negative), after (positive) or with B under SCompare (nil: the
  // virtual Compare) and the sort order.
  int32_t Rank(const TCollectionItemCompareEvent* SCompare, TCollectionItem* A, TCollectionItem* B);

  bool FSorted = false;
  TCollectionItemCompareEvent FOnCompare;
  TSortOrder FSortOrder = TSortOrder::soAscending;
  bool FDoNotNotify = false;
};

// ---------------------------------------------------------------------------------------------
// A platform string list that refuses to hold more than MaxCount items: growing the capacity
// past MaxCount raises EStringListError "String List Max Count exceeded: %d" with MaxCount and
// leaves the items as they were. MaxCount -1 (the default) means no cap.
//
// Thread-safety: none; a list is used by one thread at a time.
class TMaxCountStrings : public TStringList {
  KV_CLASS(TMaxCountStrings, TStringList)
 public:
  TMaxCountStrings() = default;

  int32_t GetMaxCount() const { return FMaxCount; }
  // Nothing for the current value or one below -1. A cap below Count drops items until Count
  // meets it (TrimToMaxCount), and a capacity above the cap comes down to it, so the cap holds
  // from then on; a cap above the capacity raises the capacity to it.
  void SetMaxCount(int32_t Value);

  // Caps the new capacity at MaxCount; raises when the capped value cannot grow the list.
  void SetCapacity(int32_t NewCapacity) override;

 protected:
  // Drops items until Count is at most MaxCount: the last ones here.
  virtual void TrimToMaxCount();

 private:
  int32_t FMaxCount = -1;
};

// A most-recently-used list of file names (case-insensitive, four by default). Without
// PushAtEnd the newest name is at index 0 and the oldest last; with PushAtEnd the other way
// round.
//
// Thread-safety: none; a list is used by one thread at a time.
class TRecentFiles : public TMaxCountStrings {
  KV_CLASS(TRecentFiles, TMaxCountStrings)
 public:
  // Empty, case-insensitive, MaxCount 4 (so the capacity is 4 at once).
  TRecentFiles();

  // Records a use of Filename and returns its index: a name already listed (letter case
  // ignored) moves, as stored, to the newest end; a new one is added there, after the oldest
  // names were dropped to make room.
  virtual int32_t Push(const String& Filename);
  // Removes the oldest name and returns it ("" on an empty list, which stays as it is).
  virtual String DeleteOldest();

  bool GetPushAtEnd() const { return FPushAtEnd; }
  void SetPushAtEnd(bool Value) { FPushAtEnd = Value; }

 protected:
  // Drops the oldest names.
  void TrimToMaxCount() override;

 private:
  bool FPushAtEnd = false;
};

}  // namespace kv
