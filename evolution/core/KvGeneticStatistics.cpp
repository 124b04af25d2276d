// Fitness statistics and the termination test of a generation.
#include "evolution/core/KvGeneticStatistics.h"

#include <limits>

namespace kv {

TGAFitness TKvFitnessStatistics::Diversity(Integer Count) const {
  if (Raw.Max == 0) return std::numeric_limits<TGAFitness>::infinity();
  return Raw.Average(Count) / Raw.Max;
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
