// The genetic component's parent selection: the selection handler, the five built-in methods
// over the data of KvGeneticSelection.h, the preparation of those data after an evaluation
// and before a parallel pair loop, and the per-pair selection cursors of the parallel loop.
// The weighted fitness of the component's own individuals is asked of EvaluateFitness(Item,
// true) directly: it is what an individual's WeightedFitness asks its component.
#include <algorithm>
#include <array>
#include <optional>

#include "evolution/core/KvGeneticBase.h"
#include "evolution/core/KvGeneticSelection.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Parallel.h"
#include "platform/rtl/Random.h"

namespace kv {

namespace {

// The selection cursor of a parallel pair, and the generator its selections draw from (nil:
// the current source). Each loop body pushes its own on the running thread, so concurrent pairs
// never share a cursor. Its start (a division) is worked out when a selection first asks for
// it: most methods never do.
struct TPairCursor {
  const TKvCustomGeneticComponent* Owner;
  Integer Pair;
  Integer Value;
  bool Started;
  TRandomGenerator* Selection;
  TPairCursor* Previous;

  Integer& Get(Integer ElitistRange) {
    if (!Started) {
      Value = TKvElitistRanking::PairStart(Pair, ElitistRange);
      Started = true;
    }
    return Value;
  }
};
#if defined(__GNUC__)
__attribute__((tls_model("initial-exec")))
#endif
thread_local TPairCursor* tlsPairCursor = nullptr;

class TPairCursorScope {
 public:
  TPairCursorScope(const TKvCustomGeneticComponent* Owner, Integer Pair, TRandomGenerator* Selection)
      : FCursor{Owner, Pair, -1, false, Selection, tlsPairCursor} {
    tlsPairCursor = &FCursor;
  }
  ~TPairCursorScope() { tlsPairCursor = FCursor.Previous; }
  TPairCursorScope(const TPairCursorScope&) = delete;
  TPairCursorScope& operator=(const TPairCursorScope&) = delete;
  Integer Value(Integer ElitistRange) { return FCursor.Get(ElitistRange); }

 private:
  TPairCursor FCursor;
};

// The running parallel pair's cursor for Owner, or nil.
TPairCursor* PairCursorOf(const TKvCustomGeneticComponent* Owner) {
  for (TPairCursor* c = tlsPairCursor; c; c = c->Previous)
    if (c->Owner == Owner) return c;
  return nullptr;
}

}  // namespace

// ---- The selection method and its handler -------------------------------------------------

void TKvCustomGeneticComponent::SetSelectionMethod(TGASelectionMethod Value) {
  if (Value == FSettings.SelectionMethod) return;
  FSettings.SelectionMethod = Value;
  InstallSelectionHandler();
}

void TKvCustomGeneticComponent::SetOnSelection(TKvSelectionEvent Value) {
  FOnSelection = std::move(Value);
  if (FOnSelection) {
    FSettings.SelectionMethod = TGASelectionMethod::smCustom;
  } else {
    FSettings.SelectionMethod = TGASelectionMethod::smRoulette;
    InstallSelectionHandler();
  }
}

void TKvCustomGeneticComponent::InstallSelectionHandler() {
  using C = TKvCustomGeneticComponent;
  switch (FSettings.SelectionMethod) {
    case TGASelectionMethod::smRoulette:
      FOnSelection = TKvSelectionEvent::Bind(this, &C::SelectRoulette);
      break;
    case TGASelectionMethod::smRandom:
      FOnSelection = TKvSelectionEvent::Bind(this, &C::SelectRandom);
      break;
    case TGASelectionMethod::smTournament:
      FOnSelection = TKvSelectionEvent::Bind(this, &C::SelectTournament);
      break;
    case TGASelectionMethod::smStochasticTournament:
      FOnSelection = TKvSelectionEvent::Bind(this, &C::SelectStochasticTournament);
      break;
    case TGASelectionMethod::smElitist:
      FOnSelection = TKvSelectionEvent::Bind(this, &C::SelectElitist);
      break;
    case TGASelectionMethod::smCustom:
      FOnSelection = nullptr;
      break;
  }
}

TKvIndividual* TKvCustomGeneticComponent::SelectParent(TKvPopulation* Population) {
  CheckArgumentNotNil(Population);
  TKvIndividual* parent = nullptr;
  // In a parallel pair the selection draws come from the block's selection generator.
  std::optional<TRandomScope> draws;
  if (const TPairCursor* pair = PairCursorOf(this); pair && pair->Selection) draws.emplace(*pair->Selection);
  // A built-in method is called directly, not through its handler: the handler of a built-in
  // method is always the one InstallSelectionHandler bound to that method (any other handler
  // makes the method smCustom), and the bound handler does nothing but this virtual call.
  switch (FSettings.SelectionMethod) {
    case TGASelectionMethod::smRoulette:
      SelectRoulette(this, Population, parent);
      break;
    case TGASelectionMethod::smRandom:
      SelectRandom(this, Population, parent);
      break;
    case TGASelectionMethod::smTournament:
      SelectTournament(this, Population, parent);
      break;
    case TGASelectionMethod::smStochasticTournament:
      SelectStochasticTournament(this, Population, parent);
      break;
    case TGASelectionMethod::smElitist:
      SelectElitist(this, Population, parent);
      break;
    case TGASelectionMethod::smCustom:
      if (FOnSelection)
        FOnSelection(this, Population, parent);
      else
        parent = DoSelectParent(Population);
      break;
  }
  if (!parent) throw EGAException(String(SNoParentSelected));
  return parent;
}

TKvIndividual* TKvCustomGeneticComponent::DoSelectParent(TKvPopulation*) {
  throw EGAException(String(SNoSelectionFunction));
}

// ---- Selection data -----------------------------------------------------------------------

void TKvCustomGeneticComponent::InvalidateSelectionData() { FSelection->Invalidate(); }

const TGAFitnessArray& TKvCustomGeneticComponent::GetCumNormFitnesses() const { return FSelection->Roulette.Table(); }

TFloatPriorityQueue* TKvCustomGeneticComponent::GetPriorityQueue() const { return FSelection->Ranking.Queue(); }

Integer TKvCustomGeneticComponent::ElitistRange(Integer Count) const {
  return TKvElitistRanking::Range(Count, FSettings.ElitistPct);
}

void TKvCustomGeneticComponent::DoSelectionPreparation() {
  switch (FSettings.SelectionMethod) {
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
  TKvRouletteWheel& wheel = FSelection->Roulette;
  const Integer count = Source->GetCount();
  TGAFitness* table = wheel.Begin(Source, count);
  if (count == 0) {
    wheel.Commit();
    return;
  }
  const TGAFitnessMethod method = FSettings.FitnessMethod;
  switch (method) {
    case TGAFitnessMethod::fmMinimize:
    case TGAFitnessMethod::fmWeightedMinimize: {
      // The lowest value weighs most: weight = maximum - value.
      const bool weighted = method == TGAFitnessMethod::fmWeightedMinimize;
      const TGAFitness max = weighted ? FStatistics.Weighted.Max : FStatistics.Raw.Max;
      TGAFitness sum = 0;
      for (Integer i = 0; i < count; ++i) {
        TKvIndividual* item = Source->GetItem(i);
        table[i] = max - (weighted ? EvaluateFitness(item, true) : item->GetFitness());
        sum += table[i];
      }
      if (sum == 0) {
        table[0] = 1.0 / count;
        for (Integer i = 1; i < count; ++i) table[i] = table[i - 1] + table[0];
      } else {
        table[0] = table[0] / sum;
        for (Integer i = 1; i < count; ++i) table[i] = table[i - 1] + table[i] / sum;
      }
      break;
    }
    case TGAFitnessMethod::fmMaximize:
      table[0] = GetNormalizedFitness(Source->GetItem(0)->GetFitness());
      for (Integer i = 1; i < count; ++i) table[i] = table[i - 1] + GetNormalizedFitness(Source->GetItem(i)->GetFitness());
      break;
    case TGAFitnessMethod::fmWeightedMaximize:
      table[0] = GetNormalizedWeightedFitness(EvaluateFitness(Source->GetItem(0), true));
      for (Integer i = 1; i < count; ++i)
        table[i] = table[i - 1] + GetNormalizedWeightedFitness(EvaluateFitness(Source->GetItem(i), true));
      break;
  }
  wheel.Commit();
}

void TKvCustomGeneticComponent::PrioritizePopulation(TKvPopulation* Source) {
  TKvElitistRanking& ranking = FSelection->Ranking;
  TFloatPriorityQueue* queue = ranking.Begin(Source, IsMaximizing());
  const bool weighted = IsWeighted();
  for (Integer i = 0; i < Source->GetCount(); ++i) {
    TKvIndividual* item = Source->GetItem(i);
    queue->Push(item, static_cast<Single>(weighted ? EvaluateFitness(item, true) : item->GetFitness()));
  }
  ranking.Commit();
}

// ---- The built-in methods -----------------------------------------------------------------

void TKvCustomGeneticComponent::SelectRandom(TObject*, TKvPopulation* Population, TKvIndividual*& Parent) {
  CheckArgumentNotNil(Population);
  Parent = Population->GetItem(Random(Population->GetCount()));
}

void TKvCustomGeneticComponent::SelectRoulette(TObject* Sender, TKvPopulation* Population, TKvIndividual*& Parent) {
  CheckArgumentNotNil(Population);
  if (AllValuesEqual()) {
    SelectRandom(Sender, Population, Parent);
    return;
  }
  const double r = Random();
  if (!FSelection->Roulette.Ready(Population)) CalculateCumulativeNormalizedFitnesses(Population);
  const Integer pick = FSelection->Roulette.Spin(r);
  SelectionCursor() = pick;
  Parent = Population->GetItem(pick);
}

void TKvCustomGeneticComponent::SelectTournament(TObject* Sender, TKvPopulation* Population, TKvIndividual*& Parent) {
  // Over raw fitness, with the class declaring the built-in Fittest, the snapshot's values stand
  // in for asking each contestant.
  if (Population && !IsWeighted() && FSelection->Snapshot.Ready(Population, Population->GetChangeCount())) {
    Parent = SnapshotTournament(Population);
    return;
  }
  CheckArgumentNotNil(Population);
  auto draw = [&] {
    TKvIndividual* p = nullptr;
    SelectRandom(Sender, Population, p);
    return p;
  };
  Parent = TKvTournament::Run(FSettings.TournamentField, draw, draw,
                              [this](TKvIndividual* a, TKvIndividual* b) { return Fittest(a, b, false); });
}

void TKvCustomGeneticComponent::SelectStochasticTournament(TObject* Sender, TKvPopulation* Population,
                                                           TKvIndividual*& Parent) {
  CheckArgumentNotNil(Population);
  auto first = [&] {
    TKvIndividual* p = nullptr;
    SelectRandom(Sender, Population, p);
    return p;
  };
  auto next = [&] {
    TKvIndividual* p = nullptr;
    SelectRoulette(Sender, Population, p);
    return p;
  };
  Parent = TKvTournament::Run(FSettings.TournamentField, first, next,
                              [this](TKvIndividual* a, TKvIndividual* b) { return Fittest(a, b, false); });
}

void TKvCustomGeneticComponent::SelectElitist(TObject* Sender, TKvPopulation* Population, TKvIndividual*& Parent) {
  CheckArgumentNotNil(Population);
  if (AllValuesEqual()) {
    SelectRandom(Sender, Population, Parent);
    return;
  }
  TKvElitistRanking& ranking = FSelection->Ranking;
  if (!ranking.Ready(Population)) PrioritizePopulation(Population);
  Parent = ranking.Next(SelectionCursor(), ElitistRange(ranking.Queue()->GetCount()));
}

// ---- The tournament over the fitness snapshot ----------------------------------------------

void TKvCustomGeneticComponent::PrepareFitnessSnapshot(bool ParentsInArray) {
  TKvFitnessSnapshot& snapshot = FSelection->Snapshot;
  snapshot.Clear();
  // The built-in tournament compares raw fitnesses through Fittest; weighted comparisons ask
  // the weighted handler every time and keep that road.
  if (FSettings.SelectionMethod != TGASelectionMethod::smTournament || IsWeighted() ||
      !KeepsBuiltIn(TKvBuiltInStep::bsFittest))
    return;
  if (ParentsInArray) {
    // The array is handed over: it describes the parents no more once the children fill it.
    snapshot.Adopt(FPreviousGeneration.get(), FPreviousGeneration->GetChangeCount(), FChildFitness);
    FFitnessArrayOf = nullptr;
    return;
  }
  snapshot.Take(FPreviousGeneration.get(), FPreviousGeneration->GetChangeCount());
}

TKvIndividual* TKvCustomGeneticComponent::SnapshotTournament(TKvPopulation* Population) const {
  // SelectTournament's draws (one uniform index per contestant) and CompareFitness's rule: a
  // contestant replaces the winner only when strictly fitter in the fitness direction.
  const TGAFitness* fitness = FSelection->Snapshot.Values();
  const Integer count = Population->GetCount();
  const bool maximizing = IsMaximizing();
  // The thread's source is looked up once for the whole tournament; Random(count) draws the same.
  TRandomSource& random = CurrentRandom();
  auto draw = [&random, count] { return count > 0 ? random.NextInt(count) : 0; };
  Integer winner = draw();
  for (Integer i = 1; i < FSettings.TournamentField; ++i) {
    const Integer contestant = draw();
    const TGAFitness d = maximizing ? fitness[contestant] - fitness[winner] : fitness[winner] - fitness[contestant];
    if (d > 0) winner = contestant;
  }
  return Population->GetItem(winner);
}

// ---- The parallel pair loop ---------------------------------------------------------------

void TKvCustomGeneticComponent::PrepareParallelBreeding() {
  TKvPopulation* parents = FPreviousGeneration.get();
  // Several pairs may draw the same parent: its fitness must be cached before they read it.
  // When the last generation left every parent's value in the fitness array and nothing changed
  // since, they are cached, and the array serves as the tournament snapshot: no pass over the
  // parents. Otherwise a tournament snapshot is taken only when every parent's fitness is
  // cached: then there is nothing to evaluate, and the snapshot was the only pass.
  const bool parentsInArray = FitnessArrayDescribes(parents);
  PrepareFitnessSnapshot(parentsInArray);
  FFitnessArrayOf = nullptr;
  const bool snapshot = FSelection->Snapshot.Ready(parents, parents->GetChangeCount());
  if (!snapshot && !parentsInArray) {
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
  const TGASelectionMethod m = FSettings.SelectionMethod;
  if ((m == TGASelectionMethod::smRoulette || m == TGASelectionMethod::smStochasticTournament ||
       m == TGASelectionMethod::smCustom) &&
      !FSelection->Roulette.Ready(parents))
    CalculateCumulativeNormalizedFitnesses(parents);
  if ((m == TGASelectionMethod::smElitist || m == TGASelectionMethod::smCustom) &&
      !FSelection->Ranking.Ready(parents))
    PrioritizePopulation(parents);
  FSelection->PairElitistRange = AllValuesEqual() ? -1 : ElitistRange(parents->GetCount());
  if (!snapshot && !parentsInArray) PrepareFitnessSnapshot(false);
}

void TKvCustomGeneticComponent::DoParallelEvolveOneStep(Integer Index) { EvolvePair(Index, nullptr); }

void TKvCustomGeneticComponent::EvolvePair(Integer Index, TRandomGenerator* Selection) {
  TPairCursorScope cursor(this, Index, Selection);
  DoEvolveOneStep(2 * Index);
  if (Index == FSelection->LastPair) FSelection->LastPairCursor = cursor.Value(FSelection->PairElitistRange);
}

void TKvCustomGeneticComponent::BreedBlock(Integer First, Integer Last) {
  const UInt64 seed = CurrentRandom().NextSeed();
  TRandomGenerator selection(seed);
  TKvPopulation* parents = FPreviousGeneration.get();
  // On one thread the parents are in this core's caches already: no hint is worth its draws.
  const bool snapshot = FSettings.SelectionMethod == TGASelectionMethod::smTournament && !IsWeighted() &&
                        FSelection->Snapshot.Ready(parents, parents->GetChangeCount()) && TParallel::MaxThreads() > 1;
  if (!snapshot) {
    for (Integer j = First; j <= Last; ++j) EvolvePair(j, &selection);
    return;
  }
  // The tournaments of each run of up to 16 pairs are drawn ahead on a generator in step with
  // the selection's, and the parents they pick (written by other threads a generation earlier)
  // and the children's slots are asked for together instead of one cache miss after another.
  // The pairs then select through SelectParent as ever, drawing the same numbers; a class whose
  // selection draws otherwise only makes the hint miss.
  TRandomGenerator ahead(seed);
  constexpr Integer kRun = 16;
  const Integer count = FPopulation->GetCount();
  for (Integer first = First; first <= Last; first += kRun) {
    const Integer last = std::min(Last, first + kRun - 1);
    std::array<TKvIndividual*, 4 * kRun> items;
    Integer n = 2 * (last - first + 1);
    DrawTournamentsAhead(parents, ahead, items.data(), n);
    for (Integer i = 2 * first; i <= std::min(2 * last + 1, count - 1); ++i)
      items[static_cast<size_t>(n++)] = FPopulation->GetItem(i);
    PrefetchForBreeding(items.data(), n);
    for (Integer j = first; j <= last; ++j) EvolvePair(j, &selection);
  }
}

void TKvCustomGeneticComponent::DrawTournamentsAhead(const TKvPopulation* Population, TRandomGenerator& Random,
                                                     TKvIndividual** Winners, Integer Count) const {
  const Integer field = FSettings.TournamentField;
  constexpr Integer kDraws = 256;
  const TGAFitness* fitness = FSelection->Snapshot.Values();
  const Integer count = Population->GetCount();
  const bool maximizing = IsMaximizing();
  auto draw = [&Random, count] { return count > 0 ? Random.NextInt(count) : 0; };
  // SnapshotTournament's draws and rule.
  auto fitter = [fitness, maximizing](Integer Winner, Integer Contestant) {
    const TGAFitness d = maximizing ? fitness[Contestant] - fitness[Winner] : fitness[Winner] - fitness[Contestant];
    return d > 0 ? Contestant : Winner;
  };
  if (Count * field > kDraws) {
    for (Integer p = 0; p < Count; ++p) {
      Integer winner = draw();
      for (Integer c = 1; c < field; ++c) winner = fitter(winner, draw());
      Winners[p] = Population->GetItem(winner);
    }
    return;
  }
  // All draws first, the values they read asked for together.
  std::array<Integer, kDraws> drawn;
  for (Integer d = 0; d < Count * field; ++d) {
    const Integer i = draw();
    drawn[static_cast<size_t>(d)] = i;
    __builtin_prefetch(fitness + i);
  }
  for (Integer p = 0; p < Count; ++p) {
    const Integer* contestants = drawn.data() + p * field;
    Integer winner = contestants[0];
    for (Integer c = 1; c < field; ++c) winner = fitter(winner, contestants[c]);
    Winners[p] = Population->GetItem(winner);
  }
}

void TKvCustomGeneticComponent::PrefetchForBreeding(TKvIndividual* const* Items, Integer Count) const {
  for (Integer i = 0; i < Count; ++i) {
    const auto* item = reinterpret_cast<const char*>(Items[i]);
    __builtin_prefetch(item);
    __builtin_prefetch(item + 64);
  }
}

Integer& TKvCustomGeneticComponent::SelectionCursor() {
  if (TPairCursor* c = PairCursorOf(this)) return c->Get(FSelection->PairElitistRange);
  return FSelection->Cursor;
}

}  // namespace kv
