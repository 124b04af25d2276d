// The fitness statistics of a generation (minimum, maximum and sum of the raw and of the
// weighted fitness) and the termination settings that are tested against them. The genetic
// component (KvGeneticBase.h) keeps one of each; they are values the component fills and
// reads, with no behaviour of their own beyond the arithmetic.
//
// Thread-safety: plain values; one thread at a time changes one, readers while nobody writes.
#pragma once

#include <cmath>
#include <limits>

#include "evolution/core/KvGAConsts.h"

namespace kv {

// The minimum, maximum and running sum of one kind of fitness over a population, gathered in
// index order. A value below the minimum lowers it, otherwise a value above the maximum
// raises it: the first value seeds both (a NaN first value stays until the next Start).
//
// ScaledSum is the same sum of every value times 2^-64 (exact for all but the tiniest values):
// where finite fitnesses are so large that Sum overflows to an infinity, it stays finite, and the
// average and the normalized values are taken from it instead of answering infinity and 0.
struct TKvFitnessRange {
  static constexpr TGAFitness Scale = 0x1p-64;

  TGAFitness Min = 0;
  TGAFitness Max = 0;
  TGAFitness Sum = 0;
  TGAFitness ScaledSum = 0;

  void Start(TGAFitness Value) {
    Min = Max = Sum = Value;
    ScaledSum = Value * Scale;
  }
  void Add(TGAFitness Value) {
    Sum += Value;
    ScaledSum += Value * Scale;
    if (Value < Min)
      Min = Value;
    else if (Value > Max)
      Max = Value;
  }
  // Whether Sum overflowed although the values were finite.
  bool SumOverflowed() const { return std::isinf(Sum) && std::isfinite(ScaledSum); }
  // Sum / Count; with no individuals the middle of the range.
  TGAFitness Average(Integer Count) const {
    if (Count == 0) return Min + (Max / 2 - Min / 2);
    return SumOverflowed() ? ScaledSum / Count / Scale : Sum / Count;
  }
  // Value / Sum; 0 when the sum is 0.
  TGAFitness Normalized(TGAFitness Value) const {
    if (Sum == 0) return 0;
    return SumOverflowed() ? Value * Scale / ScaledSum : Value / Sum;
  }
};

// What TKvFitnessRange and the choice of the fittest individual make of a run of consecutive
// fitness values, kept so that runs taken apart (on several threads) combine, in index order,
// into exactly what one pass over all values gives. Min and Max are taken over the values that
// are numbers; Best is the first index of the fittest of them in the fitness direction (a later
// one only when strictly fitter). The sum of the run is kept with what decides whether sums of
// runs add up to the sum in index order: they do when every value is a whole number and the
// magnitudes stay below 2^53, as every partial sum is then exact.
struct TKvFitnessRun {
  TGAFitness Min = std::numeric_limits<TGAFitness>::infinity();
  TGAFitness Max = -std::numeric_limits<TGAFitness>::infinity();
  TGAFitness Sum = 0;
  TGAFitness Magnitude = 0;
  TGAFitness BestValue = 0;
  Integer Best = -1;
  Integer Count = 0;
  bool Whole = true;

  void Add(TGAFitness Value, Integer Index, bool Maximizing) {
    // The first value starts the sum, as in TKvFitnessRange (a -0 stays -0).
    Sum = Count == 0 ? Value : Sum + Value;
    ++Count;
    const TGAFitness magnitude = std::fabs(Value);
    Magnitude += magnitude;
    // A whole number below 2^53 survives the trip through a 64-bit integer (the first test
    // keeps others, and values that are no number, from the conversion).
    Whole = Whole && magnitude < 0x1p53 && Value == static_cast<TGAFitness>(static_cast<Int64>(Value));
    if (Value < Min) Min = Value;
    if (Value > Max) Max = Value;
    if (Value == Value && (Best < 0 || (Maximizing ? Value > BestValue : Value < BestValue))) {
      Best = Index;
      BestValue = Value;
    }
  }
};

// Runs of consecutive values combined in index order: the range, the fittest index and, when
// it can be had exactly, the sum (see TKvFitnessRun).
struct TKvFitnessRuns {
  TKvFitnessRange Range;
  Integer Best = 0;
  bool SumExact = false;

  // Runs[0] .. Runs[Count - 1] cover the values from index 0 on, each run non-empty; First is
  // the value at index 0.
  static TKvFitnessRuns Combine(const TKvFitnessRun* Runs, Integer Count, TGAFitness First, bool Maximizing);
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
