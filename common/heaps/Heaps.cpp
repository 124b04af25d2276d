/*
 * Implements heaps that order items either by a priority stored in the element or by a compare
 * function over the items, with queue classes that add Peek on top. The base class holds the
 * element array and checks slots and membership, while the array algorithms come from THeapSlots
 * and ask Precedes which element belongs higher. Adding appends an element and pushes it up;
 * deleting or changing a priority goes through RemoveSlot or Replace, which restore the order
 * around one slot. Operations that need an order raise an abstract error in a class that defines
 * none.
 */
#include "common/heaps/Heaps.h"

#include "common/heaps/HeapSlots.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlConsts.h"

namespace kv {

namespace {

using detail::THeapSlots;

using detail::SQueueIsEmpty;
constexpr char16_t SNoCompareFunction[] = u"The heap has no compare function";

// Being noreturn, it can stand as the whole body of a function that returns a value.
[[noreturn]] void AbstractError(const TObject* Self, const char16_t* Operation) {
  throw EAbstractError(String(rtlconsts::SAbstractError) + u": " + Self->ClassName() + u"." + Operation);
}

// Searches of the priority heaps: the subtree of a root whose priority lies strictly beyond
// the sought one (in the heap's order) cannot hold it.
template <class E, class P>
Integer FindPriority(const std::vector<std::unique_ptr<THeapElement>>& Heap, THeapOrder Order, P Priority,
                     const TObject* Item, bool MatchItem) {
  // Equal priorities do not cut the walk short, since a match may lie below an equal one. With
  // hpIncreasing and priorities 2, 5, 3 in slots 0 to 2, a search for 3 passes slot 0, skips
  // everything under slot 1 because 5 > 3, and returns 2.
  auto comesAfter = [&](const THeapElement& e) {
    const P p = static_cast<const E&>(e).GetPriority();
    return Order == THeapOrder::hpIncreasing ? p > Priority : p < Priority;
  };
  auto matches = [&](const THeapElement& e) {
    return static_cast<const E&>(e).GetPriority() == Priority && (!MatchItem || e.GetItem() == Item);
  };
  return THeapSlots::Find(Heap, 0, comesAfter, matches);
}

// Items say nothing about their position here, so no subtree can be skipped. For an item held
// twice the first in pre-order wins, not the lowest slot: of slots 2 and 3 it returns 3, as the
// walk goes 0, 1, 3.
Integer FindItem(const std::vector<std::unique_ptr<THeapElement>>& Heap, const TObject* Item) {
  return THeapSlots::Find(
      Heap, 0, [](const THeapElement&) { return false; },
      [&](const THeapElement& e) { return e.GetItem() == Item; });
}

}  // namespace

// ---- elements -------------------------------------------------------------------------

std::unique_ptr<THeapElement> THeapElement::Clone() const {
  std::unique_ptr<THeapElement> clone = NewInstance<THeapElement>(ClassType(), FItem);
  // Assign reads its source only.
  clone->Assign(const_cast<THeapElement*>(this));
  return clone;
}

void THeapElement::Clear() { FItem = nullptr; }

void THeapElement::DoAssign(TPersistent* Source) {
  if (auto* src = dynamic_cast<THeapElement*>(Source)) {
    FItem = src->FItem;
    // The slot is copied as well, so clones made in slot order by TCustomHeap::DoAssign already
    // carry the right index.
    FIndex = src->FIndex;
    return;
  }
  TPersistent::DoAssign(Source);
}

// ---- TCustomHeap ----------------------------------------------------------------------

TCustomHeap::TCustomHeap() : TCustomHeap(THeapElement::StaticClass()) {}

// Add creates its elements from this class as THeapElement, so null or an unrelated class is
// refused here.
TCustomHeap::TCustomHeap(TClass ElementClass) : FElementClass(ElementClass) {
  if (!ElementClass || !ElementClass->InheritsFrom(THeapElement::StaticClass())) RaiseInvalidCast();
}

TCustomHeap::~TCustomHeap() = default;

Integer TCustomHeap::GetCount() const { return static_cast<Integer>(FHeap.size()); }

void TCustomHeap::CheckSlot(Integer Index) const {
  if (Index < 0 || static_cast<size_t>(Index) >= FHeap.size())
    throw EListError(rtlconsts::SListIndexError, {Index});
}

Integer TCustomHeap::CheckMember(const THeapElement* Element) const {
  const Integer index = Element ? Element->FIndex : -1;
  CheckSlot(index);
  // An element of another heap can carry an index that is valid here, so the slot must hold this
  // very element. Null has become -1 and was already refused by CheckSlot.
  if (FHeap[index].get() != Element) throw EListError(rtlconsts::SListIndexError, {index});
  return index;
}

TObject* TCustomHeap::GetItem(Integer Index) const {
  CheckSlot(Index);
  return FHeap[Index]->GetItem();
}

THeapElement* TCustomHeap::GetElement(Integer Index) const {
  CheckSlot(Index);
  return FHeap[Index].get();
}

void TCustomHeap::SetOrder(THeapOrder Value) {
  if (Value == FOrder) return;
  // Checked before FOrder changes, so a refused call leaves the heap as it was. With fewer than
  // two elements there is nothing to rearrange.
  if (!IsOrdered() && FHeap.size() > 1) AbstractError(this, u"PushUp");
  FOrder = Value;
  const Integer count = static_cast<Integer>(FHeap.size());
  // Going upwards, the slots before i already form a heap in the new order. Turning 1, 3, 2 to
  // decreasing swaps slots 0 and 1 to give 3, 1, 2, and then 2 stays below 3.
  for (Integer i = 1; i < count; ++i) PushUp(i);
}

// The heap owns the element; the returned pointer is good until that element is deleted or the
// heap is cleared or assigned to.
THeapElement* TCustomHeap::Append(std::unique_ptr<THeapElement> Element) {
  return THeapSlots::Insert(FHeap, std::move(Element), [this](Integer Index) { PushUp(Index); });
}

THeapElement* TCustomHeap::Add(TObject* Item) {
  return Append(NewInstance<THeapElement>(FElementClass, Item));
}

Integer TCustomHeap::IndexOf(TObject*) const { AbstractError(this, u"IndexOf"); }

// Makes the same test as CheckMember but answers -1 instead of raising.
Integer TCustomHeap::IndexOf(const THeapElement* Element) const {
  if (!Element) return -1;
  const Integer index = Element->FIndex;
  if (index < 0 || static_cast<size_t>(index) >= FHeap.size() || FHeap[index].get() != Element) return -1;
  return index;
}

void TCustomHeap::Clear() { FHeap.clear(); }

TObject* TCustomHeap::Delete(Integer) { AbstractError(this, u"Delete"); }

TObject* TCustomHeap::Delete(THeapElement* Element) { return Delete(CheckMember(Element)); }

Integer TCustomHeap::ModifyPriority(THeapElement*) { AbstractError(this, u"ModifyPriority"); }

THeapElement* TCustomHeap::PushUp(Integer) { AbstractError(this, u"PushUp"); }

THeapElement* TCustomHeap::PushDown(Integer) { AbstractError(this, u"PushDown"); }

TClass TCustomHeap::ElementKind() const { return THeapElement::StaticClass(); }

bool TCustomHeap::Precedes(const THeapElement&, const THeapElement&) const { AbstractError(this, u"Precedes"); }

Integer TCustomHeap::SiftUp(Integer Index) {
  if (!IsOrdered()) AbstractError(this, u"PushUp");
  return THeapSlots::PushUp(FHeap, Index, Ordering());
}

Integer TCustomHeap::SiftDown(Integer Index) {
  if (!IsOrdered()) AbstractError(this, u"PushDown");
  return THeapSlots::PushDown(FHeap, Index, EqualChildTakesRight(), Ordering());
}

Integer TCustomHeap::Replace(Integer Index) {
  if (!IsOrdered()) AbstractError(this, u"ModifyPriority");
  return THeapSlots::Replace(FHeap, Index, EqualChildTakesRight(), Ordering());
}

TObject* TCustomHeap::RemoveSlot(Integer Index) {
  if (!IsOrdered()) AbstractError(this, u"Delete");
  CheckSlot(Index);
  // Read the item first: the element is freed when the result of Remove is dropped.
  TObject* item = FHeap[Index]->GetItem();
  THeapSlots::Remove(FHeap, Index, EqualChildTakesRight(), Ordering());
  return item;
}

void TCustomHeap::DoAssign(TPersistent* Source) {
  auto* src = dynamic_cast<TCustomHeap*>(Source);
  // Elements of another kind would be read as the wrong class: refuse such a source.
  if (!src || src->ElementKind() != ElementKind()) {
    TPersistent::DoAssign(Source);
    return;
  }
  // The clones are built aside, so a failure while cloning leaves this heap's elements and order
  // untouched.
  TElements copy;
  copy.reserve(src->FHeap.size());
  for (const auto& e : src->FHeap) copy.push_back(e->Clone());
  FHeap = std::move(copy);
  FOrder = src->FOrder;
}

// ---- the priority heaps ----------------------------------------------------------------

namespace detail {

template <class E>
E* TPriorityHeap<E>::Add(TObject* Item, TPriority Priority) {
  return static_cast<E*>(Append(std::make_unique<E>(Item, Priority)));
}

template <class E>
Integer TPriorityHeap<E>::IndexOf(TObject* Item) const {
  return FindItem(Elements(), Item);
}

template <class E>
Integer TPriorityHeap<E>::IndexOf(TObject* Item, TPriority Priority) const {
  return FindPriority<E>(Elements(), GetOrder(), Priority, Item, true);
}

template <class E>
Integer TPriorityHeap<E>::IndexOf(TPriority Priority) const {
  return FindPriority<E>(Elements(), GetOrder(), Priority, nullptr, false);
}

template <class E>
Integer TPriorityHeap<E>::ModifyPriority(E* Element, TPriority NewPriority) {
  CheckMember(Element);
  // Membership is checked before this write, so an element of another heap keeps its priority. The
  // new value must be in place before the element is compared again.
  Element->SetPriority(NewPriority);
  return ModifyPriority(static_cast<THeapElement*>(Element));
}

// The member bodies are in this source, so the element types in use are instantiated here.
template class TPriorityHeap<TFloatHeapElement>;
template class TPriorityHeap<TIntHeapElement>;

}  // namespace detail

// ---- THeap ----------------------------------------------------------------------------

bool THeap::Precedes(const THeapElement& A, const THeapElement& B) const {
  // An empty heap takes its first item without comparing, so a missing compare function can go
  // unnoticed until a second one is added.
  if (!FCompare) throw EInvalidOperation(String(SNoCompareFunction));
  const Integer c = FCompare(A.GetItem(), B.GetItem());
  // Equal items precede each other in neither order, so they are not swapped.
  return GetOrder() == THeapOrder::hpIncreasing ? c < 0 : c > 0;
}

THeapElement* THeap::PushUp(Integer Index) { return Elements()[SiftUp(Index)].get(); }

THeapElement* THeap::PushDown(Integer Index) { return Elements()[SiftDown(Index)].get(); }

TObject* THeap::Delete(Integer Index) { return RemoveSlot(Index); }

Integer THeap::IndexOf(TObject* Item) const {
  const TCompareFunc compare = FCompare;
  const THeapOrder order = GetOrder();
  auto comesAfter = [&](const THeapElement& e) {
    // Without a compare function nothing is skipped and the whole heap is searched.
    if (!compare) return false;
    const Integer c = compare(e.GetItem(), Item);
    return order == THeapOrder::hpIncreasing ? c > 0 : c < 0;
  };
  return THeapSlots::Find(Elements(), 0, comesAfter, [&](const THeapElement& e) { return e.GetItem() == Item; });
}

// The element holds no priority here: call this after the item itself has changed in a way that
// alters the comparison.
Integer THeap::ModifyPriority(THeapElement* Element) { return Replace(CheckMember(Element)); }

Integer THeap::ModifyPriority(Integer Index) {
  CheckSlot(Index);
  return Replace(Index);
}

void THeap::DoAssign(TPersistent* Source) {
  TCustomHeap::DoAssign(Source);
  // The copied elements already stand in the source's order, so no reordering follows.
  if (auto* src = dynamic_cast<THeap*>(Source)) FCompare = src->FCompare;
}

// ---- queues ---------------------------------------------------------------------------

TObject* TFloatPriorityQueue::Peek() const {
  // Tested first so that an empty queue raises this message rather than GetItem's index error.
  if (GetCount() == 0) throw Exception(String(SQueueIsEmpty));
  return GetItem(0);
}

TObject* TIntPriorityQueue::Peek() const {
  if (GetCount() == 0) throw Exception(String(SQueueIsEmpty));
  return GetItem(0);
}

TObject* TPriorityQueue::Peek() const {
  if (GetCount() == 0) throw Exception(String(SQueueIsEmpty));
  return GetItem(0);
}

}  // namespace kv
