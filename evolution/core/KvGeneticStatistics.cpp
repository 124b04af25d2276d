// Fitness statistics and the termination test of a generation.
#include "evolution/core/KvGeneticStatistics.h"

#include <limits>

namespace kv {

TGAFitness TKvFitnessStatistics::Diversity(Integer Count) const {
  if (Raw.Max == 0) return std::numeric_limits<TGAFitness>::infinity();
  return Raw.Average(Count) / Raw.Max;
}

TKvFitnessRuns TKvFitnessRuns::Combine(const TKvFitnessRun* Runs, Integer Count, TGAFitness First, bool Maximizing) {
  TKvFitnessRuns result;
  TKvFitnessRange& range = result.Range;
  range.Start(First);
  // A first value that is no number stays the minimum and the maximum, and the fittest is the
  // first individual: no comparison with it holds.
  const bool number = First == First;
  TGAFitness bestValue = First;
  TGAFitness magnitude = 0;
  bool whole = true;
  for (Integer r = 0; r < Count; ++r) {
    const TKvFitnessRun& run = Runs[r];
    if (number) {
      if (run.Min < range.Min) range.Min = run.Min;
      if (run.Max > range.Max) range.Max = run.Max;
      if (run.Best >= 0 && (Maximizing ? run.BestValue > bestValue : run.BestValue < bestValue)) {
        result.Best = run.Best;
        bestValue = run.BestValue;
      }
    }
    range.Sum = r == 0 ? run.Sum : range.Sum + run.Sum;
    magnitude += run.Magnitude;
    whole = whole && run.Whole;
  }
  result.SumExact = whole && magnitude < 0x1p53;
  // An exact sum is far from overflowing, and scaling by a power of two keeps it exact; a sum
  // that is not exact is taken again in index order by the caller, with its scaled twin.
  range.ScaledSum = range.Sum * TKvFitnessRange::Scale;
  return result;
}

bool TKvTerminationSettings::Reached(const TGAFitness* FittestFitness, bool Maximizing, TGAFitness Diversity,
                                     Integer Generation) const {
  if (UseFitnessCutoff && FittestFitness) {
    const TGAFitness f = *FittestFitness;
    if (Maximizing ? f >= FitnessCutoff : f <= FitnessCutoff) return true;
  }
  if (UseDiversityLimit && Diversity < DiversityLimit) return true;
  if (UseGenerationLimit && Generation >= GenerationLimit) return true;
  return false;
}

}  // namespace kv
