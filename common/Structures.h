// The structures unit: string lists that tell an owner about every change (TWqnList and the
// owning TWqnFreeList), the item string list with four compare modes (TGStringList), collection
// items that watch each other (TGCollectionItem), collections that fill string lists and keep
// their items sorted (TGCollection, TSortedCollection), and string lists with a cap on their
// number of items (TMaxCountStrings, TRecentFiles).
//
// Owners: a list holds its IStringsOwner as a plain, uncounted reference, so an owner that
// owns its list (the usual arrangement) is freed normally with its last reference. The owner
// must outlive the list or set the list's owner to nil before it goes; an owner that frees its
// list in its destructor is told of that list's final clear unless it detaches first.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/rtl/Collections.h"
#include "platform/rtl/Events.h"
#include "platform/rtl/Interfaces.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"

namespace kv {

// The object told about the changes of a notifying string list. Every call passes the list as
// Sender. NotifyPut, NotifyPutObject, NotifyDelete and NotifyClear come first thing in the
// matching operation (before its checks, also inside update batches); NotifyChanging and
// NotifyChanged come before and after a change outside update batches. The list reads no
// result. The interface has no identifier: it is reached through the list, never queried.
struct IStringsOwner : virtual IInterface {
  virtual void NotifyChanged(TObject* Sender) = 0;
  virtual void NotifyChanging(TObject* Sender) = 0;
  virtual void NotifyPut(TObject* Sender, int32_t Index, const String& S) = 0;
  virtual void NotifyPutObject(TObject* Sender, int32_t Index, TObject* AObject) = 0;
  virtual void NotifyDelete(TObject* Sender, int32_t Index) = 0;
  virtual void NotifyClear(TObject* Sender) = 0;
};

// The callbacks of ForEach: Sender is the list, Index the item's index, AString and AObject its
// string and object, ATag the caller's number passed through. The filters return whether the
// item is to be handed to the procedure.
using TForEachObjectProc = void (*)(TObject* Sender, int32_t Index, const String& AString, TObject* AObject,
                                    int32_t ATag);
using TForEachFilterProc = bool (*)(TObject* Sender, int32_t Index, const String& AString, TObject* AObject,
                                    int32_t ATag);
using TForEachObjectMethod =
    TEvent<void(TObject* Sender, int32_t Index, const String& AString, TObject* AObject, int32_t ATag)>;
using TForEachFilterMethod =
    TEvent<bool(TObject* Sender, int32_t Index, const String& AString, TObject* AObject, int32_t ATag)>;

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

  // The owner to tell, or nil. Not counted (see the top of this header).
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
// Compare modes of the item string lists.
enum class TStringOpsType { soCaseSensitive, soCaseInsensitive, soCaseSensitiveLocale, soCaseInsensitiveLocale };

// Negative, zero or positive as S1 orders before, equal to or after S2.
using TCompareTextProc = int32_t (*)(StringView S1, StringView S2);

// The compare routine of a mode: CompareStr (ordinal), CompareText (ordinal, ASCII letters
// folded), AnsiCompareStr or AnsiCompareText (the user locale's collation).
TCompareTextProc StringOpsCompareProc(TStringOpsType Value);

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
// TWqnList does.
//
// Items live in one array that grows by 4 up to 8, by 16 up to 64 and by a quarter beyond.
// Index errors, the sorted-list error and the duplicate error are EStringListError with the
// platform's messages; the owner calls of Put, PutObject and Delete come before those checks.
//
// Copies from another TGStringList (Assign, AddStrings) copy object and data references: with
// FreeObjects or FreeData on both lists, the same objects would be owned twice.
//
// Thread-safety: none; a list is used by one thread at a time.
class TGStringList : public TStrings {
  KV_CLASS(TGStringList, TStrings)
 public:
  // Empty, unsorted, dupIgnore, soCaseInsensitiveLocale, owning nothing.
  TGStringList();
  // Frees objects and data by the flags; the owner is not told.
  ~TGStringList() override;

  String Get(int32_t Index) const override;
  int32_t GetCount() const override { return FCount; }
  TObject* GetObject(int32_t Index) const override;
  virtual TObject* GetData(int32_t Index) const;
  // NotifyPut; the sorted-list error on a sorted list; then Changing, store, Changed.
  void Put(int32_t Index, const String& S) override;
  // NotifyPutObject; frees the object held there under FreeObjects unless it is AObject.
  void PutObject(int32_t Index, TObject* AObject) override;
  // As PutObject for the data under FreeData, with no owner call.
  virtual void PutData(int32_t Index, TObject* AData);
  int32_t GetCapacity() const override { return FCapacity; }
  // EStringListError "List capacity out of bounds (%d)" below Count: no item is ever lost.
  void SetCapacity(int32_t NewCapacity) override;

  // Unsorted: appends. Sorted: at the place Find gives; a string already there is returned
  // (dupIgnore), refused (dupError) or added before the equal ones (dupAccept).
  int32_t Add(const String& S) override;
  using TStrings::AddObject;
  // Add, then PutObject and PutData at the index Add returned: with dupIgnore and an equal
  // string present, this replaces that item's object and data.
  virtual int32_t AddObject(const String& S, TObject* AObject, TObject* AData);
  // The sorted-list error on a sorted list; Index is 0..Count.
  void Insert(int32_t Index, const String& S) override;
  using TStrings::InsertObject;
  virtual void InsertObject(int32_t Index, const String& S, TObject* AObject, TObject* AData);
  // From another TGStringList: whole items copied in one step (into a sorted list item by item
  // through AddObject, so placement and duplicates rules apply). Otherwise the base's.
  void AddStrings(TStrings* Strings) override;
  // NotifyClear; on a non-empty list Changing, the data then the object of every item freed by
  // the flags, storage released (Capacity 0), Changed.
  void Clear() override;
  // NotifyDelete; the item's data then its object freed by the flags.
  void Delete(int32_t Index) override;
  // Swaps two whole items; allowed on a sorted list.
  void Exchange(int32_t Index1, int32_t Index2) override;
  // Moves a whole item (string, object and data) without freeing anything; the sorted-list
  // error on a sorted list.
  void Move(int32_t CurIndex, int32_t NewIndex) override;

  // Binary search of a sorted list under the current mode: whether S is present, and in Index
  // where it is (with dupAccept the first of equal items) or would be inserted.
  virtual bool Find(const String& S, int32_t& Index) const;
  // Unsorted: the first item equal to S under the current mode. Sorted: through Find.
  int32_t IndexOf(const String& S) const override;
  // The first item whose data is D, or -1.
  virtual int32_t IndexOfData(TObject* D) const;
  // Quicksort under the current mode; nothing on a list marked sorted or with fewer than two
  // items.
  virtual void Sort();

  // As TWqnList::ForEach.
  virtual void ForEach(TForEachObjectProc Proc, TForEachFilterProc FilterFunction = nullptr, int32_t ATag = 0);
  virtual void ForEach(const TForEachObjectMethod& Proc, const TForEachFilterMethod& FilterFunction = nullptr,
                       int32_t ATag = 0);

  bool GetSorted() const { return FSorted; }
  // Turning it on sorts first.
  void SetSorted(bool Value);
  TDuplicates GetDuplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
  TStringOpsType GetStringOpsType() const { return FStringOpsType; }
  // A sorted list of two or more items is sorted again at once, with one Changing and one
  // Changed.
  void SetStringOpsType(TStringOpsType Value);
  bool GetFreeObjects() const { return FFreeObjects; }
  void SetFreeObjects(bool Value) { FFreeObjects = Value; }
  bool GetFreeData() const { return FFreeData; }
  void SetFreeData(bool Value) { FFreeData = Value; }
  // The owner to tell, or nil. Not counted (see the top of this header).
  IStringsOwner* GetStringsOwner() const { return FOwner; }
  void SetStringsOwner(IStringsOwner* Value) { FOwner = Value; }
  const TNotifyEvent& GetOnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  const TNotifyEvent& GetOnChanging() const { return FOnChanging; }
  void SetOnChanging(TNotifyEvent Value) { FOnChanging = std::move(Value); }

 protected:
  // From a platform string list: its items in its order, then its Sorted and Duplicates (the
  // mode stays this list's). From a TGStringList: its item array, Duplicates, Sorted and mode.
  // Either way a list that ends up sorted is sorted again under its own comparison when two
  // neighbours are out of order, all inside one batch.
  void DoAssign(TPersistent* Source) override;
  // Records the batch state, then Changing (opening) or Changed (closing).
  void SetUpdateState(bool Updating) override;
  // Outside batches: the owner first, then the event.
  virtual void Changed();
  virtual void Changing();

  // The routine of the current mode; a descendant may install its own.
  TCompareTextProc FCompareTextProc;

 private:
  void CheckIndex(int32_t Index) const;
  void Grow();
  void InsertItem(int32_t Index, const String& S);
  void QuickSort(int32_t L, int32_t R);
  bool IsInOrder() const;
  void SortInPlace();

  bool FUpdating = false;
  IStringsOwner* FOwner = nullptr;
  TGStringItemList FList;  // its length is the capacity; items past FCount are empty
  int32_t FCount = 0;
  int32_t FCapacity = 0;
  bool FSorted = false;
  TDuplicates FDuplicates = TDuplicates::dupIgnore;
  TNotifyEvent FOnChange;
  TNotifyEvent FOnChanging;
  TStringOpsType FStringOpsType = TStringOpsType::soCaseInsensitiveLocale;
  bool FFreeData = false;
  bool FFreeObjects = false;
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
  // update batch, then Sorted is set. An exception from SCompare closes the batch and leaves
  // the items partly sorted and Sorted as it was.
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
  void QuickSort(const TCollectionItemCompareEvent& SCompare, Integer L, Integer R);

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
