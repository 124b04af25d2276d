// The parallel generation: the same seed gives the same population whatever the number of
// threads, and elitist selection gives the same parents serially and in parallel. These
// tests also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include "GeneticTestKit.h"
#include "platform/rtl/Parallel.h"

using namespace kv;
using namespace kvtest;

namespace {

using SM = TGASelectionMethod;

struct TRun {
  std::vector<double> Genes;
  std::vector<double> Fitnesses;
  Integer Generation;
  double Max, Min;
};

TRun ParallelRun(int threads, SM method, TGAFitnessMethod fm, Integer size, UInt64 seed) {
  TParallelLimit limit(threads);
  TRandomGenerator g(seed);
  TRandomScope scope(g);
  auto ga = NewGeneComponent();
  ga->UseGeneFitness();
  ga->SetFitnessMethod(fm);
  ga->SetSelectionMethod(method);
  ga->SetTournamentField(3);
  ga->SetMutationProbability(0.5);
  ga->SetInversionProbability(0.2);
  ga->SetElitistPct(0.25);
  ga->SetInitialPopulation(size);
  ga->ParallelEvolve(6);
  return {ga->Genes(), ga->Fitnesses(), ga->GetGeneration(), ga->GetMaxFitness(), ga->GetMinFitness()};
}

}  // namespace

TEST(KvGeneticParallel, SameSeedSamePopulationOnAnyNumberOfThreads) {
  struct Case {
    SM Method;
    TGAFitnessMethod Fitness;
  } cases[] = {
      {SM::smRoulette, TGAFitnessMethod::fmMinimize},
      {SM::smStochasticTournament, TGAFitnessMethod::fmMaximize},
      {SM::smTournament, TGAFitnessMethod::fmMinimize},
      {SM::smRandom, TGAFitnessMethod::fmMaximize},
      {SM::smElitist, TGAFitnessMethod::fmMinimize},
  };
  for (const Case& c : cases) {
    // One thread runs the loop serially on the caller's thread.
    const TRun reference = ParallelRun(1, c.Method, c.Fitness, 41, 77);
    EXPECT_EQ(reference.Generation, 6);
    for (int threads : {2, 8}) {
      const TRun run = ParallelRun(threads, c.Method, c.Fitness, 41, 77);
      EXPECT_EQ(run.Genes, reference.Genes) << StringToUtf8(GetEnumName(c.Method)) << ", " << threads << " threads";
      EXPECT_EQ(run.Fitnesses, reference.Fitnesses);
      EXPECT_EQ(run.Max, reference.Max);
      EXPECT_EQ(run.Min, reference.Min);
    }
    EXPECT_NE(ParallelRun(2, c.Method, c.Fitness, 41, 78).Genes, reference.Genes);
  }
}

TEST(KvGeneticParallel, ElitistParentsAreTheSameSeriallyAndInParallel) {
  // Elitist selection draws nothing: with no random operator the serial and the parallel
  // generation must breed exactly the same children, pair by pair.
  for (Integer size : {20, 25, 7}) {
    for (double pct : {0.1, 0.5, 1.0}) {
      auto make = [&] {
        TRandomGenerator g(4);
        TRandomScope scope(g);
        auto ga = NewGeneComponent();
        ga->UseGeneFitness();
        ga->SetFitnessMethod(TGAFitnessMethod::fmMaximize);
        ga->SetSelectionMethod(SM::smElitist);
        ga->SetElitistPct(pct);
        ga->SetOperations({TGAGeneticOperation::goCrossover});
        ga->SetCrossoverProbability(1);
        ga->SetInitialPopulation(size);
        ga->Initialize();
        return ga;
      };
      auto serial = make();
      auto parallel = make();
      ASSERT_EQ(serial->Genes(), parallel->Genes());
      TParallelLimit limit(8);
      for (int generation = 0; generation < 3; ++generation) {
        serial->Evolve();
        parallel->ParallelEvolve();
        ASSERT_EQ(parallel->Genes(), serial->Genes()) << size << " individuals, pct " << pct;
      }
      EXPECT_EQ(parallel->SelectionCursor(), serial->SelectionCursor());
    }
  }
}

TEST(KvGeneticParallel, ParentsMarkedForEvaluationAreEvaluatedBeforeTheLoop) {
  // A parent marked between generations is evaluated once, on the caller's thread, not by
  // every pair that draws it.
  TParallelLimit limit(8);
  TRandomGenerator g(8);
  TRandomScope scope(g);
  auto ga = NewGeneComponent();
  std::atomic<int> calls{0};
  ga->SetOnEvaluateFitness([&](TObject*, TKvIndividual* i, TGAFitness& f) {
    ++calls;
    f = Gene(i)->Gene;
  });
  ga->SetSelectionMethod(SM::smRandom);
  ga->SetOperations({});
  ga->SetInitialPopulation(64);
  ga->Initialize();
  for (Integer i = 0; i < 64; ++i) ga->GetPopulation()->GetItem(i)->MarkNeedFitness();
  calls = 0;
  ga->ParallelEvolve();
  EXPECT_EQ(calls.load(), 64) << "each parent once; the copies carry the fitness";
}
