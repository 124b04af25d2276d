// Array-backed binary heaps of objects and the priority queues built on them.
//
// A heap holds elements (objects derived from THeapElement) in an owning array; slot 0 is
// the top, the children of slot i are 2i+1 and 2i+2. Every element knows its slot, so a
// caller may keep the element returned by Add and later re-place or delete it. The heap
// owns its elements, never the objects they carry.
//   TFloatHeap  orders by a single-precision priority,
//   TIntHeap    orders by a 32-bit integer priority,
//   THeap       orders by a compare function over the carried objects.
// The interface-valued heap TIHeap lives in InterfaceHeaps.h.
#pragma once

#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/rtl/Persistent.h"

namespace kv {

enum class THeapOrder { hpIncreasing, hpDecreasing };

// Negative when Object1 sorts before Object2, zero when alike, positive when after.
using TCompareFunc = Integer (*)(TObject* Object1, TObject* Object2);

namespace detail {
struct THeapSlots;
template <class E>
class TPriorityHeap;
}

// An element of a heap: the object it carries and the slot it sits in.
// Thread safety: safe for concurrent readers; a change needs one thread at a time and no readers.
class THeapElement : public TPersistent {
  KV_CLASS(THeapElement, TPersistent)
 public:
  // Heaps make their elements through the class reference with the carried object.
  using TCtorArg = TObject*;

  THeapElement() = default;
  explicit THeapElement(TObject* Item) : FItem(Item) {}

  TObject* GetItem() const { return FItem; }
  void SetItem(TObject* Value) { FItem = Value; }
  // The slot of this element in its heap (-1 before it was added to one).
  Integer GetIndex() const { return FIndex; }

  // A new element of this element's class with the same item, slot and priority.
  virtual std::unique_ptr<THeapElement> Clone() const;
  // Forgets the item (and resets a priority to its default).
  virtual void Clear();

 protected:
  void DoAssign(TPersistent* Source) override;

 private:
  friend struct detail::THeapSlots;
  friend class TCustomHeap;
  template <class E>
  friend class detail::TPriorityHeap;
  TObject* FItem = nullptr;
  Integer FIndex = -1;
};

namespace detail {

// An element with a priority of type P. An element made without one has the default
// priority: one above the lowest value of an integer P, the lowest finite value of a float P.
template <class P>
class TPriorityHeapElement : public THeapElement {
 public:
  using TPriority = P;
  static constexpr P DefaultPriority =
      std::is_floating_point_v<P> ? std::numeric_limits<P>::lowest() : std::numeric_limits<P>::min() + 1;

  TPriorityHeapElement() = default;
  explicit TPriorityHeapElement(TObject* Item) : THeapElement(Item) {}
  TPriorityHeapElement(TObject* Item, P Priority) : THeapElement(Item), FPriority(Priority) {}

  P GetPriority() const { return FPriority; }
  void SetPriority(P Value) { FPriority = Value; }

  void Clear() override {
    THeapElement::Clear();
    FPriority = DefaultPriority;
  }
  void Clear(P Priority) {
    THeapElement::Clear();
    FPriority = Priority;
  }

 protected:
  void DoAssign(TPersistent* Source) override {
    if (auto* src = dynamic_cast<TPriorityHeapElement*>(Source)) FPriority = src->FPriority;
    THeapElement::DoAssign(Source);
  }

 private:
  P FPriority = DefaultPriority;
};

}  // namespace detail

// An element with a 32-bit integer priority (default -2147483647).
// Thread safety: safe for concurrent readers; a change needs one thread at a time and no readers.
class TIntHeapElement : public detail::TPriorityHeapElement<Integer> {
  KV_CLASS(TIntHeapElement, THeapElement)
 public:
  using TPriorityHeapElement::TPriorityHeapElement;
};
static_assert(TIntHeapElement::DefaultPriority == -2147483647);

// An element with a single-precision priority (default: the lowest finite single).
// Thread safety: safe for concurrent readers; a change needs one thread at a time and no readers.
class TFloatHeapElement : public detail::TPriorityHeapElement<Single> {
  KV_CLASS(TFloatHeapElement, THeapElement)
 public:
  using TPriorityHeapElement::TPriorityHeapElement;
};

// The common base of the object heaps. Its own ordering operations are abstract: a plain
// TCustomHeap raises EAbstractError from them.
// Thread safety: safe for concurrent readers; a change needs one thread at a time and no readers.
class TCustomHeap : public TPersistent {
  KV_CLASS(TCustomHeap, TPersistent)
 public:
  // An empty heap whose Add makes THeapElement objects.
  TCustomHeap();
  // An empty heap whose Add makes elements of ElementClass (a THeapElement class).
  explicit TCustomHeap(TClass ElementClass);
  ~TCustomHeap() override;

  virtual Integer GetCount() const;
  // The object in heap slot Index (slots are in heap order, not sorted order).
  virtual TObject* GetItem(Integer Index) const;
  THeapElement* GetElement(Integer Index) const;

  THeapOrder GetOrder() const { return FOrder; }
  // Changing the order re-arranges the stored elements for the new order.
  virtual void SetOrder(THeapOrder Value);

  // Adds Item with the element class's default priority; returns the new element.
  virtual THeapElement* Add(TObject* Item);
  // The first slot holding Item, or -1.
  virtual Integer IndexOf(TObject* Item) const;
  // The slot of Element, or -1 when Element is not in this heap.
  Integer IndexOf(const THeapElement* Element) const;
  // Removes and frees all elements; the objects they carry are left alone.
  virtual void Clear();
  // Removes the element in slot Index, frees it and returns the object it carried.
  virtual TObject* Delete(Integer Index);
  // Delete(Element's slot); EListError when Element does not sit in this heap.
  TObject* Delete(THeapElement* Element);
  // Re-places an element whose priority the caller has changed; returns its new slot.
  virtual Integer ModifyPriority(THeapElement* Element);

 protected:
  using TElements = std::vector<std::unique_ptr<THeapElement>>;

  // Moves the element at Index up (PushUp) or down (PushDown) to its place; returns it.
  virtual THeapElement* PushUp(Integer Index);
  virtual THeapElement* PushDown(Integer Index);

  // The element class this heap's ordering reads; Assign accepts heaps of the same kind.
  virtual TClass ElementKind() const;
  void DoAssign(TPersistent* Source) override;

  // The ordering of the heap kinds: A belongs above B. A plain TCustomHeap has none
  // (IsOrdered false) and raises EAbstractError from every operation that needs one.
  virtual bool IsOrdered() const { return false; }
  virtual bool Precedes(const THeapElement& A, const THeapElement& B) const;
  // Which child PushDown takes when neither of two children precedes the other.
  virtual bool EqualChildTakesRight() const { return false; }

  // The heap algorithms on the element array, by the ordering above. They return the slot
  // where the element ends.
  Integer SiftUp(Integer Index);
  Integer SiftDown(Integer Index);
  // Up when the element precedes its parent, down otherwise.
  Integer Replace(Integer Index);
  // Removes the element in slot Index (EListError when there is none) and frees it; the
  // last element takes its place. Returns the object it carried.
  TObject* RemoveSlot(Integer Index);
  // Precedes as a callable for the slot algorithms.
  auto Ordering() const {
    return [this](const THeapElement& A, const THeapElement& B) { return Precedes(A, B); };
  }

  // The heap array itself. Descendants that redefine Count, item access or Delete still
  // run the heap algorithms on this array.
  TElements& Elements() { return FHeap; }
  const TElements& Elements() const { return FHeap; }
  // Raises EListError with the list-index message when Index is not a slot.
  void CheckSlot(Integer Index) const;
  // Raises EListError when Element does not sit in this heap.
  Integer CheckMember(const THeapElement* Element) const;
  // Appends a new element and pushes it up; undoes the append when that raises.
  THeapElement* Append(std::unique_ptr<THeapElement> Element);

 private:
  THeapOrder FOrder = THeapOrder::hpIncreasing;
  TElements FHeap;
  TClass FElementClass;
};

namespace detail {

// The heap of elements E ordered by their priorities (E::TPriority), behind TFloatHeap and
// TIntHeap: strictly smaller first when increasing, strictly larger first when decreasing
// (ordered comparisons, so a NaN priority never precedes and is never preceded). Equal
// children: PushDown takes the left.
template <class E>
class TPriorityHeap : public TCustomHeap {
 public:
  using TPriority = typename E::TPriority;
  using TCustomHeap::Add;
  using TCustomHeap::Delete;
  using TCustomHeap::IndexOf;
  using TCustomHeap::ModifyPriority;

  virtual E* Add(TObject* Item, TPriority Priority);
  E* GetElement(Integer Index) const { return static_cast<E*>(TCustomHeap::GetElement(Index)); }
  TObject* Delete(Integer Index) override { return RemoveSlot(Index); }
  // The first slot (pre-order walk) whose item is Item, whatever its priority.
  Integer IndexOf(TObject* Item) const override;
  // The first slot with this priority and item, or -1.
  Integer IndexOf(TObject* Item, TPriority Priority) const;
  // The first slot with this priority, or -1.
  Integer IndexOf(TPriority Priority) const;
  Integer ModifyPriority(THeapElement* Element) override { return Replace(CheckMember(Element)); }
  virtual Integer ModifyPriority(E* Element, TPriority NewPriority);

 protected:
  TPriorityHeap() : TCustomHeap(E::StaticClass()) {}

  THeapElement* PushUp(Integer Index) override { return Elements()[SiftUp(Index)].get(); }
  THeapElement* PushDown(Integer Index) override { return Elements()[SiftDown(Index)].get(); }
  TClass ElementKind() const override { return E::StaticClass(); }
  bool IsOrdered() const override { return true; }
  bool Precedes(const THeapElement& A, const THeapElement& B) const override {
    const TPriority a = static_cast<const E&>(A).GetPriority();
    const TPriority b = static_cast<const E&>(B).GetPriority();
    return GetOrder() == THeapOrder::hpIncreasing ? a < b : a > b;
  }
};

extern template class TPriorityHeap<TFloatHeapElement>;
extern template class TPriorityHeap<TIntHeapElement>;

}  // namespace detail

// A heap ordered by single-precision priorities.
// Thread safety: safe for concurrent readers; a change needs one thread at a time and no readers.
class TFloatHeap : public detail::TPriorityHeap<TFloatHeapElement> {
  KV_CLASS(TFloatHeap, TCustomHeap)
 public:
  TFloatHeap() = default;
};

// A heap ordered by 32-bit integer priorities.
// Thread safety: safe for concurrent readers; a change needs one thread at a time and no readers.
class TIntHeap : public detail::TPriorityHeap<TIntHeapElement> {
  KV_CLASS(TIntHeap, TCustomHeap)
 public:
  TIntHeap() = default;
};

// A heap ordered by a compare function over the carried objects. Equal children: PushDown
// takes the right. A heap without a compare function raises EInvalidOperation as soon as
// it has to compare two elements. Whatever the compare function answers, every walk stays in
// the heap and ends; one that raises in Add or Delete leaves the heap holding the elements it
// held before (its order may differ) and the exception reaches the caller.
// Thread safety: safe for concurrent readers; a change needs one thread at a time and no readers.
class THeap : public TCustomHeap {
  KV_CLASS(THeap, TCustomHeap)
 public:
  THeap() = default;
  explicit THeap(TCompareFunc CompareFunc) : FCompare(CompareFunc) {}

  using TCustomHeap::Delete;
  using TCustomHeap::IndexOf;
  using TCustomHeap::ModifyPriority;

  TCompareFunc GetCompare() const { return FCompare; }

  TObject* Delete(Integer Index) override;
  // The first slot holding the very object Item, or -1.
  Integer IndexOf(TObject* Item) const override;
  Integer ModifyPriority(THeapElement* Element) override;
  // Re-places the element in slot Index; returns its new slot.
  Integer ModifyPriority(Integer Index);

 protected:
  THeapElement* PushUp(Integer Index) override;
  THeapElement* PushDown(Integer Index) override;
  void DoAssign(TPersistent* Source) override;
  bool IsOrdered() const override { return true; }
  // Raises EInvalidOperation without a compare function.
  bool Precedes(const THeapElement& A, const THeapElement& B) const override;
  bool EqualChildTakesRight() const override { return true; }

 private:
  TCompareFunc FCompare = nullptr;
};

// Queue faces: Push adds, Peek reads the top, Pop removes the top.
// Thread safety: safe for concurrent readers; a change needs one thread at a time and no readers.
class TFloatPriorityQueue : public TFloatHeap {
  KV_CLASS(TFloatPriorityQueue, TFloatHeap)
 public:
  TFloatHeapElement* Push(TObject* Value, Single Priority) { return Add(Value, Priority); }
  // The top object; raises Exception "Queue is empty" when the queue is empty.
  TObject* Peek() const;
  // Removes the top element and returns its object; EListError when empty.
  TObject* Pop() { return Delete(0); }
};

// Thread safety: safe for concurrent readers; a change needs one thread at a time and no readers.
class TIntPriorityQueue : public TIntHeap {
  KV_CLASS(TIntPriorityQueue, TIntHeap)
 public:
  TIntHeapElement* Push(TObject* Value, Integer Priority) { return Add(Value, Priority); }
  TObject* Peek() const;
  TObject* Pop() { return Delete(0); }
};

// Thread safety: safe for concurrent readers; a change needs one thread at a time and no readers.
class TPriorityQueue : public THeap {
  KV_CLASS(TPriorityQueue, THeap)
 public:
  TPriorityQueue() = default;
  explicit TPriorityQueue(TCompareFunc CompareFunc) : THeap(CompareFunc) {}
  THeapElement* Push(TObject* Value) { return Add(Value); }
  TObject* Peek() const;
  TObject* Pop() { return Delete(0); }
};

}  // namespace kv
