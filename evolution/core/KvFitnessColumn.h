// The fitness of a population kept as a column: the raw fitness of every individual, in index
// order, with the population's change count (TKvPopulation::GetChangeCount) the values were
// taken at. While the count stays, nothing was added, removed, changed or marked for
// evaluation, and the values may stand in for asking each individual; once it moves, the
// column describes the population no more. The parallel road of the genetic component fills
// the column of the children it evaluates and reads the parents' column for its tournaments;
// the functions below are the selection and the statistics over a column.
//
// Thread-safety: one thread at a time changes a column (the blocks of a parallel loop each
// write their own values); while nobody changes it, any number of threads may read it.
#pragma once

#include "evolution/core/KvGAConsts.h"
#include "evolution/core/KvGeneticStatistics.h"
#include "platform/rtl/CacheLineAllocator.h"

#include <vector>

namespace kv {

class TKvPopulation;

class TKvFitnessColumn {
 public:
  // Whether the values hold the fitness of every individual of a population of Count
  // individuals whose change count is Changes.
  bool Describes(Int64 Changes, Integer Count) const {
    return FChanges >= 0 && FChanges == Changes && static_cast<Integer>(FValues.size()) == Count;
  }
  // The same for Population as it is now (defined with TKvPopulation, KvIndividual.h).
  inline bool Describes(const TKvPopulation& Population) const;
  // Starts writing Count values (Values() then holds room for them): the column describes
  // nothing until Complete and Seal.
  TGAFitness* Fill(Integer Count) {
    Invalidate();
    FFilling = true;
    FValues.resize(static_cast<size_t>(Count));
    return FValues.data();
  }
  // Every value written since Fill is the individual's cached fitness. Nothing when the column
  // was invalidated since Fill (an individual joined or left meanwhile).
  void Complete() { FComplete = FFilling; }
  // The population the values were written from has reached the change count Changes with
  // nothing else changing: from here on the column describes it while the count stays. A
  // column that was not completed describes nothing.
  void Seal(Int64 Changes) { FChanges = FComplete ? Changes : -1; }
  // Describes nothing (an individual joined or left).
  void Invalidate() {
    FChanges = -1;
    FFilling = FComplete = false;
  }
  // Fills, completes and seals the column from the cached fitness of every individual of
  // Population; false (and a column that describes nothing) when one of them is stale.
  bool Take(const TKvPopulation& Population);

  const TGAFitness* Values() const { return FValues.data(); }
  TGAFitness* Values() { return FValues.data(); }
  Integer GetCount() const { return static_cast<Integer>(FValues.size()); }

 private:
  // From a cache line on: the blocks of a parallel generation write runs of values whose
  // lengths are multiples of a line (KvPoolRoad.h), so no two blocks write the same line.
  std::vector<TGAFitness, TCacheLineAllocator<TGAFitness>> FValues;
  Int64 FChanges = -1;
  bool FFilling = false;
  bool FComplete = false;
};

// The winner of Winner and Contestant by their values: the contestant only when it is strictly
// fitter in the fitness direction (the component's CompareFitness rule).
inline Integer ColumnFitter(const TGAFitness* Values, bool Maximizing, Integer Winner, Integer Contestant) {
  const TGAFitness d = Maximizing ? Values[Contestant] - Values[Winner] : Values[Winner] - Values[Contestant];
  return d > 0 ? Contestant : Winner;
}

// The index of the winner of a tournament of Field contestants over the Count values, each
// contestant drawn as Random(Count) draws it (no draw when Count is 0): the draws and the
// outcome of the component's built-in tournament.
template <class TRandom>
Integer ColumnTournament(const TGAFitness* Values, Integer Count, Integer Field, bool Maximizing, TRandom& Random) {
  auto draw = [&Random, Count] { return Count > 0 ? Random.NextInt(Count) : 0; };
  Integer winner = draw();
  for (Integer i = 1; i < Field; ++i) winner = ColumnFitter(Values, Maximizing, winner, draw());
  return winner;
}

// The raw range of the first Count values of a column (at least one) and the index of the
// fittest in the fitness direction, the first of equals: one pass in index order, the values
// kept in locals so that the loop waits on nothing but the sum.
TKvFitnessRuns ColumnStatistics(const TGAFitness* Values, Integer Count, bool Maximizing);

// The raw statistics of a column of at least one value written in Count consecutive runs
// (Runs, see TKvFitnessRun): the range, with the sum added in index order from the column when
// the runs cannot give it exactly, and the fittest index. The values one pass over the column
// in index order gives.
TKvFitnessRuns ColumnStatistics(const TKvFitnessColumn& Column, const TKvFitnessRun* Runs, Integer Count,
                                bool Maximizing);

}  // namespace kv
