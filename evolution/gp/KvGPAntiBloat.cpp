// Anti-bloat strategies and weighted fitness of genetic programming.
#include "evolution/gp/KvGPAntiBloat.h"

#include <vector>

#include "evolution/core/KvCovariance.h"
#include "evolution/gp/KvCustomGeneticProgramming.h"
#include "evolution/gp/KvGPOperators.h"

namespace kv {

// Hooks program-size control into four points of the evolution, with FBloatStrategy choosing which
// of them acts. DoReproduce lets the inherited step build the children, then hands each to
// DoAntiBloating, which may revert, shrink or hoist it. EvaluateFitness can give an oversized
// program the unfit value before the inherited evaluation starts. For the covariant strategies,
// DoCalculateWeightedFitnessStatistics stores the population's slope in FParsimonyCoefficient,
// which DoEvaluateWeightedFitness turns into a penalty. SelectTournament breaks fitness ties by
// program size. A strategy with no case at a point gets the inherited behaviour there.
double CovariantParsimonyCoefficient(std::span<const double> Measures, std::span<const double> Fitnesses) {
  // The sample variance is the covariance of the measures with themselves.
  const double variance = CoVariance(Measures, Measures);
  if (variance == 0) return 0;
  // Measures 1, 2, 3 with fitnesses 2, 4, 6 have variance 1 and covariance 2, so the coefficient
  // is 2; falling fitnesses would make it negative.
  return CoVariance(Measures, Fitnesses) / variance;
}

template <class T>
bool TKvCustomGeneticProgramming<T>::DoReproduce(TKvIndividual* Parent1, TKvIndividual* Parent2,
                                                 TKvIndividual* Child1) {
  const bool applied = TKvCustomGeneticComponent::DoReproduce(Parent1, Parent2, Child1);
  DoAntiBloating(Parent1, Parent2, Child1, applied);
  // Still the inherited result, even when DoAntiBloating has just put the parent's program back
  // into the child.
  return applied;
}

template <class T>
bool TKvCustomGeneticProgramming<T>::DoReproduce(TKvIndividual* Parent1, TKvIndividual* Parent2,
                                                 TKvIndividual* Child1, TKvIndividual* Child2) {
  const bool applied = TKvCustomGeneticComponent::DoReproduce(Parent1, Parent2, Child1, Child2);
  DoAntiBloating(Parent1, Parent2, Child1, applied);
  // The parents are swapped here so that Child2 falls back to Parent2, as Child1 does to Parent1.
  DoAntiBloating(Parent2, Parent1, Child2, applied);
  return applied;
}

// The limit strategies undo an applied operator by copying Parent over Child; the shrink and hoist
// strategies mutate Child whether or not an operator was applied. The comparisons are strict, so
// with a limit of 10 a child measuring 10 is kept as it is and one measuring 11 is handled.
template <class T>
void TKvCustomGeneticProgramming<T>::DoAntiBloating(TKvIndividual* Parent, TKvIndividual*, TKvIndividual* Child,
                                                    bool Applied) {
  CheckArgumentNotNil(Parent, Child);
  using enum TGPBloatStrategy;
  TIndividual* child = AsProgram<T>(Child);
  const TNode* root = child->GetDNA();
  switch (FBloatStrategy) {
    case bsSizeLimit:
      // This is no hard bound: if Parent is itself above the limit, the child stays above it after
      // the copy.
      if (Applied && root->Size() > FBloatLimit) child->Assign(Parent);
      break;
    case bsDepthLimit:
      if (Applied && root->Depth() > FBloatLimit) child->Assign(Parent);
      break;
    case bsShrinkDepth:
      // One mutation is made and the depth is not measured again, so the child may need later
      // generations to get under the limit.
      if (root->Depth() > FBloatLimit) DoShrinkMutation(child);
      break;
    case bsShrinkSize:
      if (root->Size() > FBloatLimit) DoShrinkMutation(child);
      break;
    case bsHoistDepth:
      if (root->Depth() > FBloatLimit) DoHoistMutation(child);
      break;
    case bsHoistSize:
      if (root->Size() > FBloatLimit) DoHoistMutation(child);
      break;
    default:
      break;
  }
}

template <class T>
TGAFitness TKvCustomGeneticProgramming<T>::EvaluateFitness(TKvIndividual* Item, bool Weighted) {
  CheckArgumentNotNil(Item);
  using enum TGPBloatStrategy;
  // The weighted request skips these tests, because they replace the raw fitness.
  if (!Weighted) {
    const TNode* root = AsProgram<T>(Item)->GetDNA();
    // The Tarpeian cases compare with a moving average instead of FBloatLimit: at an average size
    // of 12.5, a program of 13 nodes risks the unfit value and one of 12 does not. Random() is
    // drawn just for programs above the average, so reordering the condition would change the
    // random sequence of a run.
    switch (FBloatStrategy) {
      case bsTarpeianSize:
        // The statistics are those of the current generation, computed once at their first read.
        if (static_cast<double>(root->Size()) > GetAvgProgramSize() && Random() < FTarpeianProbability)
          return UnfitFitness();
        break;
      case bsTarpeianDepth:
        if (static_cast<double>(root->Depth()) > GetAvgProgramDepth() && Random() < FTarpeianProbability)
          return UnfitFitness();
        break;
      case bsUnfitSize:
        if (root->Size() > FBloatLimit) return UnfitFitness();
        break;
      case bsUnfitDepth:
        if (root->Depth() > FBloatLimit) return UnfitFitness();
        break;
      default:
        break;
    }
  }
  return TKvCustomGeneticComponent::EvaluateFitness(Item, Weighted);
}

template <class T>
TGAFitness TKvCustomGeneticProgramming<T>::DoEvaluateWeightedFitness(TKvIndividual* Item) {
  using enum TGPBloatStrategy;
  // A weighted-fitness handler decides alone (its value starts at 0).
  if (GetOnEvaluateWeightedFitness()) return TKvCustomGeneticComponent::DoEvaluateWeightedFitness(Item);
  TGAFitness penalty = 0;
  switch (FBloatStrategy) {
    case bsSizeParsimonyPressure:
    case bsCovariantSizeParsimonyPressure:
      penalty = FParsimonyCoefficient * AsProgram<T>(Item)->GetDNA()->Size();
      break;
    case bsDepthParsimonyPressure:
    case bsCovariantDepthParsimonyPressure:
      penalty = FParsimonyCoefficient * AsProgram<T>(Item)->GetDNA()->Depth();
      break;
    default:
      break;
  }
  const TGAFitnessMethod method = GetFitnessMethod();
  const bool minimizing = method == TGAFitnessMethod::fmMinimize || method == TGAFitnessMethod::fmWeightedMinimize;
  // A penalty has to worsen the fitness, so its sign follows the direction: fitness 5, coefficient
  // 0.1 and 20 nodes give 7 when minimizing and 3 otherwise.
  return minimizing ? Item->GetFitness() + penalty : Item->GetFitness() - penalty;
}

template <class T>
void TKvCustomGeneticProgramming<T>::DoCalculateWeightedFitnessStatistics() {
  using enum TGPBloatStrategy;
  // Under the covariant strategies a coefficient set from outside is overwritten here each time.
  if (FBloatStrategy == bsCovariantSizeParsimonyPressure || FBloatStrategy == bsCovariantDepthParsimonyPressure) {
    const TPopulation* population = GetPopulation();
    const bool bySize = FBloatStrategy == bsCovariantSizeParsimonyPressure;
    std::vector<double> fitnesses, measures;
    fitnesses.reserve(static_cast<size_t>(population->GetCount()));
    measures.reserve(static_cast<size_t>(population->GetCount()));
    for (Integer i = 0; i < population->GetCount(); ++i) {
      TIndividual* item = population->GetItem(i);
      // Raw fitness is used, since the weighted one itself depends on the coefficient being
      // computed. Both vectors are filled in the same order, which keeps each measure paired with
      // its fitness.
      fitnesses.push_back(item->GetFitness());
      measures.push_back(bySize ? item->GetDNA()->Size() : item->GetDNA()->Depth());
    }
    FParsimonyCoefficient = CovariantParsimonyCoefficient(measures, fitnesses);
  }
  // Called last so that weighted fitness computed from here on uses the new coefficient.
  TKvCustomGeneticComponent::DoCalculateWeightedFitnessStatistics();
}

template <class T>
void TKvCustomGeneticProgramming<T>::SelectTournament(TObject* Sender, TKvPopulation* Population,
                                                      TKvIndividual*& Parent) {
  CheckArgumentNotNil(Population);
  if (FBloatStrategy != TGPBloatStrategy::bsLexicographicParsimonyPressure) {
    TKvCustomGeneticComponent::SelectTournament(Sender, Population, Parent);
    return;
  }
  SelectRandom(Sender, Population, Parent);
  // The pick above counts as the first entrant, so a field of 7 draws six challengers, and a field
  // of 1 or less returns that pick.
  for (Integer i = 1; i < GetTournamentField(); ++i) {
    TKvIndividual* challenger = nullptr;
    SelectRandom(Sender, Population, challenger);
    const Integer c = CompareFitness(Parent, challenger, false);
    // Size matters just on equal fitness: of two tied programs with 15 and 9 nodes the smaller
    // wins, and at equal size the earlier pick stays.
    if (c > 0 || (c == 0 && AsProgram<T>(challenger)->GetDNA()->Size() < AsProgram<T>(Parent)->GetDNA()->Size()))
      Parent = challenger;
  }
}

// The template members are defined in this source, so other sources can link to them just for the
// value types instantiated here. A member added above needs its line in this macro.
#define KV_GP_ANTIBLOAT(T)                                                                                       \
  template bool TKvCustomGeneticProgramming<T>::DoReproduce(TKvIndividual*, TKvIndividual*, TKvIndividual*);     \
  template bool TKvCustomGeneticProgramming<T>::DoReproduce(TKvIndividual*, TKvIndividual*, TKvIndividual*,      \
                                                            TKvIndividual*);                                     \
  template void TKvCustomGeneticProgramming<T>::DoAntiBloating(TKvIndividual*, TKvIndividual*, TKvIndividual*,   \
                                                               bool);                                            \
  template TGAFitness TKvCustomGeneticProgramming<T>::EvaluateFitness(TKvIndividual*, bool);                     \
  template TGAFitness TKvCustomGeneticProgramming<T>::DoEvaluateWeightedFitness(TKvIndividual*);                 \
  template void TKvCustomGeneticProgramming<T>::DoCalculateWeightedFitnessStatistics();                          \
  template void TKvCustomGeneticProgramming<T>::SelectTournament(TObject*, TKvPopulation*, TKvIndividual*&);
KV_GP_ANTIBLOAT(TGAFloat)
KV_GP_ANTIBLOAT(Variant)
#undef KV_GP_ANTIBLOAT

}  // namespace kv
