#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "tests/evolution/GATestKit.h"
#include "platform/rtl/Random.h"

using namespace gatest;

namespace {

// A bit-by-bit reference of a string of Size bits, set where Pattern says.
String Pattern(Integer Size, bool (*Set)(Integer)) {
  String s;
  for (Integer i = 0; i < Size; ++i) s.push_back(Set(i) ? u'1' : u'0');
  return s;
}

// An algorithm with one individual whose fitness is counted, to see the operators mark it.
struct TMarked {
  std::unique_ptr<TTestAlgorithm> Algorithm = NewAlgorithm();
  int Evaluations = 0;
  TKvGAIndividual* Individual = nullptr;

  explicit TMarked(Integer Size) {
    Algorithm->SetGeneSize(Size);
    Algorithm->SetOnEvaluateFitness([this](TObject*, TKvIndividual*, TGAFitness& f) {
      ++Evaluations;
      f = 0;
    });
    Individual = Algorithm->GetPopulation()->Add();
    Individual->GetFitness();
  }
  TKvGABits* Bits() const { return Individual->GetBits(); }
  bool Marked() const { return Individual->GetNeedFitness(); }
};

}  // namespace

TEST(GABits, CrossOverWithinOneWord) {
  TKvGABits ones, zeros, child;
  SetText(&ones, u"11111111");
  SetText(&zeros, u"00000000");
  const struct { Integer CrossBit; const char16_t* Expected; } cases[] = {
      {2, u"11100000"}, {0, u"10000000"}, {7, u"11111111"}, {100, u"11111111"}, {-1, u"00000000"}};
  for (const auto& c : cases) {
    SetText(&child, u"01010101");
    EXPECT_EQ(child.CrossOver(&ones, &zeros, c.CrossBit), &child);
    EXPECT_EQ(Text(&child), c.Expected) << c.CrossBit;
  }
  // A longer child keeps the bits past its shorter sources.
  SetText(&child, u"0000000011");
  child.CrossOver(&ones, &zeros, 3);
  EXPECT_EQ(Text(&child), u"1111000011");
  // Bits that the first source does not reach keep their values up to the crossover bit.
  TKvGABits shortOnes;
  SetText(&shortOnes, u"111");
  SetText(&child, u"0101010101");
  child.CrossOver(&shortOnes, &zeros, 5);
  EXPECT_EQ(Text(&child), u"1111010001");
  // The sources may be the child itself.
  SetText(&child, u"1100");
  child.CrossOver(&child, &zeros, 1);
  EXPECT_EQ(Text(&child), u"1100");
}

TEST(GABits, CrossOverAcrossWords) {
  TKvGABits first, second, child;
  const auto a = [](Integer i) { return i % 3 == 0; };
  const auto b = [](Integer i) { return i % 5 != 1; };
  SetText(&first, Pattern(200, a));
  SetText(&second, Pattern(200, b));
  for (Integer bit : {0, 62, 63, 64, 65, 127, 128, 150, 198, 199}) {
    SetText(&child, Pattern(200, [](Integer) { return false; }));
    child.CrossOver(&first, &second, bit);
    String expected;
    for (Integer i = 0; i < 200; ++i) expected.push_back((i <= bit ? a(i) : b(i)) ? u'1' : u'0');
    EXPECT_EQ(Text(&child), expected) << bit;
  }
}

TEST(GABits, CrossOverDrawsTheBitFromTheFirstSource) {
  TKvGABits ones, zeros, child;
  SetText(&ones, u"111111");
  SetText(&zeros, u"0000000000");
  SetText(&child, u"0000000000");
  TScriptedRandom script{4};  // Random(6): the first source's size
  TRandomScope scope(script);
  child.CrossOver(&ones, &zeros);
  EXPECT_EQ(Text(&child), u"1111100000");
  EXPECT_EQ(script.Remaining(), 0u);
}

TEST(GABits, Invert) {
  TKvGABits bits;
  const struct { Integer Size, Offset, Len; const char16_t* Expected; } cases[] = {
      {8, 3, 2, u"00011100"}, {8, 6, 5, u"00000011"}, {8, 0, 0, u"10000000"},
      {8, -3, 4, u"11000000"}, {8, 9, 2, u"00000000"}, {8, 2, -4, u"00000000"}};
  for (const auto& c : cases) {
    SetText(&bits, Pattern(c.Size, [](Integer) { return false; }));
    bits.Invert(c.Offset, c.Len);
    EXPECT_EQ(Text(&bits), c.Expected) << c.Offset << "," << c.Len;
  }
  // Across words.
  SetText(&bits, Pattern(300, [](Integer i) { return i % 2 == 0; }));
  bits.Invert(60, 140);
  EXPECT_EQ(Text(&bits), Pattern(300, [](Integer i) { return (i % 2 == 0) != (i >= 60 && i <= 200); }));
}

TEST(GABits, InvertDrawsPositionThenLength) {
  TKvGABits bits;
  SetText(&bits, u"0000000000");
  {
    TScriptedRandom script{6, 2};  // position from 0..9, length from 0..3
    TRandomScope scope(script);
    bits.Invert(-1, -1);
    EXPECT_EQ(script.Remaining(), 0u);
  }
  EXPECT_EQ(Text(&bits), u"0000001110");
  // One bit: always flipped. No bits: nothing, and no draw.
  SetText(&bits, u"0");
  {
    TScriptedRandom script{0, 0};
    TRandomScope scope(script);
    bits.Invert(-1, -1);
    EXPECT_EQ(Text(&bits), u"1");
    bits.SetSize(0);
    TScriptedRandom none;
    TRandomScope noDraws(none);
    bits.Invert(-1, -1);
    EXPECT_EQ(bits.GetSize(), 0);
  }
}

TEST(GABits, MutateTakesOneDrawPerBitInOrder) {
  TKvGABits bits;
  SetText(&bits, u"00110");
  TScriptedRandom script{0.05, 0.5, 0.09, 0.99, 0.0};
  TRandomScope scope(script);
  EXPECT_TRUE(bits.Mutate(0.1));
  EXPECT_EQ(Text(&bits), u"10011");
  EXPECT_EQ(script.Remaining(), 0u);
}

TEST(GABits, MutateEdgesAndMarking) {
  for (Integer size : {0, 1, 64, 1000, 2100}) {
    TMarked m(size);
    SetRandSeed(7);
    EXPECT_FALSE(m.Bits()->Mutate(0)) << size;
    EXPECT_EQ(m.Bits()->NumberOfOnes(), 0);
    // Marked even though nothing changed: the next read evaluates again.
    EXPECT_TRUE(m.Marked());
    m.Individual->GetFitness();
    EXPECT_EQ(m.Evaluations, 2);
    EXPECT_EQ(m.Bits()->Mutate(1), size > 0);
    EXPECT_EQ(m.Bits()->NumberOfOnes(), size);
    EXPECT_EQ(m.Bits()->GetSize(), size);
  }
}

TEST(GABits, MutateFlipsAboutTheProbability) {
  TKvGABits bits;
  bits.SetSize(100000);
  SetRandSeed(2024);
  bits.Mutate(0.25);
  // A fixed seed: the count is fixed, and must lie near 25,000 (some 4 standard deviations).
  EXPECT_NEAR(bits.NumberOfOnes(), 25000, 550);
  bits.Clear();
  bits.Mutate(0.001);
  EXPECT_NEAR(bits.NumberOfOnes(), 100, 40);
  // The same seed gives the same flips.
  TKvGABits again;
  again.SetSize(100000);
  SetRandSeed(2024);
  again.Mutate(0.25);
  bits.Clear();
  SetRandSeed(2024);
  bits.Mutate(0.25);
  EXPECT_TRUE(bits.SameBits(&again));
}

TEST(GABits, DrawBelowMasks) {
  TRandomGenerator generator(99);
  UInt64 mask[3];
  generator.DrawBelow(1.0, mask, 130);
  EXPECT_EQ(mask[0], ~UInt64{0});
  EXPECT_EQ(mask[2], UInt64{3});  // the bits past 130 are clear
  generator.DrawBelow(0.0, mask, 130);
  EXPECT_EQ(mask[0] | mask[1] | mask[2], UInt64{0});
  generator.DrawBelow(0.5, mask, 5);
  EXPECT_EQ(mask[0] >> 5, UInt64{0});
  // Probabilities that fall between the steps of the first byte of a draw, and their counts.
  for (double p : {0.001, 1.0 / 256, 0.3, 0.999}) {
    long ones = 0;
    for (int i = 0; i < 2000; ++i) {
      generator.DrawBelow(p, mask, 128);
      ones += std::popcount(mask[0]) + std::popcount(mask[1]);
    }
    const double n = 2000.0 * 128;
    EXPECT_NEAR(ones / n, p, 5 * std::sqrt(p * (1 - p) / n) + 1e-9) << p;
  }
}

TEST(GABits, RandomizeChoosesEachBit) {
  TMarked m(4);
  {
    TScriptedRandom script{0.7, 0.2, 0.5, 0.4999};
    TRandomScope scope(script);
    m.Bits()->Randomize();
  }
  EXPECT_EQ(Text(m.Bits()), u"0101");
  EXPECT_TRUE(m.Marked());
  m.Bits()->Clear();
  EXPECT_EQ(Text(m.Bits()), u"0000");
}

TEST(GABits, HashAndSameBits) {
  TKvGABits a, b, c;
  SetText(&a, Pattern(130, [](Integer i) { return i % 7 == 0; }));
  b.Assign(&a);
  EXPECT_TRUE(a.SameBits(&b));
  EXPECT_EQ(a.Hash(), b.Hash());
  b.SetBit(129, false);
  b.SetBit(128, true);
  EXPECT_FALSE(a.SameBits(&b));
  EXPECT_NE(a.Hash(), b.Hash());
  // The same words over another size are another chromosome.
  SetText(&c, Pattern(131, [](Integer i) { return i % 7 == 0; }));
  EXPECT_FALSE(a.SameBits(&c));
  EXPECT_NE(a.Hash(), c.Hash());
}

TEST(GABitsLimits, OperatorsOnAChromosomeOfTheLargestIntegerStayInside) {
  // The mutation loop (as the randomisation loop) counted bits in 32 bits and wrapped past the
  // end.
  TKvGABits bits;
  const Integer size = std::numeric_limits<Integer>::max();
  bits.SetSize(size);
  // Probabilities 0 and 1 need no draws: the loops themselves are what is tested.
  EXPECT_FALSE(bits.Mutate(0));
  EXPECT_EQ(bits.NumberOfOnes(), 0);
  bits.SetBit(size - 1, true);
  EXPECT_TRUE(bits.Mutate(1));
  EXPECT_EQ(bits.NumberOfOnes(), size - 1);
  EXPECT_FALSE(bits.GetBit(size - 1));
  EXPECT_EQ(bits.GetSize(), size);
}

// A genotype whose only gene has no bits breeds chromosomes of no bits: every child is copied
// and crossed from parents that have no words, on both roads, without touching memory.
TEST(GABits, ChromosomesOfNoBitsBreedOnBothRoads) {
  for (const bool parallel : {false, true}) {
    SCOPED_TRACE(parallel ? "parallel" : "serial");
    TRandomGenerator g(7);
    TRandomScope scope(g);
    auto ga = NewAlgorithm();
    AddGenes(ga->GetGenes(), {0});
    ga->SetCrossoverMethod(TGACrossoverMethod::cmBitBoundary);
    ga->SetCrossoverProbability(1);
    ga->SetInitialPopulation(6);
    ga->SetOnEvaluateFitness([](TObject*, TKvIndividual*, TGAFitness& f) { f = 1; });
    EXPECT_EQ(parallel ? ga->ParallelEvolve(3) : ga->Evolve(3), 3);
    ASSERT_EQ(ga->GetPopulation()->GetCount(), 6);
    for (Integer i = 0; i < 6; ++i) EXPECT_EQ(ga->GetPopulation()->GetItem(i)->GetBits()->GetSize(), 0);
  }
}
