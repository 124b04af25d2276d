#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "common/interfaces/RefCount.h"
#include "tests/platform/SmallStackKit.h"

using namespace kv;

namespace {

struct IProbe : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{6B1D2C3E-0F4A-4B5C-8D9E-A1B2C3D4E5F6}");
  virtual int Value() = 0;
};

// Delegates its reference count to a counter it owns; counts how often it is freed.
class TCountedOwner : public TNoRefCountObject, public IProbe {
  KV_CLASS(TCountedOwner, TNoRefCountObject)
  KV_INTERFACES(TNoRefCountObject, IProbe)
 public:
  explicit TCountedOwner(int* frees) : FCounter(std::make_unique<TRefCount>(this)), FFrees(frees) {}
  ~TCountedOwner() override { ++*FFrees; }

  HRESULT QueryInterface(const TGUID& iid, void** obj) override { return FCounter->QueryInterface(iid, obj); }
  int32_t _AddRef() override { return FCounter->_AddRef(); }
  int32_t _Release() override { return FCounter->_Release(); }
  int Value() override { return 7; }
  TRefCount& Counter() { return *FCounter; }
  TIntf<IInterface> Next;  // a counted reference the owner holds

 private:
  std::unique_ptr<TRefCount> FCounter;
  int* FFrees;
};

// The owner is handed over to its counter: it frees itself with the last reference.
TCountedOwner* NewOwner(int* frees) { return New<TCountedOwner>(frees).release(); }

}  // namespace

TEST(RefCount, CountsAndFreesTheOwnerAtZero) {
  int frees = 0;
  TCountedOwner* owner = NewOwner(&frees);
  TRefCount& counter = owner->Counter();
  EXPECT_EQ(counter.GetRefCount(), 0);
  EXPECT_TRUE(counter.GetFreeOnRelease());
  EXPECT_EQ(counter.GetOwner(), owner);
  EXPECT_EQ(counter._AddRef(), 1);
  EXPECT_EQ(counter._AddRef(), 2);
  EXPECT_EQ(counter._Release(), 1);
  EXPECT_EQ(frees, 0);
  EXPECT_EQ(counter._Release(), 0);  // frees the owner and, with it, the counter
  EXPECT_EQ(frees, 1);
}

// Owners each holding the only reference to the next are freed from the head of a long chain
// on a small stack: the frees do not nest once per link.
TEST(RefCount, LongChainsOfOwnersFreeInBoundedStack) {
  constexpr int kLength = 100000;
  int frees = 0;
  stacktest::RunOnSmallStack(256 * 1024, [&] {
    TIntf<IInterface> head;
    for (int i = 0; i < kLength; ++i) {
      TCountedOwner* owner = NewOwner(&frees);
      owner->Next = std::move(head);
      head = TIntf<IInterface>(static_cast<IProbe*>(owner));
    }
    head = nullptr;
  });
  EXPECT_EQ(frees, kLength);
}

TEST(RefCount, WithoutFreeOnReleaseTheOwnerStays) {
  int frees = 0;
  auto owner = New<TCountedOwner>(&frees);
  owner->Counter().SetFreeOnRelease(false);
  owner->Counter()._AddRef();
  EXPECT_EQ(owner->Counter()._Release(), 0);
  EXPECT_EQ(frees, 0);
  owner.reset();
  EXPECT_EQ(frees, 1);
}

TEST(RefCount, WithoutOwnerAnswersNoInterfaceAndFreesNothing) {
  auto counter = NewInstance<TRefCount>(TRefCount::StaticClass(), static_cast<TObject*>(nullptr));
  void* obj = reinterpret_cast<void*>(1);
  EXPECT_EQ(counter->QueryInterface(IInterface::IID, &obj), E_NOINTERFACE);
  EXPECT_EQ(obj, nullptr);
  EXPECT_EQ(counter->_AddRef(), 1);
  EXPECT_EQ(counter->_Release(), 0);
  EXPECT_EQ(counter->GetOwner(), nullptr);
}

TEST(RefCount, QueriesTheOwnersInterfacesAndCountsThem) {
  int frees = 0;
  TCountedOwner* owner = NewOwner(&frees);
  {
    TIntf<IProbe> probe;
    ASSERT_TRUE(Supports(static_cast<IInterface*>(owner), probe));
    EXPECT_EQ(probe->Value(), 7);
    EXPECT_EQ(owner->Counter().GetRefCount(), 1);
    void* obj = nullptr;
    EXPECT_EQ(owner->Counter().QueryInterface(TGUID::Parse("{00000000-0000-0000-0000-000000000001}"), &obj),
              E_NOINTERFACE);
    EXPECT_EQ(owner->Counter().GetRefCount(), 1);
  }
  EXPECT_EQ(frees, 1);
}

TEST(RefCount, ConcurrentReferencesFreeTheOwnerOnce) {
  int frees = 0;
  TCountedOwner* owner = NewOwner(&frees);
  TIntf<IProbe> held;
  ASSERT_TRUE(Supports(static_cast<IInterface*>(owner), held));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&held] {
      for (int i = 0; i < 20000; ++i) {
        TIntf<IProbe> copy = held;
        copy->Value();
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(owner->Counter().GetRefCount(), 1);
  held = nullptr;
  EXPECT_EQ(frees, 1);
}

namespace {
struct TNotice {
  const void* Component;
  TOperation Operation;
  bool operator==(const TNotice&) const = default;
};
}  // namespace

TEST(ComponentNexus, ReportsWatchedComponentsAndSiblings) {
  std::vector<TNotice> notices;
  auto nexus = New<TComponentNexus>(nullptr);
  nexus->SetOnNotification([&](TComponent* c, TOperation op) { notices.push_back({c, op}); });

  auto watched = New<TComponent>(nullptr);
  const void* watchedAddress = watched.get();
  nexus->FreeNotification(watched.get());
  watched.reset();
  EXPECT_EQ(notices, (std::vector<TNotice>{{watchedAddress, TOperation::opRemove}}));

  // Inside an owner, the nexus hears of its siblings' arrival and departure.
  notices.clear();
  auto owner = New<TComponent>(nullptr);
  TComponentNexus* child = New<TComponentNexus>(owner.get()).release();  // the owner frees it
  child->SetOnNotification([&](TComponent* c, TOperation op) { notices.push_back({c, op}); });
  auto sibling = New<TComponent>(owner.get());
  const void* siblingAddress = sibling.get();
  sibling.reset();
  EXPECT_EQ(notices, (std::vector<TNotice>{{siblingAddress, TOperation::opInsert},
                                           {siblingAddress, TOperation::opRemove}}));

  // Without a handler the notification is only the component's own.
  TComponentNexus quiet(nullptr);
  auto other = New<TComponent>(nullptr);
  quiet.FreeNotification(other.get());
  other.reset();
  EXPECT_FALSE(quiet.GetComponentState().Contains(TComponentStateItem::csFreeNotification));
}
