// The pool road of the genetic component: what a class declares through PoolCapabilities
// changes where the work is done, never the seeded result.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "evolution/core/KvPoolRoad.h"
#include "platform/rtl/Parallel.h"
#include "tests/evolution/GeneticTestKit.h"

using namespace kv;
using namespace kvtest;

namespace {

// Declares that its individuals are made and copied on the pool, and counts what the pool made.
class TPoolMadeComponent : public TGeneComponent {
  KV_CLASS(TPoolMadeComponent, TGeneComponent)
 public:
  explicit TPoolMadeComponent(TComponent* AOwner = nullptr) : TGeneComponent(AOwner) {}
  mutable std::atomic<int> Made{0};
  bool EvaluateWhileBreeding = true;

 protected:
  TKvPoolCapabilities PoolCapabilities(TKvIndividualClass ItemClass) const override {
    TKvPoolCapabilities capabilities;
    capabilities.EvaluatesWhileBreeding = EvaluateWhileBreeding;
    capabilities.MakeIndividual = [this, ItemClass] {
      ++Made;
      return NewInstance<TKvIndividual>(ItemClass, static_cast<TCollection*>(nullptr));
    };
    capabilities.CopiesIndividuals = true;
    return capabilities;
  }
};

template <class TComponentClass>
std::vector<double> SeededRun(int Threads, TComponentClass* ga, bool EvaluateWhileBreeding) {
  TParallelLimit limit(Threads);
  TRandomGenerator g(5);
  TRandomScope scope(g);
  ga->UseGeneFitness();
  ga->SetSelectionMethod(TGASelectionMethod::smTournament);
  ga->SetMutationProbability(0.5);
  ga->SetInitialPopulation(37);
  ga->SetEvaluateWhileBreeding(EvaluateWhileBreeding);
  ga->ParallelEvolve(5);
  std::vector<double> out = ga->Genes();
  for (double f : ga->Fitnesses()) out.push_back(f);
  return out;
}

}  // namespace

// The first parallel generation makes the population and its copy through the class's
// MakeIndividual; the population is the one the class that declares nothing gets, on any number
// of threads, with the children evaluated while breeding or after it.
TEST(KvPoolRoad, DeclaredCapabilitiesChangeNoResult) {
  for (bool whileBreeding : {false, true}) {
    SCOPED_TRACE(whileBreeding ? "evaluated while breeding" : "evaluated after breeding");
    auto plain = NewGeneComponent();
    const std::vector<double> reference = SeededRun(1, plain.get(), whileBreeding);
    for (int threads : {1, 2, 8}) {
      auto declared = New<TPoolMadeComponent>();
      EXPECT_EQ(SeededRun(threads, declared.get(), whileBreeding), reference) << threads << " threads";
      EXPECT_EQ(declared->Made, 2 * 37) << "the population and its copy";
    }
  }
}

// A class that does not let its children be evaluated while breeding keeps the second loop
// whatever the setting says: its fitness handler sees every child of the generation bred.
TEST(KvPoolRoad, AClassThatForbidsEvaluatingWhileBreedingSeesTheWholeGenerationBred) {
  TParallelLimit limit(2);
  auto ga = New<TPoolMadeComponent>();
  ga->EvaluateWhileBreeding = false;
  ga->SetInitialPopulation(40);
  ga->SetEvaluateWhileBreeding(true);
  std::atomic<int> breeding{0}, evaluatedDuringBreeding{0};
  std::atomic<bool> evolving{false};
  ga->SetOnReproduction([&](TObject*, TKvIndividual*, bool&) { ++breeding; });
  ga->SetOnEvaluateFitness([&](TObject*, TKvIndividual* Item, TGAFitness& F) {
    if (evolving && breeding < 40) ++evaluatedDuringBreeding;
    F = Gene(Item)->Gene;
  });
  ga->Initialize();
  evolving = true;
  for (int generation = 0; generation < 3; ++generation) {
    breeding = 0;
    ga->ParallelEvolve();
  }
  EXPECT_EQ(evaluatedDuringBreeding, 0);
}
