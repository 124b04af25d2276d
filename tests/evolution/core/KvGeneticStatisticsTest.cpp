#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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
