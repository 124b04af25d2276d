/*
 * Builds a class's table of events and moves handlers in and out of objects through it. Put merges
 * entries by name while a table is built, and the lookups then walk it in order. GetMethodProp and
 * SetMethodProp run the closures EventProp stored in an entry, and turn their refusal of a foreign
 * instance into EPropertyError.
 */
#include "platform/rtl/PublishedEvents.h"

#include <algorithm>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/StrUtils.h"

namespace kv {

namespace {
[[noreturn]] void RaisePropertyValue() { throw EPropertyError(String(rtlconsts::SInvalidPropertyValue)); }
}  // namespace

TEventPropList::TEventPropList(std::initializer_list<TEventPropInfo> Events) {
  for (const TEventPropInfo& e : Events) Put(e);
}

TEventPropList::TEventPropList(const TEventPropList& Inherited, std::initializer_list<TEventPropInfo> Events)
    : FItems(Inherited.FItems) {
  for (const TEventPropInfo& e : Events) Put(e);
}

void TEventPropList::Put(const TEventPropInfo& Event) {
  for (TEventPropInfo& e : FItems)
    if (SameText(e.GetName(), Event.GetName())) {
      // Overwriting keeps the entry's position; within one initializer list too, the later of two
      // like-named events wins.
      e = Event;
      return;
    }
  FItems.push_back(Event);
}

const TEventPropInfo& TEventPropList::GetItem(Integer Index) const {
  if (Index < 0 || Index >= GetCount()) throw EListError(rtlconsts::SListIndexError, {Index});
  return FItems[static_cast<size_t>(Index)];
}

const TEventPropInfo* TEventPropList::Find(StringView Name) const {
  for (const TEventPropInfo& e : FItems)
    if (SameText(e.GetName(), Name)) return &e;
  return nullptr;
}

const TEventPropList* GetEventPropList(const TObject* Instance) {
  // A cross-cast from TObject to a separate base, settled by the object's run-time class; a nil
  // Instance gives nil.
  const auto* published = dynamic_cast<const TPublishedEvents*>(Instance);
  return published ? &published->GetEventPropList() : nullptr;
}

std::vector<const TEventPropInfo*> GetSortedEventProps(const TObject* Instance) {
  std::vector<const TEventPropInfo*> result;
  // The result points into the table itself, so it is usable only while that table lives.
  if (const TEventPropList* list = GetEventPropList(Instance))
    for (const TEventPropInfo& e : *list) result.push_back(&e);
  std::stable_sort(result.begin(), result.end(), [](const TEventPropInfo* a, const TEventPropInfo* b) {
    return CompareText(a->GetName(), b->GetName()) < 0;
  });
  return result;
}

std::any GetMethodProp(TObject* Instance, const TEventPropInfo& PropInfo) {
  std::any value = PropInfo.FGet(Instance);
  if (!value.has_value()) RaisePropertyValue();
  return value;
}

void SetMethodProp(TObject* Instance, const TEventPropInfo& PropInfo, const std::any& Value) {
  // Checked before FSet, whose any_cast would otherwise throw std::bad_any_cast. An empty value
  // has type void and must skip the check.
  if (Value.has_value() && Value.type() != *PropInfo.FType) RaisePropertyValue();
  if (!PropInfo.FSet(Instance, Value)) RaisePropertyValue();
}

}  // namespace kv
