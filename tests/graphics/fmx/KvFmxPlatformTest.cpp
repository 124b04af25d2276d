/*
 * Checks the font name service and its place in a platform service registry. The service runs its
 * enumerator once, keeps the resulting list and hands out the same list again. A registration
 * object ties the service's entry in the registry to its own lifetime.
 */
#include "graphics/fmx/KvFmxPlatform.h"

#include <gtest/gtest.h>

#include "platform/rtl/StrUtils.h"

namespace kv::gfx::fmx {
namespace {

TEST(KvFmxPlatformTest, FontsAreListedOnceAndCachedWithConsecutiveDuplicatesCollapsed) {
  int runs = 0;
  auto service = NewIntf<TKvPlatformServices>([&runs](const std::function<void(const String&)>& Report) {
    ++runs;
    // The length 9 keeps the embedded null and the text after it in the string, and the service
    // must cut the name there. The three spellings of Arial in a row become one entry, so six
    // reported names give four.
    const String names[] = {u"Arial", u"ARIAL", u"arial", u"Courier", u"Arial", String(u"Mono\0junk", 9)};
    for (const String& f : names) Report(f);
  });
  TStrings* fonts = service->GetFonts();
  ASSERT_EQ(fonts->GetCount(), 4);
  EXPECT_EQ(fonts->Get(0), u"Arial");
  EXPECT_EQ(fonts->Get(1), u"Courier");
  EXPECT_EQ(fonts->Get(2), u"Arial") << "a later repeat is kept";
  EXPECT_EQ(fonts->Get(3), u"Mono");
  EXPECT_EQ(service->GetFonts(), fonts);
  EXPECT_EQ(runs, 1);
}

TEST(KvFmxPlatformTest, TheRegistrationLastsAsLongAsItsOwner) {
  kv::fmx::TPlatformServices registry;
  TIntf<IKvFMXSystemFontsService> found;
  {
    TKvPlatformServiceRegistration registration(registry, NewIntf<TKvPlatformServices>([](const auto&) {}));
    ASSERT_TRUE(registry.SupportsPlatformService(found));
    EXPECT_EQ(found.Get(), registration.Service().Get());
    found = nullptr;
  }
  EXPECT_FALSE(registry.SupportsPlatformService(found));

  // A service someone else registered first stays theirs.
  auto theirs = NewIntf<TKvPlatformServices>([](const auto&) {});
  registry.AddPlatformService(IKvFMXSystemFontsService::IID, TIntf<IInterface>(theirs));
  { TKvPlatformServiceRegistration registration(registry, NewIntf<TKvPlatformServices>([](const auto&) {})); }
  // The second registration has ended by now, and its end must not have removed the entry it did
  // not add.
  ASSERT_TRUE(registry.SupportsPlatformService(found));
  EXPECT_EQ(found.Get(), static_cast<IKvFMXSystemFontsService*>(theirs.Get()));
}

TEST(KvFmxPlatformTest, QuillonRegisteredItsServiceAtLoad) {
  TIntf<IKvFMXSystemFontsService> found;
  ASSERT_TRUE(kv::fmx::TPlatformServices::Current().SupportsPlatformService(found));
  EXPECT_EQ(found.Get(), VelkorinPlatform().Get());
  // The installed families, from fontconfig: a readable list, built once.
  TStrings* fonts = found->GetFonts();
  ASSERT_TRUE(fonts);
  EXPECT_EQ(found->GetFonts(), fonts);
  // Only neighbours are compared, without regard to case, because later repeats are allowed.
  // Starting at 1 lets an empty list pass.
  for (int32_t i = 1; i < fonts->GetCount(); ++i) EXPECT_FALSE(AnsiSameText(fonts->Get(i), fonts->Get(i - 1)));
}

}  // namespace
}  // namespace kv::gfx::fmx
