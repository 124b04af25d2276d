/*
 * Tests a registry that maps interface identifiers to service objects. Two small interfaces and
 * one reference-counted implementation serve as entries; the tests register them, look them up by
 * identifier or by the type of the result variable, and remove them. Reference counts show what
 * the registry holds.
 */
#include "platform/fmx/PlatformServices.h"

#include <gtest/gtest.h>

namespace kv::fmx {
namespace {

struct ITestService : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{0B5E2C1A-3F1D-4C9B-9A55-6D1E2F3A4B5C}");
  virtual int Answer() = 0;
};
struct IOtherService : virtual IInterface {
  // Differs from the identifier of ITestService in the last digit alone, so a lookup must compare
  // the whole value.
  static constexpr TGUID IID = TGUID::Parse("{0B5E2C1A-3F1D-4C9B-9A55-6D1E2F3A4B5D}");
};

class TTestService : public TInterfacedObject, public ITestService {
  KV_CLASS(TTestService, TInterfacedObject)
  KV_INTERFACES(TInterfacedObject, ITestService)
 public:
  explicit TTestService(int A) : FAnswer(A) {}
  int Answer() override { return FAnswer; }

 private:
  int FAnswer;
};

TEST(FmxPlatformServices, LookUpByIdentifierValue) {
  TPlatformServices reg;
  TIntf<ITestService> first = NewIntf<TTestService>(42);
  reg.AddPlatformService(ITestService::IID, first);
  // A second registration under the same identifier is ignored.
  reg.AddPlatformService(ITestService::IID, NewIntf<TTestService>(7));

  // Found by an identifier parsed separately: the value is the key, not the object.
  constexpr TGUID sameValue = TGUID::Parse("{0b5e2c1a-3f1d-4c9b-9a55-6d1e2f3a4b5c}");
  TIntf<IInterface> raw;
  ASSERT_TRUE(reg.SupportsPlatformService(sameValue, raw));
  TIntf<ITestService> typed;
  ASSERT_TRUE(reg.SupportsPlatformService(typed));
  EXPECT_EQ(typed->Answer(), 42);
  // The same pointer and the answer 42 show that the first registration stayed in place.
  EXPECT_EQ(typed.Get(), first.Get());

  TIntf<IOtherService> other;
  EXPECT_FALSE(reg.SupportsPlatformService(other));
  // A failed lookup leaves the result variable empty.
  EXPECT_FALSE(other);

  reg.RemovePlatformService(ITestService::IID);
  EXPECT_FALSE(reg.GetPlatformService(ITestService::IID));
  reg.RemovePlatformService(ITestService::IID);  // nothing to remove
}

TEST(FmxPlatformServices, HoldsOneReferencePerService) {
  TPlatformServices reg;
  TIntf<ITestService> s = NewIntf<TTestService>(1);
  // A plain pointer adds no reference, so it can watch the count without changing it.
  auto* obj = dynamic_cast<TTestService*>(s.Get());
  reg.AddPlatformService(ITestService::IID, s);
  // One reference is held by s and one by the registry; removal drops the count back to 1.
  EXPECT_EQ(obj->RefCount(), 2);
  reg.RemovePlatformService(ITestService::IID);
  EXPECT_EQ(obj->RefCount(), 1);
  // After registering null, a lookup finds nothing, as if the identifier were not registered.
  reg.AddPlatformService(IOtherService::IID, nullptr);
  EXPECT_FALSE(reg.GetPlatformService(IOtherService::IID));
}

TEST(FmxPlatformServices, CurrentIsOneRegistry) {
  // Repeated calls must return the same object, or services registered through one call would be
  // missing in the next.
  EXPECT_EQ(&TPlatformServices::Current(), &TPlatformServices::Current());
}

}  // namespace
}  // namespace kv::fmx
