// The locked list of interface references and what is built on it:
//   TInterfaceListPersistent   a list that several threads may share: every operation takes
//                              the list's re-entrant lock, and Lock/Unlock make several
//                              operations one step. It is a persistent object, a
//                              reference-counted interface object (IInterface, ICloneable,
//                              IInterfaceList) and tells descendants of additions and deletions
//                              through Notify, after the lock has been left, on the thread
//                              that made the change;
//   kvinterfacecollections::TIQueue / TIStack   first-in first-out / last-in first-out;
//   kvinterfacecollections::TInterfaceListIterator   an IInterfaceIterator over the list;
//   kvinterfacecollections::TIStringHashTable        the generic string-keyed hash table over
//                                                    interface references.
//
// Entries hold one counted reference each (or nil); duplicates are allowed; identity is the
// IInterface pointer. The list keeps its own reference count, starting at 0: held through an
// interface it is freed by its last release, used as a plain object its owner frees it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "common/interfaces/CommonInterfaces.h"
#include "common/generics/KvHashTables.h"
#include "common/generics/KvThreadList.h"
#include "common/containers/RefCountedPersistent.h"
#include "platform/rtl/InterfaceList.h"
#include "platform/rtl/Lists.h"

namespace kv {

using generics::TDirection;

namespace kvinterfacecollections {
class TInterfaceListIterator;
}

// Orders two interface references: negative when Item1 comes first, 0 when equal.
using TListSortCompare2 = int32_t (*)(IInterface* Item1, IInterface* Item2);
using TInterfaceCompare = std::function<int32_t(IInterface* Item1, IInterface* Item2)>;

// Thread safety: synchronised; each operation holds the list's lock, compound steps (Assign,
// Clone, Pop, iteration) are atomic only inside Lock/Unlock.
class TInterfaceListPersistent : public TRefCountedPersistent, public ICloneable, public IInterfaceList {
  KV_CLASS(TInterfaceListPersistent, TRefCountedPersistent)
  KV_INTERFACES(TRefCountedPersistent, ICloneable, IInterfaceList)
 public:
  TInterfaceListPersistent();
  ~TInterfaceListPersistent() override;
  // Empties the list through the virtual Clear before the object goes.
  void BeforeDestruction() override;

  // ---- IInterfaceList
  // Index outside 0..Count-1: EListError "List index out of bounds (<Index>)".
  TIntf<IInterface> Get(int32_t Index) override;
  int32_t GetCapacity() override;
  int32_t GetCount() override;
  // Replaces the entry (the old reference is released); no notification.
  void Put(int32_t Index, IInterface* Item) override;
  // Below Count the trailing entries are dropped first. Above MaxListSize: EListError "List
  // capacity out of bounds", nothing changed.
  void SetCapacity(int32_t NewCapacity) override;
  // Negative: EArgumentOutOfRangeException; above MaxListSize: EListError "List count out of
  // bounds". Smaller: the trailing entries are released; larger: nil entries are appended. No
  // notification.
  void SetCount(int32_t NewCount) override;
  // Releases every entry; no notification.
  void Clear() override;
  // Notify(item, deleted) after the lock is left for a non-nil item, whose reference is
  // released after Notify returns. An index outside 0..Count-1 raises
  // EArgumentOutOfRangeException before anything changes.
  void Delete(int32_t Index) override;
  // Swaps two entries; an index outside 0..Count-1 raises EArgumentOutOfRangeException.
  void Exchange(int32_t Index1, int32_t Index2) override;
  TIntf<IInterface> First() override;
  int32_t IndexOf(IInterface* Item) override;
  // Appends; Notify(Item, added) after the lock is left when Item is not nil.
  int32_t Add(IInterface* Item) override;
  // 0 <= Index <= Count (else EArgumentOutOfRangeException); Notify(Item, added) as Add.
  void Insert(int32_t Index, IInterface* Item) override;
  // Get(Count - 1) under the lock (index -1 on an empty list).
  TIntf<IInterface> Last() override;
  int32_t Remove(IInterface* Item) override;
  void Lock() override;
  void Unlock() override;

  // The first (FromBeginning) or last (FromEnd) occurrence; -1 when absent.
  int32_t IndexOfItem(IInterface* Item, TDirection Direction);
  // Removes that occurrence and returns its former index (-1: nothing changed); then
  // Notify(Item, deleted) when an entry went and Item is not nil.
  int32_t RemoveItem(IInterface* Item, TDirection Direction);
  // Moves an entry; the entries between shift by one. No notification. An index outside
  // 0..Count-1 raises EArgumentOutOfRangeException.
  void Move(int32_t CurIndex, int32_t NewIndex);
  // Orders by reference address, or by Compare.
  void Sort();
  void Sort(const TInterfaceCompare& Compare);
  // Makes room for one more entry when full; returns the list.
  TInterfaceListPersistent* Expand();
  // A new iterator over this list; the caller owns it and the list must outlive it.
  std::unique_ptr<kvinterfacecollections::TInterfaceListIterator> GetEnumerator();

  // ---- ICloneable
  // When Source supports IInterfaceList: Clear, then its entries appended with Add. Anything
  // else changes nothing. The list's own reference changes nothing either.
  void Assign(IInterface* Source) override;
  // From another TInterfaceListPersistent as above; otherwise the persistent base's rules.
  void Assign(TPersistent* Source) override { TPersistent::Assign(Source); }
  void AssignTo(TPersistent* Dest) override { TPersistent::AssignTo(Dest); }
  // A new list of this class with its own inner list, filled by Assign.
  TIntf<IInterface> Clone() override;
  // True only for this object's own IInterface reference.
  bool Equals(IInterface* Obj) override;
  int32_t GetTag() override { return FTag; }
  void SetTag(int32_t Value) override { FTag = Value; }

  // One canonical pointer for identity comparisons.
  IInterface* AsInterface() { return static_cast<IInterface*>(static_cast<TRefCountedPersistent*>(this)); }

 protected:
  void DoAssign(TPersistent* Source) override;
  // Told of each non-nil item added (lnAdded) or deleted (lnDeleted), outside the lock.
  virtual void Notify(IInterface* Item, TListNotification Action);

 private:
  class TLocked;
  void AppendAll(int32_t Count, const std::function<TIntf<IInterface>(int32_t)>& ItemAt);

  std::unique_ptr<generics::TThreadList<TIntf<IInterface>>> FList;
  int32_t FTag = 0;
};
using TIListClass = TClass;

namespace kvinterfacecollections {

// Walks a TInterfaceListPersistent through its locked operations, one call at a time.
// Thread safety: one thread at a time; each read takes the list's lock for that read only.
class TInterfaceListIterator : public TInterfacedObject, public IInterfaceIterator {
  KV_CLASS(TInterfaceListIterator, TInterfacedObject)
  KV_INTERFACES(TInterfacedObject, IInterfaceIterator)
 public:
  explicit TInterfaceListIterator(TInterfaceListPersistent* AInterfaceList) : FInterfaceList(AInterfaceList) {}

  TIntf<IInterface> CurrentElement() override { return FInterfaceList->Get(FIndex); }
  TIntf<IInterface> GetCurrent() { return CurrentElement(); }
  int32_t GetCount() override { return FInterfaceList->GetCount(); }
  bool HasMoreElements() override { return FIndex < FInterfaceList->GetCount() - 1; }
  // Advances, then reads (EListError past the end).
  TIntf<IInterface> NextElement() override { return FInterfaceList->Get(++FIndex); }
  void Reset() override { FIndex = -1; }
  // Advances and returns true while an element is left; false otherwise.
  bool MoveNext();

 private:
  int32_t FIndex = -1;
  TInterfaceListPersistent* FInterfaceList;
};


// First-in first-out: Push appends, Peek and Pop take index 0. Empty: EListError
// "list is empty". Each step takes the lock by itself; bracket Pop with Lock/Unlock when
// several threads pop.
// Thread safety: as TInterfaceListPersistent.
class TIQueue : public TInterfaceListPersistent {
  KV_CLASS(TIQueue, TInterfaceListPersistent)
 public:
  // Out of line: see TGCustomHashtable in common/containers/GHashTable.h.
  TIQueue();
  ~TIQueue() override;
  virtual int32_t Push(IInterface* Value) { return Add(Value); }
  virtual TIntf<IInterface> Peek();
  virtual TIntf<IInterface> Pop();
  bool IsEmpty() { return GetCount() == 0; }
  bool GetEmpty() { return IsEmpty(); }
};

// Last-in first-out: Peek and Pop take the last index.
// Thread safety: as TInterfaceListPersistent.
class TIStack : public TIQueue {
  KV_CLASS(TIStack, TIQueue)
 public:
  TIStack();
  ~TIStack() override;
  TIntf<IInterface> Peek() override;
  TIntf<IInterface> Pop() override;
};

// The generic string-keyed hash table over interface references; adds nothing.
// Thread safety: as its base.
class TIStringHashTable : public generics::TKvStringHashTable<TIntf<IInterface>> {
  using TInherited = generics::TKvStringHashTable<TIntf<IInterface>>;
  KV_CLASS_NAMED(TIStringHashTable, TInherited, u"TIStringHashTable")
 public:
  using TInherited::TInherited;
};

}  // namespace kvinterfacecollections
}  // namespace kv
