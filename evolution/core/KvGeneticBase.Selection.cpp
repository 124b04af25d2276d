// The genetic component's parent selection: the selection handler, the five built-in methods
// over the data of KvGeneticSelection.h, the preparation of those data after an evaluation
// and before a parallel pair loop, and the per-pair selection cursors of the parallel loop.
// The weighted fitness of the component's own individuals is asked of EvaluateFitness(Item,
// true) directly: it is what an individual's WeightedFitness asks its component.
#include <optional>

#include "evolution/core/KvFitnessColumn.h"
#include "evolution/core/KvGeneticBase.h"
#include "evolution/core/KvGeneticSelection.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Random.h"
#include "platform/xml/XMLBinding.h"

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
      // A parent from elsewhere (a child slot the generation is writing, possibly on another
      // thread, or another component's individual) would be read while it changes: refused.
      if (parent && parent->TCollectionItem::GetCollection() != Population)
        throw EGAException(SParentNotInPopulation, {parent->GetIndex(), parent->GetDisplayName()});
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
    // The queue orders singles: a value past their range ranks at its bound.
    queue->Push(item, NarrowToSingle(weighted ? EvaluateFitness(item, true) : item->GetFitness()));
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
  CheckArgumentNotNil(Population);
  // Over raw fitness, with the class declaring the built-in Fittest, the comparisons need no
  // calls.
  if (!IsWeighted() && KeepsBuiltIn(TKvBuiltInStep::bsFittest)) {
    Parent = BuiltInTournament(Population);
    return;
  }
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

// ---- The built-in tournament -----------------------------------------------------------

bool TKvCustomGeneticComponent::UsesColumnTournaments() const {
  return FSettings.SelectionMethod == TGASelectionMethod::smTournament && !IsWeighted() &&
         KeepsBuiltIn(TKvBuiltInStep::bsFittest);
}

TKvIndividual* TKvCustomGeneticComponent::BuiltInTournament(TKvPopulation* Population) {
  // SelectTournament's draws (one uniform index per contestant, as SelectRandom draws it) and
  // CompareFitness's rule: a contestant replaces the winner only when strictly fitter in the
  // fitness direction. The thread's source is looked up once for the whole tournament.
  TRandomSource& random = CurrentRandom();
  const Integer count = Population->GetCount();
  const Integer field = FSettings.TournamentField;
  const bool maximizing = IsMaximizing();
  // While the population's fitness column describes it, the column holds the values: one array
  // instead of an individual object per contestant.
  if (const TKvFitnessColumn& column = Population->GetFitnessColumn(); column.Describes(*Population))
    return Population->GetItem(ColumnTournament(column.Values(), count, field, maximizing, random));
  auto draw = [&random, count] { return count > 0 ? random.NextInt(count) : 0; };
  TKvIndividual* winner = Population->GetItem(draw());
  for (Integer i = 1; i < field; ++i) {
    TKvIndividual* contestant = Population->GetItem(draw());
    // CompareFitness reads the second individual's fitness first when maximizing: a stale one
    // is evaluated in the same order.
    TGAFitness d;
    if (maximizing) {
      const TGAFitness second = contestant->GetFitness();
      d = second - winner->GetFitness();
    } else {
      const TGAFitness first = winner->GetFitness();
      d = first - contestant->GetFitness();
    }
    if (d > 0) winner = contestant;
  }
  return winner;
}

// ---- The parallel pair loop ---------------------------------------------------------------

void TKvCustomGeneticComponent::DoParallelEvolveOneStep(Integer Pair) { EvolvePair(Pair, nullptr); }

void TKvCustomGeneticComponent::EvolvePair(Integer Pair, TRandomGenerator* Selection) {
  TPairCursorScope cursor(this, Pair, Selection);
  DoEvolveOneStep(2 * Pair);
  if (Pair == FSelection->LastPair) FSelection->LastPairCursor = cursor.Value(FSelection->PairElitistRange);
}

void TKvCustomGeneticComponent::EvolveDrawnPair(Integer Pair, TKvIndividual* Parent1, TKvIndividual* Parent2) {
  BreedPair(2 * Pair, Parent1, Parent2);
  // The tournaments leave the pair's cursor where it starts.
  if (Pair == FSelection->LastPair)
    FSelection->LastPairCursor = TPairCursor{this, Pair, -1, false, nullptr, nullptr}.Get(FSelection->PairElitistRange);
}

Integer& TKvCustomGeneticComponent::SelectionCursor() {
  if (TPairCursor* c = PairCursorOf(this)) return c->Get(FSelection->PairElitistRange);
  return FSelection->Cursor;
}

}  // namespace kv
