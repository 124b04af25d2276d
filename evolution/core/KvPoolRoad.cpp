// The genetic component's road on the thread pool.
#include "evolution/core/KvPoolRoad.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "evolution/core/KvFitnessColumn.h"
#include "evolution/core/KvGeneticBase.h"
#include "evolution/core/KvGeneticSelection.h"
#include "platform/rtl/BlockMemory.h"
#include "platform/rtl/CacheLineAllocator.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Parallel.h"
#include "platform/rtl/Prefetch.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/UpdateScope.h"

namespace kv {

TKvPoolRoad::TKvPoolRoad(TKvCustomGeneticComponent& Component)
    : FComponent(Component), FAffinity(std::make_unique<TParallelAffinity>()) {}

TKvPoolRoad::~TKvPoolRoad() = default;

void TKvPoolRoad::Start() {
  FCapabilities = FComponent.PoolCapabilities(FComponent.FPopulation->GetItemClass());
  FChildrenEvaluated = false;
}

void TKvPoolRoad::ForIndividualBlocks(Integer Count, UInt64 Seed, const std::function<void(Integer, Integer)>& Body) {
  TParallel::ForBlocks(0, (Count + 1) / 2 - 1, FCapabilities.PairsPerBlock, Seed, FAffinity.get(),
                       [&Body, Count](Integer, Integer First, Integer Last) {
                         Body(2 * First, std::min(2 * Last + 1, Count - 1));
                       });
}

// ---- The first generation's initialisation ------------------------------------------------

void TKvPoolRoad::PrepareMemory(Int64 Count) {
  if (Count > 0 && FCapabilities.MakeIndividual && FCapabilities.BlockBytes > 0)
    BlockMemoryPrepare(static_cast<std::size_t>(Count) * FCapabilities.BlockBytes);
}

namespace {

// The individuals a parallel loop makes for the slots From .. Count - 1 of a population, in the
// loop's blocks of Block slots. The list's memory is not cleared first: each block constructs
// its own slots, in order, and then says how many it made, so that the list's fresh pages are
// brought in by the threads that make the individuals (on the caller alone they cost as much as
// making them), and what was made is freed should a block raise or not run. The caller then
// takes them in order.
class TMadeIndividuals {
 public:
  TMadeIndividuals(Integer From, Integer Count, Integer Block)
      : FFrom(From),
        FBlock(Block),
        FSize(static_cast<size_t>(Count - From)),
        FMade(static_cast<size_t>((Count + Block - 1) / Block), 0),
        FSlots(std::allocator<std::unique_ptr<TKvIndividual>>().allocate(FSize)) {}
  ~TMadeIndividuals() {
    for (size_t b = 0; b < FMade.size(); ++b) {
      const Integer first = std::max(static_cast<Integer>(b) * FBlock, FFrom);
      std::destroy_n(FSlots + (first - FFrom), FMade[b]);
    }
    std::allocator<std::unique_ptr<TKvIndividual>>().deallocate(FSlots, FSize);
  }
  TMadeIndividuals(const TMadeIndividuals&) = delete;
  TMadeIndividuals& operator=(const TMadeIndividuals&) = delete;

  // The block of the slots First .. Last: Make(i) for each slot i from From on, in order.
  template <class F>
  void MakeBlock(Integer First, Integer Last, F&& Make) {
    Integer& made = FMade[static_cast<size_t>(First / FBlock)];
    const Integer first = std::max(First, FFrom);
    Integer n = 0;
    try {
      for (Integer i = first; i <= Last; ++i, ++n) std::construct_at(FSlots + (i - FFrom), Make(i));
    } catch (...) {
      made = n;
      throw;
    }
    made = n;
  }
  // Slot From + K, once every block has made its individuals.
  std::unique_ptr<TKvIndividual>& operator[](size_t K) { return FSlots[K]; }
  size_t Size() const { return FSize; }

 private:
  const Integer FFrom;
  const Integer FBlock;
  const size_t FSize;
  // How many slots each block made (before the slots: should their memory not be had, the
  // counts are freed as the construction fails).
  std::vector<Integer> FMade;
  std::unique_ptr<TKvIndividual>* const FSlots;
};

}  // namespace

void TKvPoolRoad::GrowPopulation(TKvPopulation* Population, Integer Count, const TKvPopulation* Source) {
  const Integer have = Population->GetCount();
  if (Count <= have || !FCapabilities.MakeIndividual) return;
  // Their memory first, brought in on several threads at once.
  PrepareMemory(Count - have);
  // Made apart from the population, each on the thread that will breed into its slot, then
  // listed in order on this thread: the population sees the additions Add would make.
  TMadeIndividuals made(have, Count, 2 * FCapabilities.PairsPerBlock);
  ForIndividualBlocks(Count, 0, [&](Integer First, Integer Last) {
    made.MakeBlock(First, Last, [&](Integer i) {
      std::unique_ptr<TKvIndividual> item = FCapabilities.MakeIndividual();
      // A maker that answers nil is refused here, in its block, not when the list is joined.
      CheckArgumentNotNil(item);
      if (Source) item->Assign(Source->GetItem(i));
      return item;
    });
  });
  Population->SetCapacity(Count);
  // Each individual was made on another thread, whose cache holds it: asking for a few ahead
  // overlaps the transfers instead of waiting for each in turn.
  const size_t count = made.Size();
  constexpr size_t kAhead = 8;
  for (size_t i = 0; i < std::min(count, kAhead); ++i) Prefetch(made[i].get(), true);
  for (size_t i = 0; i < count; ++i) {
    if (i + kAhead < count) Prefetch(made[i + kAhead].get(), true);
    // As TCollection::Add: should joining fail, the item leaves the population as it dies.
    made[i]->SetCollection(Population);
    made[i].release();
  }
}

void TKvPoolRoad::CopyToPreviousGeneration() {
  TKvCustomGeneticComponent& c = FComponent;
  TKvPopulation* source = c.FPopulation.get();
  if (!c.FPreviousGeneration) c.FPreviousGeneration = c.CreatePopulation(source->GetItemClass());
  TKvPopulation* copy = c.FPreviousGeneration.get();
  if (copy->GetItemClass() != source->GetItemClass() || !FCapabilities.CopiesIndividuals) {
    c.CopyIntoPreviousGeneration(source);
    return;
  }
  // TCollection's Assign, the copies filled on the pool: inside the update the individuals tell
  // the population nothing, and each block copies its own individuals. Copies the pool makes
  // are filled as they are made, before they join (an individual in no population tells none
  // either): one loop, each source read by the thread that made and randomised it.
  TUpdateScope update(*copy);
  const Integer count = source->GetCount();
  c.OwnPopulationChange([this, copy, count, source] {
    copy->Clear();
    GrowPopulation(copy, count, source);
  });
  if (copy->GetCount() == count) return;
  c.OwnPopulationChange([copy, count] {
    while (copy->GetCount() < count) copy->Add();
  });
  ForIndividualBlocks(count, 0, [source, copy](Integer First, Integer Last) {
    for (Integer i = First; i <= Last; ++i) copy->GetItem(i)->Assign(source->GetItem(i));
  });
}

// ---- Breeding -----------------------------------------------------------------------------

void TKvPoolRoad::PrepareBreeding() {
  TKvCustomGeneticComponent& c = FComponent;
  TKvPopulation* parents = c.FPreviousGeneration.get();
  TKvSelectionState& selection = *c.FSelection;
  // Several pairs may draw the same parent: its fitness must be cached before they read it.
  // When the parents' column describes them (the last generation wrote it and nothing changed
  // since), every one is cached and the tournaments read the column: no pass over the parents.
  const bool described = parents->GetFitnessColumn().Describes(*parents);
  if (!described) {
    // The parents were bred on other threads: asking for them a few ahead overlaps the
    // transfers.
    const Integer count = parents->GetCount();
    constexpr Integer kAhead = 8;
    for (Integer i = 0; i < std::min(count, kAhead); ++i) __builtin_prefetch(parents->GetItem(i));
    for (Integer i = 0; i < count; ++i) {
      if (i + kAhead < count) __builtin_prefetch(parents->GetItem(i + kAhead));
      TKvIndividual* parent = parents->GetItem(i);
      if (parent->GetNeedFitness()) parent->EvaluateFitness();
    }
  }
  // The selection data the pairs read. A custom handler may call any built-in method.
  const TGASelectionMethod m = c.FSettings.SelectionMethod;
  if ((m == TGASelectionMethod::smRoulette || m == TGASelectionMethod::smStochasticTournament ||
       m == TGASelectionMethod::smCustom) &&
      !selection.Roulette.Ready(parents))
    c.CalculateCumulativeNormalizedFitnesses(parents);
  if ((m == TGASelectionMethod::smElitist || m == TGASelectionMethod::smCustom) && !selection.Ranking.Ready(parents))
    c.PrioritizePopulation(parents);
  selection.PairElitistRange = c.AllValuesEqual() ? -1 : c.ElitistRange(parents->GetCount());
  // The column the tournaments read, when they read one.
  if (!described && c.UsesColumnTournaments()) parents->GetFitnessColumn().Take(*parents);
  // The tournaments over the column can be drawn ahead of the pairs (BreedBlock). A class that
  // keeps the built-in selection then breeds from the winners drawn ahead, which costs nothing
  // more than drawing the tournaments in the pairs. For any other class the pairs draw again,
  // and drawing ahead pays only when the parents are not in this core's caches: bred by other
  // threads, or on one thread when the two populations are more than the core's own caches
  // hold (then nothing touches a parent before its pair breeds from it, one miss after
  // another).
  const auto generationBytes = static_cast<std::size_t>(parents->GetCount() + c.FPopulation->GetCount()) *
                               static_cast<std::size_t>(FCapabilities.PrefetchLines) * 64;
  FDrawAhead = c.UsesColumnTournaments() && parents->GetFitnessColumn().Describes(*parents) &&
               (c.KeepsBuiltIn(TKvBuiltInStep::bsSelection) || TParallel::MaxThreads() > 1 ||
                generationBytes > CoreCacheBytes());
}

void TKvPoolRoad::Breed() {
  TKvCustomGeneticComponent& c = FComponent;
  const Integer count = c.FPopulation->GetCount();
  const Integer pairs = (count + 1) / 2;
  TKvSelectionState& selection = *c.FSelection;
  selection.LastPair = pairs - 1;
  selection.LastPairCursor = selection.Cursor;
  // The pairs go in fixed blocks to whichever thread is free (pairs differ in cost: programs
  // differ in size), each block back to the thread that ran it the generation before where the
  // pool allows. Each block breeds its pairs in order under one generator.
  TRandomSource& caller = CurrentRandom();
  const UInt64 breedSeed = caller.NextSeed();
  const Integer perBlock = FCapabilities.PairsPerBlock;
  if (c.FEvaluateWhileBreeding && FCapabilities.EvaluatesWhileBreeding) {
    // One region for the generation: each block breeds its pairs, then evaluates their children
    // while the chromosomes are in its cache and keeps the block's statistics. The seed of the
    // fitness loop is drawn where that loop would draw it, and the evaluations run under its
    // block generators: results are bit for bit those of the two loops.
    const UInt64 evaluateSeed = caller.NextSeed();
    StartFitnessBlocks(count);
    TParallel::ForBlocks(0, pairs - 1, perBlock, breedSeed, FAffinity.get(),
                         [this, evaluateSeed](Integer Block, Integer First, Integer Last) {
                           AskForFitnessBlock(Block, First, Last);
                           BreedBlock(First, Last);
                           EvaluateBlock(Block, First, Last, &evaluateSeed);
                         });
    FChildrenEvaluated = true;
  } else {
    TParallel::ForBlocks(0, pairs - 1, perBlock, breedSeed, FAffinity.get(),
                         [this](Integer, Integer First, Integer Last) { BreedBlock(First, Last); });
  }
  // The serial loop would leave the cursor where the last pair left it.
  selection.Cursor = selection.LastPairCursor;
}

void TKvPoolRoad::BreedBlock(Integer First, Integer Last) {
  TKvCustomGeneticComponent& c = FComponent;
  const UInt64 seed = CurrentRandom().NextSeed();
  TRandomGenerator selection(seed);
  TKvPopulation* parents = c.FPreviousGeneration.get();
  if (!FDrawAhead) {
    for (Integer j = First; j <= Last; ++j) c.EvolvePair(j, &selection);
    return;
  }
  // The tournaments of each run of up to 16 pairs are drawn ahead on a generator in step with
  // the selection's, and the memory of the parents they pick (written by other threads a
  // generation earlier) and of the children's slots is asked for a pair ahead of the pair that
  // breeds from it: it arrives while the pair before breeds, and no more lines are on the way
  // at once than a core can follow. A class that keeps the built-in selection (bsSelection)
  // breeds each pair from the winners drawn here; any other selects through SelectParent as
  // ever, drawing the same numbers (a class whose selection draws otherwise only makes the hint
  // miss).
  TRandomGenerator drawn(seed);
  const bool drawnParents = c.KeepsBuiltIn(TKvBuiltInStep::bsSelection);
  constexpr Integer kRun = 16;
  TKvPopulation* children = c.FPopulation.get();
  const Integer lastChild = children->GetCount() - 1;
  for (Integer first = First; first <= Last; first += kRun) {
    const Integer last = std::min(Last, first + kRun - 1);
    std::array<TKvIndividual*, 2 * kRun> winners;
    DrawTournamentsAhead(parents, drawn, winners.data(), 2 * (last - first + 1));
    // Pair j's parents are winners[2 (j - first)] and the next; its children the slots 2j, 2j + 1.
    auto ask = [&](Integer j) {
      const auto k = static_cast<size_t>(2 * (j - first));
      Prefetch(winners[k], false);
      Prefetch(winners[k + 1], false);
      for (Integer i = 2 * j; i <= std::min(2 * j + 1, lastChild); ++i) Prefetch(children->GetItem(i), true);
    };
    ask(first);
    for (Integer j = first; j <= last; ++j) {
      if (j < last) ask(j + 1);
      if (drawnParents) {
        const auto k = static_cast<size_t>(2 * (j - first));
        c.EvolveDrawnPair(j, winners[k], winners[k + 1]);
      } else {
        c.EvolvePair(j, &selection);
      }
    }
  }
}

void TKvPoolRoad::AskForFitnessBlock(Integer Block, Integer First, Integer Last) const {
  // The block's run of the children's column and its statistics line were read by other
  // threads since this thread last wrote them (the tournaments, the statistics): asked for now,
  // they come owned by this core while the pairs breed, instead of one wait each at the end.
  TKvPopulation* population = FComponent.FPopulation.get();
  const TGAFitness* column = population->GetFitnessColumn().Values();
  const Integer last = std::min(2 * Last + 1, population->GetCount() - 1);
  constexpr Integer kPerLine = static_cast<Integer>(CacheLineBytes / sizeof(TGAFitness));
  for (Integer i = 2 * First; i <= last; i += kPerLine) PrefetchForWrite(column + i);
  PrefetchForWrite(column + last);
  PrefetchForWrite(&FFitnessBlocks[static_cast<size_t>(Block)]);
}

void TKvPoolRoad::DrawTournamentsAhead(const TKvPopulation* Parents, TRandomGenerator& Random,
                                       TKvIndividual** Winners, Integer Count) const {
  const Integer field = FComponent.FSettings.TournamentField;
  constexpr Integer kDraws = 256;
  const TGAFitness* fitness = Parents->GetFitnessColumn().Values();
  const Integer count = Parents->GetCount();
  const bool maximizing = FComponent.IsMaximizing();
  if (Count * field > kDraws) {
    for (Integer p = 0; p < Count; ++p)
      Winners[p] = Parents->GetItem(ColumnTournament(fitness, count, field, maximizing, Random));
    return;
  }
  // All draws first, the values they read asked for together; then ColumnTournament's rule.
  std::array<Integer, kDraws> drawn;
  for (Integer d = 0; d < Count * field; ++d) {
    const Integer i = count > 0 ? Random.NextInt(count) : 0;
    drawn[static_cast<size_t>(d)] = i;
    __builtin_prefetch(fitness + i);
  }
  for (Integer p = 0; p < Count; ++p) {
    const Integer* contestants = drawn.data() + p * field;
    Integer winner = contestants[0];
    for (Integer c = 1; c < field; ++c) winner = ColumnFitter(fitness, maximizing, winner, contestants[c]);
    Winners[p] = Parents->GetItem(winner);
  }
}

void TKvPoolRoad::Prefetch(const TKvIndividual* Item, bool Write) const {
  const auto* item = reinterpret_cast<const char*>(Item);
  const Integer lines = FCapabilities.PrefetchLines;
  // A child slot is written: asked for as such, its lines come owned by this core instead of
  // shared with the cores that read them as parents, whose copies the writes would wait for.
  if (Write) {
    for (Integer l = 0; l < lines; ++l) PrefetchForWrite(item + 64 * l);
  } else {
    for (Integer l = 0; l < lines; ++l) PrefetchForRead(item + 64 * l);
  }
}

// ---- Evaluation and statistics ------------------------------------------------------------

void TKvPoolRoad::EvaluateChildren() {
  // Block b evaluates the children of its pairs, individuals 2j and 2j + 1 for each pair j of
  // the block, on whichever thread is free (their costs differ), and keeps the statistics of
  // its run of values. Each block touches its own individuals only. After a generation that
  // evaluated the children while breeding them there is nothing left to evaluate (and that
  // generation drew this loop's seed already).
  if (std::exchange(FChildrenEvaluated, false)) return;
  const Integer count = FComponent.FPopulation->GetCount();
  const UInt64 seed = CurrentRandom().NextSeed();
  StartFitnessBlocks(count);
  TParallel::ForBlocks(0, (count + 1) / 2 - 1, FCapabilities.PairsPerBlock, seed, FAffinity.get(),
                       [this](Integer Block, Integer First, Integer Last) { EvaluateBlock(Block, First, Last, nullptr); });
}

void TKvPoolRoad::StartFitnessBlocks(Integer Count) {
  FComponent.FPopulation->GetFitnessColumn().Fill(Count);
  const Integer pairs = (Count + 1) / 2;
  const Integer perBlock = FCapabilities.PairsPerBlock;
  FFitnessBlocks.resize(static_cast<size_t>((pairs + perBlock - 1) / perBlock));
}

void TKvPoolRoad::EvaluateBlock(Integer Block, Integer First, Integer Last, const UInt64* Seed) {
  TKvPopulation* population = FComponent.FPopulation.get();
  const Integer first = 2 * First;
  const Integer last = std::min(2 * Last + 1, population->GetCount() - 1);
  TGAFitness* fitness = population->GetFitnessColumn().Values();
  // The values first, each read (and evaluated) into the column; then the block's statistics
  // from the column in a loop of their own, whose running values stay in registers instead of
  // going through memory around each evaluation's call.
  bool evaluated = true;
  auto evaluate = [population, fitness, first, last, &evaluated] {
    for (Integer i = first; i <= last; ++i) {
      TKvIndividual* item = population->GetItem(i);
      fitness[i] = item->GetFitness();
      evaluated = evaluated && !item->GetNeedFitness();
    }
  };
  if (Seed) {
    TParallelItemRandom random(*Seed, Block);
    const TRandomScope scope(random);
    evaluate();
  } else {
    evaluate();
  }
  const bool maximizing = FComponent.IsMaximizing();
  TKvFitnessRun run;
  for (Integer i = first; i <= last; ++i) run.Add(fitness[i], i, maximizing);
  TFitnessBlock& block = FFitnessBlocks[static_cast<size_t>(Block)];
  block.Run = run;
  block.Evaluated = evaluated;
}

void TKvPoolRoad::TakeStatistics() {
  TKvCustomGeneticComponent& c = FComponent;
  TKvPopulation* population = c.FPopulation.get();
  const auto blocks = static_cast<Integer>(FFitnessBlocks.size());
  // The blocks' runs in index order, copied out of their cache lines.
  FFitnessRuns.resize(static_cast<size_t>(blocks));
  bool evaluated = true;
  for (Integer b = 0; b < blocks; ++b) {
    FFitnessRuns[static_cast<size_t>(b)] = FFitnessBlocks[static_cast<size_t>(b)].Run;
    evaluated = evaluated && FFitnessBlocks[static_cast<size_t>(b)].Evaluated;
  }
  TKvFitnessColumn& column = population->GetFitnessColumn();
  const TKvFitnessRuns combined = ColumnStatistics(column, FFitnessRuns.data(), blocks, c.IsMaximizing());
  c.FStatistics.Raw = combined.Range;
  c.FFittestIndividual = population->GetItem(combined.Best);
  c.FRawStatisticsTaken = true;
  if (evaluated) column.Complete();
}

}  // namespace kv
