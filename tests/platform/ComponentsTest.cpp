#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/rtl/Components.h"
#include "platform/rtl/Exceptions.h"

using namespace kv;
using enum TOperation;

namespace {

struct TEventRecord {
  String Receiver;
  TComponent* Subject;
  TOperation Operation;
  bool operator==(const TEventRecord&) const = default;
};

// Records the notifications it hears in a shared log, and counts destructions.
class TProbe : public TComponent {
  KV_CLASS(TProbe, TComponent)
 public:
  TProbe(TComponent* AOwner, const String& AName, std::vector<TEventRecord>* ALog = nullptr, int* AFreed = nullptr)
      : TComponent(AOwner), FLog(ALog), FFreed(AFreed) {
    SetName(AName);
  }
  explicit TProbe(TComponent* AOwner) : TProbe(AOwner, u"") {}
  ~TProbe() override {
    if (FFreed) ++*FFreed;
  }
  TComponent* Watched = nullptr;

  void Watch(TComponent* C) {
    Watched = C;
    C->FreeNotification(this);
  }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (FLog) FLog->push_back({GetName(), AComponent, Operation});
    if (Operation == opRemove && AComponent == Watched) Watched = nullptr;
  }

 private:
  std::vector<TEventRecord>* FLog;
  int* FFreed;
};

struct ISample : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{6B1D2A9E-0F3C-4E7A-9B21-5C4D3E2F1A00}");
  virtual int Answer() = 0;
};

class TSampleComponent : public TComponent, public ISample {
  KV_CLASS(TSampleComponent, TComponent)
  KV_INTERFACES(TComponent, ISample)
 public:
  using TComponent::TComponent;
  int Answer() override { return 42; }
};

// Makes a component that its owner owns, as a form's components are.
template <class T = TProbe, class... A>
T* Own(A&&... Args) {
  return New<T>(std::forward<A>(Args)...).release();
}

}  // namespace

TEST(Component, OwnerFreesItsComponentsOnceWhateverFreedFirst) {
  int freed = 0;
  {
    auto owner = New<TProbe>(nullptr, u"Owner", nullptr, &freed);
    auto* a = Own(owner.get(), u"A", nullptr, &freed);
    Own(a, u"Grandchild", nullptr, &freed);
    Own(owner.get(), u"B", nullptr, &freed);
    // A component the user holds and frees first leaves its owner: no second free later.
    auto c = New<TProbe>(owner.get(), u"C", nullptr, &freed);
    EXPECT_EQ(owner->GetComponentCount(), 3);
    c.reset();
    EXPECT_EQ(freed, 1);
    ASSERT_EQ(owner->GetComponentCount(), 2);
    EXPECT_EQ(owner->GetComponent(0), a);
    EXPECT_EQ(a->GetOwner(), owner.get());
  }
  EXPECT_EQ(freed, 5);
}

TEST(Component, OwnerAndItsComponentsHearOfInsertAndRemove) {
  std::vector<TEventRecord> log;
  TProbe owner(nullptr, u"Owner", &log);
  Own(&owner, u"Sibling", &log);
  log.clear();
  auto child = New<TProbe>(nullptr, u"Child", &log);
  owner.InsertComponent(child.get());
  owner.RemoveComponent(child.get());
  EXPECT_EQ(child->GetOwner(), nullptr);
  EXPECT_EQ(owner.GetComponentCount(), 1);
  EXPECT_EQ(log, (std::vector<TEventRecord>{{u"Child", child.get(), opInsert},
                                            {u"Sibling", child.get(), opInsert},
                                            {u"Owner", child.get(), opInsert},
                                            {u"Child", child.get(), opRemove},
                                            {u"Sibling", child.get(), opRemove},
                                            {u"Owner", child.get(), opRemove}}));
}

TEST(Component, FreeNotificationTellsWatchersOnDestruction) {
  std::vector<TEventRecord> log;
  auto formA = New<TComponent>(nullptr);
  auto formB = New<TComponent>(nullptr);
  auto* target = Own(formA.get(), u"Target");
  auto* w1 = Own(formB.get(), u"W1", &log);
  auto* w2 = Own(formB.get(), u"W2", &log);
  w1->Watch(target);
  w2->Watch(target);
  target->FreeNotification(w1);  // a second registration changes nothing
  log.clear();
  EXPECT_TRUE(target->GetComponentState().Contains(TComponentStateItem::csFreeNotification));
  // Built before the delete: the pointer is only compared, never used, afterwards.
  const std::vector<TEventRecord> expected{{u"W2", target, opRemove}, {u"W1", target, opRemove}};
  delete target;
  EXPECT_EQ(w1->Watched, nullptr);
  EXPECT_EQ(w2->Watched, nullptr);
  EXPECT_EQ(log, expected);

  // The links are mutual: a watcher freed first is dropped from the watched one's list, and the
  // watched component's later death tells nobody.
  auto* t2 = Own(formA.get(), u"T2", &log);
  w1->Watch(t2);
  delete w1;
  EXPECT_FALSE(t2->GetComponentState().Contains(TComponentStateItem::csFreeNotification));
  log.clear();
  w2->Watch(t2);
  w2->RemoveFreeNotification(t2);
  formA.reset();  // frees t2
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(w2->Watched, t2);  // no longer registered, so never told
}

TEST(Component, ComponentsOfOneOwnerWatchEachOtherWhenTheOwnerDies) {
  std::vector<TEventRecord> log;
  auto form = New<TComponent>(nullptr);
  auto* watcher = Own(form.get(), u"Watcher", &log);
  auto* watched = Own(form.get(), u"Watched");  // freed first: last listed
  watcher->Watch(watched);
  log.clear();
  form.reset();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], (TEventRecord{u"Watcher", watched, opRemove}));
}

TEST(Component, NamesAreIdentifiersUniqueAmongTheOwnersComponents) {
  TComponent owner(nullptr);
  auto* a = Own(&owner, u"Button1");
  auto* b = Own(&owner, u"Button2");
  struct Case { TComponent* Target; const char16_t* Name; const char16_t* Message; } cases[] = {
      {b, u"BUTTON1", u"A component named BUTTON1 already exists"},
      {b, u"1Button", u"''1Button'' is not a valid component name"},
      {b, u"My Button", u"''My Button'' is not a valid component name"},
  };
  for (auto& c : cases) {
    try {
      c.Target->SetName(c.Name);
      ADD_FAILURE() << "no error for " << StringToUtf8(c.Name);
    } catch (const EComponentError& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
    EXPECT_EQ(b->GetName(), u"Button2");
  }
  a->SetName(u"BUTTON1");  // a change of case is no clash
  b->SetName(u"");
  b->SetName(u"_b2");
  EXPECT_EQ(owner.FindComponent(u"button1"), a);
  EXPECT_EQ(owner.FindComponent(u""), nullptr);
  EXPECT_EQ(owner.GetComponent(1)->GetName(), u"_b2");
  EXPECT_THROW(owner.GetComponent(2), EListError);

  // A component whose name clashes in the new owner stays with its old one.
  TComponent other(nullptr);
  auto* c = Own(&other, u"Button1");
  EXPECT_THROW(owner.InsertComponent(c), EComponentError);
  EXPECT_EQ(c->GetOwner(), &other);
  // An owner may not be put under its own component.
  EXPECT_THROW(a->InsertComponent(&owner), EComponentError);
}

TEST(Component, StateDesigningLoadingAndInterfaces) {
  auto owner = New<TComponent>(nullptr);
  auto* child = Own(owner.get());
  owner->SetDesigning(true);
  EXPECT_TRUE(child->GetComponentState().Contains(TComponentStateItem::csDesigning));
  auto* late = Own(owner.get());  // joins a designing owner
  EXPECT_TRUE(late->GetComponentState().Contains(TComponentStateItem::csDesigning));
  owner->Loading();
  EXPECT_TRUE(owner->GetComponentState().Contains(TComponentStateItem::csLoading));
  owner->Loaded();
  EXPECT_FALSE(owner->GetComponentState().Contains(TComponentStateItem::csLoading));

  // Virtual construction through the class reference passes the owner.
  auto made = NewInstance<TComponent>(TSampleComponent::StaticClass(), owner.get());
  TIntf<ISample> s;
  ASSERT_TRUE(Supports<ISample>(made.get(), s));
  EXPECT_EQ(s->Answer(), 42);
  EXPECT_EQ(made->_AddRef(), -1);
  EXPECT_FALSE(Supports<ISample>(static_cast<TComponent*>(child)));
  EXPECT_EQ(made->GetOwner(), owner.get());
  s = nullptr;
  made.reset();
  EXPECT_EQ(owner->GetComponentCount(), 2);
}
