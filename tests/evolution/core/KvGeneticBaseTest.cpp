// The genetic component: construction, settings, assignment, the generation loop (serial and
// parallel) and the reproduction road.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "evolution/documents/KvGeneticDocumentXML.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Parallel.h"
#include "platform/rtl/Streams.h"
#include "tests/evolution/GATestKit.h"
#include "tests/evolution/GPComponentKit.h"
#include "tests/evolution/GeneticTestKit.h"

using namespace kv;
using namespace kvtest;

namespace {

// The two roads through the generation loop: Evolve breeds on the caller's thread, ParallelEvolve
// may breed on pool threads. Tests that must hold for both loop over kRoads, so an expectation
// written there has to be true whichever road is taken.
enum class TRoad { Serial, Parallel };
const TRoad kRoads[] = {TRoad::Serial, TRoad::Parallel};

// Both functions are called without a count, which runs one generation, and an exception passes
// straight through to the test.
void RunGeneration(TKvCustomGeneticComponent* ga, TRoad road) {
  if (road == TRoad::Serial)
    ga->Evolve();
  else
    ga->ParallelEvolve();
}

// The component comes back configured but not initialised, so the first Evolve or an explicit
// Initialize creates the individuals. Those draws come from the random generator current at that
// moment: a test that needs repeatable genes must open its TRandomScope before that call.
std::unique_ptr<TGeneComponent> SeededComponent(Integer size) {
  auto ga = NewGeneComponent();
  ga->UseGeneFitness();
  ga->SetInitialPopulation(size);
  return ga;
}

}  // namespace

// The parallel generation: the same seed gives the same population whatever the number of
// threads, and elitist selection gives the same parents serially and in parallel. These
// tests also run under ThreadSanitizer.

namespace {

using SM = TGASelectionMethod;

// Holds plain copies of everything a run is compared on, so the result outlives the component, the
// generator and the thread limit, which all end inside ParallelRun.
struct TRun {
  std::vector<double> Genes;
  std::vector<double> Fitnesses;
  Integer Generation;
  double Max, Min;
};

// Runs six parallel generations from a fresh component and returns the outcome. Thread limit and
// random scope are locals declared before the component, so they cover the whole run, including
// the initial population, which ParallelEvolve creates on its first call. The seed therefore
// decides both the starting genes and the breeding.
TRun ParallelRun(int threads, SM method, TGAFitnessMethod fm, Integer size, UInt64 seed) {
  TParallelLimit limit(threads);
  TRandomGenerator g(seed);
  TRandomScope scope(g);
  auto ga = NewGeneComponent();
  ga->UseGeneFitness();
  ga->SetFitnessMethod(fm);
  ga->SetSelectionMethod(method);
  ga->SetTournamentField(3);
  // Mutation and inversion are raised well above their defaults of 0.01 and 0.1, so that the
  // random operators really take part in the comparison; at 0.01 a small population could pass
  // with hardly a mutation drawn.
  ga->SetMutationProbability(0.5);
  ga->SetInversionProbability(0.2);
  ga->SetElitistPct(0.25);
  ga->SetInitialPopulation(size);
  ga->ParallelEvolve(6);
  return {ga->Genes(), ga->Fitnesses(), ga->GetGeneration(), ga->GetMaxFitness(), ga->GetMinFitness()};
}

}  // namespace

// The base class sets up the population, yet its items must be of the descendant's individual
// class. The counter shows that this takes one creation, not a base population that is later
// replaced, and the previous generation stays null until there is something to breed from.
TEST(KvGeneticComponent, ConstructionReachesTheDescendantsPopulation) {
  auto direct = NewGeneComponent();
  EXPECT_EQ(direct->GetPopulation()->GetItemClass(), TGeneIndividual::StaticClass());
  EXPECT_EQ(direct->CreatedPopulations.load(), 1);
  EXPECT_EQ(direct->GetPreviousGeneration(), nullptr);

  // Through the class reference with an owner, as a form creates it.
  auto owner = New<TComponent>(nullptr);
  // Here the static type is only the base class and the concrete class comes from the class
  // reference, so the item class shows whether construction still reaches the descendant.
  auto made = NewInstance<TKvCustomGeneticComponent>(TGeneComponent::StaticClass(), owner.get());
  EXPECT_EQ(made->GetPopulation()->GetItemClass(), TGeneIndividual::StaticClass());
  EXPECT_EQ(made->GetOwner(), owner.get());
}

// Pins the default of each setting and then how its setter treats values out of range: most are
// pulled to the nearest allowed value and raise nothing.
TEST(KvGeneticComponent, DefaultsAndClamps) {
  auto ga = NewGeneComponent();
  EXPECT_EQ(ga->GetCrossoverProbability(), 0.98);
  EXPECT_EQ(ga->GetMutationProbability(), 0.01);
  EXPECT_EQ(ga->GetInversionProbability(), 0.1);
  EXPECT_EQ(ga->GetElitistPct(), 0.1);
  EXPECT_EQ(ga->GetDiversityLimit(), 0.02);
  EXPECT_EQ(ga->GetFitnessCutoff(), 1.0);
  EXPECT_EQ(ga->GetSelectionMethod(), TGASelectionMethod::smStochasticTournament);
  // A built-in selection method is itself installed as the selection handler, so the handler is
  // set even though the test assigned none. Choosing smCustom is what empties it.
  EXPECT_TRUE(static_cast<bool>(ga->GetOnSelection()));
  EXPECT_EQ(ga->GetFitnessMethod(), TGAFitnessMethod::fmMinimize);
  EXPECT_EQ(ga->GetTournamentField(), 2);
  EXPECT_EQ(ga->GetInitialPopulation(), 100);
  EXPECT_EQ(ga->GetInitialDuplicatesRetries(), 10);
  // The operations are a set held as bits; 7 is binary 111, so three operations are switched on by
  // default.
  EXPECT_EQ(ga->GetOperations().Bits(), 7u);
  EXPECT_EQ(ga->GetGenerationLimit(), 0);
  EXPECT_FALSE(ga->GetInitialized());

  // Probabilities and fractions are held within 0 to 1: 1.5 becomes 1.0, -0.5 becomes 0.0, a
  // diversity limit of 2 becomes 1.0, and 0.25, being in range, is kept as it is.
  ga->SetMutationProbability(1.5);
  EXPECT_EQ(ga->GetMutationProbability(), 1.0);
  ga->SetCrossoverProbability(-0.5);
  EXPECT_EQ(ga->GetCrossoverProbability(), 0.0);
  ga->SetDiversityLimit(2);
  EXPECT_EQ(ga->GetDiversityLimit(), 1.0);
  ga->SetElitistPct(-1);
  EXPECT_EQ(ga->GetElitistPct(), 0.0);
  ga->SetInversionProbability(0.25);
  EXPECT_EQ(ga->GetInversionProbability(), 0.25);
  // The setter turns 0 into 1, although an untouched component reports 0. Setting 5 first means
  // the stored value has to move, so the 1 comes from the second call and not from a leftover.
  ga->SetGenerationLimit(5);
  ga->SetGenerationLimit(0);
  EXPECT_EQ(ga->GetGenerationLimit(), 1);
  // A tournament needs at least two entrants, so a field of 1 is raised to 2.
  ga->SetTournamentField(1);
  EXPECT_EQ(ga->GetTournamentField(), 2);
  // Sizes and retry counts have a lower bound of 0. Zero itself is legal: a component with an
  // empty population can still be evolved, it just breeds nothing.
  ga->SetInitialPopulation(-5);
  EXPECT_EQ(ga->GetInitialPopulation(), 0);
  ga->SetInitialDuplicatesRetries(-1);
  EXPECT_EQ(ga->GetInitialDuplicatesRetries(), 0);
  // The cutoff is a fitness value and not a fraction, so it is not clamped and a negative number
  // is kept.
  ga->SetFitnessCutoff(-3);
  EXPECT_EQ(ga->GetFitnessCutoff(), -3);
}

// Method and handler are two views of one setting: choosing smCustom clears the handler, assigning
// a handler keeps the method custom, and assigning nil goes back to roulette. The generation
// counter follows only the generations that were completed.
TEST(KvGeneticComponent, SelectionMethodAndHandler) {
  auto ga = NewGeneComponent();
  ga->UseGeneFitness();
  ga->SetInitialPopulation(4);
  ga->SetSelectionMethod(TGASelectionMethod::smCustom);
  EXPECT_FALSE(static_cast<bool>(ga->GetOnSelection()));
  EXPECT_TRUE(ga->IsCustomSelection());
  try {
    ga->Evolve();
    FAIL();
  } catch (const EGAException& e) {
    EXPECT_EQ(e.Message(), u"No custom selection function defined");
  }
  // The missing handler is noticed before the generation counts, so the counter is still 0 and the
  // next successful call makes it 1.
  EXPECT_EQ(ga->GetGeneration(), 0);

  int picks = 0;
  ga->SetOnSelection([&](TObject*, TKvPopulation* p, TKvIndividual*& parent) {
    ++picks;
    parent = p->GetItem(0);
  });
  EXPECT_EQ(ga->GetSelectionMethod(), TGASelectionMethod::smCustom);
  ga->Evolve();
  // One parent is selected for each child slot: four individuals form two pairs, and each pair
  // asks for two parents, which makes 4 picks.
  EXPECT_EQ(picks, 4);

  // nil returns to roulette, also when the method already was roulette.
  ga->SetOnSelection(nullptr);
  EXPECT_EQ(ga->GetSelectionMethod(), TGASelectionMethod::smRoulette);
  ga->SetOnSelection(nullptr);
  ASSERT_TRUE(static_cast<bool>(ga->GetOnSelection()));
  ga->Evolve();
  // Two calls have succeeded, one with the custom handler and one with roulette. The refused first
  // call is not among them.
  EXPECT_EQ(ga->GetGeneration(), 2);

  // A handler that chooses nobody is refused, not dereferenced.
  ga->SetOnSelection([](TObject*, TKvPopulation*, TKvIndividual*&) {});
  EXPECT_THROW(ga->Evolve(), EGAException);
  EXPECT_EQ(ga->GetGeneration(), 2);
}

// Assign copies state, not references: settings, counter and both populations are duplicated,
// while whatever ties the source to its surroundings, such as handlers, stays behind. The source
// is given values that differ from the defaults, so a copied setting can be told from an untouched
// one.
TEST(KvGeneticComponent, AssignCopiesIntoOwnObjects) {
  auto source = NewGeneComponent();
  source->UseGeneFitness();
  source->SetInitialPopulation(6);
  source->SetGenerationLimit(9);
  source->SetFitnessMethod(TGAFitnessMethod::fmMaximize);
  source->SetSelectionMethod(TGASelectionMethod::smElitist);
  source->SetOperations({});
  // Evolving fills the previous generation, which Assign has to copy as well; a component that has
  // just been constructed has none.
  source->Evolve(3);
  // Halt is set after Evolve because a new Evolve call clears it; set earlier, it would be gone by
  // the time of the assignment.
  source->SetHalt(true);

  auto copy = NewGeneComponent();
  copy->Assign(source.get());
  EXPECT_EQ(copy->GetGeneration(), 3);
  EXPECT_EQ(copy->GetGenerationLimit(), 9);
  EXPECT_EQ(copy->GetFitnessMethod(), TGAFitnessMethod::fmMaximize);
  EXPECT_EQ(copy->GetSelectionMethod(), TGASelectionMethod::smElitist);
  EXPECT_TRUE(copy->GetInitialized());
  EXPECT_EQ(copy->GetMaxFitness(), source->GetMaxFitness());
  // Not copied: initial population, operations, Halt, handlers; the fittest is not shared.
  EXPECT_EQ(copy->GetInitialPopulation(), 100);
  EXPECT_EQ(copy->GetOperations().Bits(), 7u);
  EXPECT_FALSE(copy->GetHalt());
  EXPECT_FALSE(static_cast<bool>(copy->GetOnEvaluateFitness()));
  EXPECT_EQ(copy->GetFittestIndividual(), nullptr);
  // Checked with ASSERT because the following lines read through this pointer. It must differ from
  // the source's pointer too, or two components would own the same population.
  ASSERT_NE(copy->GetPreviousGeneration(), nullptr);
  EXPECT_NE(copy->GetPreviousGeneration(), source->GetPreviousGeneration());
  // Both gene lists are taken by value now, since the source is destroyed further down and its
  // populations go with it.
  const auto genes = source->Genes();
  const auto previous = source->Genes(source->GetPreviousGeneration());
  EXPECT_EQ(copy->Genes(), genes);
  EXPECT_EQ(copy->Genes(copy->GetPreviousGeneration()), previous);

  // Self-assignment changes nothing.
  copy->Assign(copy.get());
  EXPECT_EQ(copy->Genes(), genes);
  EXPECT_EQ(copy->Genes(copy->GetPreviousGeneration()), previous);

  // The copy survives its source and evolves on its own.
  source.reset();
  // Handlers are not copied, so the copy needs its own fitness function before it can evolve.
  copy->UseGeneFitness();
  EXPECT_EQ(copy->Evolve(2), 2);
  EXPECT_NE(copy->GetFittestIndividual(), nullptr);

  auto other = New<TComponent>(nullptr);
  // A plain TComponent is no genetic component, so Assign refuses it with the conversion error and
  // does not copy a part of it.
  EXPECT_THROW(copy->Assign(other.get()), EConvertError);
}

TEST(KvGeneticEvolve, EmptyPopulationInitialisesOnceThenSkips) {
  auto ga = NewGeneComponent();  // no fitness handler: a skipped generation checks nothing
  ga->SetInitialPopulation(0);
  int initializations = 0, evolves = 0;
  // The flag parameter is left alone, so normal initialisation goes on. With no individuals to
  // show that it ran, the Initialized flag must be what prevents a second run, which is why the
  // count stays 1 across both calls.
  ga->SetOnInitialization([&](TObject*, bool&) { ++initializations; });
  ga->SetOnEvolve([&](TObject*) { ++evolves; });
  EXPECT_EQ(ga->Evolve(3), 0);  // three skipped generations count towards 3, not the result
  EXPECT_EQ(evolves, 3);
  // The parallel road follows the same rule: two more skipped generations raise OnEvolve from 3 to
  // 5 calls, and the result is again 0.
  EXPECT_EQ(ga->ParallelEvolve(2), 0);
  EXPECT_EQ(evolves, 5);
  EXPECT_EQ(initializations, 1);
  EXPECT_TRUE(ga->GetInitialized());
  EXPECT_EQ(ga->GetGeneration(), 0);
}

// The return value is the number of generations really bred, which can be less than the number
// asked for. The counter carries over from call to call and from road to road.
TEST(KvGeneticEvolve, CountsGenerationsAndStopsOnLimitOrHalt) {
  TRandomGenerator g(5);
  TRandomScope scope(g);
  auto ga = SeededComponent(6);
  EXPECT_EQ(ga->Evolve(5), 5);
  EXPECT_EQ(ga->GetGeneration(), 5);
  // A count of zero or less is accepted as nothing to do: the result is 0, no error is raised, and
  // the counter stays at 5.
  EXPECT_EQ(ga->Evolve(0), 0);
  EXPECT_EQ(ga->ParallelEvolve(-1), 0);
  EXPECT_EQ(ga->GetGeneration(), 5);

  ga->SetGenerationLimit(7);
  ga->SetUseGenerationLimit(true);
  // The limit applies to the component's total and not to the single call: from generation 5 with
  // a limit of 7, only 2 of the 10 requested are bred.
  EXPECT_EQ(ga->ParallelEvolve(10), 2);
  int evolves = 0;
  ga->SetOnEvolve([&](TObject*) { ++evolves; });
  EXPECT_EQ(ga->Evolve(10), 0);  // finished: one skipped generation, then the test stops it
  EXPECT_EQ(evolves, 1);
  // The limit value of 7 stays stored but no longer counts; with it still in use, the halt checks
  // below could not breed at all.
  ga->SetUseGenerationLimit(false);

  // A handler that sets Halt stops after the running generation; the next call clears it.
  ga->SetOnEvolve([&](TObject*) {
    if (++evolves % 2 == 0) ga->SetHalt(true);
  });
  // The counter still holds 1 from the limit check. Without this reset the first generation would
  // bring it to 2 and set Halt one generation too early.
  evolves = 0;
  EXPECT_EQ(ga->Evolve(100), 2);
  EXPECT_TRUE(ga->GetHalt());
  EXPECT_EQ(ga->ParallelEvolve(100), 2);
  // The total is 7 from the limit check, plus 2 from Evolve, plus 2 from ParallelEvolve, which
  // halts when the handler's count reaches 4.
  EXPECT_EQ(ga->GetGeneration(), 11);
}

// Slots are bred in pairs, and a last slot without a partner gets the one-child form. Size 7 gives
// three pairs and one single, size 1 only a single, size 8 four pairs.
TEST(KvGeneticEvolve, EverySlotIsBredAndAnOddLastSlotGetsOneChild) {
  for (TRoad road : kRoads)
    for (Integer size : {7, 1, 8}) {
      TRandomGenerator g(11);
      TRandomScope scope(g);
      auto ga = SeededComponent(size);
      ga->Initialize();
      // On the parallel road the handlers may be called from several pool threads at once, so the
      // set and the counter they share need the lock.
      std::mutex lock;
      // A multiset keeps duplicates, so a slot bred twice shows up as a difference and is not
      // silently merged, as it would be in a set.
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
      // The slots are read after the generation, when GetPopulation returns the population that
      // was just bred. Its items must be exactly the objects the handler saw as children.
      for (Integer i = 0; i < size; ++i) slots.insert(ga->GetPopulation()->GetItem(i));
      EXPECT_EQ(children, slots) << "size " << size;
      EXPECT_EQ(reproductions, size);
      EXPECT_EQ(ga->OneChildReproductions.load(), size % 2);
      EXPECT_EQ(ga->TwoChildReproductions.load(), size / 2);
      EXPECT_EQ(ga->GetGeneration(), 1);
    }
}

// With the operations switched off a child is a plain copy, so the result shows directly which
// parent went to which slot and whether the cached fitness went along.
TEST(KvGeneticEvolve, WithoutOperationsChildrenCopyTheirOwnParent) {
  auto ga = SeededComponent(4);
  ga->SetGenes({1, 2, 3, 4});
  ga->SetOnInitialization([](TObject*, bool& done) { done = true; });  // keep the genes above
  ga->SetOperations({});
  int calls = 0;
  ga->SetOnEvaluateFitness([&](TObject*, TKvIndividual* item, TGAFitness& f) {
    ++calls;
    f = Gene(item)->Gene * 10;
  });
  int next = 0;
  // One entry for each of the four selections of a single generation. A second generation would
  // index past the end, so the test evolves only once.
  const Integer order[] = {3, 0, 1, 2};
  ga->SetOnSelection([&](TObject*, TKvPopulation* p, TKvIndividual*& parent) { parent = p->GetItem(order[next++]); });
  ga->Initialize();
  EXPECT_EQ(calls, 4);
  ga->Evolve();
  // The picks 3, 0, 1, 2 point at the genes 4, 1, 2, 3, so slot 0 receives gene 4 with fitness 40.
  // Had the two parents of a pair been swapped, the list would start with 1, 4.
  EXPECT_EQ(ga->Genes(), (std::vector<double>{4, 1, 2, 3}));
  EXPECT_EQ(ga->Fitnesses(), (std::vector<double>{40, 10, 20, 30}));
  EXPECT_EQ(calls, 4) << "copies carry their parent's fitness";
}

// Each operator passes two gates: first its probability against one random draw, then its handler,
// which may veto. The table walks through both gates and records whether the handler was asked and
// whether the operator did its work.
TEST(KvGeneticEvolve, ProbabilityGatesAndVetoes) {
  enum class TOp { Crossover, Mutate, Invert };
  struct Case {
    TOp Op;
    double Probability;
    // The first number drawn, compared with the probability. An operator goes ahead only when the
    // draw is strictly below it: 0.999 passes at 1.0, while 0.5 fails at 0.5 and 0.0 fails at 0.0,
    // so a probability of 0 can never fire.
    double Draw;
    bool Veto;
    // Separate from Applied, because a veto means that the handler was called and the operator
    // still did nothing. When the draw fails, the handler must not be called at all.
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
    auto ga = NewGeneComponent();
    ga->SetGenes({1, 2, 3, 4});
    TKvPopulation* p = ga->GetPopulation();
    // All three probabilities get the same value, but only the operator named by the case is
    // called, so the others have no part in the outcome.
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
    // The counters are summed, so an operator that was applied twice, or one applied along with
    // another, gives a number other than 0 or 1.
    const int applied = ga->Crossovers + ga->Mutations + ga->Inversions;
    EXPECT_EQ(handler, c.HandlerCalled ? 1 : 0) << static_cast<int>(c.Op) << " p=" << c.Probability;
    EXPECT_EQ(applied, c.Applied ? 1 : 0) << static_cast<int>(c.Op) << " p=" << c.Probability;
    EXPECT_EQ(result, c.Applied);
  }
}

// Follows one two-child reproduction from start to end: both children are initialised, crossed,
// tried for mutation and inversion, and then reported. The handlers record the order and the
// arguments, and the scripted generator shows how many numbers were drawn.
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
    reproduced.emplace_back(child, result);
    // Only the second child is turned down, so the test shows that the last handler call decides
    // and that the answer for c1 does not cover it up.
    if (child == c2) result = false;
  });
  // One draw for the crossover, then mutation and inversion of each child are still tried.
  TScriptedRandom script{0.5, 0.5, 0.5, 0.5, 0.5};
  TRandomScope scope(script);
  const bool result = ga->Reproduce(p1, p2, c1, c2);
  // All five numbers must be used: one for the crossover, then two for each child. A step skipped
  // because its probability is 0 would leave numbers over and shift every later draw of a seeded
  // run.
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_FALSE(result);  // the handler's last word
  ASSERT_EQ(initialized.size(), 2u);
  // Each child is initialised with its own parent in first place, p1 for c1 and p2 for c2. That
  // order is what makes a child without operations a copy of its own parent.
  EXPECT_EQ(initialized[0], std::make_pair(p1, c1));
  EXPECT_EQ(initialized[1], std::make_pair(p2, c2));
  ASSERT_EQ(reproduced.size(), 2u);
  // The flag arrives as true for both children because the crossover went ahead; the handler sees
  // the result so far and may overrule it.
  EXPECT_EQ(reproduced[0], std::make_pair(c1, true));
  EXPECT_EQ(reproduced[1], std::make_pair(c2, true));
  // The children started as 3 and 4 and their parents are 1 and 2, so 1.5 and 2.5 show that the
  // crossover wrote both of them.
  EXPECT_EQ(Gene(c1)->Gene, 1.5);
  EXPECT_EQ(Gene(c2)->Gene, 2.5);
}

TEST(KvGeneticEvolve, MissingHandlersRaiseBeforeAnythingChanges) {
  for (TRoad road : kRoads) {
    TRandomGenerator g(3);
    TRandomScope scope(g);
    auto ga = SeededComponent(5);
    // Two generations are bred first so that a previous generation exists and the counter is not
    // 0; otherwise there would be little to damage.
    ga->Evolve(2);
    ga->SetOnEvaluateFitness(nullptr);
    // The pointers are kept as well as the genes: populations that had merely been exchanged would
    // be caught by the pointers, and ones overwritten in place by the genes.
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
    // Initialisation is complete and stays so although the call fails, so the component needs only
    // a handler to go on.
    EXPECT_TRUE(fresh->GetInitialized());
    for (Integer i = 0; i < 3; ++i) EXPECT_TRUE(fresh->GetPopulation()->GetItem(i)->GetNeedFitness());
  }
}

// Two pairs of the sixteen individuals fail. The error reported must be that of the lowest pair,
// whichever thread fails first, so that the parallel road gives the same error as the serial one.
TEST(KvGeneticEvolve, BreedingFailureClosesTheBracketAndKeepsTheGeneration) {
  for (int threads : {1, 8}) {
    for (TRoad road : kRoads) {
      TParallelLimit limit(threads);
      TRandomGenerator g(9);
      TRandomScope scope(g);
      auto ga = SeededComponent(16);
      ga->Initialize();
      ga->SetOnInitializeChild([](TObject*, TKvIndividual*, TKvIndividual*, TKvIndividual* child) {
        // Slots are bred two at a time, so slot 6 is the first child of pair 3 and slot 12 the
        // first child of pair 6, counted from 0.
        const Integer slot = child->GetIndex();
        if (slot == 6) throw EGAException(u"pair 3");
        if (slot == 12) throw EGAException(u"pair 6");
      });
      try {
        RunGeneration(ga.get(), road);
        FAIL();
      } catch (const EGAException& e) {
        EXPECT_EQ(e.Message(), u"pair 3");
      }
      // An update count of 0 means that the update opened around the breeding was closed on the
      // way out of the exception. Left open, it would keep the population in its updating state.
      EXPECT_EQ(ga->GetPopulation()->GetUpdateCount(), 0);
      EXPECT_EQ(ga->GetGeneration(), 0);
    }
  }
}

// The outcome may depend on the seed but not on how the pairs are spread over the threads. Values
// are compared for exact equality, because even a rounding difference would mean that the order of
// work had leaked into the result. The size of 41 is odd, so the single last slot is covered too.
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
    // The counterpart of the checks above: another seed must give other genes. Without it, a run
    // that ignored its seed would pass them all.
    EXPECT_NE(ParallelRun(2, c.Method, c.Fitness, 41, 78).Genes, reference.Genes);
  }
}

TEST(KvGeneticParallel, ElitistParentsAreTheSameSeriallyAndInParallel) {
  // Elitist selection draws nothing: with no random operator the serial and the parallel
  // generation must breed exactly the same children, pair by pair.
  for (Integer size : {20, 25, 7}) {
    for (double pct : {0.1, 0.5, 1.0}) {
      // Each call starts again from seed 4, so both components begin with the same genes. The
      // random scope ends with the lambda, so the generations themselves no longer draw from this
      // generator and the comparison cannot lean on it.
      auto make = [&] {
        TRandomGenerator g(4);
        TRandomScope scope(g);
        auto ga = NewGeneComponent();
        ga->UseGeneFitness();
        ga->SetFitnessMethod(TGAFitnessMethod::fmMaximize);
        ga->SetSelectionMethod(SM::smElitist);
        ga->SetElitistPct(pct);
        ga->SetOperations({TGAGeneticOperation::goCrossover});
        // At probability 1 the gate lets any draw through, so every pair is crossed whatever
        // numbers the two roads happen to draw.
        ga->SetCrossoverProbability(1);
        ga->SetInitialPopulation(size);
        ga->Initialize();
        return ga;
      };
      auto serial = make();
      auto parallel = make();
      // The later comparison means something only if both start equal, hence the ASSERT, which
      // ends the test here if they do not.
      ASSERT_EQ(serial->Genes(), parallel->Genes());
      TParallelLimit limit(8);
      for (int generation = 0; generation < 3; ++generation) {
        serial->Evolve();
        parallel->ParallelEvolve();
        ASSERT_EQ(parallel->Genes(), serial->Genes()) << size << " individuals, pct " << pct;
      }
      // Equal genes alone would not show that both roads leave the selection at the same position,
      // which matters when a component goes on from one road to the other.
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
  // Atomic, because a handler may be called from pool threads, and a plain counter could lose
  // counts in exactly the situation this test is about.
  std::atomic<int> calls{0};
  ga->SetOnEvaluateFitness([&](TObject*, TKvIndividual* i, TGAFitness& f) {
    ++calls;
    f = Gene(i)->Gene;
  });
  // Random selection can draw the same parent for several pairs. If evaluation were left to the
  // pairs, such a parent could be evaluated more than once and by several threads at the same
  // time.
  ga->SetSelectionMethod(SM::smRandom);
  ga->SetOperations({});
  ga->SetInitialPopulation(64);
  ga->Initialize();
  for (Integer i = 0; i < 64; ++i) ga->GetPopulation()->GetItem(i)->MarkNeedFitness();
  // Initialize has already evaluated the population through the same handler, so the count starts
  // again here and covers the parallel generation only.
  calls = 0;
  ga->ParallelEvolve();
  EXPECT_EQ(calls.load(), 64) << "each parent once; the copies carry the fitness";
}

// ---- Calls back into a component that is evolving -----------------------------------------

namespace {

// One forbidden call and the error it must raise. Ga is the component that is evolving, Other an
// independent one that serves as a source. The calls are plain function pointers, so a row cannot
// capture anything and must work with these two arguments.
struct TReentrantCall {
  const char* Name;
  void (*Call)(TGeneComponent* Ga, TGeneComponent* Other);
  const char16_t* Message;
};

const TReentrantCall kReentrantCalls[] = {
    {"Evolve()", [](TGeneComponent* ga, TGeneComponent*) { ga->Evolve(); }, SEvolveWhileEvolving},
    {"Evolve(2)", [](TGeneComponent* ga, TGeneComponent*) { ga->Evolve(2); }, SEvolveWhileEvolving},
    {"ParallelEvolve()", [](TGeneComponent* ga, TGeneComponent*) { ga->ParallelEvolve(); }, SEvolveWhileEvolving},
    {"ParallelEvolve(2)", [](TGeneComponent* ga, TGeneComponent*) { ga->ParallelEvolve(2); }, SEvolveWhileEvolving},
    {"Initialize", [](TGeneComponent* ga, TGeneComponent*) { ga->Initialize(); }, SInitializeWhileEvolving},
    {"LoadFromXML", [](TGeneComponent* ga, TGeneComponent*) { ga->LoadFromXML(NewGeneticDocument()); },
     SLoadWhileEvolving},
    {"LoadFromStream",
     [](TGeneComponent* ga, TGeneComponent* other) {
       TMemoryStream stream;
       // The stream is filled from the other component, so its content is valid and only the guard
       // can be the reason for the refusal. It is rewound because saving leaves the position at
       // the end.
       other->SaveToStream(&stream);
       stream.SetPosition(0);
       ga->LoadFromStream(&stream);
     },
     SLoadWhileEvolving},
    // The guard comes before the file is looked for.
    {"LoadFromFile", [](TGeneComponent* ga, TGeneComponent*) { ga->LoadFromFile(u"no such file.xml"); },
     SLoadWhileEvolving},
    {"Assign", [](TGeneComponent* ga, TGeneComponent* other) { ga->Assign(other); }, SAssignWhileEvolving},
};

enum class THandler { OnEvolve, OnEvaluateFitness, OnInitialization };

// Counts what the calls a handler makes raise; handlers may run on pool threads.
struct TCallOutcomes {
  std::mutex Lock;
  int Refused = 0;  // EGAException with the expected message
  std::vector<std::string> Others;

  // Makes the call and sorts what comes out. The exception ends here and does not leave the
  // handler, so the surrounding run can carry on. An empty text after the try block means the
  // expected refusal; anything else, including no exception at all, is kept for the failure
  // message.
  void Try(const TReentrantCall& c, TGeneComponent* ga, TGeneComponent* other) {
    String unexpected;
    try {
      c.Call(ga, other);
      unexpected = u"no exception";
    } catch (const EGAException& e) {
      if (e.Message() != c.Message) unexpected = e.Message();
    } catch (const Exception& e) {
      unexpected = e.Message();
    }
    // The lock is taken only for the tally, after the call has returned. Held during the call, a
    // nested run that reached the handler again would block on a mutex its own thread already
    // owns.
    const std::lock_guard<std::mutex> guard(Lock);
    if (unexpected.empty())
      ++Refused;
    else
      Others.push_back(StringToUtf8(unexpected));
  }
};

}  // namespace

// A handler that calls back to evolve, initialise, load or assign the component gets a clear
// error, and the run around it goes on undisturbed: the generations are counted as usual.
TEST(KvGeneticEvolve, HandlersCannotEvolveLoadOrAssignTheComponentTheyServe) {
  // Nine calls, three handlers and two roads make 54 runs, each with fresh components and the same
  // seed. The trace names the combination, as the expectations below are shared by all of them.
  for (const TReentrantCall& call : kReentrantCalls)
    for (THandler handler : {THandler::OnEvolve, THandler::OnEvaluateFitness, THandler::OnInitialization})
      for (TRoad road : kRoads) {
        SCOPED_TRACE(std::string(call.Name) + " from handler " + std::to_string(static_cast<int>(handler)) +
                     (road == TRoad::Serial ? " serial" : " parallel"));
        TRandomGenerator g(3);
        TRandomScope scope(g);
        auto ga = SeededComponent(8);
        auto other = SeededComponent(4);
        TCallOutcomes outcomes;
        TGeneComponent* raw = ga.get();
        switch (handler) {
          case THandler::OnEvolve:
            ga->SetOnEvolve([&](TObject*) { outcomes.Try(call, raw, other.get()); });
            break;
          case THandler::OnEvaluateFitness:
            ga->SetOnEvaluateFitness([&](TObject*, TKvIndividual* item, TGAFitness& f) {
              // The fitness is set before the forbidden call, so the evaluation has its result
              // whatever happens to the call.
              f = Gene(item)->Gene;
              outcomes.Try(call, raw, other.get());
            });
            break;
          case THandler::OnInitialization:
            ga->SetOnInitialization([&](TObject*, bool&) { outcomes.Try(call, raw, other.get()); });
            break;
        }
        const Integer run = road == TRoad::Serial ? ga->Evolve(3) : ga->ParallelEvolve(3);
        EXPECT_EQ(run, 3);
        EXPECT_EQ(ga->GetGeneration(), 3);
        EXPECT_EQ(ga->GetPopulation()->GetCount(), 8);
        // Only a lower bound is checked, because the number of calls depends on the handler:
        // initialisation happens once, OnEvolve runs for each generation, and the fitness handler
        // for each evaluation.
        EXPECT_GT(outcomes.Refused, 0);
        // The streamed text is evaluated only when the expectation fails, and then the list has an
        // entry, so front() is not reached on an empty list.
        EXPECT_TRUE(outcomes.Others.empty()) << outcomes.Others.front();
        // Once the run is over, the same calls are allowed again.
        ga->SetOnEvolve(nullptr);
        ga->SetOnInitialization(nullptr);
        ga->UseGeneFitness();
        // This compares pointers, not text, so a row for a load must use the constant itself. Load
        // rows are left out because idle they can still fail for reasons of their own, as the
        // missing file does.
        if (call.Message != SLoadWhileEvolving) {
          EXPECT_NO_THROW(call.Call(raw, other.get()));
        }
      }
}

// Unhandled, the error leaves the outer call; the component can be evolved afterwards.
TEST(KvGeneticEvolve, ARefusedCallLeavesTheOuterEvolve) {
  for (TRoad road : kRoads) {
    auto ga = SeededComponent(6);
    ga->SetOnEvaluateFitness([&](TObject*, TKvIndividual*, TGAFitness& f) {
      f = 1;
      // Initialize evaluates fitness too. The test on GetInitialized keeps the handler quiet until
      // that is done, so the nested Evolve is first tried inside the generation.
      if (ga->GetInitialized()) ga->Evolve();
    });
    ga->Initialize();
    try {
      RunGeneration(ga.get(), road);
      FAIL() << "no exception";
    } catch (const EGAException& e) {
      // The message is spelled out here and not taken from the constant, so a change of the
      // wording shows up.
      EXPECT_EQ(e.Message(), u"Cannot evolve while the component is evolving");
    }
    // The interrupted generation does not count, and the next lines show that the mark of a
    // running evolution was removed on the way out: otherwise Evolve(2) would be refused as well.
    EXPECT_EQ(ga->GetGeneration(), 0);
    ga->UseGeneFitness();
    EXPECT_EQ(ga->Evolve(2), 2);
  }
}

// ---- Handlers that change what the generation works on -------------------------------------

namespace {

enum class THandlerKind { OnEvaluateFitness, OnEvolve };

// A constant fitness that touches nothing shared, so it can be called from any pool thread and
// needs no lock.
TKvFitnessEvent PlainFitness() {
  return [](TObject*, TKvIndividual*, TGAFitness& F) { F = 1; };
}

// A program component of a binary "plus" and the constant "one", with 10 programs.
std::unique_ptr<TTestGP> ChangeTestGP() {
  auto gp = New<TTestGP>(nullptr);
  // The order of the two Add calls matters to the table of changes: "plus" becomes instruction 0,
  // whose arity the rows change, and "one" becomes instruction 1, which they delete. The handler
  // reads children 0 and 1, in line with the arity of 2.
  auto* plus = Add(*gp, u"plus", TGPGeneticInstruction::gpFunction, 2);
  plus->SetOnExecute([](TObject*, const TKvGPNode<TGAFloat>* n, const TKvGPContext<TGAFloat>* c, TGAFloat& r) {
    r = n->GetChild(0)->Execute(c) + n->GetChild(1)->Execute(c);
  });
  Add(*gp, u"one", TGPGeneticInstruction::gpConstant)->SetValue(1);
  gp->SetInitializationDepth(3);
  gp->SetInitialPopulation(10);
  return gp;
}

// A genetic algorithm of two 4-bit genes, with 10 chromosomes.
std::unique_ptr<gatest::TTestAlgorithm> ChangeTestGA() {
  auto ga = gatest::NewAlgorithm();
  gatest::AddGenes(ga->GetGenes(), {4, 4});
  ga->SetInitialPopulation(10);
  return ga;
}

// What the rows may change, as text: the instructions (name and arity) or the genes (size),
// the chromosome length and both population sizes.
std::string Shape(TKvCustomGeneticComponent* Component) {
  std::string shape;
  // The cast decides between the two kinds; whatever is not a TTestGP is taken for the genetic
  // algorithm without a check, so the function fits only these two. For the genes above the text
  // starts with "4 4 ".
  if (auto* gp = dynamic_cast<TTestGP*>(Component)) {
    for (Integer i = 0; i < gp->GetInstructions()->GetCount(); ++i)
      shape += StringToUtf8(gp->GetInstructions()->GetItem(i)->GetName()) + "/" +
               std::to_string(gp->GetInstructions()->GetItem(i)->GetArity()) + " ";
  } else {
    auto* ga = static_cast<gatest::TTestAlgorithm*>(Component);
    for (Integer i = 0; i < ga->GetGenes()->GetCount(); ++i)
      shape += std::to_string(ga->GetGenes()->GetItem(i)->GetSize()) + " ";
    shape += "bits " + std::to_string(ga->GetGeneSize()) + " ";
  }
  // The previous generation is read without a null check. A component has none when it is
  // constructed, so Shape may be called only after Initialize.
  return shape + "population " + std::to_string(Component->GetPopulation()->GetCount()) + " previous " +
         std::to_string(Component->GetPreviousGeneration()->GetCount());
}

// An unchecked cast: the caller must already know which kind of component it holds. In the tables
// below the Programs flag of the row is what guarantees that.
TTestGP* AsGP(TKvCustomGeneticComponent* C) { return static_cast<TTestGP*>(C); }
gatest::TTestAlgorithm* AsGA(TKvCustomGeneticComponent* C) { return static_cast<gatest::TTestAlgorithm*>(C); }

// The program component or the genetic algorithm above, initialised with a fitness of 1 for
// every individual.
std::unique_ptr<TKvCustomGeneticComponent> InitializedChangeTest(bool Programs) {
  std::unique_ptr<TKvCustomGeneticComponent> component;
  if (Programs)
    component = ChangeTestGP();
  else
    component = ChangeTestGA();
  // Set before Initialize, because initialising evaluates the new individuals and would otherwise
  // find no fitness function.
  component->SetOnEvaluateFitness(PlainFitness());
  component->Initialize();
  return component;
}

// Two generations on the road that a handler stops with EGAException Message.
void EvolveRefused(TKvCustomGeneticComponent* Component, TRoad Road, const char16_t* Message) {
  try {
    if (Road == TRoad::Serial)
      Component->Evolve(2);
    else
      Component->ParallelEvolve(2);
    // Records the failure and carries on, so the caller still compares the shape and tries to
    // evolve the component again.
    ADD_FAILURE() << "no exception";
  } catch (const EGAException& e) {
    EXPECT_EQ(e.Message(), Message);
  }
}

// Several rows share a name and differ only in the road, so the road is added to tell them apart
// in a failure.
std::string RowTrace(const char* Name, TRoad Road) {
  return std::string(Name) + (Road == TRoad::Serial ? " serial" : " parallel");
}

struct THandlerChange {
  const char* Name;
  bool Programs;  // the program component, else the genetic algorithm
  THandlerKind Handler;
  TRoad Road;
  // Called twice for each row: inside a handler, where it must raise Message, and at the end on
  // the idle component, where it must succeed. A change therefore has to be a valid one in itself.
  void (*Change)(TKvCustomGeneticComponent* Component);
  const char16_t* Message;
};

// Each row's Programs flag must agree with the cast in its Change: AsGP with true, AsGA with
// false. The indexes rely on the components built above, which have two instructions, two genes
// and ten individuals.
const THandlerChange kHandlerChanges[] = {
    {"GP fitness adds an instruction", true, THandlerKind::OnEvaluateFitness, TRoad::Serial,
     [](TKvCustomGeneticComponent* c) { AsGP(c)->GetInstructions()->Add(); }, SInstructionsWhileEvolving},
    {"GP fitness adds an instruction", true, THandlerKind::OnEvaluateFitness, TRoad::Parallel,
     [](TKvCustomGeneticComponent* c) { AsGP(c)->GetInstructions()->Add(); }, SInstructionsWhileEvolving},
    {"GP fitness changes an arity", true, THandlerKind::OnEvaluateFitness, TRoad::Serial,
     [](TKvCustomGeneticComponent* c) { AsGP(c)->GetInstructions()->GetItem(0)->SetArity(3); },
     SInstructionsWhileEvolving},
    {"GP fitness changes an arity", true, THandlerKind::OnEvaluateFitness, TRoad::Parallel,
     [](TKvCustomGeneticComponent* c) { AsGP(c)->GetInstructions()->GetItem(0)->SetArity(3); },
     SInstructionsWhileEvolving},
    {"GP fitness deletes an instruction", true, THandlerKind::OnEvaluateFitness, TRoad::Serial,
     [](TKvCustomGeneticComponent* c) { AsGP(c)->GetInstructions()->Delete(1); }, SInstructionsWhileEvolving},
    {"GP fitness deletes an instruction", true, THandlerKind::OnEvaluateFitness, TRoad::Parallel,
     [](TKvCustomGeneticComponent* c) { AsGP(c)->GetInstructions()->Delete(1); }, SInstructionsWhileEvolving},
    {"GP fitness clears the population", true, THandlerKind::OnEvaluateFitness, TRoad::Parallel,
     [](TKvCustomGeneticComponent* c) { AsGP(c)->GetPopulation()->Clear(); }, SPopulationWhileEvolving},
    {"GP OnEvolve deletes an instruction", true, THandlerKind::OnEvolve, TRoad::Serial,
     [](TKvCustomGeneticComponent* c) { AsGP(c)->GetInstructions()->Delete(1); }, SInstructionsWhileEvolving},
    {"GP OnEvolve deletes an instruction", true, THandlerKind::OnEvolve, TRoad::Parallel,
     [](TKvCustomGeneticComponent* c) { AsGP(c)->GetInstructions()->Delete(1); }, SInstructionsWhileEvolving},
    {"GA fitness clears the population", false, THandlerKind::OnEvaluateFitness, TRoad::Serial,
     [](TKvCustomGeneticComponent* c) { AsGA(c)->GetPopulation()->Clear(); }, SPopulationWhileEvolving},
    {"GA fitness clears the population", false, THandlerKind::OnEvaluateFitness, TRoad::Parallel,
     [](TKvCustomGeneticComponent* c) { AsGA(c)->GetPopulation()->Clear(); }, SPopulationWhileEvolving},
    {"GA fitness deletes an individual", false, THandlerKind::OnEvaluateFitness, TRoad::Serial,
     [](TKvCustomGeneticComponent* c) { AsGA(c)->GetPopulation()->Delete(0); }, SPopulationWhileEvolving},
    {"GA fitness adds a gene", false, THandlerKind::OnEvaluateFitness, TRoad::Parallel,
     [](TKvCustomGeneticComponent* c) { AsGA(c)->GetGenes()->Add(); }, SGenesWhileEvolving},
    {"GA fitness resizes a gene", false, THandlerKind::OnEvaluateFitness, TRoad::Parallel,
     [](TKvCustomGeneticComponent* c) { AsGA(c)->GetGenes()->GetItem(0)->SetSize(12); }, SGenesWhileEvolving},
    // Generic code that holds the collections as plain collections meets the same checks.
    {"GA fitness exchanges individuals of a TCollection&", false, THandlerKind::OnEvaluateFitness, TRoad::Serial,
     [](TKvCustomGeneticComponent* c) {
       TCollection& population = *c->GetPopulation();
       population.Exchange(0, 1);
     },
     SPopulationWhileEvolving},
    {"GA OnEvolve clears a TCollection&", false, THandlerKind::OnEvolve, TRoad::Parallel,
     [](TKvCustomGeneticComponent* c) {
       TCollection& population = *c->GetPopulation();
       population.Clear();
     },
     SPopulationWhileEvolving},
    {"GA fitness exchanges genes of a TCollection&", false, THandlerKind::OnEvaluateFitness, TRoad::Serial,
     [](TKvCustomGeneticComponent* c) {
       // Both genes are 4 bits wide, so exchanging them would leave the text of Shape unchanged.
       // In the exchange rows it is the error message that proves the refusal.
       TCollection& genes = *AsGA(c)->GetGenes();
       genes.Exchange(0, 1);
     },
     SGenesWhileEvolving},
    {"GP fitness deletes an instruction of a TCollection&", true, THandlerKind::OnEvaluateFitness, TRoad::Parallel,
     [](TKvCustomGeneticComponent* c) {
       TCollection& instructions = *AsGP(c)->GetInstructions();
       instructions.Delete(1);
     },
     SInstructionsWhileEvolving},
};

}  // namespace

// A handler that changes the instructions, the genes or the membership of a population while
// the component evolves would free or reshape what the generation is working on (on the pool
// threads too): it gets a clear error, the component is left as it was, and it evolves on
// once the handler stops.
TEST(KvGeneticEvolve, HandlersCannotChangeWhatTheGenerationWorksOn) {
  for (const THandlerChange& row : kHandlerChanges) {
    SCOPED_TRACE(RowTrace(row.Name, row.Road));
    TRandomGenerator g(5);
    TRandomScope scope(g);
    std::unique_ptr<TKvCustomGeneticComponent> component = InitializedChangeTest(row.Programs);
    TKvCustomGeneticComponent* c = component.get();
    // Taken after initialisation, when both populations exist, so that the later comparisons cover
    // the previous generation as well.
    const std::string before = Shape(c);
    if (row.Handler == THandlerKind::OnEvolve) {
      c->SetOnEvolve([&](TObject*) { row.Change(c); });
    } else {
      c->SetOnEvaluateFitness([&](TObject*, TKvIndividual*, TGAFitness& F) {
        // The fitness is assigned first, so the change that follows is the only thing wrong with
        // this handler.
        F = 1;
        row.Change(c);
      });
    }
    EvolveRefused(c, row.Road, row.Message);
    EXPECT_EQ(Shape(c), before);
    c->SetOnEvolve(nullptr);
    c->SetOnEvaluateFitness(PlainFitness());
    // Read after the refused run and not assumed to be 0, since a handler can be stopped at
    // different points of a generation. Only the two new generations are measured.
    const Integer generation = c->GetGeneration();
    EXPECT_EQ(c->Evolve(2), 2);
    EXPECT_EQ(c->GetGeneration(), generation + 2);
    EXPECT_EQ(Shape(c), before);
    // Idle, the component takes the change.
    EXPECT_NO_THROW(row.Change(c));
  }
}

// ---- Handlers that answer nonsense ---------------------------------------------------------

namespace {

// What a custom selection handler answers, given the component, a second component
// (initialised) and the population it is asked to select from.
using TSelectionAnswer = TKvIndividual* (*)(TKvCustomGeneticComponent* Component, TKvCustomGeneticComponent* Other,
                                            TKvPopulation* Population);

// Message is the full text and not a constant, because it contains the index and the class of the
// individual that was answered.
struct TSelectionAnswerRow {
  const char* Name;
  bool Programs;       // the program component, else the genetic algorithm
  bool OtherPrograms;  // the same for the second component
  TRoad Road;
  TSelectionAnswer Answer;
  const char16_t* Message;
};

// While a generation runs, the component's own population holds the children, and the parents are
// in the population handed to the handler. Item 1 is therefore a slot being written and not a
// possible parent.
TKvIndividual* ChildBeingBred(TKvCustomGeneticComponent* C, TKvCustomGeneticComponent*, TKvPopulation*) {
  return C->GetPopulation()->GetItem(1);
}

// Takes item 2, where ChildBeingBred takes item 1, so the index in the message also tells which
// individual was refused.
TKvIndividual* OtherComponents(TKvCustomGeneticComponent*, TKvCustomGeneticComponent* Other, TKvPopulation*) {
  return Other->GetPopulation()->GetItem(2);
}

// The class in the message is that of the individual answered, not of the component's own kind: in
// the last row a program component is offered a chromosome and the text says TKvGAIndividual.
const TSelectionAnswerRow kSelectionAnswers[] = {
    {"GA: a child being bred", false, false, TRoad::Serial, ChildBeingBred,
     u"Selection chose individual 1 (TKvGAIndividual), which is not in the population it selects from"},
    {"GA: a child being bred", false, false, TRoad::Parallel, ChildBeingBred,
     u"Selection chose individual 1 (TKvGAIndividual), which is not in the population it selects from"},
    {"GA: another algorithm's chromosome", false, false, TRoad::Serial, OtherComponents,
     u"Selection chose individual 2 (TKvGAIndividual), which is not in the population it selects from"},
    {"GP: another component's program", true, true, TRoad::Serial, OtherComponents,
     u"Selection chose individual 2 (TKvGPIndividual), which is not in the population it selects from"},
    {"GP: a child being bred", true, true, TRoad::Parallel, ChildBeingBred,
     u"Selection chose individual 1 (TKvGPIndividual), which is not in the population it selects from"},
    {"GP: a genetic algorithm's chromosome", true, false, TRoad::Serial, OtherComponents,
     u"Selection chose individual 2 (TKvGAIndividual), which is not in the population it selects from"},
};

}  // namespace

// A custom selection that answers an individual from outside the parent pool (a child slot the
// generation is writing, on other threads too, or another component's individual) gets a clear
// error naming it; the populations keep their shape and the component evolves and saves on.
TEST(KvGeneticEvolve, SelectionAnswersOutsideTheParentPoolAreRefused) {
  for (const TSelectionAnswerRow& row : kSelectionAnswers) {
    SCOPED_TRACE(RowTrace(row.Name, row.Road));
    TRandomGenerator g(5);
    TRandomScope scope(g);
    std::unique_ptr<TKvCustomGeneticComponent> component = InitializedChangeTest(row.Programs);
    // It must be initialised too, or it would have no item 2 to offer. It is a separate object
    // even when both are of the same kind, so matching classes are not enough to be accepted.
    std::unique_ptr<TKvCustomGeneticComponent> other = InitializedChangeTest(row.OtherPrograms);
    TKvCustomGeneticComponent* c = component.get();
    const std::string before = Shape(c);
    c->SetOnSelection([&](TObject*, TKvPopulation* Population, TKvIndividual*& Parent) {
      Parent = row.Answer(c, other.get(), Population);
    });
    EvolveRefused(c, row.Road, row.Message);
    // Nothing of the other component stays in use: it may go.
    other.reset();
    EXPECT_EQ(Shape(c), before);
    // The handler still refers to the component that was just destroyed, so it has to be removed
    // before anything selects again. Setting nil brings back roulette selection.
    c->SetOnSelection(nullptr);
    EXPECT_EQ(c->Evolve(2), 2);
    EXPECT_EQ(Shape(c), before);
    // Saving goes through the stored individuals, so it shows that the refused run left them in a
    // state that can still be written.
    TMemoryStream saved;
    EXPECT_NO_THROW(c->SaveToStream(&saved));
  }
}

// ---- Nil arguments ------------------------------------------------------------------------

// The public functions that need an individual, a population, a list or a stream raise the
// argument-nil error for nil, before they change anything.
TEST(KvGeneticComponent, NilObjectArgumentsRaiseTheArgumentNilError) {
  TRandomGenerator g(1);
  TRandomScope scope(g);
  auto ga = SeededComponent(4);
  ga->Initialize();
  // Two valid individuals fill the other positions, so in calls with several individuals the nil
  // one is the only thing to object to.
  TKvIndividual* a = ga->GetPopulation()->GetItem(0);
  TKvIndividual* b = ga->GetPopulation()->GetItem(1);
  TKvPopulation* nilPopulation = nullptr;
  TKvIndividual* parent = nullptr;
  struct TCall {
    const char* Name;
    // A std::function and not a plain function pointer as in the tables above, because these calls
    // capture the component and the individuals of this test.
    std::function<void()> Call;
  };
  const TCall calls[] = {
      {"Reproduce 1", [&] { ga->Reproduce(a, nullptr, b); }},
      {"Reproduce 1 child", [&] { ga->Reproduce(a, b, nullptr); }},
      {"Reproduce 2", [&] { ga->Reproduce(nullptr, a, b, a); }},
      {"Reproduce 2 child2", [&] { ga->Reproduce(a, b, a, nullptr); }},
      {"Crossover 1", [&] { ga->Crossover(a, b, nullptr); }},
      {"Crossover 2", [&] { ga->Crossover(nullptr, b, a, b); }},
      {"Mutate", [&] { ga->Mutate(nullptr); }},
      {"Invert", [&] { ga->Invert(nullptr); }},
      {"EvaluateFitness", [&] { ga->EvaluateFitness(nullptr, false); }},
      {"EvaluateFitness weighted", [&] { ga->EvaluateFitness(nullptr, true); }},
      {"Fittest", [&] { ga->Fittest(a, nullptr, true); }},
      {"CompareFitness", [&] { ga->CompareFitness(nullptr, b, false); }},
      {"SelectParent", [&] { ga->SelectParent(nilPopulation); }},
      {"SelectRandom", [&] { ga->SelectRandom(ga.get(), nilPopulation, parent); }},
      {"SelectRoulette", [&] { ga->SelectRoulette(ga.get(), nilPopulation, parent); }},
      {"SelectTournament", [&] { ga->SelectTournament(ga.get(), nilPopulation, parent); }},
      {"SelectStochasticTournament", [&] { ga->SelectStochasticTournament(ga.get(), nilPopulation, parent); }},
      {"SelectElitist", [&] { ga->SelectElitist(ga.get(), nilPopulation, parent); }},
      {"PopulationNotify", [&] { ga->PopulationNotify(nullptr, TCollectionNotification::cnAdded); }},
      {"Describe", [&] { ga->Describe(nullptr, u"  "); }},
      {"LoadFromStream", [&] { ga->LoadFromStream(nullptr); }},
      {"SaveToStream", [&] { ga->SaveToStream(nullptr); }},
      {"LoadFromXML", [&] { ga->LoadFromXML(TIntf<IXMLGeneticDocumentType>()); }},
      {"SaveToXML", [&] { ga->SaveToXML(TIntf<IXMLGeneticDocumentType>()); }},
  };
  // One copy is taken before all the calls and compared once after them, so a change made by any
  // of them is noticed at the end.
  const std::vector<double> genes = ga->Genes();
  for (const TCall& c : calls) {
    try {
      c.Call();
      // Does not leave the loop, so one call that accepts nil does not hide the results of those
      // after it.
      ADD_FAILURE() << c.Name << ": no exception";
    } catch (const EArgumentNilException& e) {
      EXPECT_EQ(e.Message(), u"Argument must not be nil") << c.Name;
    }
  }
  EXPECT_EQ(ga->Genes(), genes);
}
