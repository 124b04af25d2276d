// Published events: the event properties (OnChange, OnEvolve, ...) a class publishes, with
// read and write access to their handlers that needs no knowledge of the handler's signature,
// so that code can copy or exchange the handlers of like-named events of two objects.
//
// A class publishes events by deriving from TPublishedEvents and returning a table that starts
// with its parent's (a qualified call reaches the parent's table):
//     class TGauge : public TComponent, public TPublishedEvents {
//       ...
//       const TEventPropList& GetEventPropList() const override {
//         static const TEventPropList events({
//             EventProp<TGauge>(u"OnChange", &TGauge::GetOnChange, &TGauge::SetOnChange),
//         });
//         return events;
//       }
//     };
// The getter returns the event (a TEvent<...>, by value or by reference) and the setter takes
// one. A handler travels as a std::any holding a copy of that event object.
//
// These tables only give access to handlers; the component filer never streams events.
#pragma once

#include <any>
#include <functional>
#include <initializer_list>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/rtl/Objects.h"
#include "platform/rtl/Types.h"

namespace kv {

// One published event of a class. Tables are built once and then only read: safe to share
// between threads for reading.
class TEventPropInfo {
 public:
  const String& GetName() const { return FName; }
  // The event's type (the TEvent<...> instantiation); handlers pass only between events of
  // the same type.
  const std::type_info& GetEventType() const { return *FType; }

 private:
  template <class C, class G, class S>
  friend TEventPropInfo EventProp(StringView Name, G Getter, S Setter);
  friend std::any GetMethodProp(TObject* Instance, const TEventPropInfo& PropInfo);
  friend void SetMethodProp(TObject* Instance, const TEventPropInfo& PropInfo, const std::any& Value);

  TEventPropInfo(StringView Name, const std::type_info& Type) : FName(Name), FType(&Type) {}

  String FName;
  const std::type_info* FType;
  std::function<std::any(TObject*)> FGet;           // nil: not an instance of the class
  std::function<bool(TObject*, const std::any&)> FSet;  // false: not an instance of the class
};

// The published events of a class, in declaration order (inherited ones first). Safe to
// share between threads for reading.
class TEventPropList {
 public:
  TEventPropList(std::initializer_list<TEventPropInfo> Events);
  // The inherited table followed by Events; an event of an inherited name replaces the
  // inherited entry in its place.
  TEventPropList(const TEventPropList& Inherited, std::initializer_list<TEventPropInfo> Events);

  Integer GetCount() const { return static_cast<Integer>(FItems.size()); }
  // EListError when Index is out of range.
  const TEventPropInfo& GetItem(Integer Index) const;
  // The event named Name (letters A to Z without case), or nil.
  const TEventPropInfo* Find(StringView Name) const;
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

 private:
  void Put(const TEventPropInfo& Event);
  std::vector<TEventPropInfo> FItems;
};

// Implemented by the classes that publish events; the table it returns is built once and
// only read, so it may be asked for from any thread.
class TPublishedEvents {
 public:
  virtual const TEventPropList& GetEventPropList() const = 0;

 protected:
  ~TPublishedEvents() = default;
};

// The published events of Instance's class; nil when it publishes none (or Instance is nil).
const TEventPropList* GetEventPropList(const TObject* Instance);
// The published events of Instance's class sorted by name (letters A to Z without case);
// empty when it publishes none.
std::vector<const TEventPropInfo*> GetSortedEventProps(const TObject* Instance);

// A copy of the handler of the event (an unassigned event comes back as an empty TEvent, not
// an empty std::any). Raises EPropertyError "Invalid property value" when Instance is not of
// the class that declared the event.
std::any GetMethodProp(TObject* Instance, const TEventPropInfo& PropInfo);
// Sets the handler of the event to Value, an event object of the event's type; an empty
// std::any clears the handler. Raises EPropertyError "Invalid property value" for a value of
// another type or an Instance not of the declaring class.
void SetMethodProp(TObject* Instance, const TEventPropInfo& PropInfo, const std::any& Value);

// An event of class C read by Getter and written by Setter.
template <class C, class G, class S>
TEventPropInfo EventProp(StringView Name, G Getter, S Setter) {
  using E = std::remove_cvref_t<std::invoke_result_t<G, C*>>;
  static_assert(std::is_copy_constructible_v<E> && std::is_default_constructible_v<E>,
                "an event is a copyable, default-constructible event object");
  TEventPropInfo p(Name, typeid(E));
  p.FGet = [Getter](TObject* o) -> std::any {
    C* self = dynamic_cast<C*>(o);
    if (!self) return std::any();
    return std::any(E(std::invoke(Getter, self)));
  };
  p.FSet = [Setter](TObject* o, const std::any& v) -> bool {
    C* self = dynamic_cast<C*>(o);
    if (!self) return false;
    std::invoke(Setter, self, v.has_value() ? std::any_cast<const E&>(v) : E());
    return true;
  };
  return p;
}

}  // namespace kv
