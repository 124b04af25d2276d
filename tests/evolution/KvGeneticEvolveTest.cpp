/*
 * Drives the genetic component through whole generations, serially with Evolve and on several
 * threads with ParallelEvolve, and through single calls of Crossover, Mutate, Invert and
 * Reproduce. Event handlers count, record, veto or throw at the steps of breeding, and the tests
 * compare what they saw with the population, the counters and the generation number left behind.
 * Tests whose outcome depends on random draws install a TRandomScope first, over a seeded
 * generator or a script of exact draws. Rules that hold for both ways of running a generation are
 * checked in one body that loops over kRoads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <set>

#include "GeneticTestKit.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Parallel.h"

using namespace kv;
using namespace kvtest;

namespace {

enum class TRoad { Serial, Parallel };
const TRoad kRoads[] = {TRoad::Serial, TRoad::Parallel};

void RunGeneration(TKvCustomGeneticComponent* ga, TRoad road) {
  if (road == TRoad::Serial)
    ga->Evolve();
  else
    ga->ParallelEvolve();
}

// Only the size is set here; the individuals come with Initialize or with the first generation, so
// a caller that needs repeatable genes must have its random scope in place by then.
std::unique_ptr<TGeneComponent> SeededComponent(Integer size) {
  auto ga = NewGeneComponent();
  ga->UseGeneFitness();
  ga->SetInitialPopulation(size);
  return ga;
}

}  // namespace

TEST(KvGeneticEvolve, EmptyPopulationInitialisesOnceThenSkips) {
  auto ga = NewGeneComponent();  // no fitness handler: a skipped generation checks nothing
  ga->SetInitialPopulation(0);
  int initializations = 0, evolves = 0;
  ga->SetOnInitialization([&](TObject*, bool&) { ++initializations; });
  ga->SetOnEvolve([&](TObject*) { ++evolves; });
  EXPECT_EQ(ga->Evolve(3), 0);  // three skipped generations count towards 3, not the result
  EXPECT_EQ(evolves, 3);
  EXPECT_EQ(ga->ParallelEvolve(2), 0);
  // Skipped generations still fire OnEvolve on both roads, 3 + 2 = 5, while the initialisation
  // done by the first call is not repeated.
  EXPECT_EQ(evolves, 5);
  EXPECT_EQ(initializations, 1);
  EXPECT_TRUE(ga->GetInitialized());
  EXPECT_EQ(ga->GetGeneration(), 0);
}

TEST(KvGeneticEvolve, CountsGenerationsAndStopsOnLimitOrHalt) {
  TRandomGenerator g(5);
  TRandomScope scope(g);
  auto ga = SeededComponent(6);
  EXPECT_EQ(ga->Evolve(5), 5);
  EXPECT_EQ(ga->GetGeneration(), 5);
  // A count of zero or less runs no generation and leaves the counter at 5.
  EXPECT_EQ(ga->Evolve(0), 0);
  EXPECT_EQ(ga->ParallelEvolve(-1), 0);
  EXPECT_EQ(ga->GetGeneration(), 5);

  ga->SetGenerationLimit(7);
  ga->SetUseGenerationLimit(true);
  // Generation 5 with a limit of 7 leaves room for 2 of the 10 requested.
  EXPECT_EQ(ga->ParallelEvolve(10), 2);
  int evolves = 0;
  ga->SetOnEvolve([&](TObject*) { ++evolves; });
  EXPECT_EQ(ga->Evolve(10), 0);  // finished: one skipped generation, then the test stops it
  EXPECT_EQ(evolves, 1);
  // The limit is lifted because a finished component would breed nothing in the calls below.
  ga->SetUseGenerationLimit(false);

  // A handler that sets Halt stops after the running generation; the next call clears it.
  ga->SetOnEvolve([&](TObject*) {
    if (++evolves % 2 == 0) ga->SetHalt(true);
  });
  // Counting from 0, the handler halts at the second and the fourth OnEvolve, so each call breeds
  // 2 generations and the counter goes 7, 9, 11.
  evolves = 0;
  EXPECT_EQ(ga->Evolve(100), 2);
  EXPECT_TRUE(ga->GetHalt());
  EXPECT_EQ(ga->ParallelEvolve(100), 2);
  EXPECT_EQ(ga->GetGeneration(), 11);
}

TEST(KvGeneticEvolve, EverySlotIsBredAndAnOddLastSlotGetsOneChild) {
  for (TRoad road : kRoads)
    for (Integer size : {7, 1, 8}) {
      TRandomGenerator g(11);
      TRandomScope scope(g);
      auto ga = SeededComponent(size);
      ga->Initialize();
      // On the parallel road the handlers may run on several threads at once, so the set and the
      // counter change under this lock.
      std::mutex lock;
      // A multiset keeps duplicates, so a slot bred twice makes the comparison fail instead of
      // merging into one entry.
      std::multiset<TKvIndividual*> children;
      int reproductions = 0;
      ga->SetOnInitializeChild([&](TObject*, TKvIndividual*, TKvIndividual*, TKvIndividual* child) {
        std::lock_guard guard(lock);
        children.insert(child);
      });
      ga->SetOnReproduction([&](TObject*, TKvIndividual*, bool&) {
        std::lock_guard guard(lock);
        ++reproductions;
      });
      RunGeneration(ga.get(), road);
      std::multiset<TKvIndividual*> slots;
      // The slots are read after the generation, when the children have become the current
      // population.
      for (Integer i = 0; i < size; ++i) slots.insert(ga->GetPopulation()->GetItem(i));
      EXPECT_EQ(children, slots) << "size " << size;
      EXPECT_EQ(reproductions, size);
      // Slots are bred in pairs: size 7 gives three pairs and a single child, size 1 only the
      // single child, size 8 four pairs.
      EXPECT_EQ(ga->OneChildReproductions.load(), size % 2);
      EXPECT_EQ(ga->TwoChildReproductions.load(), size / 2);
      EXPECT_EQ(ga->GetGeneration(), 1);
    }
}

TEST(KvGeneticEvolve, WithoutOperationsChildrenCopyTheirOwnParent) {
  auto ga = SeededComponent(4);
  ga->SetGenes({1, 2, 3, 4});
  ga->SetOnInitialization([](TObject*, bool& done) { done = true; });  // keep the genes above
  // With no operation in the set a child stays a plain copy, so its gene tells which parent the
  // slot received.
  ga->SetOperations({});
  int calls = 0;
  ga->SetOnEvaluateFitness([&](TObject*, TKvIndividual* item, TGAFitness& f) {
    ++calls;
    f = Gene(item)->Gene * 10;
  });
  int next = 0;
  // One parent is selected per slot: slot 0 copies item 3 (gene 4), slot 1 copies item 0 (gene 1)
  // and so on, giving 4, 1, 2, 3. The plain index and call counter rely on the serial road.
  const Integer order[] = {3, 0, 1, 2};
  ga->SetOnSelection([&](TObject*, TKvPopulation* p, TKvIndividual*& parent) { parent = p->GetItem(order[next++]); });
  ga->Initialize();
  EXPECT_EQ(calls, 4);
  ga->Evolve();
  EXPECT_EQ(ga->Genes(), (std::vector<double>{4, 1, 2, 3}));
  EXPECT_EQ(ga->Fitnesses(), (std::vector<double>{40, 10, 20, 30}));
  EXPECT_EQ(calls, 4) << "copies carry their parent's fitness";
}

TEST(KvGeneticEvolve, ProbabilityGatesAndVetoes) {
  enum class TOp { Crossover, Mutate, Invert };
  // An operator passes its gate when the draw lies below the probability: 0.5 against 0.5 and 0.0
  // against 0.0 fail, 0.999 against 1.0 passes. The handler is asked only after the gate is
  // passed, and its veto then keeps the operator from being applied.
  struct Case {
    TOp Op;
    double Probability;
    double Draw;
    bool Veto;
    bool HandlerCalled;
    bool Applied;
  } cases[] = {
      {TOp::Crossover, 0.0, 0.0, false, false, false},    {TOp::Crossover, 1.0, 0.999, false, true, true},
      {TOp::Crossover, 0.5, 0.5, false, false, false},    {TOp::Crossover, 1.0, 0.2, true, true, false},
      {TOp::Mutate, 0.0, 0.0, false, false, false},       {TOp::Mutate, 1.0, 0.999, false, true, true},
      {TOp::Mutate, 1.0, 0.3, true, true, false},         {TOp::Invert, 0.0, 0.0, false, false, false},
      {TOp::Invert, 1.0, 0.999, false, true, true},       {TOp::Invert, 1.0, 0.3, true, true, false},
  };
  for (const Case& c : cases) {
    // A new component for each case starts the operator counters at zero.
    auto ga = NewGeneComponent();
    ga->SetGenes({1, 2, 3, 4});
    TKvPopulation* p = ga->GetPopulation();
    // All three probabilities take the same value, since only the operator named by the case is
    // called.
    ga->SetCrossoverProbability(c.Probability);
    ga->SetMutationProbability(c.Probability);
    ga->SetInversionProbability(c.Probability);
    int handler = 0;
    ga->SetOnCrossover([&](TObject*, TKvIndividual*, TKvIndividual*, TKvIndividual*, bool& go) {
      ++handler;
      if (c.Veto) go = false;
    });
    auto veto = [&](TObject*, TKvIndividual*, bool& go) {
      ++handler;
      if (c.Veto) go = false;
    };
    ga->SetOnMutation(veto);
    ga->SetOnInversion(veto);
    TScriptedRandom script{c.Draw, 0.5};  // the operators draw 0.5 for their own steps
    TRandomScope scope(script);
    bool result = false;
    switch (c.Op) {
      case TOp::Crossover:
        result = ga->Crossover(p->GetItem(0), p->GetItem(1), p->GetItem(2), p->GetItem(3));
        break;
      case TOp::Mutate:
        result = ga->Mutate(p->GetItem(2));
        break;
      case TOp::Invert:
        result = ga->Invert(p->GetItem(2));
        break;
    }
    // An applied operator must bring the sum to exactly 1, so a second operator running along with
    // it would show.
    const int applied = ga->Crossovers + ga->Mutations + ga->Inversions;
    EXPECT_EQ(handler, c.HandlerCalled ? 1 : 0) << static_cast<int>(c.Op) << " p=" << c.Probability;
    EXPECT_EQ(applied, c.Applied ? 1 : 0) << static_cast<int>(c.Op) << " p=" << c.Probability;
    EXPECT_EQ(result, c.Applied);
  }
}

TEST(KvGeneticEvolve, ReproductionRoadOrderAndResult) {
  auto ga = NewGeneComponent();
  ga->SetGenes({1, 2, 3, 4});
  TKvPopulation* p = ga->GetPopulation();
  TKvIndividual *p1 = p->GetItem(0), *p2 = p->GetItem(1), *c1 = p->GetItem(2), *c2 = p->GetItem(3);
  ga->SetCrossoverProbability(1);
  ga->SetMutationProbability(0);
  ga->SetInversionProbability(0);
  std::vector<std::pair<TKvIndividual*, TKvIndividual*>> initialized;
  ga->SetOnInitializeChild([&](TObject*, TKvIndividual* a, TKvIndividual*, TKvIndividual* child) {
    initialized.emplace_back(a, child);
  });
  std::vector<std::pair<TKvIndividual*, bool>> reproduced;
  ga->SetOnReproduction([&](TObject*, TKvIndividual* child, bool& result) {
    // The value is recorded before the handler changes it, so both entries hold true although the
    // second child ends with false.
    reproduced.emplace_back(child, result);
    if (child == c2) result = false;
  });
  // One draw for the crossover, then mutation and inversion of each child are still tried.
  TScriptedRandom script{0.5, 0.5, 0.5, 0.5, 0.5};
  TRandomScope scope(script);
  const bool result = ga->Reproduce(p1, p2, c1, c2);
  // Nothing left in the script means all five attempts drew a number, 1 + 2 * 2, even those with
  // probability 0.
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_FALSE(result);  // the handler's last word
  ASSERT_EQ(initialized.size(), 2u);
  EXPECT_EQ(initialized[0], std::make_pair(p1, c1));
  EXPECT_EQ(initialized[1], std::make_pair(p2, c2));
  ASSERT_EQ(reproduced.size(), 2u);
  EXPECT_EQ(reproduced[0], std::make_pair(c1, true));
  EXPECT_EQ(reproduced[1], std::make_pair(c2, true));
  EXPECT_EQ(Gene(c1)->Gene, 1.5);
  EXPECT_EQ(Gene(c2)->Gene, 2.5);
}

TEST(KvGeneticEvolve, MissingHandlersRaiseBeforeAnythingChanges) {
  for (TRoad road : kRoads) {
    TRandomGenerator g(3);
    TRandomScope scope(g);
    auto ga = SeededComponent(5);
    // Two generations leave both a current and a previous population to compare.
    ga->Evolve(2);
    ga->SetOnEvaluateFitness(nullptr);
    // The pointers reveal a swap of the two populations, the gene copies a write into either of
    // them.
    TKvPopulation* population = ga->GetPopulation();
    TKvPopulation* previous = ga->GetPreviousGeneration();
    const auto genes = ga->Genes();
    const auto previousGenes = ga->Genes(previous);
    try {
      RunGeneration(ga.get(), road);
      FAIL();
    } catch (const EGAException& e) {
      EXPECT_EQ(e.Message(), u"No fitness function defined");
    }
    EXPECT_EQ(ga->GetPopulation(), population);
    EXPECT_EQ(ga->GetPreviousGeneration(), previous);
    EXPECT_EQ(ga->Genes(), genes);
    EXPECT_EQ(ga->Genes(previous), previousGenes);
    EXPECT_EQ(ga->GetGeneration(), 2);

    // A component not yet initialised is initialised first; without a handler no fitness is
    // cached.
    auto fresh = NewGeneComponent();
    fresh->SetInitialPopulation(3);
    EXPECT_THROW(RunGeneration(fresh.get(), road), EGAException);
    // The initialisation stands although the generation that asked for it failed.
    EXPECT_TRUE(fresh->GetInitialized());
    for (Integer i = 0; i < 3; ++i) EXPECT_TRUE(fresh->GetPopulation()->GetItem(i)->GetNeedFitness());
  }
}

TEST(KvGeneticEvolve, BreedingFailureClosesTheBracketAndKeepsTheGeneration) {
  for (int threads : {1, 8}) {
    for (TRoad road : kRoads) {
      TParallelLimit limit(threads);
      TRandomGenerator g(9);
      TRandomScope scope(g);
      auto ga = SeededComponent(16);
      ga->Initialize();
      ga->SetOnInitializeChild([](TObject*, TKvIndividual*, TKvIndividual*, TKvIndividual* child) {
        const Integer slot = child->GetIndex();
        // The 16 slots form 8 pairs, and slots 6 and 12 are the first children of pairs 3 and 6.
        // On several threads either pair may throw first, yet the caller must receive the error of
        // the lower pair, just as on the serial road.
        if (slot == 6) throw EGAException(u"pair 3");
        if (slot == 12) throw EGAException(u"pair 6");
      });
      try {
        RunGeneration(ga.get(), road);
        FAIL();
      } catch (const EGAException& e) {
        EXPECT_EQ(e.Message(), u"pair 3");
      }
      // An update bracket left open by the exception would keep this count above zero.
      EXPECT_EQ(ga->GetPopulation()->GetUpdateCount(), 0);
      EXPECT_EQ(ga->GetGeneration(), 0);
    }
  }
}
