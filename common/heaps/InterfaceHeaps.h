// The binary heap of interface references and its priority queue: the counterpart of THeap
// (Heaps.h) for counted interface references, ordered by a compare function over the
// interfaces. Each element holds a counted reference, released when the element is freed.
#pragma once

#include <memory>
#include <vector>

#include "common/heaps/Heaps.h"
#include "platform/rtl/Interfaces.h"
#include "platform/rtl/Persistent.h"

namespace kv {

// Negative when Item1 sorts before Item2, zero when alike, positive when after.
using TICompareFunc = Integer (*)(IInterface* Item1, IInterface* Item2);

// Thread safety: safe for concurrent readers; a change needs one thread at a time and no readers.
class TIHeapElement : public TPersistent {
  KV_CLASS(TIHeapElement, TPersistent)
 public:
  // Heaps make their elements through the class reference with the carried interface.
  using TCtorArg = IInterface*;

  TIHeapElement() = default;
  explicit TIHeapElement(IInterface* Item) : FItem(Item) {}

  const TIntf<IInterface>& GetItem() const { return FItem; }
  void SetItem(TIntf<IInterface> Value) { FItem = std::move(Value); }
  Integer GetIndex() const { return FIndex; }

  // A new TIHeapElement with the same item and slot.
  virtual std::unique_ptr<TIHeapElement> Clone() const;
  // Releases the item.
  virtual void Clear();

 protected:
  void DoAssign(TPersistent* Source) override;

 private:
  friend struct detail::THeapSlots;
  friend class TIHeap;
  TIntf<IInterface> FItem;
  Integer FIndex = -1;
};

// A heap of interface references ordered by FCompare. Equal children: PushDown takes the
// right. Adding a second element without a compare function raises EInvalidOperation. A
// compare that raises in Add or Delete leaves the heap holding the elements it held before
// (its order may differ) and the exception reaches the caller.
// Thread safety: safe for concurrent readers; a change needs one thread at a time and no readers.
class TIHeap : public TPersistent {
  KV_CLASS(TIHeap, TPersistent)
 public:
  TIHeap();
  explicit TIHeap(TICompareFunc CompareFunc);
  // An empty heap without compare function whose elements are of ElementClass.
  explicit TIHeap(TClass ElementClass);
  ~TIHeap() override;

  TICompareFunc GetCompare() const { return FCompare; }
  Integer GetCount() const { return static_cast<Integer>(FHeap.size()); }
  virtual TIntf<IInterface> GetItem(Integer Index) const;
  TIHeapElement* GetElement(Integer Index) const;

  THeapOrder GetOrder() const { return FOrder; }
  virtual void SetOrder(THeapOrder Value);

  virtual TIHeapElement* Add(const TIntf<IInterface>& Item);
  virtual void Clear();
  // Removes the element in slot Index, frees it and returns its interface.
  virtual TIntf<IInterface> Delete(Integer Index);
  TIntf<IInterface> Delete(TIHeapElement* Element);
  // The first slot holding this very interface reference, or -1.
  virtual Integer IndexOf(const TIntf<IInterface>& Item) const;
  Integer IndexOf(const TIHeapElement* Element) const;
  virtual Integer ModifyPriority(TIHeapElement* Element);
  Integer ModifyPriority(Integer Index);

 protected:
  virtual TIHeapElement* PushUp(Integer Index);
  virtual TIHeapElement* PushDown(Integer Index);
  void DoAssign(TPersistent* Source) override;

 private:
  void CheckSlot(Integer Index) const;
  Integer CheckMember(const TIHeapElement* Element) const;

  TICompareFunc FCompare = nullptr;
  THeapOrder FOrder = THeapOrder::hpIncreasing;
  TClass FElementClass;
  std::vector<std::unique_ptr<TIHeapElement>> FHeap;
};

// Thread safety: safe for concurrent readers; a change needs one thread at a time and no readers.
class TIPriorityQueue : public TIHeap {
  KV_CLASS(TIPriorityQueue, TIHeap)
 public:
  TIPriorityQueue() = default;
  explicit TIPriorityQueue(TICompareFunc CompareFunc) : TIHeap(CompareFunc) {}
  TIHeapElement* Push(const TIntf<IInterface>& Value) { return Add(Value); }
  // The top interface; raises Exception "Queue is empty" when the queue is empty.
  TIntf<IInterface> Peek() const;
  TIntf<IInterface> Pop() { return Delete(0); }
};

}  // namespace kv
