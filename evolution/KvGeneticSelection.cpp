// Parent selection, fitness statistics and the termination test of the genetic component.
// The weighted fitness of the component's own individuals is asked of EvaluateFitness(Item,
// true) directly: it is what an individual's WeightedFitness asks its component.
#include <algorithm>
#include <cmath>
#include <limits>

#include "common/Heaps.h"
#include "evolution/KvGeneticBase.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Parallel.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/SysUtils.h"

namespace kv {

bool TKvCustomGeneticComponent::IsMaximizing() const {
  return FFitnessMethod == TGAFitnessMethod::fmMaximize || FFitnessMethod == TGAFitnessMethod::fmWeightedMaximize;
}

bool TKvCustomGeneticComponent::IsWeighted() const {
  return FFitnessMethod == TGAFitnessMethod::fmWeightedMinimize ||
         FFitnessMethod == TGAFitnessMethod::fmWeightedMaximize;
}

// Compares the extremes of the last statistics pass, weighted or pure to match the method. After
// ClearStatistics both are 0, so the answer is then true.
bool TKvCustomGeneticComponent::AllValuesEqual() const {
  return IsWeighted() ? FMinWeightedFitness == FMaxWeightedFitness : FMinFitness == FMaxFitness;
}

// Returns an index, not a number of individuals. With Count 10 and a share of 0.2 the result is 2,
// so slots 0 to 2 take part; with a share of 1.0 the 10 is held at 9.
Integer TKvCustomGeneticComponent::ElitistRange(Integer Count) const {
  // The last elitist slot; a share that reaches the whole ranking stops at its last slot.
  const auto r = static_cast<Integer>(Round(Count * FElitistPct));
  return std::min(r, Count - 1);
}

// ---- Fitness ------------------------------------------------------------------------------

TGAFitness TKvCustomGeneticComponent::EvaluateFitness(TKvIndividual* Item, bool Weighted) {
  if (Weighted) return DoEvaluateWeightedFitness(Item);
  TGAFitness fitness = 0;
  // The handler writes its result into fitness; with no handler assigned the fitness stays 0.
  if (FOnEvaluateFitness) FOnEvaluateFitness(this, Item, fitness);
  return fitness;
}

// Without a weighting handler the pure fitness stands in, so the weighted methods then rank
// individuals just as the pure ones do.
TGAFitness TKvCustomGeneticComponent::DoEvaluateWeightedFitness(TKvIndividual* Item) {
  if (!FOnEvaluateWeightedFitness) return Item->GetFitness();
  TGAFitness fitness = 0;
  FOnEvaluateWeightedFitness(this, Item, fitness);
  return fitness;
}

void TKvCustomGeneticComponent::ClearStatistics() {
  FMaxFitness = FMaxWeightedFitness = FMinFitness = FMinWeightedFitness = 0;
  FFitnessSum = FWeightedFitnessSum = 0;
}

// The order matters: old selection data is dropped first, then both statistics passes run, and the
// preparation comes last because the roulette table is computed from the maxima and sums they
// leave behind.
void TKvCustomGeneticComponent::EvaluateFitness() {
  InvalidateSelectionData();
  // The statistics passes start from individual 0, so an empty population has to stop here.
  if (FPopulation->GetCount() == 0) {
    ClearStatistics();
    return;
  }
  DoCalculateFitnessStatistics();
  DoCalculateWeightedFitnessStatistics();
  DoSelectionPreparation();
}

// Gives the same sequence as EvaluateFitness, but the pure fitnesses are first asked for in
// parallel. The weighted pass and the selection preparation still run on the calling thread.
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
  const TKvPopulation* population = FPopulation.get();
  // Item j evaluates the children of pair j, individuals 2j and 2j + 1, on the thread that
  // bred them in the pair loop (same range, fixed placement), so their chromosomes are read
  // from that thread's cache. Each body touches its own two individuals only.
  const Integer count = population->GetCount();
  // Rounding up gives an odd last individual a pair of its own. With 5 individuals j runs from 0
  // to 2, and j = 2 evaluates individual 4 and skips the absent 5.
  TParallel::For(0, (count + 1) / 2 - 1, TParallelPlacement::Fixed, [population, count](Integer j) {
    population->GetItem(2 * j)->GetFitness();
    if (2 * j + 1 < count) population->GetItem(2 * j + 1)->GetFitness();
  });
  // The sum, extremes and fittest individual are gathered in this sequential pass, so the parallel
  // bodies write none of these shared fields.
  DoCalculateFitnessStatistics();
}

// Needs at least one individual, since number 0 seeds the sum, both extremes and the fittest.
void TKvCustomGeneticComponent::DoCalculateFitnessStatistics() {
  const TKvPopulation* population = FPopulation.get();
  TKvIndividual* fittest = population->GetItem(0);
  FFittestIndividual = fittest;
  FMaxFitness = FMinFitness = FFitnessSum = fittest->GetFitness();
  const Integer count = population->GetCount();
  // After a parallel evaluation the fitnesses sit in other cores' caches: asking for them a few
  // individuals ahead overlaps the transfers instead of waiting for each in turn.
  constexpr Integer kAhead = 8;
  // Covers individuals 1 to 8, which the prefetch inside the main loop never reaches because it
  // starts at 1 + kAhead.
  for (Integer i = 1; i < std::min(count, 1 + kAhead); ++i) __builtin_prefetch(population->GetItem(i));
  for (Integer i = 1; i < count; ++i) {
    if (i + kAhead < count) __builtin_prefetch(population->GetItem(i + kAhead));
    TKvIndividual* item = population->GetItem(i);
    const TGAFitness f = item->GetFitness();
    FFitnessSum += f;
    // Compared on pure fitness even under a weighted method. Fittest keeps its first argument on a
    // tie, so the earliest of several equals stays.
    FFittestIndividual = Fittest(FFittestIndividual, item, true);
    // Both extremes start from the same value, so one fitness cannot lower the minimum and raise
    // the maximum at once, and the else is enough.
    if (f < FMinFitness)
      FMinFitness = f;
    else if (f > FMaxFitness)
      FMaxFitness = f;
  }
}

void TKvCustomGeneticComponent::DoCalculateWeightedFitnessStatistics() {
  const TKvPopulation* population = FPopulation.get();
  FMaxWeightedFitness = FMinWeightedFitness = FWeightedFitnessSum = EvaluateFitness(population->GetItem(0), true);
  for (Integer i = 1; i < population->GetCount(); ++i) {
    const TGAFitness w = EvaluateFitness(population->GetItem(i), true);
    FWeightedFitnessSum += w;
    if (w < FMinWeightedFitness)
      FMinWeightedFitness = w;
    else if (w > FMaxWeightedFitness)
      FMaxWeightedFitness = w;
  }
}

TGAFitness TKvCustomGeneticComponent::GetAvgFitness() const {
  const Integer count = FPopulation ? FPopulation->GetCount() : 0;
  // With nobody to divide by, the midpoint of the recorded extremes is returned, which is 0 once
  // the statistics have been cleared.
  if (count == 0) return FMinFitness + (FMaxFitness - FMinFitness) / 2;
  return FFitnessSum / count;
}

TGAFitness TKvCustomGeneticComponent::GetAvgWeightedFitness() const {
  const Integer count = FPopulation ? FPopulation->GetCount() : 0;
  if (count == 0) return FMinWeightedFitness + (FMaxWeightedFitness - FMinWeightedFitness) / 2;
  return FWeightedFitnessSum / count;
}

// An average of 5 under a maximum of 10 gives 0.5. A maximum of 0 gives infinity, which keeps the
// division defined and can never fall below the limit tested in IsFinished.
TGAFitness TKvCustomGeneticComponent::GetDiversity() const {
  if (FMaxFitness == 0) return std::numeric_limits<TGAFitness>::infinity();
  return GetAvgFitness() / FMaxFitness;
}

// Maps the best value to 1 and worse ones towards 0. Maximizing with a maximum of 10, a fitness of
// 10 gives 1 and 6 gives 1/5; minimizing, 0 gives 1 and 4 gives 1/5.
TGAFitness TKvCustomGeneticComponent::GetAdjustedFitness(TGAFitness Fitness) const {
  return IsMaximizing() ? 1 / (FMaxFitness - Fitness + 1) : 1 / (Fitness + 1);
}

TGAFitness TKvCustomGeneticComponent::GetNormalizedFitness(TGAFitness Fitness) const {
  return FFitnessSum == 0 ? 0 : Fitness / FFitnessSum;
}

TGAFitness TKvCustomGeneticComponent::GetNormalizedWeightedFitness(TGAFitness WeightedFitness) const {
  return FWeightedFitnessSum == 0 ? 0 : WeightedFitness / FWeightedFitnessSum;
}

// Positive means Parent2 is better, negative means Parent1 is, and 0 is a tie. For fitnesses 3 and
// 5 the result is 1 when maximizing and -1 when minimizing.
Integer TKvCustomGeneticComponent::CompareFitness(TKvIndividual* Parent1, TKvIndividual* Parent2,
                                                  bool UsePureFitness) {
  const bool weighted = !UsePureFitness && IsWeighted();
  auto value = [this, weighted](TKvIndividual* p) { return weighted ? EvaluateFitness(p, true) : p->GetFitness(); };
  TGAFitness d;
  if (IsMaximizing()) {
    // Separate statements fix the order in which the two values are asked for, which can matter
    // when asking runs an event handler: Parent2 first here, Parent1 first when minimizing.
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
  if (FUseFitnessCutoff && FFittestIndividual) {
    // The cutoff is tested against pure fitness under the weighted methods too, and reaching it
    // exactly counts as finished.
    const TGAFitness f = FFittestIndividual->GetFitness();
    if (IsMaximizing() ? f >= FFitnessCutoff : f <= FFitnessCutoff) return true;
  }
  if (FUseDiversityLimit && GetDiversity() < FDiversityLimit) return true;
  if (FUseGenerationLimit && FGeneration >= FGenerationLimit) return true;
  return false;
}

// ---- Selection ----------------------------------------------------------------------------

TKvIndividual* TKvCustomGeneticComponent::SelectParent(TKvPopulation* Population) {
  // Starts as null so that a handler which chooses nobody is caught below. An assigned handler
  // replaces DoSelectParent entirely.
  TKvIndividual* parent = nullptr;
  if (FOnSelection)
    FOnSelection(this, Population, parent);
  else
    parent = DoSelectParent(Population);
  if (!parent) throw EGAException(String(SNoParentSelected));
  return parent;
}

TKvIndividual* TKvCustomGeneticComponent::DoSelectParent(TKvPopulation*) {
  throw EGAException(String(SNoSelectionFunction));
}

// Builds ahead what the chosen method will read: the cumulative table for the two methods that
// spin the roulette, the ranking for the elitist one. The other methods need no prepared data.
void TKvCustomGeneticComponent::DoSelectionPreparation() {
  switch (FSelectionMethod) {
    case TGASelectionMethod::smRoulette:
    case TGASelectionMethod::smStochasticTournament:
      CalculateCumulativeNormalizedFitnesses(FPopulation.get());
      break;
    case TGASelectionMethod::smElitist:
      PrioritizePopulation(FPopulation.get());
      break;
    default:
      break;
  }
}

void TKvCustomGeneticComponent::CalculateCumulativeNormalizedFitnesses(TKvPopulation* Source) {
  // Marked invalid until the table is complete, so an exception from a fitness handler cannot
  // leave a half-built table in use.
  FRouletteValid = false;
  const Integer count = Source->GetCount();
  FCumNormFitnesses.resize(static_cast<size_t>(count));
  if (count == 0) {
    FRouletteSource = Source;
    FRouletteValid = true;
    return;
  }
  TGAFitness* table = FCumNormFitnesses.data();
  switch (FFitnessMethod) {
    case TGAFitnessMethod::fmMinimize:
    case TGAFitnessMethod::fmWeightedMinimize: {
      // The lowest value weighs most: weight = maximum - value.
      const bool weighted = FFitnessMethod == TGAFitnessMethod::fmWeightedMinimize;
      const TGAFitness max = weighted ? FMaxWeightedFitness : FMaxFitness;
      TGAFitness sum = 0;
      for (Integer i = 0; i < count; ++i) {
        TKvIndividual* item = Source->GetItem(i);
        // Values 2, 4 and 6 become weights 4, 2 and 0 with sum 6, and then the table 0.667, 1, 1.
        // The worst individual gets a slice of no width.
        table[i] = max - (weighted ? EvaluateFitness(item, true) : item->GetFitness());
        sum += table[i];
      }
      // Here no individual lies below the maximum and the division would be by 0, so all get equal
      // shares: four individuals give 0.25, 0.5, 0.75, 1.
      if (sum == 0) {
        table[0] = 1.0 / count;
        for (Integer i = 1; i < count; ++i) table[i] = table[i - 1] + table[0];
      } else {
        table[0] = table[0] / sum;
        // Works in place: entry i - 1 is already cumulative while entry i still holds its raw
        // weight, so the loop must run upwards.
        for (Integer i = 1; i < count; ++i) table[i] = table[i - 1] + table[i] / sum;
      }
      break;
    }
    case TGAFitnessMethod::fmMaximize:
      // Each slice is the fitness over the sum from the last statistics pass: 1, 3 and 4 give
      // 0.125, 0.5, 1.
      table[0] = GetNormalizedFitness(Source->GetItem(0)->GetFitness());
      for (Integer i = 1; i < count; ++i) table[i] = table[i - 1] + GetNormalizedFitness(Source->GetItem(i)->GetFitness());
      break;
    case TGAFitnessMethod::fmWeightedMaximize:
      table[0] = GetNormalizedWeightedFitness(EvaluateFitness(Source->GetItem(0), true));
      for (Integer i = 1; i < count; ++i)
        table[i] = table[i - 1] + GetNormalizedWeightedFitness(EvaluateFitness(Source->GetItem(i), true));
      break;
  }
  FRouletteSource = Source;
  FRouletteValid = true;
}

void TKvCustomGeneticComponent::PrioritizePopulation(TKvPopulation* Source) {
  FRankingValid = false;
  if (!FPriorityQueue) FPriorityQueue = New<TFloatPriorityQueue>();
  FPriorityQueue->Clear();
  // The order follows the direction of the search, so the best value comes first: the highest when
  // maximizing, the lowest when minimizing.
  FPriorityQueue->SetOrder(IsMaximizing() ? THeapOrder::hpDecreasing : THeapOrder::hpIncreasing);
  const bool weighted = IsWeighted();
  for (Integer i = 0; i < Source->GetCount(); ++i) {
    TKvIndividual* item = Source->GetItem(i);
    // Priorities are held as Single, so fitnesses that differ only beyond that precision rank as
    // ties.
    FPriorityQueue->Push(item, static_cast<Single>(weighted ? EvaluateFitness(item, true) : item->GetFitness()));
  }
  FRankingSource = Source;
  FRankingValid = true;
}

// Random(n) yields 0 to n - 1, so each individual is equally likely; the population must not be
// empty.
void TKvCustomGeneticComponent::SelectRandom(TObject*, TKvPopulation* Population, TKvIndividual*& Parent) {
  Parent = Population->GetItem(Random(Population->GetCount()));
}

void TKvCustomGeneticComponent::SelectRoulette(TObject* Sender, TKvPopulation* Population, TKvIndividual*& Parent) {
  if (AllValuesEqual()) {
    SelectRandom(Sender, Population, Parent);
    return;
  }
  const double r = Random();
  if (!RouletteReady(Population)) CalculateCumulativeNormalizedFitnesses(Population);
  // The first entry above r.
  const Integer length = static_cast<Integer>(FCumNormFitnesses.size());
  // Entries before lo are at or below r and entries after hi are above it. With the table 0.125,
  // 0.5, 1 and r = 0.3 the search ends at lo = 1. A draw equal to an entry moves past it, so
  // slices of no width are passed over.
  Integer lo = 0, hi = length - 1;
  while (lo <= hi) {
    const Integer mid = lo + (hi - lo) / 2;
    if (r >= FCumNormFitnesses[static_cast<size_t>(mid)])
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  // A draw at or past the last entry (a last entry short of 1 by rounding, or a table of zeros)
  // takes the last individual.
  if (lo >= length) lo = length - 1;
  // SelectElitist steps this same cursor, so a roulette draw also moves the place from which it
  // would continue.
  SelectionCursor() = lo;
  Parent = Population->GetItem(lo);
}

// A field of 3 means one random starter and two challengers. Draws are independent, so an
// individual may meet itself, and a field of 1 or less is a plain random choice.
void TKvCustomGeneticComponent::SelectTournament(TObject* Sender, TKvPopulation* Population, TKvIndividual*& Parent) {
  SelectRandom(Sender, Population, Parent);
  for (Integer i = 1; i < FTournamentField; ++i) {
    TKvIndividual* contestant = nullptr;
    SelectRandom(Sender, Population, contestant);
    Parent = Fittest(Parent, contestant, false);
  }
}

void TKvCustomGeneticComponent::SelectStochasticTournament(TObject* Sender, TKvPopulation* Population,
                                                           TKvIndividual*& Parent) {
  SelectRandom(Sender, Population, Parent);
  for (Integer i = 1; i < FTournamentField; ++i) {
    TKvIndividual* contestant = nullptr;
    // Only the challengers come from the roulette; the starter was drawn evenly, so an individual
    // with no roulette slice can still enter.
    SelectRoulette(Sender, Population, contestant);
    Parent = Fittest(Parent, contestant, false);
  }
}

void TKvCustomGeneticComponent::SelectElitist(TObject* Sender, TKvPopulation* Population, TKvIndividual*& Parent) {
  if (AllValuesEqual()) {
    SelectRandom(Sender, Population, Parent);
    return;
  }
  if (!RankingReady(Population)) PrioritizePopulation(Population);
  Integer& cursor = SelectionCursor();
  ++cursor;
  // Successive calls walk the elitist slots in turn: with a last slot of 2 the cursor goes 0, 1,
  // 2, 0. The test also brings back a cursor left beyond the range by a roulette draw or a larger
  // population.
  if (cursor > ElitistRange(FPriorityQueue->GetCount())) cursor = 0;
  Parent = static_cast<TKvIndividual*>(FPriorityQueue->GetItem(cursor));
}

}  // namespace kv
