/*
 * Checks tables that list a class's events by name, and the reading and writing of handlers
 * through them as std::any values. One test class publishes two events through its accessors; its
 * descendant builds its table from the inherited one, replacing one entry and adding another. The
 * test looks entries up by position, by name and in sorted order, then uses them on live objects.
 * An entry is tied to a class and an event type, and a mismatch in either raises EPropertyError.
 */
#include <gtest/gtest.h>

#include <any>
#include <vector>

#include "platform/rtl/Events.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/PublishedEvents.h"

using namespace kv;

namespace {

using TCountEvent = TEvent<void(TObject* Sender, Integer& Count)>;

class TKnob : public TObject, public TPublishedEvents {
  KV_CLASS(TKnob, TObject)
 public:
  TNotifyEvent GetOnTurn() const { return FOnTurn; }
  void SetOnTurn(TNotifyEvent Value) { FOnTurn = std::move(Value); }
  const TCountEvent& GetOnCount() const { return FOnCount; }
  void SetOnCount(const TCountEvent& Value) { FOnCount = Value; }
  const TEventPropList& GetEventPropList() const override {
    // Built on the first call and shared by all instances, so the returned reference stays valid;
    // the entries name accessors, and the object is supplied at each access.
    static const TEventPropList events({
        EventProp<TKnob>(u"OnTurn", &TKnob::GetOnTurn, &TKnob::SetOnTurn),
        EventProp<TKnob>(u"OnCount", &TKnob::GetOnCount, &TKnob::SetOnCount),
    });
    return events;
  }

 private:
  TNotifyEvent FOnTurn;
  TCountEvent FOnCount;
};

// Replaces OnTurn in place and adds an event.
class TBigKnob : public TKnob {
  KV_CLASS(TBigKnob, TKnob)
 public:
  TNotifyEvent OnTurnBig, OnAlarm;
  const TEventPropList& GetEventPropList() const override {
    // The qualified call picks the inherited table; an unqualified one would dispatch back to this
    // override. "onturn" matches OnTurn without regard to case and takes over index 0, so the
    // table has three entries, not four.
    static const TEventPropList events(
        TKnob::GetEventPropList(),
        {EventProp<TBigKnob>(u"onturn", [](TBigKnob* k) { return k->OnTurnBig; },
                             [](TBigKnob* k, const TNotifyEvent& e) { k->OnTurnBig = e; }),
         EventProp<TBigKnob>(u"OnAlarm", [](TBigKnob* k) { return k->OnAlarm; },
                             [](TBigKnob* k, const TNotifyEvent& e) { k->OnAlarm = e; })});
    return events;
  }
};

}  // namespace

TEST(PublishedEvents, TablesAndHandlerAccess) {
  TBigKnob knob;
  const TEventPropList* list = GetEventPropList(&knob);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetCount(), 3);
  EXPECT_EQ(list->GetItem(0).GetName(), u"onturn");  // replaced in its place
  EXPECT_EQ(list->GetItem(2).GetName(), u"OnAlarm");
  EXPECT_THROW(list->GetItem(3), EListError);
  std::vector<String> sorted;
  for (const TEventPropInfo* e : GetSortedEventProps(&knob)) sorted.push_back(e->GetName());
  EXPECT_EQ(sorted, (std::vector<String>{u"OnAlarm", u"OnCount", u"onturn"}));
  // A null object gives a null list, while an object that publishes nothing gives an empty sorted
  // list.
  EXPECT_EQ(GetEventPropList(nullptr), nullptr);
  TObject plain;
  EXPECT_TRUE(GetSortedEventProps(&plain).empty());

  int turns = 0;
  const TEventPropInfo& count = *list->Find(u"ONCOUNT");
  EXPECT_EQ(count.GetEventType(), typeid(TCountEvent));
  // The value is wrapped as TCountEvent before it goes into the std::any, because a bare lambda
  // would be stored under its own type.
  SetMethodProp(&knob, count, std::any(TCountEvent([&](TObject*, Integer& n) { n = ++turns; })));
  Integer n = 0;
  knob.GetOnCount()(&knob, n);
  EXPECT_EQ(n, 1);
  const std::any copy = GetMethodProp(&knob, count);
  EXPECT_TRUE(std::any_cast<const TCountEvent&>(copy) == knob.GetOnCount());

  // Another event type, an instance of another class and an empty value.
  const TEventPropInfo& alarm = *list->Find(u"OnAlarm");
  // copy holds a TCountEvent, but OnAlarm is a TNotifyEvent.
  EXPECT_THROW(SetMethodProp(&knob, alarm, copy), EPropertyError);
  TKnob small;
  // OnAlarm belongs to TBigKnob, so a plain TKnob is refused for reading and for writing, even
  // with a value of the right type.
  EXPECT_THROW(GetMethodProp(&small, alarm), EPropertyError);
  EXPECT_THROW(SetMethodProp(&small, alarm, std::any(TNotifyEvent())), EPropertyError);
  // An empty std::any clears the handler. Reading an unset event still gives a std::any that holds
  // an empty TNotifyEvent, or the any_cast below would throw.
  SetMethodProp(&knob, count, std::any());
  EXPECT_FALSE(static_cast<bool>(knob.GetOnCount()));
  EXPECT_FALSE(static_cast<bool>(std::any_cast<TNotifyEvent>(GetMethodProp(&knob, alarm))));
}
