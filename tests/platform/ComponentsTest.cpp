/*
 * Exercises component ownership, notifications, naming, state flags and interface queries, then
 * repeats the structural parts on chains ten thousand deep. Probes write what they hear to a log
 * held by the test, so a test clears the log after its setup and then compares exact sequences. A
 * component made through Own is left to its owner, while one kept in the pointer from New is freed
 * by the test; in both cases the owner's list has to stay right. The deep rows run on a small
 * stack and hand back text, which is compared after the run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fmx/TreeView.h"
#include "platform/rtl/Components.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Streams.h"
#include "platform/vcl/controls/Menus.h"
#include "platform/vcl/controls/TreeView.h"
#include "tests/platform/SmallStackKit.h"

using namespace kv;
using enum TOperation;

namespace {

// One notification as its receiver heard it. Equality compares Subject as a pointer and does not
// look into the component, so records can be matched after the subject has been freed.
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
  // The base constructor receives the owner before SetName runs, so the name is checked when the
  // probe already has its siblings. A notification sent from inside the base constructor reaches
  // TComponent's version, not the override below, because the probe part does not exist yet.
  TProbe(TComponent* AOwner, const String& AName, std::vector<TEventRecord>* ALog = nullptr, int* AFreed = nullptr)
      : TComponent(AOwner), FLog(ALog), FFreed(AFreed) {
    SetName(AName);
  }
  // Leaves the name empty, which siblings may share: the state test puts two such probes under one
  // owner.
  explicit TProbe(TComponent* AOwner) : TProbe(AOwner, u"") {}
  ~TProbe() override {
    // The counter belongs to the test and must outlive the probe, so tests declare it ahead of the
    // owner.
    if (FFreed) ++*FFreed;
  }
  // Set to null by Notification when the watched component goes. A watcher that was told therefore
  // holds null, and one that was not told still holds the old address.
  TComponent* Watched = nullptr;

  void Watch(TComponent* C) {
    // There is room for one watched component. Watching another replaces the pointer but does not
    // withdraw the earlier registration.
    Watched = C;
    C->FreeNotification(this);
  }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    // The record is added after the base call returns, so whatever the base tells others in the
    // meantime comes earlier in the log.
    TComponent::Notification(AComponent, Operation);
    if (FLog) FLog->push_back({GetName(), AComponent, Operation});
    if (Operation == opRemove && AComponent == Watched) Watched = nullptr;
  }

 private:
  // Borrowed and may be null, in which case the probe stays silent.
  std::vector<TEventRecord>* FLog;
  int* FFreed;
};

struct ISample : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{6B1D2A9E-0F3C-4E7A-9B21-5C4D3E2F1A00}");
  virtual int Answer() = 0;
};

// Takes over TComponent's constructors, so it can be built through a class reference with nothing
// but an owner, and it answers interface queries for ISample as well.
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
  // release() leaves no smart pointer behind. The result is a borrowed pointer that dangles once
  // the owner dies, and without an owner among the arguments nobody would free the object.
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
    // A, B and C are the direct components; the grandchild is listed by A, not here.
    EXPECT_EQ(owner->GetComponentCount(), 3);
    c.reset();
    EXPECT_EQ(freed, 1);
    ASSERT_EQ(owner->GetComponentCount(), 2);
    EXPECT_EQ(owner->GetComponent(0), a);
    EXPECT_EQ(a->GetOwner(), owner.get());
  }
  // C was counted at its reset, and the owner, A, the grandchild and B follow when the block ends:
  // 1 + 4 = 5. A second free of C would push the count past that.
  EXPECT_EQ(freed, 5);
}

TEST(Component, OwnerAndItsComponentsHearOfInsertAndRemove) {
  // Declared ahead of the components, since locals die in reverse order and a probe may still
  // write to the log while others are being destroyed.
  std::vector<TEventRecord> log;
  TProbe owner(nullptr, u"Owner", &log);
  Own(&owner, u"Sibling", &log);
  log.clear();
  auto child = New<TProbe>(nullptr, u"Child", &log);
  owner.InsertComponent(child.get());
  // Removal only unlinks the child. It stays alive in its own pointer and hears of its own
  // removal, first in the list.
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
  // Watchers and target live under different owners, so the registration is the sole link between
  // them and nothing arrives by way of a shared owner.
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
  // Deleting an owned component directly must also take it off formA's list, or the later reset of
  // formA would free it again.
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
  // The two are connected by the registration and by their common owner, yet the watcher is told
  // once. Created in the opposite order, the watcher would die first and the log would stay empty.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], (TEventRecord{u"Watcher", watched, opRemove}));
}

TEST(Component, NamesAreIdentifiersUniqueAmongTheOwnersComponents) {
  TComponent owner(nullptr);
  auto* a = Own(&owner, u"Button1");
  auto* b = Own(&owner, u"Button2");
  // The doubled apostrophes belong to the expected messages. The first case differs from Button1
  // in case alone, so it shows that the clash test ignores case.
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
    // A refused name must leave the old one in place.
    EXPECT_EQ(b->GetName(), u"Button2");
  }
  a->SetName(u"BUTTON1");  // a change of case is no clash
  // An empty name is accepted although it is no identifier; it takes the component out of the name
  // check until it gets a new one.
  b->SetName(u"");
  b->SetName(u"_b2");
  EXPECT_EQ(owner.FindComponent(u"button1"), a);
  EXPECT_EQ(owner.FindComponent(u""), nullptr);
  EXPECT_EQ(owner.GetComponent(1)->GetName(), u"_b2");
  EXPECT_THROW(owner.GetComponent(2), EListError);

  // A component whose name clashes in the new owner stays with its old one.
  TComponent other(nullptr);
  auto* c = Own(&other, u"Button1");
  // The component called Button1 in the beginning is now BUTTON1, which still clashes. The check
  // has to come before the move, so that a refusal leaves both owners' lists as they were.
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
  // Components are not reference counted: the -1 says so, and their lifetime stays with the owner
  // or the holding pointer even while interface pointers exist.
  EXPECT_EQ(made->_AddRef(), -1);
  EXPECT_FALSE(Supports<ISample>(static_cast<TComponent*>(child)));
  EXPECT_EQ(made->GetOwner(), owner.get());
  // Let go before the component is freed, because an interface pointer calls its object when it
  // releases it.
  s = nullptr;
  made.reset();
  // Only the two probes remain, since the freed component took itself off the list.
  EXPECT_EQ(owner->GetComponentCount(), 2);
}

namespace {

// A chain of Depth probes below Owner, each owning the next; returns the top one.
TProbe* OwnedChain(TComponent* Owner, int Depth, std::vector<TEventRecord>* Log = nullptr, int* Freed = nullptr) {
  TProbe* top = Own(Owner, u"", Log, Freed);
  TComponent* last = top;
  // Starts at 1 because the top probe already counts: a depth of 3 means the top and two more.
  // Depth must be at least 1, as the top one is made regardless.
  for (int i = 1; i < Depth; ++i) last = Own(last, u"", Log, Freed);
  return top;
}

}  // namespace

// Components, tree views and menus nested deeper than a small stack could follow are freed,
// told, marked and written with the call stack flat. A new component walks its owner chain, so
// a chain costs its depth squared to build: the rows run on a small stack instead of deeper.
TEST(Component, DeepOwnershipAndTreesWithoutRecursion) {
  // Being constexpr, it can be read inside the lambdas below without being captured.
  constexpr int kDepth = 10000;
  const std::string all = std::to_string(kDepth);
  // One row of the table. Results are text so that rows yielding one count and rows yielding two
  // can share a type.
  struct TCase {
    const char* Name;
    std::function<std::string()> Run;
    std::string Expected;
  };
  const std::vector<TCase> cases = {
      {"owner frees a chain",
       [] {
         // The owner is a plain TComponent without a counter, so the total covers the 10000 probes
         // alone.
         int freed = 0;
         auto owner = New<TComponent>(nullptr);
         OwnedChain(owner.get(), kDepth, nullptr, &freed);
         owner.reset();
         return std::to_string(freed);
       },
       all},
      {"each component below hears once of its top leaving the owner",
       [] {
         std::vector<TEventRecord> log;
         auto owner = New<TComponent>(nullptr);
         TProbe* top = OwnedChain(owner.get(), kDepth, &log);
         log.clear();
         owner->RemoveComponent(top);
         // The removed chain has no owner any more, so this pointer frees it. The result text is
         // built before that happens, and the log outlives the chain.
         const std::unique_ptr<TComponent> held(top);
         // Counting both the whole log and the matching records shows that every probe heard the
         // event once and that nothing else was logged.
         const auto heard = std::count(log.begin(), log.end(), TEventRecord{u"", top, opRemove});
         return std::to_string(log.size()) + " " + std::to_string(heard);
       },
       all + " " + all},
      {"designing reaches the deepest component",
       [] {
         auto owner = New<TComponent>(nullptr);
         TComponent* c = OwnedChain(owner.get(), kDepth);
         owner->SetDesigning(true);
         int designing = 0;
         // Every link owns at most one component, so following index 0 visits the whole chain
         // without recursion.
         for (; c; c = c->GetComponentCount() ? c->GetComponent(0) : nullptr)
           designing += c->GetComponentState().Contains(TComponentStateItem::csDesigning);
         return std::to_string(designing);
       },
       all},
      {"the writer writes every component",
       [] {
         auto owner = New<TComponent>(nullptr);
         OwnedChain(owner.get(), kDepth);
         TMemoryStream stream;
         WriteComponent(&stream, owner.get());
         const std::string_view bytes(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.GetSize()));
         int written = 0;
         // Each component's class name is in the stream. The probes are unnamed and the root is a
         // TComponent, so every hit stands for one probe.
         for (size_t at = bytes.find("TProbe"); at != bytes.npos; at = bytes.find("TProbe", at + 1)) ++written;
         return std::to_string(written);
       },
       all},
      {"FMX items owned by their parent items go with the top one",
       [] {
         auto view = New<kv::fmx::TTreeView>(nullptr);
         kv::fmx::TFmxObject* parent = view.get();
         for (int i = 0; i < kDepth; ++i) {
           auto* item = Own<kv::fmx::TTreeViewItem>(parent);
           // The item now hangs on its parent twice, as an owned component and as a visual child.
           item->SetParent(parent);
           parent = item;
         }
         delete view->GetItem(0);
         // Neither count can be negative, so the sum is 0 only if both links of the top item are
         // gone.
         return std::to_string(view->GetCount() + view->GetComponentCount());
       },
       "0"},
      {"VCL tree nodes sort and go with the top one",
       [] {
         kv::vcl::TTreeView view(nullptr);
         kv::vcl::TTreeNodes& items = *view.GetItems();
         kv::vcl::TTreeNode* node = nullptr;
         // The first round passes null and makes a top-level node; later rounds go one level
         // deeper.
         for (int i = 0; i < kDepth; ++i) node = items.AddChild(node, u"n");
         view.AlphaSort(true);
         // Levels count from 0, so the deepest of 10000 nodes is at 9999.
         const Integer levels = node->GetLevel() + 1;
         items.Delete(items.GetFirstNode());
         return std::to_string(levels) + " " + std::to_string(items.GetCount());
       },
       all + " 0"},
      {"VCL submenus go with the top one",
       [] {
         kv::vcl::TMenuItem menu;
         kv::vcl::TMenuItem* item = &menu;
         for (int i = 0; i < kDepth; ++i) item = item->Add(std::make_unique<kv::vcl::TMenuItem>(u"m"));
         menu.Clear();
         return std::to_string(menu.GetCount());
       },
       "0"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string result;
    // 256 KiB over 10000 levels is about 26 bytes a level, too little for a nested call per level.
    // The comparison waits until the run is over and happens on the normal stack.
    stacktest::RunOnSmallStack(256 * 1024, [&] { result = c.Run(); });
    EXPECT_EQ(result, c.Expected);
  }
}
