// The genetic component's road on the thread pool (ParallelEvolve): the generation's pairs bred
// and their children evaluated in fixed blocks of pairs, each block under a generator of its
// own (platform/rtl/Parallel.h, ForBlocks), so that a seeded run gives the same population on
// any number of threads; the fitness of the children written to their population's fitness
// column (KvFitnessColumn.h), from which the statistics are taken and the next generation's
// tournaments read; and the first generation's initialisation shared out over the pool where
// the component's class allows.
//
// A component owns one road and hands it to the steps of a parallel generation; a descendant
// meets it in two places: PoolCapabilities, where its class says what may run on the pool, and
// InitializationPool, through which its DoInitialize may share out its work.
//
// Thread-safety: the road belongs to its component and runs on the thread that runs the
// component's generation, which waits for the blocks it hands to the pool.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "evolution/core/KvGAConsts.h"
#include "evolution/core/KvGeneticStatistics.h"

namespace kv {

class TParallelAffinity;
class TRandomGenerator;
class TKvCustomGeneticComponent;
class TKvIndividual;
class TKvPopulation;

// What a component's class lets its parallel generations do, asked once when a parallel
// generation starts (TKvCustomGeneticComponent::PoolCapabilities); the answer must not depend
// on anything a generation changes.
struct TKvPoolCapabilities {
  // The pairs go to the pool in blocks of this many, each block drawing from one generator. The
  // blocks do not depend on the number of threads, so neither do the draws. Larger blocks spread
  // a generator's seeding over more pairs, smaller ones balance the threads better at the end of
  // a loop: 1 suits pairs that may each cost much and differ much (programs).
  Integer PairsPerBlock = 1;
  // Whether the children of a pair may be evaluated while other pairs are still bred (see
  // TKvCustomGeneticComponent::GetEvaluateWhileBreeding): false for a class whose evaluation
  // reads the whole bred population.
  bool EvaluatesWhileBreeding = true;
  // Makes one individual of the population's class on a pool thread, readied as far as joining
  // the population would ready it, touching nothing outside the individual: the first parallel
  // generation then makes the individuals it initialises, and the copies of the previous
  // generation, on the pool. Nil: they are added on the calling thread.
  std::function<std::unique_ptr<TKvIndividual>()> MakeIndividual;
  // Whether individuals of the population's class may be copied (Assign) on the pool's threads,
  // each by one thread, when the first parallel generation copies the population into the
  // previous generation: with MakeIndividual each copy is filled as it is made, before it joins
  // the previous generation (while it is in no population); otherwise inside the previous
  // generation's update.
  bool CopiesIndividuals = false;
  // The bytes of block memory (platform/rtl/BlockMemory.h) an individual MakeIndividual makes
  // takes with its parts: the memory of the individuals a generation makes on the pool is then
  // brought in at once, on several threads, before they are made. 0: nothing is prepared.
  std::size_t BlockBytes = 0;
  // Cache lines of each parent and child slot a block asks for before it breeds a run of pairs
  // (a hint, which changes no result): 2, the individual object, unless the class knows that
  // more of what breeding touches lies right after it.
  Integer PrefetchLines = 2;
};

class TKvPoolRoad {
 public:
  explicit TKvPoolRoad(TKvCustomGeneticComponent& Component);
  ~TKvPoolRoad();
  TKvPoolRoad(const TKvPoolRoad&) = delete;
  TKvPoolRoad& operator=(const TKvPoolRoad&) = delete;

  // Asks the component's class what the pool may do (PoolCapabilities, for the population's
  // individual class): when a parallel generation, or a parallel evaluation on its own, starts.
  void Start();
  const TKvPoolCapabilities& Capabilities() const { return FCapabilities; }

  // Body(First, Last) for the individuals 0 .. Count - 1 in the blocks of a parallel generation
  // (PairsPerBlock pairs, two individuals each), on the pool, each block under a generator of
  // its own seeded from Seed and the block's number: the draws do not depend on the number of
  // threads. Each block goes to the thread that had it the last time, where the pool allows.
  void ForIndividualBlocks(Integer Count, UInt64 Seed, const std::function<void(Integer, Integer)>& Body);

  // ---- The steps of a parallel generation, in their order ----
  // Brings in the block memory of Count individuals MakeIndividual would make (BlockBytes), on
  // several threads at once: the first generation asks for its population and the copy in the
  // previous generation together.
  void PrepareMemory(Int64 Count);
  // Adds individuals to Population up to Count, made on the pool (MakeIndividual); without
  // MakeIndividual leaves it to the caller. With Source (the class CopiesIndividuals), each
  // individual i made is assigned from Source's individual i on the thread that made it, before
  // it joins Population.
  void GrowPopulation(TKvPopulation* Population, Integer Count, const TKvPopulation* Source = nullptr);
  // The component's SetPreviousGeneration(Population), with the copies made and filled on the
  // pool where the class allows (MakeIndividual, CopiesIndividuals).
  void CopyToPreviousGeneration();
  // Before the pair loop, on the caller's thread: evaluates marked parents, takes the parents'
  // fitness column for the tournaments when it does not describe them, builds the selection
  // data, so that the loop only reads shared state, and decides whether the blocks draw their
  // tournaments ahead.
  void PrepareBreeding();
  // Breeds every pair of child slots; with the component's EvaluateWhileBreeding (and the
  // class's consent) each block evaluates its children too.
  void Breed();
  // The parallel fitness loop over the children (nothing when Breed evaluated them): their
  // values go to the population's fitness column, the statistics of each block beside them.
  void EvaluateChildren();
  // The raw statistics and the fittest individual from the blocks of the last evaluation: the
  // values the component's DoCalculateFitnessStatistics gives.
  void TakeStatistics();

 private:
  // The pairs First .. Last of a generation, in order, their selections drawing from a
  // generator of their own seeded by the block's first draw, apart from the breeding draws:
  // the tournaments of a run of pairs over the parents' column can then be drawn ahead on a
  // copy of that generator, and the parents' and children's memory asked for before the pairs
  // are bred, without changing a draw.
  void BreedBlock(Integer First, Integer Last);
  // Asks for the block's values of the children's column and its statistics, to be written.
  void AskForFitnessBlock(Integer Block, Integer First, Integer Last) const;
  // The winners of the next Count tournaments over the parents' column drawn from Random.
  void DrawTournamentsAhead(const TKvPopulation* Parents, TRandomGenerator& Random, TKvIndividual** Winners,
                            Integer Count) const;
  // Asks for the PrefetchLines cache lines from Item on (a hint), to be read, or with Write to
  // be written.
  void Prefetch(const TKvIndividual* Item, bool Write) const;
  // Sizes the children's column and the block results for Count individuals.
  void StartFitnessBlocks(Integer Count);
  // A block of the fitness loop: evaluates the children of pairs First .. Last into the column
  // and keeps the block's statistics. With Seed, the evaluations draw from
  // TParallelItemRandom(*Seed, Block) (the breeding loop runs them); otherwise from the loop's.
  void EvaluateBlock(Integer Block, Integer First, Integer Last, const UInt64* Seed);

  TKvCustomGeneticComponent& FComponent;
  TKvPoolCapabilities FCapabilities;
  // Where the blocks of the parallel loops ran in the last generation: the next generation
  // sends each block back to the same thread, as far as the pool allows.
  std::unique_ptr<TParallelAffinity> FAffinity;
  // Set by a generation that evaluated the children while breeding them.
  bool FChildrenEvaluated = false;
  // Whether the generation's blocks draw their tournaments ahead of the pairs (PrepareBreeding).
  bool FDrawAhead = false;
  // The statistics of each block of the fitness loop, a cache line each.
  struct alignas(64) TFitnessBlock {
    TKvFitnessRun Run;
    // Every child of the block has its fitness cached.
    bool Evaluated = false;
  };
  std::vector<TFitnessBlock> FFitnessBlocks;
  std::vector<TKvFitnessRun> FFitnessRuns;
};

}  // namespace kv
