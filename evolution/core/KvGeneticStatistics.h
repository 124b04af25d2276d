// The fitness statistics of a generation (minimum, maximum and sum of the raw and of the
// weighted fitness) and the termination settings that are tested against them. The genetic
// component (KvGeneticBase.h) keeps one of each; they are values the component fills and
// reads, with no behaviour of their own beyond the arithmetic.
//
// Thread-safety: plain values; one thread at a time changes one, readers while nobody writes.
#pragma once

#include "evolution/core/KvGAConsts.h"

namespace kv {

// The minimum, maximum and running sum of one kind of fitness over a population, gathered in
// index order. A value below the minimum lowers it, otherwise a value above the maximum
// raises it: the first value seeds both (a NaN first value stays until the next Start).
struct TKvFitnessRange {
  TGAFitness Min = 0;
  TGAFitness Max = 0;
  TGAFitness Sum = 0;

  void Start(TGAFitness Value) { Min = Max = Sum = Value; }
  void Add(TGAFitness Value) {
    Sum += Value;
    if (Value < Min)
      Min = Value;
    else if (Value > Max)
      Max = Value;
  }
  // Sum / Count; with no individuals the middle of the range.
  TGAFitness Average(Integer Count) const { return Count == 0 ? Min + (Max - Min) / 2 : Sum / Count; }
  // Value / Sum; 0 when the sum is 0.
  TGAFitness Normalized(TGAFitness Value) const { return Sum == 0 ? 0 : Value / Sum; }
};

// The statistics of the last evaluated generation.
struct TKvFitnessStatistics {
  TKvFitnessRange Raw;
  TKvFitnessRange Weighted;

  void Clear() { Raw = Weighted = TKvFitnessRange(); }
  // Average / Max of the raw fitness; +infinity when Max is 0.
  TGAFitness Diversity(Integer Count) const;
};

// When evolution is finished: each test behind its switch.
struct TKvTerminationSettings {
  TGAFitness FitnessCutoff = DEFAULT_FITNESS_CUTOFF;
  bool UseFitnessCutoff = false;
  TGAProbability DiversityLimit = DEFAULT_DIVERSITY_LIMIT;
  bool UseDiversityLimit = false;
  Integer GenerationLimit = 0;
  bool UseGenerationLimit = false;

  // True when a switched-on test holds: the fittest fitness (nil: none known, the cutoff
  // cannot hold) at or beyond the cutoff in the fitness direction, the diversity below its
  // limit, or Generation at the generation limit.
  bool Reached(const TGAFitness* FittestFitness, bool Maximizing, TGAFitness Diversity, Integer Generation) const;
};

}  // namespace kv
