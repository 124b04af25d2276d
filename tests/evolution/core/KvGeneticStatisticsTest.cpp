#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "tests/evolution/GeneticTestKit.h"

using namespace kv;
using namespace kvtest;

namespace {

using FM = TGAFitnessMethod;

// Fitness = gene, weighted fitness = Weight * gene.
std::unique_ptr<TGeneComponent> Evaluated(const std::vector<double>& genes, FM fm, double weight = 2) {
  auto ga = NewGeneComponent();
  ga->UseGeneFitness();
  ga->SetOnEvaluateWeightedFitness([weight](TObject*, TKvIndividual* i, TGAFitness& f) { f = weight * Gene(i)->Gene; });
  ga->SetFitnessMethod(fm);
  ga->SetGenes(genes);
  ga->SetInitialPopulation(static_cast<Integer>(genes.size()));
  ga->SetOnInitialization([](TObject*, bool& done) { done = true; });
  ga->Initialize();
  return ga;
}

}  // namespace

TEST(KvGeneticStatistics, RawAndWeightedStatistics) {
  auto ga = Evaluated({3, 1, 4, 1, 5}, FM::fmMinimize);
  TKvPopulation* p = ga->GetPopulation();
  EXPECT_EQ(ga->GetMinFitness(), 1);
  EXPECT_EQ(ga->GetMaxFitness(), 5);
  EXPECT_DOUBLE_EQ(ga->GetAvgFitness(), 14.0 / 5);
  EXPECT_EQ(ga->GetMinWeightedFitness(), 2);
  EXPECT_EQ(ga->GetMaxWeightedFitness(), 10);
  EXPECT_DOUBLE_EQ(ga->GetAvgWeightedFitness(), 28.0 / 5);
  EXPECT_DOUBLE_EQ(ga->GetDiversity(), 14.0 / 25);
  EXPECT_EQ(ga->GetFittestIndividual(), p->GetItem(1)) << "the earlier of two equal";
  EXPECT_DOUBLE_EQ(p->GetItem(1)->GetAdjustedFitness(), 0.5);  // 1 / (x + 1)
  EXPECT_DOUBLE_EQ(p->GetItem(0)->GetNormalizedFitness(), 3.0 / 14);
  EXPECT_DOUBLE_EQ(p->GetItem(0)->GetNormalizedWeigthedFitness(), 6.0 / 28);

  auto max = Evaluated({3, 1, 4, 1, 5}, FM::fmMaximize);
  EXPECT_EQ(max->GetFittestIndividual(), max->GetPopulation()->GetItem(4));
  EXPECT_DOUBLE_EQ(max->GetPopulation()->GetItem(1)->GetAdjustedFitness(), 1.0 / 5);  // 1 / (max - x + 1)

  // The weighted kinds still pick the fittest by raw fitness.
  auto weighted = Evaluated({3, 1, 4, 1, 5}, FM::fmWeightedMaximize, -1);
  EXPECT_EQ(weighted->GetFittestIndividual(), weighted->GetPopulation()->GetItem(4));
  EXPECT_EQ(weighted->GetMaxWeightedFitness(), -1);
}

TEST(KvGeneticStatistics, DiversityAndEmptyPopulation) {
  auto ga = Evaluated({0, -1}, FM::fmMaximize);
  EXPECT_EQ(ga->GetDiversity(), std::numeric_limits<double>::infinity());
  ga->SetUseDiversityLimit(true);
  ga->SetDiversityLimit(1);
  EXPECT_FALSE(ga->IsFinished()) << "an infinite diversity is never below a limit";

  ga->GetPopulation()->Clear();
  ga->EvaluateFitness();
  EXPECT_EQ(ga->GetMaxFitness(), 0);
  EXPECT_EQ(ga->GetMinFitness(), 0);
  EXPECT_EQ(ga->GetAvgFitness(), 0);
  EXPECT_EQ(ga->GetAvgWeightedFitness(), 0);
}

// Finite fitnesses whose sum leaves the double range: the average, the diversity and the
// normalized fitness are those of the values, not of an infinite sum (infinity and 0 before),
// evaluated on the caller's thread and on the pool alike.
TEST(KvGeneticStatistics, StatisticsOfFitnessesWhoseSumOverflows) {
  const double big = 1e308, inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::vector<double> Genes;
    double Average, Diversity, Normalized0;
  } cases[] = {
      {{big, big, big, big}, big, 1, 0.25},
      {{big, big, -big, big}, big / 2, 0.5, 0.5},
      {{big, inf, big}, inf, std::nan(""), 0},  // a true infinity stays one
  };
  for (const Case& c : cases) {
    for (const bool parallel : {false, true}) {
      SCOPED_TRACE(testing::Message() << testing::PrintToString(c.Genes) << " parallel " << parallel);
      auto ga = Evaluated(c.Genes, FM::fmWeightedMaximize, 1);
      if (parallel) ga->ParallelEvaluateFitness();
      const auto near = [](double actual, double expected) {
        return actual == expected || (actual != actual && expected != expected) ||
               std::fabs(actual - expected) <= 1e-15 * std::fabs(expected);
      };
      EXPECT_PRED2(near, ga->GetAvgFitness(), c.Average);
      EXPECT_PRED2(near, ga->GetAvgWeightedFitness(), c.Average);
      EXPECT_PRED2(near, ga->GetDiversity(), c.Diversity);
      EXPECT_PRED2(near, ga->GetPopulation()->GetItem(0)->GetNormalizedFitness(), c.Normalized0);
      EXPECT_PRED2(near, ga->GetPopulation()->GetItem(0)->GetNormalizedWeigthedFitness(), c.Normalized0);
    }
  }
}

TEST(KvGeneticStatistics, CompareFitnessAndUnfitFitness) {
  // Raw 1 and 2; weighted (factor -1) -1 and -2.
  struct Case {
    FM Method;
    bool Pure;
    Integer Sign;
    double Unfit;
  } cases[] = {
      {FM::fmMinimize, false, -1, 3.4028234663852886e+38},
      {FM::fmMinimize, true, -1, 3.4028234663852886e+38},
      {FM::fmMaximize, false, 1, 1.401298464324817e-45},
      {FM::fmWeightedMinimize, false, 1, 3.4028234663852886e+38},
      {FM::fmWeightedMinimize, true, -1, 3.4028234663852886e+38},
      {FM::fmWeightedMaximize, false, -1, 1.401298464324817e-45},
      {FM::fmWeightedMaximize, true, 1, 1.401298464324817e-45},
  };
  for (const Case& c : cases) {
    auto ga = Evaluated({1, 2, 2}, c.Method, -1);
    TKvPopulation* p = ga->GetPopulation();
    EXPECT_EQ(ga->CompareFitness(p->GetItem(0), p->GetItem(1), c.Pure), c.Sign);
    EXPECT_EQ(ga->CompareFitness(p->GetItem(1), p->GetItem(2), c.Pure), 0);
    EXPECT_EQ(ga->Fittest(p->GetItem(1), p->GetItem(2), c.Pure), p->GetItem(1));
    EXPECT_EQ(ga->UnfitFitness(), c.Unfit);
  }
}

TEST(KvGeneticStatistics, IsFinishedTestsInOrder) {
  struct Case {
    FM Method;
    bool Cutoff, Diversity, Generation;
    double CutoffValue;
    bool Finished;
  } cases[] = {
      {FM::fmMinimize, false, false, false, 1, false},
      {FM::fmMinimize, true, false, false, 1, true},    // fittest 1 <= 1
      {FM::fmMinimize, true, false, false, 0.5, false},
      {FM::fmMaximize, true, false, false, 4, true},    // fittest 4 >= 4
      {FM::fmMaximize, true, false, false, 4.5, false},
      {FM::fmWeightedMaximize, true, false, false, 4, true},  // raw fitness decides
      {FM::fmMinimize, false, true, false, 1, true},    // diversity 2.5 / 4 < 1 (clamped limit)
      {FM::fmMinimize, false, false, true, 1, true},    // generation 10 >= 10
  };
  for (const Case& c : cases) {
    auto ga = Evaluated({1, 2, 3, 4}, c.Method, -1);
    ga->SetUseFitnessCutoff(c.Cutoff);
    ga->SetFitnessCutoff(c.CutoffValue);
    ga->SetUseDiversityLimit(c.Diversity);
    ga->SetDiversityLimit(1);
    ga->SetUseGenerationLimit(c.Generation);
    ga->SetGenerationLimit(10);
    ga->SetGeneration(10);
    EXPECT_EQ(ga->IsFinished(), c.Finished);
  }

  // The cutoff test comes first: it reads the fittest individual's fitness, evaluating it when
  // it is marked, even when a later test would also hold.
  auto ga = Evaluated({1, 2}, FM::fmMinimize);
  int calls = 0;
  ga->SetOnEvaluateFitness([&](TObject*, TKvIndividual* i, TGAFitness& f) {
    ++calls;
    f = Gene(i)->Gene;
  });
  ga->SetUseGenerationLimit(true);
  ga->SetGenerationLimit(1);
  ga->SetGeneration(1);
  ga->GetFittestIndividual()->Modified();
  EXPECT_TRUE(ga->IsFinished());
  EXPECT_EQ(calls, 0);
  ga->SetUseFitnessCutoff(true);
  ga->SetFitnessCutoff(-5);  // does not hold
  EXPECT_TRUE(ga->IsFinished());
  EXPECT_EQ(calls, 1);
}

TEST(KvGeneticStatistics, CutoffWithoutFittestIndividualDoesNotHold) {
  auto fresh = NewGeneComponent();  // never evaluated: no fittest individual
  fresh->SetUseFitnessCutoff(true);
  EXPECT_FALSE(fresh->IsFinished());
  fresh->SetUseGenerationLimit(true);
  fresh->SetGenerationLimit(3);
  fresh->SetGeneration(3);
  EXPECT_TRUE(fresh->IsFinished()) << "the later tests still run";

  // The fittest individual leaving its population takes the reference with it.
  auto ga = Evaluated({1, 2, 3}, FM::fmMinimize);
  ga->SetUseFitnessCutoff(true);
  EXPECT_TRUE(ga->IsFinished());
  ga->GetPopulation()->Delete(0);
  EXPECT_EQ(ga->GetFittestIndividual(), nullptr);
  EXPECT_FALSE(ga->IsFinished());
}

// Runs of values taken apart and combined in index order give what one pass in index order
// gives (TKvFitnessRange from the first value, the fittest as the first strictly fitter): for
// every way of cutting the values into runs, both directions, and value sets with ties, signed
// zeros, infinities and values that are no number. When the sum is claimed exact it is the sum
// in index order to the bit.
TEST(KvGeneticStatistics, RunsCombineIntoTheOnePassStatistics) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<std::vector<double>> sets = {
      {3, 1, 4, 1, 5, 9, 2, 6},          // whole numbers: the exact road
      {0.1, 0.2, 0.3, 1e16, -1e16, 0.7},  // fractions: a sum of runs would round otherwise
      {-0.0, -0.0, -0.0},                 // the sum of negative zeros stays negative
      {-0.0, 0.0, -0.0, 5},
      {2, 7, 7, 2, 7},                    // ties keep the first
      {nan, 3, 1, 8},                     // a first value that is no number stays
      {4, nan, 1, nan, 8},                // later ones are passed over
      {1, inf, 3, inf, -inf},
      {9007199254740992.0, 1, 1},         // 2^53: whole, but the sum is not exact
  };
  auto same = [](double a, double b) { return (a != a && b != b) || std::bit_cast<UInt64>(a) == std::bit_cast<UInt64>(b); };
  for (const std::vector<double>& values : sets) {
    const auto n = static_cast<Integer>(values.size());
    for (const bool maximizing : {false, true}) {
      TKvFitnessRange pass;
      pass.Start(values[0]);
      Integer best = 0;
      for (Integer i = 1; i < n; ++i) {
        pass.Add(values[i]);
        const double d = maximizing ? values[i] - values[best] : values[best] - values[i];
        if (d > 0) best = i;
      }
      // Every cut of 0 .. n - 1 into non-empty runs: bit k of the mask cuts before value k + 1.
      for (unsigned cuts = 0; cuts < (1u << (n - 1)); ++cuts) {
        std::vector<TKvFitnessRun> runs(1);
        for (Integer i = 0; i < n; ++i) {
          if (i > 0 && (cuts >> (i - 1) & 1)) runs.emplace_back();
          runs.back().Add(values[i], i, maximizing);
        }
        const TKvFitnessRuns combined =
            TKvFitnessRuns::Combine(runs.data(), static_cast<Integer>(runs.size()), values[0], maximizing);
        SCOPED_TRACE(testing::Message() << "values " << testing::PrintToString(values) << " cuts " << cuts
                                        << " maximizing " << maximizing);
        EXPECT_TRUE(same(combined.Range.Min, pass.Min));
        EXPECT_TRUE(same(combined.Range.Max, pass.Max));
        EXPECT_EQ(combined.Best, best);
        if (combined.SumExact) {
          EXPECT_TRUE(same(combined.Range.Sum, pass.Sum)) << combined.Range.Sum << " " << pass.Sum;
        }
      }
    }
  }
  // Whole numbers in range do give the exact road; fractions and 2^53 do not.
  auto exact = [](std::vector<double> values) {
    std::vector<TKvFitnessRun> runs(2);
    for (size_t i = 0; i < values.size(); ++i) runs[i < values.size() / 2 ? 0 : 1].Add(values[i], Integer(i), true);
    return TKvFitnessRuns::Combine(runs.data(), 2, values[0], true).SumExact;
  };
  EXPECT_TRUE(exact({3, 1, 4, 1, 5, 9}));
  EXPECT_TRUE(exact({-0.0, 0.0, -2, 7}));
  EXPECT_FALSE(exact({3, 1, 4.5, 1}));
  EXPECT_FALSE(exact({9007199254740992.0, 1, 1, 1}));
  EXPECT_FALSE(exact({1, 2, inf, 3}));
}
