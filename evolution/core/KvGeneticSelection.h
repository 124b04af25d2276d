// Private to the genetic component (KvGeneticBase.*): the data of the built-in selection
// methods and the steps that read them. Public headers do not include it.
//
// - TKvRouletteWheel: the cumulative normalised fitness table of roulette selection (and of
//   the contestants of stochastic tournaments) and the spin that reads it.
// - TKvElitistRanking: the fitness ranking of elitist selection and the cursor that walks its
//   first slots.
// - TKvTournament: a tournament of a number of contestants drawn by a given method.
// - TKvSelectionState: what a component keeps for its selection methods, and the parallel pair
//   loop's cursors.
// Random selection needs no data: one uniform draw of an index.
//
// Each set of data describes the population it was built from, as it was at the last
// evaluation. A new evaluation, or an individual joining or leaving that population, makes it
// stale; stale data are never read, they are built again from the population selected from.
//
// Thread-safety: one thread at a time changes the data; while nobody changes them, any number
// of threads may read them (the parallel pair loop does, each pair with its own cursor).
#pragma once

#include <memory>

#include "common/heaps/Heaps.h"
#include "evolution/core/KvGAConsts.h"

namespace kv {

class TCollection;
class TKvIndividual;
class TKvPopulation;

class TKvRouletteWheel {
 public:
  bool Ready(const TKvPopulation* Source) const { return FValid && FSource == Source; }
  void Invalidate() { FValid = false; }
  // An individual joined or leaves Population: a table built from it no longer matches.
  void PopulationChanged(const TCollection* Population) {
    if (static_cast<const void*>(Population) == FSource) FValid = false;
  }
  // Starts a new table of Count entries for Source (stale until Commit); Table() is then
  // filled by the caller.
  TGAFitness* Begin(const TKvPopulation* Source, Integer Count);
  void Commit() { FValid = true; }
  const TGAFitnessArray& Table() const { return FTable; }
  // The first entry above R; a draw at or past the last entry (a last entry short of 1 by
  // rounding, or a table of zeros) takes the last one.
  Integer Spin(double R) const;

 private:
  TGAFitnessArray FTable;
  const TKvPopulation* FSource = nullptr;
  bool FValid = false;
};

class TKvElitistRanking {
 public:
  bool Ready(const TKvPopulation* Source) const { return FValid && FSource == Source; }
  void Invalidate() { FValid = false; }
  void PopulationChanged(const TCollection* Population) {
    if (static_cast<const void*>(Population) == FSource) FValid = false;
  }
  // An empty ranking in the order of the fitness direction, for Source (stale until Commit).
  TFloatPriorityQueue* Begin(const TKvPopulation* Source, bool Maximizing);
  void Commit() { FValid = true; }
  // Nil until first built.
  TFloatPriorityQueue* Queue() const { return FQueue.get(); }
  // Steps Cursor to the next of the first Range + 1 ranks (wrapping to rank 0) and returns the
  // individual there.
  TKvIndividual* Next(Integer& Cursor, Integer Range) const;
  // The last elitist rank for a ranking of Count individuals: Count * ElitistPct rounded, at
  // most the last rank.
  static Integer Range(Integer Count, TGAProbability ElitistPct);
  // The cursor a pair of the parallel loop starts from: the serial loop steps it twice per pair
  // from -1, wrapping after rank Range, so pair Index starts where 2 * Index steps leave it.
  // Range below 0 (selection by random draws) gives -1.
  static Integer PairStart(Integer Index, Integer Range);

 private:
  std::unique_ptr<TFloatPriorityQueue> FQueue;
  const TKvPopulation* FSource = nullptr;
  bool FValid = false;
};

struct TKvTournament {
  // The first contestant drawn by First, then Field - 1 more by Next; each replaces the
  // winner only when Better(winner, contestant) says the contestant is fitter.
  template <class FirstDraw, class NextDraw, class Better>
  static TKvIndividual* Run(Integer Field, FirstDraw&& First, NextDraw&& Next, Better&& Fitter) {
    TKvIndividual* winner = First();
    for (Integer i = 1; i < Field; ++i) winner = Fitter(winner, Next());
    return winner;
  }
};

struct TKvSelectionState {
  TKvRouletteWheel Roulette;
  TKvElitistRanking Ranking;
  // The serial loop's selection cursor (the last roulette pick, the elitist rank).
  Integer Cursor = -1;
  // The parallel pair loop: the elitist range of the parent pool, the last pair and the
  // cursor it ended with.
  Integer PairElitistRange = -1;
  Integer LastPair = -1;
  Integer LastPairCursor = -1;

  void Invalidate() {
    Roulette.Invalidate();
    Ranking.Invalidate();
  }
  void PopulationChanged(const TCollection* Population) {
    Roulette.PopulationChanged(Population);
    Ranking.PopulationChanged(Population);
  }
};

}  // namespace kv
