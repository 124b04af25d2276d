#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "tests/evolution/GeneticTestKit.h"
#include "common/heaps/Heaps.h"
#include "platform/rtl/Exceptions.h"

using namespace kv;
using namespace kvtest;

namespace {

// A component evaluated over the given genes (fitness = gene) with the given methods; the
// selection data are built from its Population.
std::unique_ptr<TGeneComponent> Evaluated(const std::vector<double>& genes, TGAFitnessMethod fm,
                                          TGASelectionMethod sm = TGASelectionMethod::smRoulette) {
  auto ga = NewGeneComponent();
  ga->UseGeneFitness();
  ga->SetFitnessMethod(fm);
  ga->SetSelectionMethod(sm);
  ga->SetGenes(genes);
  ga->SetInitialPopulation(static_cast<Integer>(genes.size()));
  ga->SetOnInitialization([](TObject*, bool& done) { done = true; });
  ga->Initialize();
  return ga;
}

Integer IndexOf(TKvPopulation* p, TKvIndividual* ind) {
  for (Integer i = 0; i < p->GetCount(); ++i)
    if (p->GetItem(i) == ind) return i;
  return -1;
}

}  // namespace

TEST(KvGeneticSelection, RouletteTablesAndPicks) {
  using FM = TGAFitnessMethod;
  struct Case {
    FM Method;
    std::vector<double> Genes;
    std::vector<double> Table;
    double Draw;
    Integer Pick;
  } cases[] = {
      {FM::fmMinimize, {1, 2, 3}, {2.0 / 3, 1, 1}, 0.7, 1},
      {FM::fmMinimize, {1, 2, 3}, {2.0 / 3, 1, 1}, 0.6, 0},
      {FM::fmMaximize, {1, 1, 2}, {0.25, 0.5, 1.0}, 0.25, 1},
      {FM::fmMaximize, {1, 1, 2}, {0.25, 0.5, 1.0}, 0.999, 2},
      // A zero sum under maximisation gives a table of zeros: every draw lies past the last
      // entry and takes the last individual.
      {FM::fmMaximize, {-1, 1}, {0, 0}, 0.5, 1},
  };
  for (const Case& c : cases) {
    auto ga = Evaluated(c.Genes, c.Method);
    const auto& table = ga->GetCumNormFitnesses();
    ASSERT_EQ(table.size(), c.Table.size());
    for (size_t i = 0; i < table.size(); ++i) EXPECT_NEAR(table[i], c.Table[i], 1e-12);
    TScriptedRandom script{c.Draw};
    TRandomScope scope(script);
    TKvIndividual* parent = nullptr;
    ga->SelectRoulette(ga.get(), ga->GetPopulation(), parent);
    EXPECT_EQ(IndexOf(ga->GetPopulation(), parent), c.Pick) << "draw " << c.Draw;
    EXPECT_EQ(ga->SelectionCursor(), c.Pick);
  }

  // The worst individual under minimisation never wins, whatever the draw.
  auto ga = Evaluated({1, 2, 3}, FM::fmMinimize);
  for (double r = 0; r < 1; r += 0.01) {
    TScriptedRandom script{r};
    TRandomScope scope(script);
    TKvIndividual* parent = nullptr;
    ga->SelectRoulette(ga.get(), ga->GetPopulation(), parent);
    EXPECT_NE(IndexOf(ga->GetPopulation(), parent), 2);
  }

  // Equal weights under minimisation: the uniform table.
  auto equal = Evaluated({2, 2, 2, 2}, FM::fmMinimize);
  EXPECT_EQ(equal->GetCumNormFitnesses(), (std::vector<double>{0.25, 0.5, 0.75, 1.0}));

  // Weighted minimisation ranks by the weighted values and their maximum.
  auto weighted = NewGeneComponent();
  weighted->UseGeneFitness();
  weighted->SetOnEvaluateWeightedFitness([](TObject*, TKvIndividual* i, TGAFitness& f) { f = 10 - Gene(i)->Gene; });
  weighted->SetFitnessMethod(FM::fmWeightedMinimize);
  weighted->SetSelectionMethod(TGASelectionMethod::smRoulette);
  weighted->SetGenes({3, 2, 1});  // weighted 7, 8, 9: weights 2, 1, 0
  weighted->SetInitialPopulation(3);
  weighted->SetOnInitialization([](TObject*, bool& done) { done = true; });
  weighted->Initialize();
  ASSERT_EQ(weighted->GetCumNormFitnesses().size(), 3u);
  EXPECT_NEAR(weighted->GetCumNormFitnesses()[0], 2.0 / 3, 1e-12);
}

TEST(KvGeneticSelection, EqualValuesSelectUniformlyAtRandom) {
  for (TGASelectionMethod sm : {TGASelectionMethod::smRoulette, TGASelectionMethod::smElitist}) {
    auto ga = Evaluated({4, 4, 4, 4}, TGAFitnessMethod::fmMaximize, sm);
    TScriptedRandom script{2};  // one integer draw, no real draw, no ranking
    TRandomScope scope(script);
    TKvIndividual* parent = ga->SelectParent(ga->GetPopulation());
    EXPECT_EQ(parent, ga->GetPopulation()->GetItem(2));
    EXPECT_EQ(script.Remaining(), 0u);
  }
}

TEST(KvGeneticSelection, ElitistWalksTheFirstHeapSlotsInTurn) {
  struct Case {
    Integer Count;
    double Pct;
    std::vector<Integer> Slots;
  } cases[] = {
      {20, 0.1, {0, 1, 2, 0, 1, 2, 0}},
      {25, 0.1, {0, 1, 2, 0, 1, 2}},  // 2.5 rounds half to even: 2
      {5, 1.0, {0, 1, 2, 3, 4, 0}},   // the whole ranking: stops at its last slot
  };
  for (const Case& c : cases) {
    std::vector<double> genes;
    for (Integer i = 0; i < c.Count; ++i) genes.push_back((i * 7) % c.Count);
    auto ga = Evaluated(genes, TGAFitnessMethod::fmMaximize, TGASelectionMethod::smElitist);
    ga->SetElitistPct(c.Pct);
    TFloatPriorityQueue* queue = ga->GetPriorityQueue();
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(Gene(static_cast<TKvIndividual*>(queue->GetItem(0)))->Gene, c.Count - 1);  // the fittest on top
    for (Integer slot : c.Slots) {
      TKvIndividual* parent = ga->SelectParent(ga->GetPopulation());
      EXPECT_EQ(parent, queue->GetItem(slot)) << c.Count << " individuals";
    }
  }
}

TEST(KvGeneticSelection, TournamentsDrawExactlyTheirField) {
  using SM = TGASelectionMethod;
  struct Case {
    SM Method;
    Integer Field;
    std::vector<TScriptedRandom::TDraw> Draws;
    Integer Winner;
  } cases[] = {
      {SM::smTournament, 2, {0, 3}, 3},        // 5 against 3: the lower wins
      {SM::smTournament, 3, {0, 3, 1}, 1},     // 5, 3, 1
      {SM::smTournament, 2, {3, 4}, 3},        // a tie keeps the first drawn
      {SM::smTournament, 2, {2, 2}, 2},        // the same individual twice
      {SM::smStochasticTournament, 3, {2, 0.3, 0.9}, 1},  // random first, then two roulette picks
  };
  for (const Case& c : cases) {
    auto ga = Evaluated({5, 1, 7, 3, 3}, TGAFitnessMethod::fmMinimize, c.Method);
    ga->SetTournamentField(c.Field);
    TScriptedRandom script;
    for (const auto& d : c.Draws) d.IsReal ? script.Real(d.Real) : script.Int(d.Int);
    TRandomScope scope(script);
    TKvIndividual* parent = ga->SelectParent(ga->GetPopulation());
    EXPECT_EQ(IndexOf(ga->GetPopulation(), parent), c.Winner);
    EXPECT_EQ(script.Remaining(), 0u) << "every draw taken";
  }
}

TEST(KvGeneticSelection, WithoutHandlerSelectionRaises) {
  auto ga = Evaluated({1, 2}, TGAFitnessMethod::fmMinimize, TGASelectionMethod::smCustom);
  try {
    ga->SelectParent(ga->GetPopulation());
    FAIL();
  } catch (const EGAException& e) {
    EXPECT_EQ(e.Message(), u"No custom selection function defined");
  }
}

TEST(KvGeneticSelection, SelectionDataFollowPopulationChanges) {
  // Data built from a population that then loses individuals are rebuilt, never read.
  for (TGASelectionMethod sm : {TGASelectionMethod::smRoulette, TGASelectionMethod::smElitist}) {
    auto ga = Evaluated({9, 1, 8, 2, 7, 3}, TGAFitnessMethod::fmMinimize, sm);
    TKvPopulation* p = ga->GetPopulation();
    p->Delete(1);
    p->Delete(0);
    for (int k = 0; k < 6; ++k) {
      TScriptedRandom script{0.99};
      TRandomScope scope(script);
      TKvIndividual* parent = ga->SelectParent(p);
      EXPECT_GE(IndexOf(p, parent), 0) << "a current member";
    }
    if (sm == TGASelectionMethod::smRoulette) {
      EXPECT_EQ(ga->GetCumNormFitnesses().size(), 4u);
    } else {
      EXPECT_EQ(ga->GetPriorityQueue()->GetCount(), 4);
    }
  }

  // Methods switched between generations, and the population resized between them: every
  // parent comes from the running generation's parent pool.
  TRandomGenerator g(21);
  TRandomScope scope(g);
  auto ga = NewGeneComponent();
  ga->UseGeneFitness();
  ga->SetInitialPopulation(10);
  std::atomic<int> strangers{0};
  ga->SetOnInitializeChild([&](TObject*, TKvIndividual* p1, TKvIndividual* p2, TKvIndividual*) {
    if (p1->TCollectionItem::GetCollection() != ga->GetPreviousGeneration()) ++strangers;
    if (p2->TCollectionItem::GetCollection() != ga->GetPreviousGeneration()) ++strangers;
  });
  const TGASelectionMethod plan[] = {TGASelectionMethod::smElitist, TGASelectionMethod::smRoulette,
                                     TGASelectionMethod::smElitist, TGASelectionMethod::smStochasticTournament,
                                     TGASelectionMethod::smElitist};
  for (TGASelectionMethod sm : plan) {
    ga->SetSelectionMethod(sm);
    ga->Evolve();
    ga->GetPopulation()->Delete(0);
    ga->ParallelEvolve();
  }
  EXPECT_EQ(strangers.load(), 0);
  EXPECT_EQ(ga->GetGeneration(), 10);
}

namespace {

// A component whose Fittest prefers the less fit (counting the tournament's comparisons, the
// ones that may weigh) and whose weighted fitness is twice the raw one, without a handler.
class TContraryComponent : public TGeneComponent {
  KV_CLASS(TContraryComponent, TGeneComponent)
 public:
  explicit TContraryComponent(TComponent* AOwner = nullptr) : TGeneComponent(AOwner) {}
  std::atomic<int> WeighingComparisons{0};
  TKvIndividual* Fittest(TKvIndividual* Parent1, TKvIndividual* Parent2, bool UsePureFitness) override {
    if (!UsePureFitness) ++WeighingComparisons;
    return TGeneComponent::Fittest(Parent1, Parent2, UsePureFitness) == Parent1 ? Parent2 : Parent1;
  }

 protected:
  TGAFitness DoEvaluateWeightedFitness(TKvIndividual* Item) override { return 2 * Item->GetFitness(); }
};

}  // namespace

// The built-in roads of a generation (the tournament over raw fitness values, the weighted
// statistics copied from the raw ones) stand in for these methods only in classes that keep
// them: overrides are still called, serially and in parallel.
TEST(KvGeneticSelection, OverriddenFittestAndWeightedFitnessAreHonoured) {
  for (bool parallel : {false, true}) {
    auto ga = New<TContraryComponent>();
    ga->UseGeneFitness();
    ga->SetFitnessMethod(TGAFitnessMethod::fmMaximize);
    ga->SetSelectionMethod(TGASelectionMethod::smTournament);
    ga->SetOperations({});
    ga->SetInitialPopulation(8);
    SetRandSeed(7);
    ga->Initialize();
    EXPECT_EQ(ga->GetMaxWeightedFitness(), 2 * ga->GetMaxFitness());
    if (parallel)
      ga->ParallelEvolve();
    else
      ga->Evolve();
    // Eight parents drawn, each by a tournament of two: one comparison each.
    EXPECT_EQ(ga->WeighingComparisons.load(), 8) << parallel;
    EXPECT_EQ(ga->GetMaxWeightedFitness(), 2 * ga->GetMaxFitness()) << parallel;
    EXPECT_EQ(ga->GetMinWeightedFitness(), 2 * ga->GetMinFitness()) << parallel;
  }
}
