// The fitness column of a population and the statistics over it.
#include "evolution/core/KvFitnessColumn.h"

#include "evolution/core/KvGeneticBase.h"

namespace kv {

bool TKvFitnessColumn::Take(const TKvPopulation& Population) {
  const Integer count = Population.GetCount();
  TGAFitness* values = Fill(count);
  for (Integer i = 0; i < count; ++i) {
    TKvIndividual* item = Population.GetItem(i);
    // Fill has already invalidated the column, so leaving here with only some values written still
    // describes nothing.
    if (item->GetNeedFitness()) return false;
    values[i] = item->GetFitness();
  }
  Complete();
  // Must follow Complete: Seal stores the change count only for a completed column, otherwise -1.
  Seal(Population.GetChangeCount());
  return true;
}

TKvFitnessRuns ColumnStatistics(const TGAFitness* Values, Integer Count, bool Maximizing) {
  TKvFitnessRuns result;
  TKvFitnessRange& raw = result.Range;
  raw.Start(Values[0]);
  Integer best = 0;
  TGAFitness bestValue = Values[0];
  for (Integer i = 1; i < Count; ++i) {
    const TGAFitness f = Values[i];
    raw.Add(f);
    const TGAFitness d = Maximizing ? f - bestValue : bestValue - f;
    // Strictly greater, so the first of equals stays: minimizing {3, 1, 1} moves best to 1 at
    // index 1, and the difference 0 at index 2 changes nothing.
    if (d > 0) [[unlikely]] {
      best = i;
      bestValue = f;
    }
  }
  result.Best = best;
  result.SumExact = true;
  return result;
}

TKvFitnessRuns ColumnStatistics(const TKvFitnessColumn& Column, const TKvFitnessRun* Runs, Integer Count,
                                bool Maximizing) {
  const TGAFitness* values = Column.Values();
  TKvFitnessRuns combined = TKvFitnessRuns::Combine(Runs, Count, values[0], Maximizing);
  // Floating-point sums depend on the order of addition, so both are added again from the first
  // value on; the rest of the combined result stays.
  if (!combined.SumExact) {
    TKvFitnessRange& range = combined.Range;
    range.Sum = values[0];
    range.ScaledSum = values[0] * TKvFitnessRange::Scale;
    for (Integer i = 1; i < Column.GetCount(); ++i) {
      range.Sum += values[i];
      range.ScaledSum += values[i] * TKvFitnessRange::Scale;
    }
  }
  return combined;
}

}  // namespace kv
