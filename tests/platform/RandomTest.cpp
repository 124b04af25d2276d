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
  // A generator installed as such, with a scripted source over it and then none.
  TRandomGenerator generator(5), reference(5);
  {
    TRandomScope g(generator);
    EXPECT_EQ(Random(), reference.NextReal());
    {
      TScriptedRandom script{0.25, 3};
      TRandomScope s(script);
      EXPECT_EQ(&CurrentRandom(), &script);
      EXPECT_EQ(Random(), 0.25);
      EXPECT_EQ(Random(10), 3);
    }
    EXPECT_EQ(&CurrentRandom(), &generator);
    EXPECT_EQ(Random(100), reference.NextInt(100));
  }
  EXPECT_EQ(&CurrentRandom(), &outer);
  EXPECT_THROW(Random(), EInvalidOperation);  // the outer script is used up
}

namespace {
UInt64 SplitMixStep(UInt64& x) {
  UInt64 z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

UInt64 XoshiroStep(UInt64 (&s)[4]) {
  auto rotl = [](UInt64 v, int k) { return (v << k) | (v >> (64 - k)); };
  const UInt64 out = rotl(s[1] * 5, 7) * 9;
  const UInt64 t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = rotl(s[3], 45);
  return out;
}
}  // namespace

// The bulk draws rebuilt from their scheme, whichever instructions the processor runs them
// with: four streams seeded by sixteen SplitMix64 steps from the generator's next output
// (word k of stream l is step 4 k + l), a spare round before every fourth word, then two rounds
// per word. At P = 1/2 a bit is set exactly when its byte is below 128; at P = 0.3 (bytes
// below 76.8 of 256) a byte of 76 is settled by 53 more bits: the word's spare output for its
// first such bit, the generator's own next outputs for the others.
TEST(Random, BulkDrawsFollowTheirScheme) {
  for (const double p : {0.5, 0.3})
    for (UInt64 seed : {UInt64{0}, UInt64{7}, UInt64{0xDEADBEEF}}) {
      TRandomGenerator reference(seed);
      UInt64 x = reference.Next();
      UInt64 streams[4][4];  // streams[l] is the state of stream l
      for (int k = 0; k < 4; ++k)
        for (int l = 0; l < 4; ++l) streams[l][k] = SplitMixStep(x);
      TRandomGenerator generator(seed);
      constexpr int kWords = 40;
      UInt64 mask[kWords];
      generator.DrawBelow(p, mask, kWords * 64);
      const auto threshold = static_cast<unsigned>(p * 256);
      const double fraction = (p * 256 - threshold) * 0x1.0p53;
      UInt64 spare[kWords + 3];
      int boundaries = 0;
      for (int w = 0; w < kWords; ++w) {
        if (w % 4 == 0)
          for (int l = 0; l < 4; ++l) spare[w + l] = XoshiroStep(streams[l]);
        UInt64 expected = 0;
        bool first = true;
        for (int round = 0; round < 2; ++round)
          for (int l = 0; l < 4; ++l) {
            const UInt64 out = XoshiroStep(streams[l]);
            for (int k = 0; k < 8; ++k) {
              const unsigned h = (out >> (8 * k)) & 0xFF;
              bool set = h < threshold;
              if (h == threshold) {
                ++boundaries;
                const UInt64 f = (first ? spare[w] : reference.Next()) >> 11;
                first = false;
                set = static_cast<double>(f) < fraction;
              }
              if (set) expected |= UInt64{1} << (32 * round + 8 * l + k);
            }
          }
        EXPECT_EQ(mask[w], expected) << "p " << p << ", seed " << seed << ", word " << w;
      }
      if (p != 0.5) {
        EXPECT_GT(boundaries, 0) << "the test saw no boundary byte";
      }
    }
}
