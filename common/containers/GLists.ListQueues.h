// Queues and stacks that are thin faces over list classes rather than linked nodes:
//   TQQueue / TQStack              first-in first-out / last-in first-out over the platform's
//                                  pointer list (untyped references);
//   TQStringQueue / TQStringStack  the same over the owner-notifying string list TWqnList
//                                  (strings with attached objects).
// Both keep the whole interface of their list, so callers may also index, insert anywhere and
// count directly. Popping or reading the top of an empty one raises EListError
// "List is empty".
#pragma once

#include <cstdint>
#include <memory>

#include "common/strings/Structures.h"
#include "platform/rtl/Lists.h"

namespace kv {

// The pointer-list base of TQQueue and TQStack.
// Thread safety: one thread at a time; nothing is locked.
class TQOrderedList : public TPointerList {
  KV_CLASS(TQOrderedList, TPointerList)
 public:
  TQOrderedList() = default;

  bool IsEmpty() const { return GetCount() == 0; }
  bool GetEmpty() const { return IsEmpty(); }

  // Replaces the references by those of Source: a pointer list (index order) or a linked
  // list (head to tail). Assigning the list to itself changes nothing. Any other Source (nil
  // included) raises EConvertError "Error assigning <source class or nil> to <this class>"
  // and leaves the list as it was.
  virtual void Assign(TObject* Source);
  // A new list of this list's class holding the same references; the caller owns it.
  std::unique_ptr<TQOrderedList> Clone() const;

  virtual void* Pop() = 0;
  virtual Integer Push(void* Value) = 0;
  virtual void* Top() const = 0;
};
using TQOrderedListClass = TClass;

// First-in first-out: Push appends, Pop and Top take index 0.
// Thread safety: one thread at a time; nothing is locked.
class TQQueue : public TQOrderedList {
  KV_CLASS(TQQueue, TQOrderedList)
 public:
  void* Pop() override;
  // Appends Value and returns its index.
  Integer Push(void* Value) override;
  void* Top() const override;
};
using TQQueueClass = TClass;

// Last-in first-out: Push appends (the queue's), Pop and Top take the last index.
// Thread safety: one thread at a time; nothing is locked.
class TQStack : public TQQueue {
  KV_CLASS(TQStack, TQQueue)
 public:
  void* Pop() override;
  void* Top() const override;
};

// First-in first-out over strings with objects: the pops and tops take the item at the top
// index, which stays 0 here. The list is never sorted.
// Thread safety: one thread at a time; nothing is locked.
class TQStringQueue : public TWqnList {
  KV_CLASS(TQStringQueue, TWqnList)
 public:
  TQStringQueue() = default;

  // Appends an item with an empty string and Value; returns its index.
  virtual Integer Push(TObject* Value);
  // Appends the string (no object); returns its index.
  virtual Integer PushString(const String& Value);
  // Appends the string with AnObject; returns its index.
  virtual Integer PushItem(const String& Value, TObject* AnObject);
  // Take the item at the top index, return its object / string / both, and delete it.
  virtual TObject* Pop();
  virtual String PopString();
  virtual String PopItem(TObject*& AnObject);
  // The same without deleting.
  virtual TObject* Top() const;
  virtual String TopString() const;
  virtual String TopItem(TObject*& AnObject) const;

  bool IsEmpty() const { return GetCount() == 0; }
  bool GetEmpty() const { return IsEmpty(); }
  // Writing true raises EListError "Cannot sort stack or queue" and the list stays unsorted;
  // writing false does nothing.
  void SetSorted(bool Value);

 protected:
  // The string list's copy; the list stays unsorted whatever the source was.
  void DoAssign(TPersistent* Source) override;
  Integer GetTopIndex() const { return FTopIndex; }
  void SetTopIndex(Integer Value) { FTopIndex = Value; }

 private:
  // The index Pop and Top take; "List is empty" when there is no item.
  Integer CheckedTopIndex() const;

  Integer FTopIndex = 0;
};

// Last-in first-out over strings with objects: after every change the top index is the last
// one.
// Thread safety: one thread at a time; nothing is locked.
class TQStringStack : public TQStringQueue {
  KV_CLASS(TQStringStack, TQStringQueue)
 protected:
  void Changed() override;
};

}  // namespace kv
