/*
 * Turns two array lists into queues and stacks: items are appended at the end, and popping takes
 * index 0 or the last index. Over the pointer list, the queue and the stack each read their own
 * end. Over the string list, one set of methods reads the item at a stored top index, which the
 * stack moves to the last item after each change. Pops and tops check for an empty list first and
 * raise rather than read a missing item.
 */
#include "common/containers/GLists.ListQueues.h"

#include "common/containers/GLists.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace kv {

namespace {
constexpr char16_t SListIsEmpty[] = u"List is empty";
constexpr char16_t SAssignError[] = u"Error assigning %s to %s";
constexpr char16_t SCannotSort[] = u"Cannot sort stack or queue";

[[noreturn]] void RaiseEmpty() { throw EListError(String(SListIsEmpty)); }
}  // namespace

// ---- TQOrderedList ----------------------------------------------------------------------------

void TQOrderedList::Assign(TObject* Source) {
  // Clear below would empty the source as well if the list were copied onto itself.
  if (Source == this) return;
  if (auto* list = dynamic_cast<TPointerList*>(Source)) {
    Clear();
    for (Integer i = 0; i < list->GetCount(); ++i) Add(list->Get(i));
    return;
  }
  if (auto* linked = dynamic_cast<TGCustomLinkedList*>(Source)) {
    Clear();
    auto walk = linked->GetEnumerator();
    while (walk->MoveNext()) Add(walk->GetCurrent()->GetItem());
    return;
  }
  const String sourceName = Source ? Source->ClassName() : String(u"nil");
  throw EConvertError(SAssignError, {sourceName, ClassName()});
}

std::unique_ptr<TQOrderedList> TQOrderedList::Clone() const {
  // Built from the run-time class, so the copy of a stack is a stack too.
  std::unique_ptr<TQOrderedList> copy = NewInstance<TQOrderedList>(ClassType());
  copy->Assign(const_cast<TQOrderedList*>(this));
  return copy;
}

// ---- TQQueue / TQStack ------------------------------------------------------------------------

void* TQQueue::Pop() {
  if (IsEmpty()) RaiseEmpty();
  void* item = Get(0);
  Delete(0);
  return item;
}

Integer TQQueue::Push(void* Value) { return Add(Value); }

void* TQQueue::Top() const {
  if (IsEmpty()) RaiseEmpty();
  return Get(0);
}

void* TQStack::Pop() {
  if (IsEmpty()) RaiseEmpty();
  const Integer last = GetCount() - 1;
  void* item = Get(last);
  Delete(last);
  return item;
}

void* TQStack::Top() const {
  if (IsEmpty()) RaiseEmpty();
  return Get(GetCount() - 1);
}

// ---- TQStringQueue / TQStringStack ------------------------------------------------------------

Integer TQStringQueue::Push(TObject* Value) { return AddObject(String(), Value); }

Integer TQStringQueue::PushString(const String& Value) { return Add(Value); }

Integer TQStringQueue::PushItem(const String& Value, TObject* AnObject) { return AddObject(Value, AnObject); }

Integer TQStringQueue::CheckedTopIndex() const {
  if (IsEmpty()) RaiseEmpty();
  return FTopIndex;
}

TObject* TQStringQueue::Pop() {
  const Integer index = CheckedTopIndex();
  TObject* object = GetObject(index);
  Delete(index);
  return object;
}

String TQStringQueue::PopString() {
  const Integer index = CheckedTopIndex();
  String s = Get(index);
  Delete(index);
  return s;
}

String TQStringQueue::PopItem(TObject*& AnObject) {
  // Both parts are read before Delete, after which the index belongs to another item or to none.
  // In a stack of three, index 2 is read and deleted, and the top index becomes 1.
  const Integer index = CheckedTopIndex();
  String s = Get(index);
  AnObject = GetObject(index);
  Delete(index);
  return s;
}

TObject* TQStringQueue::Top() const { return GetObject(CheckedTopIndex()); }

String TQStringQueue::TopString() const { return Get(CheckedTopIndex()); }

String TQStringQueue::TopItem(TObject*& AnObject) const {
  const Integer index = CheckedTopIndex();
  AnObject = GetObject(index);
  return Get(index);
}

void TQStringQueue::SetSorted(bool Value) {
  if (Value) throw EListError(String(SCannotSort));
}

void TQStringQueue::DoAssign(TPersistent* Source) {
  TWqnList::DoAssign(Source);
  // The base setter is called by name because this class's own SetSorted ignores false and would
  // leave the list sorted.
  if (GetSorted()) TWqnList::SetSorted(false);
}

void TQStringStack::Changed() {
  // An empty stack gets -1, which is not used as an index because CheckedTopIndex raises first.
  SetTopIndex(GetCount() - 1);
  TQStringQueue::Changed();
}

}  // namespace kv
