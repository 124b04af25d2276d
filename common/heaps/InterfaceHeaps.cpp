/*
 * Maintains a binary heap of counted interface references, ordered by a caller's compare function
 * and a direction flag. The slot work is left to the THeapSlots algorithms, which receive a
 * TInterfaceOrder built from the current FCompare and FOrder at each call. Add and SetOrder place
 * elements through the virtual PushUp, while Delete and ModifyPriority call the algorithms
 * directly and bypass overrides of PushUp and PushDown. Calls that take an element find it by its
 * FIndex, so that field must match the array slot.
 */
#include "common/heaps/InterfaceHeaps.h"

#include "common/heaps/HeapSlots.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlConsts.h"

namespace kv {

namespace {

using detail::THeapSlots;

using detail::SQueueIsEmpty;
constexpr char16_t SNoCompareFunction[] = u"The heap has no compare function";

// The order is strict: a compare result of 0 precedes in neither direction. A result of -3 gives
// true for hpIncreasing and false for hpDecreasing.
struct TInterfaceOrder {
  TICompareFunc Compare;
  THeapOrder Order;
  bool operator()(const TIHeapElement& A, const TIHeapElement& B) const {
    if (!Compare) throw EInvalidOperation(String(SNoCompareFunction));
    const Integer c = Compare(A.GetItem().Get(), B.GetItem().Get());
    return Order == THeapOrder::hpIncreasing ? c < 0 : c > 0;
  }
};

}  // namespace

// ---- TIHeapElement --------------------------------------------------------------------

std::unique_ptr<TIHeapElement> TIHeapElement::Clone() const {
  auto clone = New<TIHeapElement>(FItem.Get());
  // Assign reads its source only.
  clone->Assign(const_cast<TIHeapElement*>(this));
  return clone;
}

void TIHeapElement::Clear() { FItem = nullptr; }

// The slot is copied along with the item because the heap's DoAssign clones elements position by
// position and relies on their FIndex.
void TIHeapElement::DoAssign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TIHeapElement*>(Source)) {
    FItem = src->FItem;
    FIndex = src->FIndex;
    return;
  }
  TPersistent::DoAssign(Source);
}

// ---- TIHeap ---------------------------------------------------------------------------

TIHeap::TIHeap() : FElementClass(TIHeapElement::StaticClass()) {}

TIHeap::TIHeap(TICompareFunc CompareFunc) : FCompare(CompareFunc), FElementClass(TIHeapElement::StaticClass()) {}

TIHeap::TIHeap(TClass ElementClass) : FElementClass(ElementClass) {
  if (!ElementClass || !ElementClass->InheritsFrom(TIHeapElement::StaticClass())) RaiseInvalidCast();
}

TIHeap::~TIHeap() = default;

void TIHeap::CheckSlot(Integer Index) const {
  if (Index < 0 || static_cast<size_t>(Index) >= FHeap.size()) throw EListError(rtlconsts::SListIndexError, {Index});
}

// A null element becomes index -1 and fails the range check. The pointer comparison rejects an
// element of another heap: its FIndex of 2 may be in range here, yet slot 2 holds a different
// element.
Integer TIHeap::CheckMember(const TIHeapElement* Element) const {
  const Integer index = Element ? Element->FIndex : -1;
  CheckSlot(index);
  if (FHeap[index].get() != Element) throw EListError(rtlconsts::SListIndexError, {index});
  return index;
}

TIntf<IInterface> TIHeap::GetItem(Integer Index) const {
  CheckSlot(Index);
  return FHeap[Index]->FItem;
}

TIHeapElement* TIHeap::GetElement(Integer Index) const {
  CheckSlot(Index);
  return FHeap[Index].get();
}

void TIHeap::SetOrder(THeapOrder Value) {
  if (Value == FOrder) return;
  // Must be set before the loop, since PushUp reads it. Slots 0 to i-1 already form a heap when
  // slot i is pushed, so the loop has to ascend: 1,2,3 turned to decreasing becomes 2,1,3 and then
  // 3,1,2.
  FOrder = Value;
  const Integer count = GetCount();
  for (Integer i = 1; i < count; ++i) PushUp(i);
}

TIHeapElement* TIHeap::Add(const TIntf<IInterface>& Item) {
  // Refuse before the heap changes: a second element needs the compare function.
  if (!FHeap.empty() && !FCompare) throw EInvalidOperation(String(SNoCompareFunction));
  return THeapSlots::Insert(FHeap, NewInstance<TIHeapElement>(FElementClass, Item.Get()),
                            [this](Integer Index) { PushUp(Index); });
}

void TIHeap::Clear() { FHeap.clear(); }

TIntf<IInterface> TIHeap::Delete(Integer Index) {
  CheckSlot(Index);
  // Takes its own reference first, because removal frees the element and with it the reference it
  // held.
  TIntf<IInterface> item = FHeap[Index]->FItem;
  THeapSlots::Remove(FHeap, Index, true, TInterfaceOrder{FCompare, FOrder});
  return item;
}

TIntf<IInterface> TIHeap::Delete(TIHeapElement* Element) { return Delete(CheckMember(Element)); }

Integer TIHeap::IndexOf(const TIntf<IInterface>& Item) const {
  const TICompareFunc compare = FCompare;
  const THeapOrder order = FOrder;
  // An element that sorts strictly after Item cannot have Item below it in heap order. Without a
  // compare function this answers false instead of raising, so lookup still works on a single
  // element.
  auto comesAfter = [&](const TIHeapElement& e) {
    if (!compare) return false;
    const Integer c = compare(e.FItem.Get(), Item.Get());
    return order == THeapOrder::hpIncreasing ? c > 0 : c < 0;
  };
  return THeapSlots::Find(FHeap, 0, comesAfter, [&](const TIHeapElement& e) { return e.FItem == Item; });
}

// Answers -1 where CheckMember raises. Element is dereferenced, so it must still be alive.
Integer TIHeap::IndexOf(const TIHeapElement* Element) const {
  if (!Element) return -1;
  const Integer index = Element->FIndex;
  if (index < 0 || static_cast<size_t>(index) >= FHeap.size() || FHeap[index].get() != Element) return -1;
  return index;
}

Integer TIHeap::ModifyPriority(TIHeapElement* Element) {
  return THeapSlots::Replace(FHeap, CheckMember(Element), true, TInterfaceOrder{FCompare, FOrder});
}

Integer TIHeap::ModifyPriority(Integer Index) {
  CheckSlot(Index);
  return THeapSlots::Replace(FHeap, Index, true, TInterfaceOrder{FCompare, FOrder});
}

TIHeapElement* TIHeap::PushUp(Integer Index) {
  return FHeap[THeapSlots::PushUp(FHeap, Index, TInterfaceOrder{FCompare, FOrder})].get();
}

TIHeapElement* TIHeap::PushDown(Integer Index) {
  return FHeap[THeapSlots::PushDown(FHeap, Index, true, TInterfaceOrder{FCompare, FOrder})].get();
}

void TIHeap::DoAssign(TPersistent* Source) {
  auto* src = dynamic_cast<TIHeap*>(Source);
  if (!src) {
    TPersistent::DoAssign(Source);
    return;
  }
  // Cloning into a separate array keeps the present contents if a clone raises. The copied
  // sequence is valid only under the source's order and compare function, so both follow;
  // FElementClass stays, and later Adds still use this heap's own class.
  std::vector<std::unique_ptr<TIHeapElement>> copy;
  copy.reserve(src->FHeap.size());
  for (const auto& e : src->FHeap) copy.push_back(e->Clone());
  FHeap = std::move(copy);
  FOrder = src->FOrder;
  FCompare = src->FCompare;
}

// ---- TIPriorityQueue ------------------------------------------------------------------

TIntf<IInterface> TIPriorityQueue::Peek() const {
  // Pop has no such check: on an empty queue it raises the EListError of CheckSlot.
  if (GetCount() == 0) throw Exception(String(SQueueIsEmpty));
  return GetItem(0);
}

}  // namespace kv
