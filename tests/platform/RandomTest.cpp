#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Random.h"

using namespace kv;

namespace {
std::vector<double> Draws(UInt64 seed, int n) {
  TRandomGenerator g(seed);
  TRandomScope scope(g);
  std::vector<double> out;
  for (int i = 0; i < n; ++i) out.push_back(Random());
  return out;
}
}  // namespace

TEST(Random, SeedFixesTheSequence) {
  EXPECT_EQ(Draws(42, 50), Draws(42, 50));
  EXPECT_NE(Draws(42, 50), Draws(43, 50));
  for (double r : Draws(7, 10000)) {
    EXPECT_GE(r, 0.0);
    EXPECT_LT(r, 1.0);
  }
  // The facade's seed reseeds the thread's default generator.
  SetRandSeed(99);
  EXPECT_EQ(GetRandSeed(), 99u);
  const double a = Random();
  const Integer b = Random(1000);
  SetRandSeed(99);
  EXPECT_EQ(Random(), a);
  EXPECT_EQ(Random(1000), b);
  Randomize();
  EXPECT_NE(GetRandSeed(), 99u);
}

TEST(Random, IntegerDrawsAreInRangeAndUnbiased) {
  TRandomGenerator g(1);
  TRandomScope scope(g);
  // A range that is not a power of two shows a modulo or a high-bit bias.
  std::array<int, 3> counts{};
  const int n = 300000;
  for (int i = 0; i < n; ++i) {
    const Integer k = Random(3);
    ASSERT_GE(k, 0);
    ASSERT_LT(k, 3);
    ++counts[k];
  }
  for (int c : counts) EXPECT_NEAR(c, n / 3, n / 100);
  // The largest range works too.
  for (int i = 0; i < 1000; ++i) {
    const Integer k = Random(2147483647);
    EXPECT_GE(k, 0);
  }
}

TEST(Random, EmptyRangeGivesZeroWithoutADraw) {
  TScriptedRandom script;  // any draw would raise
  TRandomScope scope(script);
  EXPECT_EQ(Random(0), 0);
  EXPECT_EQ(Random(-5), 0);
  EXPECT_EQ(script.Used(), 0u);
}

TEST(Random, ScriptedSourcePinsDrawsAndCatchesSurprises) {
  TScriptedRandom script{0.25, 3, 0.5};
  script.Int(1);
  {
    TRandomScope scope(script);
    EXPECT_EQ(Random(), 0.25);
    EXPECT_EQ(Random(5), 3);
    EXPECT_EQ(Random(10), 5);  // a real answers an integer draw as Trunc(r * N)
    EXPECT_EQ(script.Remaining(), 1u);
    EXPECT_THROW(Random(), EInvalidOperation);  // an integer entry cannot answer a real draw
    EXPECT_THROW(Random(), EInvalidOperation);  // exhausted
  }
  TScriptedRandom outOfRange{4};
  TRandomScope scope(outOfRange);
  EXPECT_THROW(Random(4), EInvalidOperation);
}

TEST(Random, ScopesNestAndRestore) {
  TScriptedRandom outer{0.1, 0.3};
  TScriptedRandom inner{0.2};
  TRandomScope a(outer);
  EXPECT_EQ(Random(), 0.1);
  {
    TRandomScope b(inner);
    EXPECT_EQ(&CurrentRandom(), &inner);
    EXPECT_EQ(Random(), 0.2);
  }
  EXPECT_EQ(&CurrentRandom(), &outer);
  EXPECT_EQ(Random(), 0.3);
}
