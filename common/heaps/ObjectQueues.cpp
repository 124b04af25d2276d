/*
 * Builds a queue and a stack on one inherited list: both append on Push, and they differ only in
 * the end that Pop and Top use. The base class raises EAbstractError from these three operations.
 * Clone runs through Assign to the virtual DoAssign, which refills the list with Add.
 */
#include "common/heaps/ObjectQueues.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlConsts.h"

namespace kv {

namespace {
constexpr char16_t SListIsEmpty[] = u"List is empty";

[[noreturn]] void AbstractError(const TObject* Self, const char16_t* Operation) {
  throw EAbstractError(String(rtlconsts::SAbstractError) + u": " + Self->ClassName() + u"." + Operation);
}
}  // namespace

void TKvObjectOrderedList::RaiseEmpty() { throw EListError(String(SListIsEmpty)); }

void TKvObjectOrderedList::Assign(const TObject* Source) {
  // DoAssign clears this list before reading the source, so self-assignment would lose everything.
  if (Source == this) return;
  DoAssign(Source);
}

void TKvObjectOrderedList::DoAssign(const TObject* Source) {
  // The type test precedes Clear, so a refused source leaves the contents intact. A stack may be
  // assigned to a queue: items 1,2,3 then pop from 1 instead of 3.
  const auto* src = dynamic_cast<const TKvObjectOrderedList*>(Source);
  if (!src) {
    const String source = Source ? Source->ClassName() : String(u"nil");
    throw EConvertError(rtlconsts::SAssignError, {source, ClassName()});
  }
  Clear();
  SetCapacity(src->GetCount());
  for (TObject* item : *src) Add(item);
}

std::unique_ptr<TKvObjectOrderedList> TKvObjectOrderedList::Clone() const {
  // ClassType gives the runtime class, so a stack clones as a stack.
  std::unique_ptr<TKvObjectOrderedList> clone = NewInstance<TKvObjectOrderedList>(ClassType());
  clone->Assign(this);
  return clone;
}

Integer TKvObjectOrderedList::Push(TObject*) { AbstractError(this, u"Push"); }

TObject* TKvObjectOrderedList::Pop() { AbstractError(this, u"Pop"); }

TObject* TKvObjectOrderedList::Top() const { AbstractError(this, u"Top"); }

Integer TKvObjectQueue::Push(TObject* Value) { return Add(Value); }

TObject* TKvObjectQueue::Pop() {
  if (IsEmpty()) RaiseEmpty();
  // Read before Delete, which shifts the later items down and makes the next one index 0.
  TObject* item = GetItem(0);
  Delete(0);
  return item;
}

TObject* TKvObjectQueue::Top() const {
  if (IsEmpty()) RaiseEmpty();
  return GetItem(0);
}

TObject* TKvObjectStack::Pop() {
  if (IsEmpty()) RaiseEmpty();
  const Integer last = GetCount() - 1;
  TObject* item = GetItem(last);
  Delete(last);
  return item;
}

TObject* TKvObjectStack::Top() const {
  if (IsEmpty()) RaiseEmpty();
  return GetItem(GetCount() - 1);
}

}  // namespace kv
