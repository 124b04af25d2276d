#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/rtl/Generics.h"

using namespace kv;

namespace {
enum class TColour { Red, Green };

template <class T>
void ExpectEqualValuesHashEqually(const T& a, const T& b) {
  EXPECT_TRUE(DefaultEquals(a, b));
  EXPECT_EQ(DefaultHash(a), DefaultHash(b));
  auto c = TEqualityComparer<T>::Default();
  EXPECT_TRUE(c->Equals(a, b));
  EXPECT_EQ(c->GetHashCode(a), c->GetHashCode(b));
}
}  // namespace

TEST(Generics, DefaultComparersAreConsistent) {
  ExpectEqualValuesHashEqually<String>(u"abc", String(u"ab") + u"c");
  ExpectEqualValuesHashEqually<int32_t>(7, 7);
  ExpectEqualValuesHashEqually<TColour>(TColour::Green, TColour::Green);
  // Floats: +0 equals -0, and a NaN equals every NaN, so a NaN key can be found again.
  ExpectEqualValuesHashEqually<double>(0.0, -0.0);
  ExpectEqualValuesHashEqually<double>(std::numeric_limits<double>::quiet_NaN(), -std::nan("1"));
  ExpectEqualValuesHashEqually<float>(std::nanf(""), std::nanf("2"));
  EXPECT_FALSE(DefaultEquals(1.0, std::nan("")));

  TIntf<IInterface> x = TIntf<IInterface>(NewIntf<TInterfacedObject>());
  TIntf<IInterface> y = x;
  ExpectEqualValuesHashEqually(x, y);
  EXPECT_FALSE(DefaultEquals(x, TIntf<IInterface>(NewIntf<TInterfacedObject>())));

  // Character pointers are identities, not texts.
  const char16_t a[] = u"same", b[] = u"same";
  EXPECT_FALSE(DefaultEquals<const char16_t*>(a, b));
}

TEST(Generics, HashSpreadsStridedKeysOverLowBits) {
  // Keys 0, 1024, 2048, ... (and aligned addresses) must not share their low hash bits, or a
  // power-of-two table would put them all in one slot.
  bool seen[64] = {};
  int distinct = 0;
  for (int64_t k = 0; k < 64; ++k) {
    const int slot = DefaultHash<int64_t>(k * 1024) & 63;
    if (!seen[slot]) ++distinct;
    seen[slot] = true;
  }
  EXPECT_GT(distinct, 32);
}

TEST(Generics, ConstructedComparerAnswersItsInterface) {
  auto c = TEqualityComparer<int32_t>::Construct([](const int32_t& a, const int32_t& b) { return a % 10 == b % 10; },
                                                 [](const int32_t& v) { return v % 10; });
  EXPECT_TRUE(c->Equals(3, 13));
  EXPECT_EQ(c->GetHashCode(13), 3);
  TIntf<IEqualityComparer<int32_t>> again;
  EXPECT_TRUE(Supports(c.Get(), again));
  EXPECT_EQ(again.Get(), c.Get());
}
