// The genetic component's fitness evaluation, statistics (KvGeneticStatistics.h), fitness
// comparisons and termination test.
#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "evolution/core/KvFitnessColumn.h"
#include "evolution/core/KvGeneticBase.h"
#include "evolution/core/KvPoolRoad.h"

namespace kv {

bool TKvCustomGeneticComponent::IsMaximizing() const {
  const TGAFitnessMethod m = FSettings.FitnessMethod;
  return m == TGAFitnessMethod::fmMaximize || m == TGAFitnessMethod::fmWeightedMaximize;
}

bool TKvCustomGeneticComponent::IsWeighted() const {
  const TGAFitnessMethod m = FSettings.FitnessMethod;
  return m == TGAFitnessMethod::fmWeightedMinimize || m == TGAFitnessMethod::fmWeightedMaximize;
}

bool TKvCustomGeneticComponent::AllValuesEqual() const {
  return IsWeighted() ? FStatistics.Weighted.Min == FStatistics.Weighted.Max
                      : FStatistics.Raw.Min == FStatistics.Raw.Max;
}

// ---- Fitness ------------------------------------------------------------------------------

TGAFitness TKvCustomGeneticComponent::EvaluateFitness(TKvIndividual* Item, bool Weighted) {
  CheckArgumentNotNil(Item);
  if (Weighted) return DoEvaluateWeightedFitness(Item);
  TGAFitness fitness = 0;
  if (FOnEvaluateFitness) FOnEvaluateFitness(this, Item, fitness);
  return fitness;
}

TGAFitness TKvCustomGeneticComponent::DoEvaluateWeightedFitness(TKvIndividual* Item) {
  if (!FOnEvaluateWeightedFitness) return Item->GetFitness();
  TGAFitness fitness = 0;
  FOnEvaluateWeightedFitness(this, Item, fitness);
  return fitness;
}

void TKvCustomGeneticComponent::ClearStatistics() { FStatistics.Clear(); }

void TKvCustomGeneticComponent::EvaluateFitness() {
  InvalidateSelectionData();
  if (FPopulation->GetCount() == 0) {
    ClearStatistics();
    return;
  }
  DoCalculateFitnessStatistics();
  DoCalculateWeightedFitnessStatistics();
  DoSelectionPreparation();
}

void TKvCustomGeneticComponent::ParallelEvaluateFitness() {
  // A parallel generation asked its class what the pool may do when it started; an evaluation
  // on its own asks now.
  if (!FRun || !FRun->Pool) FPoolRoad->Start();
  InvalidateSelectionData();
  if (FPopulation->GetCount() == 0) {
    ClearStatistics();
    return;
  }
  DoParallelCalculateFitnessStatistics();
  DoCalculateWeightedFitnessStatistics();
  DoSelectionPreparation();
}

void TKvCustomGeneticComponent::DoParallelCalculateFitnessStatistics() {
  // The pool evaluates every individual into the population's fitness column, keeping the
  // statistics of each block; a class with the built-in Fittest takes the raw statistics from
  // those, any other the pass below.
  FPoolRoad->EvaluateChildren();
  if (KeepsBuiltIn(TKvBuiltInStep::bsFittest))
    FPoolRoad->TakeStatistics();
  else
    DoCalculateFitnessStatistics();
}

void TKvCustomGeneticComponent::DoCalculateFitnessStatistics() {
  // The raw range in index order, and the fittest individual by Fittest(best, item, true). With
  // the built-in Fittest the comparison is made without its calls: the raw fitness compared in
  // the fitness direction, the item taking over only when strictly fitter (CompareFitness's
  // rule).
  FRawStatisticsTaken = false;
  const TKvPopulation* population = FPopulation.get();
  const Integer count = population->GetCount();
  // After a parallel evaluation the fitnesses sit in other cores' caches: asking for them a few
  // individuals ahead overlaps the transfers instead of waiting for each in turn.
  constexpr Integer kAhead = 8;
  for (Integer i = 1; i < std::min(count, 1 + kAhead); ++i) __builtin_prefetch(population->GetItem(i));
  if (KeepsBuiltIn(TKvBuiltInStep::bsFittest)) {
    // The values in index order into the population's fitness column (the handlers see the
    // same calls in the same order), then the statistics over the column without a call per
    // individual. Once the generation has closed the population's update, the column serves
    // the next generation's tournaments.
    TKvFitnessColumn& column = FPopulation->GetFitnessColumn();
    TGAFitness* values = column.Fill(count);
    bool evaluated = true;
    for (Integer i = 0; i < count; ++i) {
      if (i + kAhead < count) __builtin_prefetch(population->GetItem(i + kAhead));
      TKvIndividual* item = population->GetItem(i);
      values[i] = item->GetFitness();
      evaluated = evaluated && !item->GetNeedFitness();
    }
    const TKvFitnessRuns statistics = ColumnStatistics(values, count, IsMaximizing());
    FStatistics.Raw = statistics.Range;
    FFittestIndividual = population->GetItem(statistics.Best);
    if (evaluated) column.Complete();
  } else {
    TKvIndividual* first = population->GetItem(0);
    TKvFitnessRange& raw = FStatistics.Raw;
    FFittestIndividual = first;
    raw.Start(first->GetFitness());
    for (Integer i = 1; i < count; ++i) {
      if (i + kAhead < count) __builtin_prefetch(population->GetItem(i + kAhead));
      TKvIndividual* item = population->GetItem(i);
      raw.Add(item->GetFitness());
      FFittestIndividual = Fittest(FFittestIndividual, item, true);
    }
  }
  FRawStatisticsTaken = true;
}

void TKvCustomGeneticComponent::DoCalculateWeightedFitnessStatistics() {
  // Without a weighted handler every weighted fitness is the raw fitness, taken in the same
  // order as the raw statistics took it: the pass would repeat them value for value.
  const bool rawTaken = std::exchange(FRawStatisticsTaken, false);
  if (rawTaken && !FOnEvaluateWeightedFitness && KeepsBuiltIn(TKvBuiltInStep::bsWeightedFitness)) {
    FStatistics.Weighted = FStatistics.Raw;
    return;
  }
  const TKvPopulation* population = FPopulation.get();
  TKvFitnessRange& weighted = FStatistics.Weighted;
  weighted.Start(EvaluateFitness(population->GetItem(0), true));
  for (Integer i = 1; i < population->GetCount(); ++i) weighted.Add(EvaluateFitness(population->GetItem(i), true));
}

TGAFitness TKvCustomGeneticComponent::GetAvgFitness() const {
  return FStatistics.Raw.Average(FPopulation ? FPopulation->GetCount() : 0);
}

TGAFitness TKvCustomGeneticComponent::GetAvgWeightedFitness() const {
  return FStatistics.Weighted.Average(FPopulation ? FPopulation->GetCount() : 0);
}

TGAFitness TKvCustomGeneticComponent::GetDiversity() const {
  return FStatistics.Diversity(FPopulation ? FPopulation->GetCount() : 0);
}

TGAFitness TKvCustomGeneticComponent::GetAdjustedFitness(TGAFitness Fitness) const {
  return IsMaximizing() ? 1 / (FStatistics.Raw.Max - Fitness + 1) : 1 / (Fitness + 1);
}

TGAFitness TKvCustomGeneticComponent::GetNormalizedFitness(TGAFitness Fitness) const {
  return FStatistics.Raw.Normalized(Fitness);
}

TGAFitness TKvCustomGeneticComponent::GetNormalizedWeightedFitness(TGAFitness WeightedFitness) const {
  return FStatistics.Weighted.Normalized(WeightedFitness);
}

// ---- Comparisons --------------------------------------------------------------------------

Integer TKvCustomGeneticComponent::CompareFitness(TKvIndividual* Parent1, TKvIndividual* Parent2,
                                                  bool UsePureFitness) {
  CheckArgumentNotNil(Parent1, Parent2);
  const bool weighted = !UsePureFitness && IsWeighted();
  auto value = [this, weighted](TKvIndividual* p) { return weighted ? EvaluateFitness(p, true) : p->GetFitness(); };
  TGAFitness d;
  if (IsMaximizing()) {
    const TGAFitness second = value(Parent2);
    d = second - value(Parent1);
  } else {
    const TGAFitness first = value(Parent1);
    d = first - value(Parent2);
  }
  return d > 0 ? 1 : d < 0 ? -1 : 0;
}

TKvIndividual* TKvCustomGeneticComponent::Fittest(TKvIndividual* Parent1, TKvIndividual* Parent2,
                                                  bool UsePureFitness) {
  return CompareFitness(Parent1, Parent2, UsePureFitness) > 0 ? Parent2 : Parent1;
}

TGAFitness TKvCustomGeneticComponent::UnfitFitness() {
  return IsMaximizing() ? static_cast<TGAFitness>(std::numeric_limits<float>::denorm_min())
                        : static_cast<TGAFitness>(std::numeric_limits<float>::max());
}

// ---- Termination --------------------------------------------------------------------------

bool TKvCustomGeneticComponent::IsFinished() {
  // Without a fittest individual (nothing evaluated yet, or it left its population) the
  // cutoff cannot hold.
  const TKvTerminationSettings& t = FSettings.Termination;
  TGAFitness fittest = 0;
  const bool known = t.UseFitnessCutoff && FFittestIndividual;
  if (known) fittest = FFittestIndividual->GetFitness();
  return t.Reached(known ? &fittest : nullptr, IsMaximizing(), GetDiversity(), FGeneration);
}

}  // namespace kv
