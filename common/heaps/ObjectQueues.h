// Ordered lists of object references: TKvObjectQueue (first in, first out) and
// TKvObjectStack (last in, first out) on the generic list. They never own their objects.
#pragma once

#include <memory>

#include "platform/rtl/Lists.h"

namespace kv {

// Thread safety: safe for concurrent readers; a change needs one thread at a time and no readers.
class TKvObjectOrderedList : public TList<TObject*> {
  KV_CLASS(TKvObjectOrderedList, TList<TObject*>)
 public:
  TKvObjectOrderedList() = default;

  // Replaces the contents with the objects of another ordered list, in index order. Source
  // of another class (or nil) raises EConvertError; assigning a list to itself changes
  // nothing.
  void Assign(const TObject* Source);
  // A new list of this list's class (made through its class reference) with the same
  // objects in the same order.
  std::unique_ptr<TKvObjectOrderedList> Clone() const;

  // Appends Value and returns its index (queue and stack).
  virtual Integer Push(TObject* Value);
  // Removes and returns the next object; EListError "List is empty" on an empty list.
  virtual TObject* Pop();
  // The next object, left in the list; EListError "List is empty" on an empty list.
  virtual TObject* Top() const;

 protected:
  virtual void DoAssign(const TObject* Source);
  [[noreturn]] static void RaiseEmpty();
};

// First in, first out: pops and reads at index 0.
// Thread safety: safe for concurrent readers; a change needs one thread at a time and no readers.
class TKvObjectQueue : public TKvObjectOrderedList {
  KV_CLASS(TKvObjectQueue, TKvObjectOrderedList)
 public:
  Integer Push(TObject* Value) override;
  TObject* Pop() override;
  TObject* Top() const override;
};

// Last in, first out: pops and reads at the last index.
// Thread safety: safe for concurrent readers; a change needs one thread at a time and no readers.
class TKvObjectStack : public TKvObjectQueue {
  KV_CLASS(TKvObjectStack, TKvObjectQueue)
 public:
  TObject* Pop() override;
  TObject* Top() const override;
};

// The class reference of the ordered-list family.
using TKvObjectOrderedListClass = TClass;

}  // namespace kv
