// Collections: an ordered, owning list of collection items of one item class, as used for the
// list-valued properties of components.
//
// Ownership: a collection owns the items it lists and frees them when it deletes or clears
// them and when it is destroyed. An item made with a collection joins it when its creation
// completes (AfterConstruction, which kv::New, class references and TCollection::Add run), so
// the collection's Notify(cnAdded) sees the whole item; the collection owns it from then on.
// Make items with TCollection::Add or Insert (or release the pointer kv::New returns). An item
// destroyed by other code leaves its collection first. SetCollection(nil) takes an item out of
// its collection and hands it to the caller, who then frees it (or gives it to a collection).
//
// Every change of the membership or order of a collection's items, by the collection or by an
// item, first runs the collection's ItemsChanging, which a descendant overrides to refuse the
// change (it raises, and nothing has changed). A Notify override may free or move the item it is
// told of: the collection does not touch that item after the notification.
#pragma once

#include <memory>
#include <vector>

#include "platform/rtl/Lists.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/Types.h"

namespace kv {

class TCollection;

// Thread safety: safe for concurrent readers; a change needs one thread at a time and no readers.
class TCollectionItem : public TPersistent {
  KV_CLASS(TCollectionItem, TPersistent)
 public:
  // Class references create items with their collection.
  using TCtorArg = TCollection*;

  // Collection (nil: none) is the item's collection from here on; the item joins it in
  // AfterConstruction.
  explicit TCollectionItem(TCollection* Collection) : FCollection(Collection) {}
  // Leaves the collection, if any.
  ~TCollectionItem() override;

  // Joins the collection given to the constructor (its ItemsChanging first). Overrides call
  // this first.
  void AfterConstruction() override;

  TCollection* GetCollection() const { return FCollection; }
  // Moves the item to Value (which takes ownership), or out of its collection to the caller;
  // the ItemsChanging of both collections first.
  virtual void SetCollection(TCollection* Value);

  // The item's position in its collection; -1 without one.
  Integer GetIndex() const;
  // Moves the item to Value within its collection (ItemsChanging first; EListError when Value
  // is out of range).
  virtual void SetIndex(Integer Value);
  // A number unique within the collection, given when the item joined it.
  Integer GetID() const { return FID; }

  // The item's name for lists and editors: the class name unless a descendant names it.
  virtual String GetDisplayName() const;
  // Signals a change (Changed(false)); descendants that store a name override it.
  virtual void SetDisplayName(const String& Value);

  TPersistent* GetOwner() override;
  // "<collection's name path>[<index>]", or the class name without a collection.
  String GetNamePath() override;

 protected:
  // Tells the collection that this item (or, with AllItems, the whole collection) changed;
  // nothing happens while the collection is inside an update batch.
  void Changed(bool AllItems);
  // Takes the item out of its collection without asking the collection (ItemsChanging): for
  // destructors, which cannot be refused. The collection's Notify still hears of it.
  void LeaveCollection();

 private:
  friend class TCollection;
  TCollection* FCollection = nullptr;
  Integer FID = 0;
  // Listed by FCollection: lets a new item learn that it has still to join without a search
  // of the list, which would make filling a collection quadratic.
  bool FListed = false;
};

// Thread safety: safe for concurrent readers; a change needs one thread at a time and no readers.
class TCollection : public TPersistent {
  KV_CLASS(TCollection, TPersistent)
 public:
  // ItemClass: the class of the items Add creates; TCollectionItem or a descendant.
  explicit TCollection(TClass ItemClass);
  // Frees the items, last first. Notify is not called: a descendant that must hear about
  // them clears the collection in its own destructor.
  ~TCollection() override;

  // Each change below runs ItemsChanging first, also when it turns out to change nothing.

  // Creates an item of the item class inside the collection and returns it. EListError
  // SItemLeftCollection when Notify took the new item out again (it may have freed it).
  TCollectionItem* Add();
  // Adds an item and moves it to Index.
  TCollectionItem* Insert(Integer Index);
  // Frees the item at Index (Notify cnDeleting, then cnExtracting as it leaves). An item that
  // Notify frees or moves itself is left to it.
  void Delete(Integer Index);
  // Frees every item, last first, inside one update batch.
  void Clear();
  Integer GetCount() const { return static_cast<Integer>(FItems.size()); }
  // Room in the list for Capacity items, so that adding up to that many does not grow it step
  // by step; a value at or below Count changes nothing. Not a change of the collection.
  Integer GetCapacity() const { return static_cast<Integer>(FItems.capacity()); }
  void SetCapacity(Integer Value);

  // Inline: the evolution loops read every item of a population several times a generation.
  TCollectionItem* GetItem(Integer Index) const {
    if (Index < 0 || Index >= GetCount()) RaiseListIndexError(Index);
    return FItems[static_cast<size_t>(Index)].get();
  }
  // Copies Value into the item at Index (the item stays; it is Assign).
  void SetItem(Integer Index, TCollectionItem* Value);
  // The item with ID, or nil.
  TCollectionItem* FindItemID(Integer ID) const;

  // Moves the item at CurIndex to NewIndex.
  void Move(Integer CurIndex, Integer NewIndex);
  // Swaps the items at Index1 and Index2.
  void Exchange(Integer Index1, Integer Index2);

  // Update batches: Update runs when the outermost batch ends, not for each change.
  virtual void BeginUpdate();
  virtual void EndUpdate();
  Integer GetUpdateCount() const { return FUpdateCount; }

  TClass GetItemClass() const { return FItemClass; }
  String GetNamePath() override;

 protected:
  // Adds items copied from another collection (ItemsChanging, clear, then add and assign each).
  void DoAssign(TPersistent* Source) override;
  // Runs before every change of the membership or order of the items: Add, Insert, Delete,
  // Clear, Move, Exchange, Assign, reading the collection from a stream, and an item's
  // AfterConstruction (joining), SetCollection (for the collection it leaves and the one it
  // joins) and SetIndex. An override raises to refuse the change, which then has changed
  // nothing. Does nothing here.
  virtual void ItemsChanging();
  // Clear without ItemsChanging: for a destructor that must have Notify hear of every item.
  void ClearItems();
  // Called for an item that joined (cnAdded, after it was listed), is leaving (cnExtracting,
  // still listed) or is about to be freed by Delete (cnDeleting). An item freed by other code
  // leaves from its TCollectionItem destructor: Notify then sees only that part of it.
  virtual void Notify(TCollectionItem* Item, TCollectionNotification Action);
  // Called after a change of Item, or of the whole collection when Item is nil, outside
  // update batches.
  virtual void Update(TCollectionItem* Item);
  // Signals a change of the whole collection (Update(nil)) unless inside an update batch.
  void Changed();

 private:
  friend class TCollectionItem;
  // An item whose notification runs (or, with Item nil while Add makes one, the next item to
  // join): Gone is set when it leaves the collection meanwhile, freed or moved by Notify.
  struct TItemWatch {
    TItemWatch(TCollection& Owner, TCollectionItem* AItem);
    ~TItemWatch();
    TItemWatch(const TItemWatch&) = delete;
    TItemWatch& operator=(const TItemWatch&) = delete;
    TCollection& Collection;
    TCollectionItem* Item;
    bool Gone = false;
    TItemWatch* Outer;
  };
  // Lists Item (a new item or one from another collection) and takes ownership.
  void InsertItem(TCollectionItem* Item);
  // Unlists Item and hands its ownership back; nil when Item is not listed, and nil with Left
  // set when Item left the collection during its cnExtracting notification instead (Notify
  // freed or moved it): the caller must not touch it then.
  std::unique_ptr<TCollectionItem> RemoveItem(TCollectionItem* Item, bool* Left = nullptr);
  // Moves the item at CurIndex to NewIndex (both in range).
  void MoveItem(Integer CurIndex, Integer NewIndex);
  Integer IndexOfItem(const TCollectionItem* Item) const;

  TClass FItemClass;
  std::vector<std::unique_ptr<TCollectionItem>> FItems;
  Integer FUpdateCount = 0;
  Integer FNextID = 0;
  TItemWatch* FWatches = nullptr;
};

// A collection that names its owner, for name paths and for owners that listen to it.
// Thread safety: safe for concurrent readers; a change needs one thread at a time and no readers.
class TOwnedCollection : public TCollection {
  KV_CLASS(TOwnedCollection, TCollection)
 public:
  TOwnedCollection(TPersistent* AOwner, TClass ItemClass) : TCollection(ItemClass), FOwner(AOwner) {}
  TPersistent* GetOwner() override { return FOwner; }

 private:
  TPersistent* FOwner;
};

}  // namespace kv
