// The genetic component's fitness evaluation, statistics (KvGeneticStatistics.h), fitness
// comparisons and termination test.
#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "evolution/core/KvGeneticBase.h"
#include "platform/rtl/Parallel.h"
#include "platform/rtl/Random.h"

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
  // Block b evaluates the children of its pairs, individuals 2j and 2j + 1 for each pair j of
  // the block, on whichever thread is free (their costs differ), and keeps the statistics of
  // its run of values. Each block touches its own individuals only.
  // After a generation that evaluated the children while breeding them there is nothing left
  // to evaluate (and that generation drew this loop's seed already).
  const Integer count = FPopulation->GetCount();
  if (!std::exchange(FChildrenEvaluated, false)) {
    const UInt64 seed = CurrentRandom().NextSeed();
    StartFitnessBlocks(count);
    TParallel::ForBlocks(0, (count + 1) / 2 - 1, PairsPerBlock(), seed, FAffinity.get(),
                         [this](Integer Block, Integer First, Integer Last) { EvaluateBlock(Block, First, Last, nullptr); });
  }
  // The blocks' results describe the population now; DoCalculateFitnessStatistics takes them
  // when the class declares the built-in Fittest.
  FBlockStatisticsReady = FChildFitness.size() == static_cast<size_t>(count);
  DoCalculateFitnessStatistics();
  FBlockStatisticsReady = false;
}

void TKvCustomGeneticComponent::StartFitnessBlocks(Integer Count) {
  FFitnessArrayOf = nullptr;
  FChildFitness.resize(static_cast<size_t>(Count));
  const Integer pairs = (Count + 1) / 2;
  FFitnessBlocks.resize(static_cast<size_t>((pairs + PairsPerBlock() - 1) / PairsPerBlock()));
}

void TKvCustomGeneticComponent::EvaluateBlock(Integer Block, Integer First, Integer Last, const UInt64* Seed) {
  std::optional<TParallelItemRandom> random;
  std::optional<TRandomScope> scope;
  if (Seed) {
    random.emplace(*Seed, Block);
    scope.emplace(*random);
  }
  const TKvPopulation* population = FPopulation.get();
  const Integer last = std::min(2 * Last + 1, population->GetCount() - 1);
  const bool maximizing = IsMaximizing();
  TGAFitness* fitness = FChildFitness.data();
  TKvFitnessRun run;
  bool evaluated = true;
  for (Integer i = 2 * First; i <= last; ++i) {
    TKvIndividual* item = population->GetItem(i);
    const TGAFitness f = item->GetFitness();
    evaluated = evaluated && !item->GetNeedFitness();
    fitness[i] = f;
    run.Add(f, i, maximizing);
  }
  TFitnessBlock& block = FFitnessBlocks[static_cast<size_t>(Block)];
  block.Run = run;
  block.Evaluated = evaluated;
}

void TKvCustomGeneticComponent::TakeBlockStatistics() {
  const TKvPopulation* population = FPopulation.get();
  const Integer count = population->GetCount();
  const auto blocks = static_cast<Integer>(FFitnessBlocks.size());
  const TGAFitness* fitness = FChildFitness.data();
  // The blocks' runs in index order, copied out of their cache lines.
  std::vector<TKvFitnessRun>& runs = FFitnessRuns;
  runs.resize(static_cast<size_t>(blocks));
  bool evaluated = true;
  for (Integer b = 0; b < blocks; ++b) {
    runs[static_cast<size_t>(b)] = FFitnessBlocks[static_cast<size_t>(b)].Run;
    evaluated = evaluated && FFitnessBlocks[static_cast<size_t>(b)].Evaluated;
  }
  const TKvFitnessRuns combined = TKvFitnessRuns::Combine(runs.data(), blocks, fitness[0], IsMaximizing());
  FStatistics.Raw = combined.Range;
  if (!combined.SumExact) {
    // The sum in index order, as DoCalculateFitnessStatistics adds it.
    TGAFitness sum = fitness[0];
    for (Integer i = 1; i < count; ++i) sum += fitness[i];
    FStatistics.Raw.Sum = sum;
  }
  FFittestIndividual = population->GetItem(combined.Best);
  FRawStatisticsTaken = true;
  FFitnessArrayOf = evaluated ? population : nullptr;
}

bool TKvCustomGeneticComponent::FitnessArrayDescribes(const TKvPopulation* Population) const {
  return Population && FFitnessArrayOf == Population && FFitnessArrayChanges == Population->FChanges &&
         FChildFitness.size() == static_cast<size_t>(Population->GetCount());
}

void TKvCustomGeneticComponent::KeepFitnessArray() {
  if (FFitnessArrayOf == FPopulation.get())
    FFitnessArrayChanges = FPopulation->FChanges;
  else
    FFitnessArrayOf = nullptr;
}

void TKvCustomGeneticComponent::DoCalculateFitnessStatistics() {
  FRawStatisticsTaken = false;
  const bool fromBlocks = std::exchange(FBlockStatisticsReady, false);
  const bool builtInFittest = KeepsBuiltIn(TKvBuiltInStep::bsFittest);
  if (fromBlocks && builtInFittest) {
    // The parallel fitness loop's block results: the values of the pass below.
    TakeBlockStatistics();
    return;
  }
  const TKvPopulation* population = FPopulation.get();
  const Integer count = population->GetCount();
  // After a parallel evaluation the fitnesses sit in other cores' caches: asking for them a few
  // individuals ahead overlaps the transfers instead of waiting for each in turn.
  constexpr Integer kAhead = 8;
  for (Integer i = 1; i < std::min(count, 1 + kAhead); ++i) __builtin_prefetch(population->GetItem(i));
  if (builtInFittest) {
    // The built-in comparison: evaluate in index order into one array (the handlers see the same
    // calls in the same order), then take the statistics from it without a call per individual.
    FFitnessArrayOf = nullptr;
    FChildFitness.resize(static_cast<size_t>(count));
    TGAFitness* fitness = FChildFitness.data();
    bool evaluated = true;
    for (Integer i = 0; i < count; ++i) {
      if (i + kAhead < count) __builtin_prefetch(population->GetItem(i + kAhead));
      TKvIndividual* item = population->GetItem(i);
      fitness[i] = item->GetFitness();
      evaluated = evaluated && !item->GetNeedFitness();
    }
    CalculateFitnessStatistics(fitness);
    if (evaluated) FFitnessArrayOf = population;
    return;
  }
  TKvIndividual* fittest = population->GetItem(0);
  FFittestIndividual = fittest;
  TKvFitnessRange& raw = FStatistics.Raw;
  raw.Start(fittest->GetFitness());
  for (Integer i = 1; i < count; ++i) {
    if (i + kAhead < count) __builtin_prefetch(population->GetItem(i + kAhead));
    TKvIndividual* item = population->GetItem(i);
    const TGAFitness f = item->GetFitness();
    raw.Add(f);
    FFittestIndividual = Fittest(FFittestIndividual, item, true);
  }
  FRawStatisticsTaken = true;
}

void TKvCustomGeneticComponent::CalculateFitnessStatistics(const TGAFitness* Fitness) {
  // Fittest(best, item, true) without its calls: the raw fitness compared in the fitness
  // direction, the item taking over only when strictly fitter (CompareFitness's rule). The
  // range and the best value are kept in locals, so that the loop waits on nothing but the sum.
  FRawStatisticsTaken = false;
  const TKvPopulation* population = FPopulation.get();
  const Integer count = population->GetCount();
  const bool maximizing = IsMaximizing();
  TKvFitnessRange raw;
  raw.Start(Fitness[0]);
  Integer best = 0;
  TGAFitness bestValue = Fitness[0];
  for (Integer i = 1; i < count; ++i) {
    const TGAFitness f = Fitness[i];
    raw.Add(f);
    const TGAFitness d = maximizing ? f - bestValue : bestValue - f;
    if (d > 0) [[unlikely]] {
      best = i;
      bestValue = f;
    }
  }
  FStatistics.Raw = raw;
  FFittestIndividual = population->GetItem(best);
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
