/*
 * Tests the common base of the genetic components through TGeneComponent, whose individuals carry
 * one number that mostly doubles as their fitness. The tests of individuals follow the fitness
 * mark: a change sets it, reading the fitness of a marked individual runs the handler, and the
 * result is then kept until the next mark. The component tests cover construction, property
 * limits, the link between selection method and selection handler, and Assign. Wherever a test
 * evolves successfully, it has set a fitness handler on that component first.
 */
#include <gtest/gtest.h>

#include "GeneticTestKit.h"
#include "platform/rtl/Exceptions.h"

using namespace kv;
using namespace kvtest;

namespace {

// A component whose fitness handler counts its calls; fitness = gene.
struct CountingFixture : ::testing::Test {
  std::unique_ptr<TGeneComponent> ga = NewGeneComponent();
  // Tells a cached read from an evaluation: a read that leaves the count unchanged did not run the
  // handler.
  int calls = 0;
  void SetUp() override {
    // The handler captures the fixture. That holds because ga is a member and does not outlive it.
    ga->SetOnEvaluateFitness([this](TObject*, TKvIndividual* item, TGAFitness& f) {
      ++calls;
      f = Gene(item)->Gene;
    });
  }
};

}  // namespace

// Follows the count through one individual's life: 1 after the first read, still 1 after a
// repeated read and a rename to the same name, 2 after a real rename, 3 after Modified.
TEST_F(CountingFixture, FitnessIsEvaluatedOnceUntilModified) {
  auto* ind = Gene(ga->GetPopulation()->Add());
  ind->Gene = 4;
  // A new individual starts marked, which is why the gene written above is seen without a call to
  // Modified.
  EXPECT_TRUE(ind->GetNeedFitness());
  EXPECT_EQ(ind->GetFitness(), 4);
  EXPECT_EQ(ind->GetFitness(), 4);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(ind->GetNeedFitness());

  ind->SetName(u"");  // same name: nothing changes
  ind->GetFitness();
  EXPECT_EQ(calls, 1);
  ind->SetName(u"alpha");  // a rename marks it
  // The mark comes from the rename, not from this write. Without the rename the next read would
  // still give 4.
  ind->Gene = 5;
  EXPECT_EQ(ind->GetFitness(), 5);
  EXPECT_EQ(calls, 2);
  // Modified forces an evaluation even though the gene is unchanged.
  ind->Modified();
  ind->GetFitness();
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(ind->GetDisplayName(), u"alpha");
}

// An assignment hands over the fitness already worked out, so the count stays at 1 through every
// later read, write and clone of these individuals.
TEST_F(CountingFixture, AssignCopiesFitnessMarkAndNameWithoutReevaluating) {
  auto* source = Gene(ga->GetPopulation()->Add());
  auto* target = Gene(ga->GetPopulation()->Add());
  source->Gene = 7;
  source->SetName(u"src");
  target->Assign(source);  // evaluates the marked source once
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(target->GetNeedFitness());
  EXPECT_EQ(target->GetFitness(), 7);
  EXPECT_EQ(target->GetName(), u"src");
  EXPECT_EQ(calls, 1);

  // Writing an item keeps the object and copies the value.
  TKvIndividual* before = ga->GetPopulation()->GetItem(1);
  // Index 1 is target, so a later read of that index must give the same pointer as before.
  ga->GetPopulation()->SetItem(1, source);
  EXPECT_EQ(ga->GetPopulation()->GetItem(1), before);

  // Self-assignment changes nothing, not even the mark.
  target->Modified();
  // Marked first so that a self-assignment that did copy would show: copying evaluates a marked
  // source and leaves the target unmarked.
  target->Assign(target);
  EXPECT_TRUE(target->GetNeedFitness());
  EXPECT_EQ(target->GetName(), u"src");

  // The clone joins the population of its source, which takes the count from 2 to 3, and the
  // population owns it. The source is already evaluated, so the handler does not run.
  TKvIndividual* copy = source->Clone();
  EXPECT_EQ(ga->GetPopulation()->GetCount(), 3);
  EXPECT_EQ(copy->GetFitness(), 7);
  EXPECT_EQ(calls, 1);
}

// Covers the three ways an individual can lack a fitness handler. Reads give 0 but the mark stays,
// so that a handler set later is still asked.
TEST(KvIndividual, WithoutComponentOrHandlerReadsZeroAndStaysMarked) {
  // Outside any population, in a population without a component, and in a component
  // without a fitness handler.
  TKvPopulation orphanPopulation(nullptr, TKvIndividual::StaticClass());
  auto ga = NewGeneComponent();
  TKvIndividual* inPopulation = orphanPopulation.Add();
  auto* inComponent = Gene(ga->GetPopulation()->Add());
  inComponent->Gene = 3;
  std::unique_ptr<TKvIndividual> loose = New<TKvIndividual>(nullptr);
  // The list needs a single element type, hence the cast of the derived pointer.
  for (TKvIndividual* ind : {loose.get(), inPopulation, static_cast<TKvIndividual*>(inComponent)}) {
    EXPECT_EQ(ind->GetFitness(), 0);
    EXPECT_TRUE(ind->GetNeedFitness()) << "no handler: 0 is no fitness";
  }
  for (TKvIndividual* ind : {loose.get(), inPopulation}) {
    EXPECT_EQ(ind->GetAdjustedFitness(), 0);
    EXPECT_EQ(ind->GetWeightedFitness(), 0);
    EXPECT_EQ(ind->GetNormalizedFitness(), 0);
    EXPECT_EQ(ind->GetNormalizedWeigthedFitness(), 0);
  }
  // An individual without a name shows its class name instead.
  EXPECT_EQ(loose->GetDisplayName(), u"TKvIndividual");
  // A clone is added to the collection of its source, and this individual has none.
  EXPECT_THROW(loose->Clone(), EInvalidOperation);

  // Once a handler is there, the marked individual is evaluated.
  ga->UseGeneFitness();
  EXPECT_EQ(inComponent->GetFitness(), 3);
  EXPECT_FALSE(inComponent->GetNeedFitness());
}

// The constructor itself checks the item class: TCollectionItem is not a TKvIndividual and is
// refused. The owner of a population is its component, or null when it was made without one.
TEST(KvPopulation, RefusesForeignItemClassesAndNamesItsComponent) {
  EXPECT_THROW(TKvPopulation(nullptr, TCollectionItem::StaticClass()), EInvalidCast);
  auto ga = NewGeneComponent();
  EXPECT_EQ(ga->GetPopulation()->GetOwner(), ga.get());
  TKvPopulation loose(nullptr, TKvIndividual::StaticClass());
  EXPECT_EQ(loose.GetOwner(), nullptr);
}

// The item class shows whether the descendant's CreatePopulation was used, and the count shows
// that it ran once. No previous generation exists before the first Evolve.
TEST(KvGeneticComponent, ConstructionReachesTheDescendantsPopulation) {
  auto direct = NewGeneComponent();
  EXPECT_EQ(direct->GetPopulation()->GetItemClass(), TGeneIndividual::StaticClass());
  EXPECT_EQ(direct->CreatedPopulations.load(), 1);
  EXPECT_EQ(direct->GetPreviousGeneration(), nullptr);

  // Through the class reference with an owner, as a form creates it.
  auto owner = New<TComponent>(nullptr);
  // Asked for as the base class but made from the class reference, so the descendant's population
  // must be reached without the caller naming the descendant type.
  auto made = NewInstance<TKvCustomGeneticComponent>(TGeneComponent::StaticClass(), owner.get());
  EXPECT_EQ(made->GetPopulation()->GetItemClass(), TGeneIndividual::StaticClass());
  EXPECT_EQ(made->GetOwner(), owner.get());
}

TEST(KvGeneticComponent, DefaultsAndClamps) {
  auto ga = NewGeneComponent();
  EXPECT_EQ(ga->GetCrossoverProbability(), 0.98);
  EXPECT_EQ(ga->GetMutationProbability(), 0.01);
  EXPECT_EQ(ga->GetInversionProbability(), 0.1);
  EXPECT_EQ(ga->GetElitistPct(), 0.1);
  EXPECT_EQ(ga->GetDiversityLimit(), 0.02);
  EXPECT_EQ(ga->GetFitnessCutoff(), 1.0);
  EXPECT_EQ(ga->GetSelectionMethod(), TGASelectionMethod::smStochasticTournament);
  // A built-in selection method comes with its own handler, so the property is set from the start.
  EXPECT_TRUE(static_cast<bool>(ga->GetOnSelection()));
  EXPECT_EQ(ga->GetFitnessMethod(), TGAFitnessMethod::fmMinimize);
  EXPECT_EQ(ga->GetTournamentField(), 2);
  EXPECT_EQ(ga->GetInitialPopulation(), 100);
  EXPECT_EQ(ga->GetInitialDuplicatesRetries(), 10);
  EXPECT_EQ(ga->GetOperations().Bits(), 7u);
  EXPECT_EQ(ga->GetGenerationLimit(), 0);
  EXPECT_FALSE(ga->GetInitialized());

  // Probabilities and the other fractions are held within 0 to 1: 1.5 becomes 1, -0.5 becomes 0,
  // and 0.25 is kept as it is.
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
  // A new component reads 0, yet the lowest value the setter leaves is 1. Going through 5 first
  // makes the write of 0 a real change.
  ga->SetGenerationLimit(5);
  ga->SetGenerationLimit(0);
  EXPECT_EQ(ga->GetGenerationLimit(), 1);
  // The field has a lower limit of 2, while the initial population and the retries below stop at
  // 0.
  ga->SetTournamentField(1);
  EXPECT_EQ(ga->GetTournamentField(), 2);
  ga->SetInitialPopulation(-5);
  EXPECT_EQ(ga->GetInitialPopulation(), 0);
  ga->SetInitialDuplicatesRetries(-1);
  EXPECT_EQ(ga->GetInitialDuplicatesRetries(), 0);
  // The cutoff has no lower limit: a negative value is kept.
  ga->SetFitnessCutoff(-3);
  EXPECT_EQ(ga->GetFitnessCutoff(), -3);
}

// Selection method and handler change together: choosing smCustom clears the handler, setting a
// handler selects smCustom, and setting null goes back to smRoulette with its built-in handler. An
// Evolve that fails leaves the generation number where it was.
TEST(KvGeneticComponent, SelectionMethodAndHandler) {
  auto ga = NewGeneComponent();
  ga->UseGeneFitness();
  ga->SetInitialPopulation(4);
  ga->SetSelectionMethod(TGASelectionMethod::smCustom);
  EXPECT_FALSE(static_cast<bool>(ga->GetOnSelection()));
  EXPECT_TRUE(ga->IsCustomSelection());
  try {
    // Must throw before the next line, since smCustom has no handler yet.
    ga->Evolve();
    FAIL();
  } catch (const EGAException& e) {
    EXPECT_EQ(e.Message(), u"No custom selection function defined");
  }
  EXPECT_EQ(ga->GetGeneration(), 0);

  int picks = 0;
  ga->SetOnSelection([&](TObject*, TKvPopulation* p, TKvIndividual*& parent) {
    ++picks;
    parent = p->GetItem(0);
  });
  EXPECT_EQ(ga->GetSelectionMethod(), TGASelectionMethod::smCustom);
  ga->Evolve();
  // One generation of a population of four asks the handler four times.
  EXPECT_EQ(picks, 4);

  // nil returns to roulette, also when the method already was roulette.
  ga->SetOnSelection(nullptr);
  // Null leads to roulette and not to the stochastic tournament a new component starts with.
  EXPECT_EQ(ga->GetSelectionMethod(), TGASelectionMethod::smRoulette);
  // The method does not change this time, so the check below makes sure that the handler is filled
  // in all the same.
  ga->SetOnSelection(nullptr);
  ASSERT_TRUE(static_cast<bool>(ga->GetOnSelection()));
  ga->Evolve();
  EXPECT_EQ(ga->GetGeneration(), 2);

  // A handler that chooses nobody is refused, not dereferenced.
  ga->SetOnSelection([](TObject*, TKvPopulation*, TKvIndividual*&) {});
  // The handler leaves the parent as it was passed in, which Evolve must report as an error.
  EXPECT_THROW(ga->Evolve(), EGAException);
  EXPECT_EQ(ga->GetGeneration(), 2);
}

// Gives the source values that differ from the defaults, so that each check on the copy tells a
// copied value from one left alone.
TEST(KvGeneticComponent, AssignCopiesIntoOwnObjects) {
  auto source = NewGeneComponent();
  source->UseGeneFitness();
  source->SetInitialPopulation(6);
  source->SetGenerationLimit(9);
  source->SetFitnessMethod(TGAFitnessMethod::fmMaximize);
  source->SetSelectionMethod(TGASelectionMethod::smElitist);
  // An empty set, so the default of 7 found in the copy shows that operations are not carried
  // over.
  source->SetOperations({});
  // Three generations also give the source a previous generation and a maximum fitness to copy.
  source->Evolve(3);
  // Set last, when the three generations are already done.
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
  // An ASSERT, because Genes below dereferences this pointer. The two previous generations must be
  // separate objects holding equal genes.
  ASSERT_NE(copy->GetPreviousGeneration(), nullptr);
  EXPECT_NE(copy->GetPreviousGeneration(), source->GetPreviousGeneration());
  // Kept as plain values, so the self-assignment further down can be compared with the state
  // before it.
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
  // The handler was not copied, so the copy needs one of its own before it can evaluate anything.
  copy->UseGeneFitness();
  // The result is the number of generations run by this call, not the generation number, which was
  // already 3. The copied limit of 9 leaves room for both.
  EXPECT_EQ(copy->Evolve(2), 2);
  EXPECT_NE(copy->GetFittestIndividual(), nullptr);

  auto other = New<TComponent>(nullptr);
  // A component of an unrelated class cannot serve as a source.
  EXPECT_THROW(copy->Assign(other.get()), EConvertError);
}
