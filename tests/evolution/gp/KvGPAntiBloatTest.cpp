#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <map>
#include <mutex>
#include <set>

#include "tests/evolution/GPOperatorKit.h"
#include "evolution/gp/KvGPAntiBloat.h"
#include "platform/rtl/Random.h"

using namespace kv;
using namespace kvtest;
using enum TGPGeneticInstruction;
using enum TGPBloatStrategy;
using TDraw = TScriptedRandom::TDraw;

namespace {

struct GPAntiBloatFixture : GPOperatorFixture {
  // Counted from every thread a parallel generation evaluates on.
  std::atomic<int> FitnessCalls = 0;
  void SetUp() override {
    GPOperatorFixture::SetUp();
    // The fitness is the program size.
    gp->SetOnEvaluateFitness([this](TObject*, TKvIndividual* Item, TGAFitness& F) {
      ++FitnessCalls;
      F = static_cast<TKvGPIndividual<TGAFloat>*>(Item)->GetDNA()->Size();
    });
  }
  // u applied Count times to a: size Count + 1, depth Count.
  static String Chain(Integer Count) {
    String text;
    for (Integer i = 0; i < Count; ++i) text += u"(u ";
    text += u"a";
    for (Integer i = 0; i < Count; ++i) text += u")";
    return text;
  }
};

}  // namespace

TEST_F(GPAntiBloatFixture, SizeAndDepthLimitsRevertToTheParentOnlyWhenAnOperatorWasApplied) {
  const struct {
    TGPBloatStrategy Strategy;
    Integer Over, AtLimit;  // chain lengths above and at the limit 10
  } cases[] = {{bsSizeLimit, 10, 9}, {bsDepthLimit, 11, 10}};
  for (const auto& c : cases) {
    gp->SetBloatStrategy(c.Strategy);
    TOpGP::TInd* parent = Individual(*gp, u"(f a b)");
    TOpGP::TInd* child = Individual(*gp, Chain(c.Over));
    gp->DoAntiBloating(parent, nullptr, child, false);
    EXPECT_EQ(Text(child), Chain(c.Over));
    gp->DoAntiBloating(parent, nullptr, child, true);
    EXPECT_EQ(Text(child), u"(f a b)");
    EXPECT_EQ(child->GetFitness(), 3);
    ExpectConsistent(child);
    TOpGP::TInd* atLimit = Individual(*gp, Chain(c.AtLimit));
    gp->DoAntiBloating(parent, nullptr, atLimit, true);
    EXPECT_EQ(Text(atLimit), Chain(c.AtLimit));
  }
  // Through reproduction: child 2 reverts to Parent2. Crossover of two chains always applies.
  gp->SetBloatStrategy(bsSizeLimit);
  gp->SetCrossoverProbability(1);
  gp->SetMutationProbability(0);
  gp->SetInversionProbability(0);
  TOpGP::TInd* parent1 = Individual(*gp, Chain(12));
  TOpGP::TInd* parent2 = Individual(*gp, Chain(14));
  TOpGP::TInd* child1 = Individual(*gp, u"a");
  TOpGP::TInd* child2 = Individual(*gp, u"a");
  TRandomGenerator generator(3);
  TRandomScope scope(generator);
  EXPECT_TRUE(gp->DoReproduce(parent1, parent2, child1, child2));
  EXPECT_EQ(Text(child1), Chain(12));
  EXPECT_EQ(Text(child2), Chain(14));
  // Without any operator the over-limit copies stay.
  gp->SetOperations({});
  TOpGP::TInd* single = Individual(*gp, u"a");
  EXPECT_FALSE(gp->DoReproduce(parent2, parent1, single));
  EXPECT_EQ(Text(single), Chain(14));
}

// One shrink or hoist mutation per child over the limit, applied or not; the child may stay
// over the limit. At the limit nothing happens (and nothing is drawn).
TEST_F(GPAntiBloatFixture, ShrinkAndHoistApplyOneMutationToAChildOverTheLimit) {
  const struct {
    TGPBloatStrategy Strategy;
    Integer AtLimit;
    std::vector<TDraw> Draws;
    String After;
  } cases[] = {
      // The leaf at index 39 shrinks to b: still size 40.
      {bsShrinkSize, 9, {TDraw(39), 0.95, TDraw(1)}, Chain(39).replace(Chain(39).find(u'a'), 1, u"b")},
      {bsShrinkDepth, 10, {TDraw(39), 0.95, TDraw(1)}, Chain(39).replace(Chain(39).find(u'a'), 1, u"b")},
      // The u at index 30 is hoisted: size 10.
      {bsHoistSize, 9, {TDraw(30), 0.5}, Chain(9)},
      {bsHoistDepth, 10, {TDraw(30), 0.5}, Chain(9)},
  };
  for (const auto& c : cases) {
    gp->SetBloatStrategy(c.Strategy);
    TOpGP::TInd* parent = Individual(*gp, u"a");
    TOpGP::TInd* child = Individual(*gp, Chain(39));
    TScriptedRandom script;
    for (const TDraw& d : c.Draws) d.IsReal ? script.Real(d.Real) : script.Int(d.Int);
    TRandomScope scope(script);
    gp->DoAntiBloating(parent, nullptr, child, false);
    EXPECT_EQ(script.Remaining(), 0u);
    EXPECT_EQ(Text(child), c.After);
    ExpectConsistent(child);
    TOpGP::TInd* atLimit = Individual(*gp, Chain(c.AtLimit));
    gp->DoAntiBloating(parent, nullptr, atLimit, true);
    EXPECT_EQ(Text(atLimit), Chain(c.AtLimit));
  }
}

TEST_F(GPAntiBloatFixture, TarpeianAndUnfitStrategiesPenaliseWithoutCallingTheHandler) {
  // Sizes 1, 3, 5 (average 3) and depths 0, 1, 2 (average 1).
  TOpGP::TInd* small = Individual(*gp, u"a");
  TOpGP::TInd* middle = Individual(*gp, u"(f a b)");
  TOpGP::TInd* large = Individual(*gp, u"(f (f a b) c)");
  const TGAFitness unfit = gp->UnfitFitness();
  const struct {
    TGPBloatStrategy Strategy;
    TOpGP::TInd* Item;
    double Probability;
    std::vector<double> Draws;
    bool Penalised;
  } cases[] = {
      {bsTarpeianSize, large, 0.3, {0.2}, true},   {bsTarpeianSize, large, 0.3, {0.3}, false},
      {bsTarpeianSize, middle, 1.0, {}, false},    {bsTarpeianSize, large, 0.0, {0.0}, false},
      {bsTarpeianDepth, large, 0.3, {0.29}, true}, {bsTarpeianDepth, middle, 1.0, {}, false},
      {bsTarpeianDepth, small, 1.0, {}, false},    {bsNone, large, 1.0, {}, false},
  };
  for (const auto& c : cases) {
    gp->SetBloatStrategy(c.Strategy);
    gp->SetTarpeianProbability(c.Probability);
    TScriptedRandom script;
    for (const double d : c.Draws) script.Real(d);
    TRandomScope scope(script);
    FitnessCalls = 0;
    const TGAFitness f = gp->EvaluateFitness(c.Item, false);
    EXPECT_EQ(script.Remaining(), 0u);
    EXPECT_EQ(f, c.Penalised ? unfit : c.Item->GetDNA()->Size());
    EXPECT_EQ(FitnessCalls, c.Penalised ? 0 : 1);
  }
  EXPECT_EQ(gp->GetAvgProgramSize(), 3.0f);

  // Unfit: size 11 (depth 11) is penalised with the limit 10, size 10 (depth 10) is not.
  gp->GetPopulation()->Clear();
  const struct {
    TGPBloatStrategy Strategy;
    Integer Chain;
    bool Penalised;
  } limits[] = {{bsUnfitSize, 10, true}, {bsUnfitSize, 9, false}, {bsUnfitDepth, 11, true}, {bsUnfitDepth, 10, false}};
  for (const auto& c : limits) {
    gp->SetBloatStrategy(c.Strategy);
    TOpGP::TInd* item = Individual(*gp, Chain(c.Chain));
    FitnessCalls = 0;
    EXPECT_EQ(item->GetFitness(), c.Penalised ? unfit : c.Chain + 1);
    EXPECT_EQ(FitnessCalls, c.Penalised ? 0 : 1);
    // The weighted road is not penalised.
    EXPECT_EQ(gp->EvaluateFitness(item, true), item->GetFitness());
  }
  gp->SetBloatStrategy(bsUnfitSize);
  gp->SetFitnessMethod(TGAFitnessMethod::fmMaximize);
  EXPECT_EQ(gp->EvaluateFitness(gp->GetPopulation()->GetItem(0), false), gp->UnfitFitness());
}

TEST_F(GPAntiBloatFixture, ParsimonyPressureWorsensTheWeightedFitness) {
  // Fitness 5 (the size) and depth 2, coefficient 2: the penalty is 10 by size, 4 by depth.
  TOpGP::TInd* item = Individual(*gp, u"(f (f a b) c)");
  gp->SetParsimonyCoefficient(2);
  using enum TGAFitnessMethod;
  const struct {
    TGPBloatStrategy Strategy;
    TGAFitnessMethod Method;
    TGAFitness Weighted;
  } cases[] = {
      {bsSizeParsimonyPressure, fmWeightedMaximize, -5},
      {bsSizeParsimonyPressure, fmWeightedMinimize, 15},
      {bsSizeParsimonyPressure, fmMinimize, 15},
      {bsCovariantSizeParsimonyPressure, fmMaximize, -5},
      {bsDepthParsimonyPressure, fmWeightedMaximize, 1},
      {bsCovariantDepthParsimonyPressure, fmWeightedMinimize, 9},
      {bsNone, fmWeightedMinimize, 5},
      {bsLexicographicParsimonyPressure, fmWeightedMaximize, 5},
  };
  for (const auto& c : cases) {
    gp->SetBloatStrategy(c.Strategy);
    gp->SetFitnessMethod(c.Method);
    EXPECT_EQ(gp->DoEvaluateWeightedFitness(item), c.Weighted);
  }
  // The example: coefficient 1, fitness 10, size 5.
  gp->SetParsimonyCoefficient(1);
  gp->SetBloatStrategy(bsSizeParsimonyPressure);
  gp->SetOnEvaluateFitness([](TObject*, TKvIndividual*, TGAFitness& F) { F = 10; });
  item->Modified();
  gp->SetFitnessMethod(fmWeightedMaximize);
  EXPECT_EQ(item->GetWeightedFitness(), 5);
  gp->SetFitnessMethod(fmWeightedMinimize);
  EXPECT_EQ(item->GetWeightedFitness(), 15);
  // A weighted-fitness handler decides alone, starting from 0.
  gp->SetOnEvaluateWeightedFitness([](TObject*, TKvIndividual*, TGAFitness& F) { F += 7; });
  EXPECT_EQ(item->GetWeightedFitness(), 7);
}

TEST_F(GPAntiBloatFixture, CovariantParsimonyRecomputesTheCoefficientEveryGeneration) {
  EXPECT_EQ(CovariantParsimonyCoefficient(std::vector<double>{1, 2, 3}, std::vector<double>{2, 4, 6}), 2);
  EXPECT_EQ(CovariantParsimonyCoefficient(std::vector<double>{4, 4, 4}, std::vector<double>{2, 4, 6}), 0);
  EXPECT_EQ(CovariantParsimonyCoefficient(std::vector<double>{4}, std::vector<double>{2}), 0);
  // Sizes 1, 2, 3 with fitness twice the size: the coefficient 2 then weighs the statistics.
  gp->SetOnEvaluateFitness([](TObject*, TKvIndividual* Item, TGAFitness& F) {
    F = 2.0 * static_cast<TKvGPIndividual<TGAFloat>*>(Item)->GetDNA()->Size();
  });
  Individual(*gp, u"a");
  Individual(*gp, u"(u a)");
  Individual(*gp, u"(u (u a))");
  gp->SetFitnessMethod(TGAFitnessMethod::fmWeightedMinimize);
  gp->SetBloatStrategy(bsCovariantSizeParsimonyPressure);
  gp->EvaluateFitness();
  EXPECT_EQ(gp->GetParsimonyCoefficient(), 2);
  EXPECT_EQ(gp->GetMinWeightedFitness(), 4);
  EXPECT_EQ(gp->GetMaxWeightedFitness(), 12);
  // Depths 0, 1, 2 against fitnesses 2, 4, 6: also 2. Equal depths give 0.
  gp->SetParsimonyCoefficient(9);
  gp->SetBloatStrategy(bsCovariantDepthParsimonyPressure);
  gp->EvaluateFitness();
  EXPECT_EQ(gp->GetParsimonyCoefficient(), 2);
  gp->GetPopulation()->Clear();
  Individual(*gp, u"(u a)");
  Individual(*gp, u"(f a b)");
  gp->EvaluateFitness();
  EXPECT_EQ(gp->GetParsimonyCoefficient(), 0);
  // Other strategies keep what the application set.
  gp->SetParsimonyCoefficient(9);
  gp->SetBloatStrategy(bsSizeParsimonyPressure);
  gp->EvaluateFitness();
  EXPECT_EQ(gp->GetParsimonyCoefficient(), 9);
}

TEST_F(GPAntiBloatFixture, LexicographicTournamentPrefersTheSmallerOfEqualFitness) {
  gp->SetOnEvaluateFitness([](TObject*, TKvIndividual* Item, TGAFitness& F) {
    F = static_cast<TKvGPIndividual<TGAFloat>*>(Item)->GetName() == u"best" ? 1 : 5;
  });
  TOpGP::TInd* seven = Individual(*gp, u"(f (f a b) (f a b))");
  TOpGP::TInd* five = Individual(*gp, u"(f (f a b) c)");
  TOpGP::TInd* otherFive = Individual(*gp, u"(f a (f b c))");
  TOpGP::TInd* best = Individual(*gp, Chain(20));
  best->SetName(u"best");
  gp->SetTournamentField(2);
  const struct {
    TGPBloatStrategy Strategy;
    Integer First, Second;
    TOpGP::TInd* Winner;
  } cases[] = {
      {bsLexicographicParsimonyPressure, 0, 1, five},
      {bsLexicographicParsimonyPressure, 1, 0, five},
      {bsLexicographicParsimonyPressure, 1, 2, five},       // a tie in size keeps the first
      {bsLexicographicParsimonyPressure, 2, 1, otherFive},
      {bsLexicographicParsimonyPressure, 1, 3, best},       // fitter wins whatever its size
      {bsNone, 0, 1, seven},                                // no tie-break: the first stays
  };
  for (const auto& c : cases) {
    gp->SetBloatStrategy(c.Strategy);
    TScriptedRandom script{TDraw(c.First), TDraw(c.Second)};
    TRandomScope scope(script);
    TKvIndividual* parent = nullptr;
    gp->SelectTournament(gp.get(), gp->GetPopulation(), parent);
    EXPECT_EQ(parent, c.Winner) << c.First << " " << c.Second;
    EXPECT_EQ(script.Remaining(), 0u);
  }
}

// Parallel evolution under the Tarpeian strategy: every fitness thread reads one set of program
// statistics per generation, that of the bred population, and the penalty follows it.
TEST_F(GPAntiBloatFixture, ParallelFitnessReadsTheProgramStatisticsOfItsGeneration) {
  std::mutex lock;
  std::map<Integer, std::set<float>> seen;  // generation -> averages the handlers read
  gp->SetOnEvaluateFitness([this, &lock, &seen](TObject*, TKvIndividual* Item, TGAFitness& F) {
    const float average = gp->GetAvgProgramSize();
    F = static_cast<TKvGPIndividual<TGAFloat>*>(Item)->GetDNA()->Size();
    std::lock_guard<std::mutex> guard(lock);
    seen[gp->GetGeneration()].insert(average);
  });
  gp->SetBloatStrategy(bsTarpeianSize);
  gp->SetTarpeianProbability(1);
  gp->SetInitializationMethod(TGPInitializationMethod::imRampedHalfAndHalf);
  gp->SetInitializationDepth(5);
  gp->SetInitialPopulation(64);
  gp->SetSelectionMethod(TGASelectionMethod::smTournament);
  // Every child is inverted without change, so every child is evaluated again.
  gp->SetInversionProbability(1);
  gp->SetPointMutationProbability(0);
  gp->SetMutationProbability(0.5);
  TRandomGenerator generator(42);
  TRandomScope scope(generator);
  gp->Initialize();
  seen.clear();  // the initial evaluation ran at generation 0 too
  for (int generation = 0; generation < 4; ++generation) {
    ASSERT_EQ(gp->ParallelEvolve(1), 1);
    const float average = gp->GetAvgProgramSize();
    EXPECT_EQ(seen[gp->GetGeneration() - 1], std::set<float>{average});
    for (Integer i = 0; i < gp->GetPopulation()->GetCount(); ++i) {
      TOpGP::TInd* item = gp->GetPopulation()->GetItem(i);
      const Integer size = item->GetDNA()->Size();
      EXPECT_EQ(item->GetFitness(), size > average ? gp->UnfitFitness() : size);
      ExpectConsistent(item);
    }
  }
}

// Parallel breeding runs crossover, the mutations and the reproduction-time strategies on pool
// threads, each pair on its own children, and evaluates the children in a second loop or as
// each pair is bred: every tree stays sound (the thread sanitizer build checks that they share
// nothing they write).
TEST_F(GPAntiBloatFixture, ParallelBreedingUnderEachKindOfStrategyKeepsTheTreesSound) {
  gp->SetInitializationMethod(TGPInitializationMethod::imRampedHalfAndHalf);
  gp->SetInitializationDepth(5);
  gp->SetInitialPopulation(40);
  gp->SetMutationProbability(0.5);
  gp->SetMutationWeights(TGPMutationMethodWeights{{10, 10, 10, 10, 10, 10}});
  gp->SetPointMutationProbability(0.3);
  gp->SetFitnessMethod(TGAFitnessMethod::fmWeightedMinimize);
  gp->SetSelectionMethod(TGASelectionMethod::smTournament);
  TRandomGenerator generator(5);
  TRandomScope scope(generator);
  for (const TGPBloatStrategy strategy : {bsSizeLimit, bsDepthLimit, bsShrinkSize, bsHoistDepth, bsSizeFairCrossover,
                                          bsDepthFairCrossover, bsCovariantSizeParsimonyPressure,
                                          bsLexicographicParsimonyPressure})
    for (bool whileBreeding : {false, true}) {
      gp->SetBloatStrategy(strategy);
      gp->SetEvaluateWhileBreeding(whileBreeding);
      gp->GetPopulation()->Clear();
      gp->Initialize();
      ASSERT_EQ(gp->ParallelEvolve(3), 3);
      for (Integer i = 0; i < gp->GetPopulation()->GetCount(); ++i) ExpectConsistent(gp->GetPopulation()->GetItem(i));
    }
}

// The weighted statistics copied from the raw ones (no weighted handler, no parsimony
// penalty) are those of the pass that asks every individual for its weighted fitness, bit for
// bit: a zero penalty added under minimisation turns a fitness of -0 into +0. Then a strategy
// with a penalty and a weighted handler take the asking pass.
TEST_F(GPAntiBloatFixture, WeightedStatisticsAreThoseOfTheIndividuals) {
  gp->SetOnEvaluateFitness([](TObject*, TKvIndividual* Item, TGAFitness& F) {
    const Integer size = static_cast<TKvGPIndividual<TGAFloat>*>(Item)->GetDNA()->Size();
    F = size % 3 == 0 ? -0.0 : -static_cast<double>(size);
  });
  gp->SetInitializationMethod(TGPInitializationMethod::imRampedHalfAndHalf);
  gp->SetInitializationDepth(4);
  gp->SetInitialPopulation(30);
  gp->SetSelectionMethod(TGASelectionMethod::smTournament);
  TRandomGenerator generator(11);
  TRandomScope scope(generator);
  auto bits = [](double v) { return std::bit_cast<UInt64>(v); };
  for (const TGAFitnessMethod method : {TGAFitnessMethod::fmMinimize, TGAFitnessMethod::fmMaximize})
    for (const TGPBloatStrategy strategy : {bsNone, bsDepthLimit, bsSizeParsimonyPressure})
      for (const bool handler : {false, true})
        for (const bool parallel : {false, true}) {
          SCOPED_TRACE(testing::Message() << StringToUtf8(GetEnumName(method)) << " "
                                          << StringToUtf8(GetEnumName(strategy)) << " handler " << handler
                                          << " parallel " << parallel);
          gp->SetFitnessMethod(method);
          gp->SetBloatStrategy(strategy);
          gp->SetOnEvaluateWeightedFitness(
              handler ? TKvFitnessEvent([](TObject*, TKvIndividual* Item, TGAFitness& F) { F = Item->GetFitness() * 2; })
                      : TKvFitnessEvent());
          gp->GetPopulation()->Clear();
          gp->Initialize();
          ASSERT_EQ(parallel ? gp->ParallelEvolve(2) : gp->Evolve(2), 2);
          TKvPopulation* population = gp->GetPopulation();
          double min = population->GetItem(0)->GetWeightedFitness(), max = min, sum = min;
          for (Integer i = 1; i < population->GetCount(); ++i) {
            const double w = population->GetItem(i)->GetWeightedFitness();
            sum += w;
            if (w < min)
              min = w;
            else if (w > max)
              max = w;
          }
          EXPECT_EQ(bits(gp->GetMinWeightedFitness()), bits(min)) << gp->GetMinWeightedFitness() << " " << min;
          EXPECT_EQ(bits(gp->GetMaxWeightedFitness()), bits(max)) << gp->GetMaxWeightedFitness() << " " << max;
          EXPECT_EQ(bits(gp->GetAvgWeightedFitness()), bits(sum / population->GetCount()));
        }
}
