// A minimal genetic component for the tests: each individual carries one number (its gene).
// Crossover averages the parents' genes, mutation adds a random step, inversion negates, and
// initialisation draws genes in [0, 10). The protected operations are opened for the tests.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "evolution/core/KvGeneticBase.h"
#include "platform/rtl/Random.h"

namespace kvtest {

using namespace kv;

// The population item of TGeneComponent. Writing Gene directly does not mark the individual for
// evaluation, so whoever changes it must also call Modified or MarkNeedFitness, or a cached
// fitness of the old gene stays in use.
class TGeneIndividual : public TKvIndividual {
  KV_CLASS(TGeneIndividual, TKvIndividual)
 public:
  explicit TGeneIndividual(TCollection* Collection) : TKvIndividual(Collection) {}
  double Gene = 0;

 protected:
  // The gene is copied only when the source is a TGeneIndividual; the inherited part runs in
  // either case and deals with the rest of the individual.
  void DoAssign(TPersistent* Source) override {
    if (auto* s = dynamic_cast<TGeneIndividual*>(Source)) Gene = s->Gene;
    TKvIndividual::DoAssign(Source);
  }
};

// An unchecked downcast: the individual must come from a population of TGeneIndividual, which
// CreatePopulation below guarantees for a TGeneComponent.
inline TGeneIndividual* Gene(TKvIndividual* i) { return static_cast<TGeneIndividual*>(i); }

class TGeneComponent : public TKvCustomGeneticComponent {
  KV_CLASS(TGeneComponent, TKvCustomGeneticComponent)
 public:
  explicit TGeneComponent(TComponent* AOwner = nullptr) : TKvCustomGeneticComponent(AOwner) {}

  using TKvCustomGeneticComponent::CalculateCumulativeNormalizedFitnesses;
  using TKvCustomGeneticComponent::DoSelectionPreparation;
  using TKvCustomGeneticComponent::GetCumNormFitnesses;
  using TKvCustomGeneticComponent::GetPriorityQueue;
  using TKvCustomGeneticComponent::PrioritizePopulation;
  using TKvCustomGeneticComponent::SelectionCursor;

  // Counters of the descendant steps.
  std::atomic<int> OneChildReproductions{0};
  std::atomic<int> TwoChildReproductions{0};
  std::atomic<int> Crossovers{0};
  std::atomic<int> Mutations{0};
  std::atomic<int> Inversions{0};
  // Expected to read 1 right after construction through New. That also shows the population is
  // made once this class is fully built, since a virtual call from a base constructor would not
  // reach the override that counts.
  std::atomic<int> CreatedPopulations{0};

  // Gives the population the genes in order, marking each individual.
  void SetGenes(const std::vector<double>& genes) {
    while (GetPopulation()->GetCount() < static_cast<Integer>(genes.size())) GetPopulation()->Add();
    // Surplus individuals go from the end, so the leading ones keep their identity: with five
    // present and three genes, index 4 goes first, then index 3.
    while (GetPopulation()->GetCount() > static_cast<Integer>(genes.size()))
      GetPopulation()->Delete(GetPopulation()->GetCount() - 1);
    for (size_t i = 0; i < genes.size(); ++i) {
      Gene(GetPopulation()->GetItem(static_cast<Integer>(i)))->Gene = genes[i];
      // Without this an individual evaluated earlier would go on returning the fitness of its old
      // gene.
      GetPopulation()->GetItem(static_cast<Integer>(i))->Modified();
    }
  }
  // Takes the population as an argument, so it also reads a previous generation or the population
  // of another component.
  std::vector<double> Genes(const TKvPopulation* p) const {
    std::vector<double> out;
    for (Integer i = 0; i < p->GetCount(); ++i) out.push_back(Gene(p->GetItem(i))->Gene);
    return out;
  }
  std::vector<double> Genes() const { return Genes(GetPopulation()); }
  // GetFitness evaluates marked individuals, so this call can run the fitness handler and is not a
  // plain read.
  std::vector<double> Fitnesses() const {
    std::vector<double> out;
    for (Integer i = 0; i < GetPopulation()->GetCount(); ++i) out.push_back(GetPopulation()->GetItem(i)->GetFitness());
    return out;
  }
  // The fitness of an individual is its gene.
  void UseGeneFitness() {
    SetOnEvaluateFitness([](TObject*, TKvIndividual* item, TGAFitness& f) { f = Gene(item)->Gene; });
  }

 protected:
  // Ignores the class asked for. The casts in Gene rely on each item being a TGeneIndividual.
  std::unique_ptr<TKvPopulation> CreatePopulation(TKvIndividualClass) override {
    ++CreatedPopulations;
    return New<TKvPopulation>(this, TGeneIndividual::StaticClass());
  }
  // Overwrites the genes of the individuals already there and adds none; the size of the
  // population is settled before this step.
  void DoInitialize() override {
    for (Integer i = 0; i < GetPopulation()->GetCount(); ++i) {
      Gene(GetPopulation()->GetItem(i))->Gene = Random() * 10;
      GetPopulation()->GetItem(i)->MarkNeedFitness();
    }
  }
  // Parents 2 and 6 give 4 to the first child and 5 to the second. The second child may be null,
  // when only one is wanted. The mean is taken before either child is written, so a child that is
  // also a parent cannot disturb it.
  bool DoCrossover(TKvIndividual* p1, TKvIndividual* p2, TKvIndividual* c1, TKvIndividual* c2) override {
    ++Crossovers;
    const double mean = (Gene(p1)->Gene + Gene(p2)->Gene) / 2;
    Gene(c1)->Gene = mean;
    c1->MarkNeedFitness();
    if (c2) {
      Gene(c2)->Gene = mean + 1;
      c2->MarkNeedFitness();
    }
    return true;
  }
  bool DoMutate(TKvIndividual* item) override {
    ++Mutations;
    // The step lies in [-0.5, 0.5), so a mutation can move the gene either way.
    Gene(item)->Gene += Random() - 0.5;
    item->MarkNeedFitness();
    return true;
  }
  bool DoInvert(TKvIndividual* item) override {
    ++Inversions;
    Gene(item)->Gene = -Gene(item)->Gene;
    item->MarkNeedFitness();
    return true;
  }
  // Both overloads only count the call and pass on the inherited result, so the built-in
  // reproduction is what the tests exercise.
  bool DoReproduce(TKvIndividual* p1, TKvIndividual* p2, TKvIndividual* c1) override {
    ++OneChildReproductions;
    return TKvCustomGeneticComponent::DoReproduce(p1, p2, c1);
  }
  bool DoReproduce(TKvIndividual* p1, TKvIndividual* p2, TKvIndividual* c1, TKvIndividual* c2) override {
    ++TwoChildReproductions;
    return TKvCustomGeneticComponent::DoReproduce(p1, p2, c1, c2);
  }
};

inline std::unique_ptr<TGeneComponent> NewGeneComponent() { return New<TGeneComponent>(); }

}  // namespace kvtest
