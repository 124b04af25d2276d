// Individuals, populations, and the genetic component's lifecycle, generation loop (serial and
// parallel) and reproduction road. Selection, statistics and termination are in
// KvGeneticSelection.cpp; description, form streaming and documents in KvGeneticBaseIO.cpp.
#include "evolution/KvGeneticBase.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "common/Heaps.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Parallel.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/UpdateScope.h"

namespace kv {

// A value equal to the limit passes, so limits are inclusive. Both numbers are Int64, which lets a
// caller pass a sum or product that no longer fits an Integer. There is no lower bound: a negative
// value passes, and callers that need one set it themselves.
void CheckGeneticLimit(const String& Name, Int64 Value, Int64 Limit) {
  if (Value > Limit) throw EGAException(SLimitExceeded, {Name, Value, Limit});
}

// ---- TKvIndividual ------------------------------------------------------------------------

TKvIndividual::TKvIndividual(TCollection* Collection) : TCollectionItem(Collection) {}

// An equal name returns early and so keeps the cached fitness. A different one goes through
// Modified, which marks the fitness for evaluation as well as reporting the change.
void TKvIndividual::SetName(const String& Value) {
  if (Value == FName) return;
  FName = Value;
  Modified();
}

TKvPopulation* TKvIndividual::GetCollection() const {
  // A class-reference test instead of dynamic_cast: every fitness evaluation and every child
  // copy comes through here.
  TCollection* collection = TCollectionItem::GetCollection();
  // An individual may also sit in a collection that is no population. The result is then null, as
  // it is with no collection, and callers have to expect it.
  return collection && collection->InheritsFrom(TKvPopulation::StaticClass()) ? static_cast<TKvPopulation*>(collection)
                                                                              : nullptr;
}

// Null when there is no population, or when the population's owner is not a genetic component. The
// fitness methods below turn that null into a fitness of 0.
TKvCustomGeneticComponent* TKvIndividual::Component() const {
  const TKvPopulation* population = GetCollection();
  return population ? population->GetComponent() : nullptr;
}

TGAFitness TKvIndividual::GetAdjustedFitness() {
  TKvCustomGeneticComponent* c = Component();
  return c ? c->GetAdjustedFitness(GetFitness()) : 0;
}

// Unlike the raw fitness, the weighted value is not stored in the individual: each call asks the
// component to evaluate it again.
TGAFitness TKvIndividual::GetWeightedFitness() {
  TKvCustomGeneticComponent* c = Component();
  return c ? c->EvaluateFitness(this, true) : 0;
}

TGAFitness TKvIndividual::GetNormalizedFitness() {
  TKvCustomGeneticComponent* c = Component();
  return c ? c->GetNormalizedFitness(GetFitness()) : 0;
}

TGAFitness TKvIndividual::GetNormalizedWeigthedFitness() {
  TKvCustomGeneticComponent* c = Component();
  return c ? c->GetNormalizedWeightedFitness(GetWeightedFitness()) : 0;
}

// The copy is added to the same collection, which owns it, so cloning makes the population larger
// and sends its notifications. Without a collection there is nothing to own a copy, hence the
// exception.
TKvIndividual* TKvIndividual::Clone() {
  TCollection* collection = TCollectionItem::GetCollection();
  if (!collection) throw EInvalidOperation(String(rtlconsts::SInvalidOperation));
  auto* copy = static_cast<TKvIndividual*>(collection->Add());
  copy->Assign(this);
  return copy;
}

// With no component the fitness becomes 0 and the mark FNeedFitness is left as it is, so an
// individual that was waiting for evaluation still waits.
void TKvIndividual::EvaluateFitness() {
  TKvCustomGeneticComponent* c = Component();
  if (!c) {
    FFitness = 0;
    return;
  }
  FFitness = c->EvaluateFitness(this, false);
  // Without a fitness handler the 0 read above is no fitness: the individual stays marked, so
  // that it is evaluated once there is a handler.
  FNeedFitness = !c->GetOnEvaluateFitness();
}

// Whatever changes an individual's content has to end here, or the fitness cached for the old
// content stays in use.
void TKvIndividual::Modified() {
  FNeedFitness = true;
  Changed(false);
}

String TKvIndividual::GetDisplayName() const { return FName.empty() ? TCollectionItem::GetDisplayName() : FName; }

void TKvIndividual::DoAssign(TPersistent* Source) {
  // Every child of every generation is assigned from its parent: a class-reference test is far
  // cheaper than dynamic_cast here.
  auto* source = Source && Source->InheritsFrom(TKvIndividual::StaticClass()) ? static_cast<TKvIndividual*>(Source)
                                                                               : nullptr;
  if (!source) {
    TCollectionItem::DoAssign(Source);
    return;
  }
  // The getter comes before the mark is copied, because reading the fitness may evaluate the
  // source and change its mark. The copied value and the copied mark then belong together.
  // Modified is not called, so a child that no operation changes keeps its parent's fitness and
  // costs no new evaluation.
  FFitness = source->GetFitness();
  FNeedFitness = source->FNeedFitness;
  FName = source->FName;
  Changed(false);
}

// ---- TKvPopulation ------------------------------------------------------------------------

TKvPopulation::TKvPopulation(TPersistent* AOwner, TKvIndividualClass ItemClass)
    : TOwnedCollection(AOwner, ItemClass), FComponent(dynamic_cast<TKvCustomGeneticComponent*>(AOwner)) {
  // Casts from a collection item to TKvIndividual elsewhere are static, so an item class outside
  // that family has to be refused here.
  if (!ItemClass->InheritsFrom(TKvIndividual::StaticClass())) RaiseInvalidCast();
}

// The count rises here and in Update, so both membership changes and reported edits show in it.
// The form load compares it with an earlier reading to learn whether a population was read.
// FComponent is null for any other kind of owner, and the population then works without one.
void TKvPopulation::Notify(TCollectionItem* Item, TCollectionNotification Action) {
  ++FChanges;
  TOwnedCollection::Notify(Item, Action);
  if (FComponent) FComponent->PopulationNotify(Item, Action);
}

void TKvPopulation::Update(TCollectionItem* Item) {
  ++FChanges;
  TOwnedCollection::Update(Item);
  if (FComponent) FComponent->PopulationUpdate(Item);
}

// ---- TKvCustomGeneticComponent: lifecycle -------------------------------------------------

namespace {

// Brings a probability or share into 0 to 1 instead of refusing it: 1.7 becomes 1 and -0.2 becomes
// 0.
TGAProbability Clamp01(TGAProbability Value) { return Value < 0 ? 0 : Value > 1 ? 1 : Value; }

// The selection cursor of a parallel pair. Each loop body pushes its own on the running
// thread, so concurrent pairs never share a cursor.
struct TPairCursor {
  // The component the cursor was pushed for. SelectionCursor compares it, so that when one
  // component evolves inside another's handler on the same thread, each finds its own position.
  const TKvCustomGeneticComponent* Owner;
  Integer Value;
  // The cursor that was on top of this thread's stack before, or null at the bottom.
  TPairCursor* Previous;
};
#if defined(__GNUC__)
// With this model the variable is reached at a fixed offset from the thread pointer, without a
// lookup call. A shared library built this way takes room from the limited static TLS block when
// it is loaded at run time.
__attribute__((tls_model("initial-exec")))
#endif
thread_local TPairCursor* tlsPairCursor = nullptr;

// Keeps one cursor on the running thread's stack for as long as the scope lives. Scopes must end
// on the thread that opened them and in reverse order, which a local variable ensures, also when
// breeding throws.
class TPairCursorScope {
 public:
  // FCursor takes the old top as its Previous before the top is replaced; the other way round the
  // cursor would link to itself.
  TPairCursorScope(const TKvCustomGeneticComponent* Owner, Integer Start) : FCursor{Owner, Start, tlsPairCursor} {
    tlsPairCursor = &FCursor;
  }
  ~TPairCursorScope() { tlsPairCursor = FCursor.Previous; }
  // tlsPairCursor holds the address of FCursor, so a copy would leave the stack pointing at the
  // wrong object.
  TPairCursorScope(const TPairCursorScope&) = delete;
  TPairCursorScope& operator=(const TPairCursorScope&) = delete;
  Integer Value() const { return FCursor.Value; }

 private:
  TPairCursor FCursor;
};

}  // namespace

TKvCustomGeneticComponent::TKvCustomGeneticComponent(TComponent* AOwner) : TComponent(AOwner) {
  // The setter installs a handler when the method changes, so this call relies on the field
  // starting with another method.
  SetSelectionMethod(TGASelectionMethod::smStochasticTournament);
}

// The pointer to the fittest individual is cleared before the populations that may hold it are
// destroyed. The populations go here, in the body, because individuals that leave can still report
// to PopulationNotify, which uses other members.
TKvCustomGeneticComponent::~TKvCustomGeneticComponent() {
  FFormLoad.reset();
  FFittestIndividual = nullptr;
  FPriorityQueue.reset();
  FPopulation.reset();
  FPreviousGeneration.reset();
  FCumNormFitnesses = TGAFitnessArray();
}

// FPopulation is null until this has run. The setters and the generation loop use it without a
// test, so nothing may call them earlier.
void TKvCustomGeneticComponent::AfterConstruction() {
  TComponent::AfterConstruction();
  FPopulation = CreatePopulation(TKvIndividual::StaticClass());
}

std::unique_ptr<TKvPopulation> TKvCustomGeneticComponent::CreatePopulation(TKvIndividualClass ItemClass) {
  return New<TKvPopulation>(this, ItemClass);
}

void TKvCustomGeneticComponent::DoAssign(TPersistent* Source) {
  auto* source = dynamic_cast<TKvCustomGeneticComponent*>(Source);
  if (!source) {
    TComponent::DoAssign(Source);
    return;
  }
  FGeneration = source->FGeneration;
  FFitnessCutoff = source->FFitnessCutoff;
  FCrossoverProbability = source->FCrossoverProbability;
  FInversionProbability = source->FInversionProbability;
  FMutationProbability = source->FMutationProbability;
  FElitistPct = source->FElitistPct;
  FFitnessMethod = source->FFitnessMethod;
  FMaxFitness = source->FMaxFitness;
  FMaxWeightedFitness = source->FMaxWeightedFitness;
  FMinFitness = source->FMinFitness;
  FMinWeightedFitness = source->FMinWeightedFitness;
  FFitnessSum = source->FFitnessSum;
  FWeightedFitnessSum = source->FWeightedFitnessSum;
  FDiversityLimit = source->FDiversityLimit;
  FGenerationLimit = source->FGenerationLimit;
  FTournamentField = source->FTournamentField;
  FInitialized = source->FInitialized;
  FUseFitnessCutoff = source->FUseFitnessCutoff;
  FUseDiversityLimit = source->FUseDiversityLimit;
  FUseGenerationLimit = source->FUseGenerationLimit;
  FInitialDuplicatesRetries = source->FInitialDuplicatesRetries;
  // The source's fittest individual and selection data belong to the source's populations;
  // the next evaluation (or the first selection) builds this component's own.
  FFittestIndividual = nullptr;
  // Done before the populations below are replaced, so that no selection can use data built from
  // individuals that are about to go.
  InvalidateSelectionData();
  if (source->FPreviousGeneration)
    SetPreviousGeneration(source->FPreviousGeneration.get());
  else if (FPreviousGeneration)
    FPreviousGeneration->Clear();
  // The setter binds the built-in handler to this component; copying the source's FOnSelection
  // would select through the source. A change to smCustom therefore arrives with no handler, and
  // one must be set before evolving.
  SetSelectionMethod(source->FSelectionMethod);
  SetPopulation(source->FPopulation.get());
}

// Reached through TKvPopulation::Notify from either generation, so the sender has to be compared
// with the sources of the selection data.
void TKvCustomGeneticComponent::PopulationNotify(TCollectionItem* Item, TCollectionNotification Action) {
  // Selection data built from this population no longer match it: an individual joined (the
  // data miss it) or is leaving (the data would point at it).
  const TCollection* population = Item->TCollectionItem::GetCollection();
  // The two tests are separate because the roulette data and the ranking may have been built from
  // different populations, and a change in one must not discard the other's.
  if (population == FRouletteSource) FRouletteValid = false;
  if (population == FRankingSource) FRankingValid = false;
  // Every action other than an addition drops the pointer, so it cannot outlive the individual or
  // its place in the population.
  if (Action != TCollectionNotification::cnAdded && Item == FFittestIndividual) FFittestIndividual = nullptr;
}

void TKvCustomGeneticComponent::PopulationUpdate(TCollectionItem*) {}

// ---- Properties ---------------------------------------------------------------------------

void TKvCustomGeneticComponent::SetPopulation(TKvPopulation* Value) { FPopulation->Assign(Value); }

// Created on first use with the current population's item class, because the two populations trade
// places in each generation and must hold the same kind of individual. Value is assigned from, not
// taken over.
void TKvCustomGeneticComponent::SetPreviousGeneration(TKvPopulation* Value) {
  if (!FPreviousGeneration) FPreviousGeneration = CreatePopulation(FPopulation->GetItemClass());
  FPreviousGeneration->Assign(Value);
}

void TKvCustomGeneticComponent::SetGenerationLimit(Integer Value) {
  // The smallest limit is 1: asking for 0 or -5 stores 1.
  if (Value != FGenerationLimit) FGenerationLimit = std::max<Integer>(Value, 1);
}

void TKvCustomGeneticComponent::SetDiversityLimit(TGAProbability Value) { FDiversityLimit = Clamp01(Value); }

void TKvCustomGeneticComponent::SetElitistPct(TGAProbability Value) { FElitistPct = Clamp01(Value); }

void TKvCustomGeneticComponent::SetCrossoverProbability(TGAProbability Value) {
  FCrossoverProbability = Clamp01(Value);
}

void TKvCustomGeneticComponent::SetInversionProbability(TGAProbability Value) {
  FInversionProbability = Clamp01(Value);
}

void TKvCustomGeneticComponent::SetMutationProbability(TGAProbability Value) {
  FMutationProbability = Clamp01(Value);
}

// Every tournament draws TournamentField contestants, every initialisation may retry
// InitialDuplicatesRetries times, and InitialPopulation individuals are made: the limits keep
// a document or form from asking for hours of work or gigabytes of individuals.
void TKvCustomGeneticComponent::SetTournamentField(Integer Value) {
  // The upper bound raises an error while the lower one corrects silently: 1 is stored as 2, since
  // a tournament needs two contestants. The check comes first, so a refused value leaves the field
  // unchanged.
  CheckGeneticLimit(u"TournamentField", Value, FLimits.MaxTournamentField);
  if (Value != FTournamentField) FTournamentField = std::max<Integer>(Value, 2);
}

void TKvCustomGeneticComponent::SetInitialPopulation(Integer Value) {
  CheckGeneticLimit(u"InitialPopulation", Value, FLimits.MaxPopulation);
  // A negative count becomes 0, with which Initialize adds no individuals.
  if (Value != FInitialPopulation) FInitialPopulation = std::max<Integer>(Value, 0);
}

void TKvCustomGeneticComponent::SetInitialDuplicatesRetries(Integer Value) {
  CheckGeneticLimit(u"InitialDuplicatesRetries", Value, FLimits.MaxInitialDuplicatesRetries);
  if (Value != FInitialDuplicatesRetries) FInitialDuplicatesRetries = std::max<Integer>(Value, 0);
}

// ---- Form loads ---------------------------------------------------------------------------

struct TKvCustomGeneticComponent::TFormLoadBackup {
  // Put back through SetName, unlike the other values, which are written straight into their
  // fields.
  String Name;
  TGAProbability DiversityLimit, ElitistPct, CrossoverProbability, InversionProbability, MutationProbability;
  TGAFitness FitnessCutoff;
  TGAFitnessMethod FitnessMethod;
  Integer Generation, GenerationLimit, InitialPopulation, InitialDuplicatesRetries, TournamentField;
  bool UseGenerationLimit, UseFitnessCutoff, UseDiversityLimit;
  TGAGeneticOperations Operations;
  TGASelectionMethod SelectionMethod;
  // Saved beside the method because a custom handler cannot be rebuilt from smCustom alone.
  TKvSelectionEvent OnSelection;
  // The population as it was; the reader fills the new one in FPopulation.
  std::unique_ptr<TKvPopulation> Population;
  // The new population's notification count when the read began: more means the form held a
  // population.
  Int64 StagedChanges = 0;
};

// Runs when the reader starts. The test keeps the first backup if Loading is called again during
// the same load; a second one would save half-read values as the state to return to.
void TKvCustomGeneticComponent::Loading() {
  if (!FFormLoad) BeginFormLoad();
  TComponent::Loading();
}

// Ends a load that was read to the end. CheckFormLoad sees the values as read, and if it throws,
// the whole load is undone before the exception goes on.
void TKvCustomGeneticComponent::Loaded() {
  TComponent::Loaded();
  if (!FFormLoad) return;
  try {
    CheckFormLoad();
  } catch (...) {
    EndFormLoad(false);
    throw;
  }
  EndFormLoad(true);
}

// Calls the inherited Loaded to end the loading state. This class's own Loaded would accept the
// half-read values, so it is passed over and the backup is restored.
void TKvCustomGeneticComponent::LoadFailed() {
  TComponent::Loaded();
  if (FFormLoad) EndFormLoad(false);
}

void TKvCustomGeneticComponent::BeginFormLoad() {
  // Everything that can fail comes first: a failure leaves the component as it was.
  auto backup = std::make_unique<TFormLoadBackup>();
  // The reader fills this empty population, while the old one waits untouched in the backup.
  std::unique_ptr<TKvPopulation> staged = CreatePopulation(FPopulation->GetItemClass());
  backup->Name = GetName();
  backup->DiversityLimit = FDiversityLimit;
  backup->ElitistPct = FElitistPct;
  backup->CrossoverProbability = FCrossoverProbability;
  backup->InversionProbability = FInversionProbability;
  backup->MutationProbability = FMutationProbability;
  backup->FitnessCutoff = FFitnessCutoff;
  backup->FitnessMethod = FFitnessMethod;
  backup->Generation = FGeneration;
  backup->GenerationLimit = FGenerationLimit;
  backup->InitialPopulation = FInitialPopulation;
  backup->InitialDuplicatesRetries = FInitialDuplicatesRetries;
  backup->TournamentField = FTournamentField;
  backup->UseGenerationLimit = FUseGenerationLimit;
  backup->UseFitnessCutoff = FUseFitnessCutoff;
  backup->UseDiversityLimit = FUseDiversityLimit;
  backup->Operations = FOperations;
  backup->SelectionMethod = FSelectionMethod;
  backup->OnSelection = FOnSelection;
  // Read after the population was created, so that notifications from its creation do not count as
  // form content.
  backup->StagedChanges = staged->FChanges;
  // From here on only pointers move. The exchange and the store into FFormLoad belong together:
  // with the first alone, the old population would be out of reach of EndFormLoad.
  backup->Population = std::exchange(FPopulation, std::move(staged));
  FFormLoad = std::move(backup);
}

// Nothing to check at this level. A check reports a bad form by throwing, which makes Loaded undo
// the load.
void TKvCustomGeneticComponent::CheckFormLoad() {}

// Answers which population will stand if the load is accepted: the new one once the form has put
// something into it, otherwise the old one in the backup. Outside a load it is simply the current
// population.
TKvPopulation* TKvCustomGeneticComponent::GetFormLoadPopulation() const {
  if (!FFormLoad || FPopulation->FChanges != FFormLoad->StagedChanges) return FPopulation.get();
  return FFormLoad->Population.get();
}

void TKvCustomGeneticComponent::EndFormLoad(bool Commit) {
  // Moved out first, so that the load counts as over for everything called below.
  std::unique_ptr<TFormLoadBackup> backup = std::move(FFormLoad);
  // Must be read before the swap, while FPopulation is still the population the reader filled.
  const bool populationRead = FPopulation->FChanges != backup->StagedChanges;
  // Accepting a form without a population keeps the old individuals but still takes the properties
  // that were read.
  if (!Commit || !populationRead) {
    // The old population stays: the new one is dropped.
    std::swap(FPopulation, backup->Population);
  } else {
    // The population read replaces the old one, which takes the fittest individual and the
    // selection data with it.
    if (FFittestIndividual && FFittestIndividual->TCollectionItem::GetCollection() == backup->Population.get())
      FFittestIndividual = nullptr;
    InvalidateSelectionData();
  }
  // Whichever population lost is destroyed here, after FPopulation and the fittest pointer have
  // been settled.
  backup->Population.reset();
  if (Commit) return;
  if (GetName() != backup->Name) SetName(backup->Name);
  // Written directly, without the setters, because these values were already in force before the
  // load and must return exactly.
  FDiversityLimit = backup->DiversityLimit;
  FElitistPct = backup->ElitistPct;
  FCrossoverProbability = backup->CrossoverProbability;
  FInversionProbability = backup->InversionProbability;
  FMutationProbability = backup->MutationProbability;
  FFitnessCutoff = backup->FitnessCutoff;
  FFitnessMethod = backup->FitnessMethod;
  FGeneration = backup->Generation;
  FGenerationLimit = backup->GenerationLimit;
  FInitialPopulation = backup->InitialPopulation;
  FInitialDuplicatesRetries = backup->InitialDuplicatesRetries;
  FTournamentField = backup->TournamentField;
  FUseGenerationLimit = backup->UseGenerationLimit;
  FUseFitnessCutoff = backup->UseFitnessCutoff;
  FUseDiversityLimit = backup->UseDiversityLimit;
  FOperations = backup->Operations;
  // Method and handler are restored as a pair. SetSelectionMethod would install a handler of its
  // own and, for smCustom, lose the saved one.
  FSelectionMethod = backup->SelectionMethod;
  FOnSelection = std::move(backup->OnSelection);
}

// An unchanged method returns early, which also keeps a custom handler in place when smCustom is
// set again.
void TKvCustomGeneticComponent::SetSelectionMethod(TGASelectionMethod Value) {
  if (Value == FSelectionMethod) return;
  FSelectionMethod = Value;
  InstallSelectionHandler();
}

// Handler and method follow each other: setting a handler makes the method smCustom, and clearing
// it falls back to roulette, so that a selection is still available.
void TKvCustomGeneticComponent::SetOnSelection(TKvSelectionEvent Value) {
  FOnSelection = std::move(Value);
  if (FOnSelection) {
    FSelectionMethod = TGASelectionMethod::smCustom;
  } else {
    FSelectionMethod = TGASelectionMethod::smRoulette;
    InstallSelectionHandler();
  }
}

void TKvCustomGeneticComponent::InstallSelectionHandler() {
  using C = TKvCustomGeneticComponent;
  switch (FSelectionMethod) {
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
      // The custom method starts with no handler. Until SetOnSelection supplies one, CheckHandlers
      // stops each generation before it begins.
      FOnSelection = nullptr;
      break;
  }
}

// ---- Initialisation and the generation loop -----------------------------------------------

void TKvCustomGeneticComponent::Initialize() {
  // Cleared so that the handler below can report back through it: if the handler sets it,
  // DoInitialize is skipped.
  FInitialized = false;
  while (FPopulation->GetCount() < FInitialPopulation) FPopulation->Add();
  if (FOnInitialization) FOnInitialization(this, FInitialized);
  if (!FInitialized) DoInitialize();
  // Evaluated before the copy to the previous generation, so that the copies carry their fitness.
  // That copy also gives both populations the same count, which the swap in DoStartEvolve relies
  // on.
  EvaluateFitness();
  SetPreviousGeneration(FPopulation.get());
  FInitialized = true;
  FGeneration = 0;
}

void TKvCustomGeneticComponent::DoInitialize() {}

void TKvCustomGeneticComponent::Evolve() {
  DoEvolve();
  if (FOnEvolve) FOnEvolve(this);
}

void TKvCustomGeneticComponent::ParallelEvolve() {
  DoParallelEvolve();
  if (FOnEvolve) FOnEvolve(this);
}

// Runs until the requested count, a termination condition or a halt. Both are tested after a
// generation, so a positive request makes at least one attempt, and a halt left from an earlier
// run is cleared first. The result is the growth of the generation count: from 10 to 13 gives 3,
// and an already finished run gives 0.
Integer TKvCustomGeneticComponent::Evolve(Integer Generations) {
  SetHalt(false);
  const Integer start = FGeneration;
  if (Generations <= 0) return 0;
  for (Integer run = 1;; ++run) {
    Evolve();
    if (IsFinished() || GetHalt() || run >= Generations) break;
  }
  return FGeneration - start;
}

// Differs from the serial form just in how each generation is bred; halting and counting are the
// same.
Integer TKvCustomGeneticComponent::ParallelEvolve(Integer Generations) {
  SetHalt(false);
  const Integer start = FGeneration;
  if (Generations <= 0) return 0;
  for (Integer run = 1;; ++run) {
    ParallelEvolve();
    if (IsFinished() || GetHalt() || run >= Generations) break;
  }
  return FGeneration - start;
}

// Called before the generations are swapped, so a missing handler leaves both populations in
// place.
void TKvCustomGeneticComponent::CheckHandlers() const {
  if (!FOnEvaluateFitness) throw EGAException(String(SNoFitnessFunction));
  if (FSelectionMethod == TGASelectionMethod::smCustom && !FOnSelection)
    throw EGAException(String(SNoSelectionFunction));
}

void TKvCustomGeneticComponent::CheckGenerationCounter() const {
  // The count never wraps: a generation that could not be counted is not started.
  if (FGeneration == std::numeric_limits<Integer>::max()) throw EGAException(SGenerationOverflow, {FGeneration});
}

void TKvCustomGeneticComponent::DoEvolve() {
  if (!FInitialized) Initialize();
  // A finished run or an empty population is no error: nothing is swapped and the generation is
  // not counted.
  if (IsFinished() || FPopulation->GetCount() == 0) return;
  CheckGenerationCounter();
  CheckHandlers();
  // After this the parents are in FPreviousGeneration, and FPopulation holds older individuals
  // that the loop overwrites as children. The loop therefore reads its count after the swap.
  DoStartEvolve();
  {
    // The whole generation is one update, so that observers are not told of each child.
    TUpdateScope update(*FPopulation);
    // Each step fills two places. With 5 individuals it runs for 0, 2 and 4, and the last step
    // makes a single child.
    for (Integer i = 0; i < FPopulation->GetCount(); i += 2) DoEvolveOneStep(i);
    EvaluateFitness();
  }
  DoFinishEvolve();
}

void TKvCustomGeneticComponent::DoParallelEvolve() {
  if (!FInitialized) Initialize();
  if (IsFinished() || FPopulation->GetCount() == 0) return;
  CheckGenerationCounter();
  CheckHandlers();
  DoStartEvolve();
  // Must follow the swap, since it prepares the parents, and precede the loop, whose threads read
  // the results without locking.
  PrepareParallelBreeding();
  {
    TUpdateScope update(*FPopulation);
    // Rounded up so that an odd individual gets a step of its own: 5 individuals make 3 pairs,
    // starting at 0, 2 and 4.
    const Integer pairs = (FPopulation->GetCount() + 1) / 2;
    FLastPair = pairs - 1;
    FLastPairCursor = FRouletteIndex;
    // Fixed placement: the fitness loop, over the same pairs, then evaluates each child on
    // the thread that bred it, while its chromosome is in that thread's cache.
    TParallel::For(0, pairs - 1, TParallelPlacement::Fixed, [this](Integer j) { DoParallelEvolveOneStep(j); });
    // Leaves the shared cursor where the last pair ended, as the serial loop would.
    FRouletteIndex = FLastPairCursor;
    ParallelEvaluateFitness();
  }
  DoFinishEvolve();
}

void TKvCustomGeneticComponent::PrepareParallelBreeding() {
  TKvPopulation* parents = FPreviousGeneration.get();
  // Several pairs may draw the same parent: its fitness must be cached before they read it.
  for (Integer i = 0; i < parents->GetCount(); ++i) {
    TKvIndividual* parent = parents->GetItem(i);
    if (parent->GetNeedFitness()) parent->EvaluateFitness();
  }
  // The selection data the pairs read. A custom handler may call any built-in method.
  const TGASelectionMethod m = FSelectionMethod;
  // The stochastic tournament is listed with roulette because it too draws from the cumulative
  // fitnesses.
  if ((m == TGASelectionMethod::smRoulette || m == TGASelectionMethod::smStochasticTournament ||
       m == TGASelectionMethod::smCustom) &&
      !RouletteReady(parents))
    CalculateCumulativeNormalizedFitnesses(parents);
  if ((m == TGASelectionMethod::smElitist || m == TGASelectionMethod::smCustom) && !RankingReady(parents))
    PrioritizePopulation(parents);
  // The last elitist slot, or -1 when all values are equal, in which case every pair starts its
  // cursor at -1.
  FPairElitistRange = AllValuesEqual() ? -1 : ElitistRange(parents->GetCount());
}

void TKvCustomGeneticComponent::DoParallelEvolveOneStep(Integer Index) {
  // The serial loop steps the elitist cursor twice per pair from -1, wrapping after the last
  // elitist slot: pair Index starts where 2 * Index steps leave it.
  Integer start = -1;
  const Integer steps = 2 * Index;
  // With slots 0 to 2 the serial cursor goes -1, 0, 1, 2, 0. Pair 1 has 2 steps behind it and
  // starts at (2 - 1) % 3 = 1; pair 2 has 4 and starts at (4 - 1) % 3 = 0.
  if (FPairElitistRange >= 0 && steps > 0) start = (steps - 1) % (FPairElitistRange + 1);
  TPairCursorScope cursor(this, start);
  DoEvolveOneStep(2 * Index);
  // A single pair matches, so one thread writes the field, and it is read after the loop has
  // finished.
  if (Index == FLastPair) FLastPairCursor = cursor.Value();
}

// Returns a reference so that a selection method can advance the cursor in place. Inside a
// parallel pair that is the innermost cursor of this component on the thread; otherwise it is the
// shared FRouletteIndex.
Integer& TKvCustomGeneticComponent::SelectionCursor() {
  for (TPairCursor* c = tlsPairCursor; c; c = c->Previous)
    if (c->Owner == this) return c->Value;
  return FRouletteIndex;
}

// Two parents are drawn even for a single last child, so each step moves the cursor alike. A step
// writes only the children at Index and Index + 1, which keeps parallel steps apart. With 5
// individuals, Index 4 has no neighbour and takes the one-child road.
void TKvCustomGeneticComponent::DoEvolveOneStep(Integer Index) {
  TKvIndividual* parent1 = SelectParent(FPreviousGeneration.get());
  TKvIndividual* parent2 = SelectParent(FPreviousGeneration.get());
  if (Index < FPopulation->GetCount() - 1)
    Reproduce(parent1, parent2, FPopulation->GetItem(Index), FPopulation->GetItem(Index + 1));
  else
    Reproduce(parent1, parent2, FPopulation->GetItem(Index));
}

void TKvCustomGeneticComponent::DoStartEvolve() {
  // Stands before the first slot, so that the first advance lands on slot 0.
  FRouletteIndex = -1;
  SwapGenerations();
}

void TKvCustomGeneticComponent::DoFinishEvolve() {
  // Checked again because a handler may have set the generation count while the generation ran.
  CheckGenerationCounter();
  ++FGeneration;
}

// Exchanges the pointers alone: the old generation's individuals are reused as the next children
// instead of being freed and made again.
void TKvCustomGeneticComponent::SwapGenerations() {
  if (!FPreviousGeneration) FPreviousGeneration = CreatePopulation(FPopulation->GetItemClass());
  std::swap(FPopulation, FPreviousGeneration);
}

// ---- Reproduction -------------------------------------------------------------------------

bool TKvCustomGeneticComponent::Reproduce(TKvIndividual* Parent1, TKvIndividual* Parent2, TKvIndividual* Child1) {
  bool result = DoReproduce(Parent1, Parent2, Child1);
  if (FOnReproduction) FOnReproduction(this, Child1, result);
  return result;
}

// Both children share one result: if either was changed, the handler hears true for both. In a
// parallel generation this runs on the loop's threads, so the handlers for reproduction,
// crossover, mutation and inversion may be called at the same time.
bool TKvCustomGeneticComponent::Reproduce(TKvIndividual* Parent1, TKvIndividual* Parent2, TKvIndividual* Child1,
                                          TKvIndividual* Child2) {
  bool result = DoReproduce(Parent1, Parent2, Child1, Child2);
  if (FOnReproduction) {
    FOnReproduction(this, Child1, result);
    FOnReproduction(this, Child2, result);
  }
  return result;
}

bool TKvCustomGeneticComponent::DoReproduce(TKvIndividual* Parent1, TKvIndividual* Parent2, TKvIndividual* Child1) {
  InitializeChild(Parent1, Parent2, Child1);
  // The set is tested first, so an operation that is switched off draws no random number.
  bool result = FOperations.Contains(TGAGeneticOperation::goCrossover) && Crossover(Parent1, Parent2, Child1);
  // Mutate stands on the left of the || so that it runs even when crossover has already made the
  // result true.
  if (FOperations.Contains(TGAGeneticOperation::goMutate)) result = Mutate(Child1) || result;
  if (FOperations.Contains(TGAGeneticOperation::goInvert)) result = Invert(Child1) || result;
  return result;
}

bool TKvCustomGeneticComponent::DoReproduce(TKvIndividual* Parent1, TKvIndividual* Parent2, TKvIndividual* Child1,
                                            TKvIndividual* Child2) {
  InitializeChild(Parent1, Parent2, Child1);
  // The parents change places, so the second child starts as a copy of the second parent.
  InitializeChild(Parent2, Parent1, Child2);
  bool result =
      FOperations.Contains(TGAGeneticOperation::goCrossover) && Crossover(Parent1, Parent2, Child1, Child2);
  if (FOperations.Contains(TGAGeneticOperation::goMutate)) {
    result = Mutate(Child1) || result;
    result = Mutate(Child2) || result;
  }
  if (FOperations.Contains(TGAGeneticOperation::goInvert)) {
    result = Invert(Child1) || result;
    result = Invert(Child2) || result;
  }
  return result;
}

void TKvCustomGeneticComponent::InitializeChild(TKvIndividual* Parent1, TKvIndividual* Parent2,
                                                TKvIndividual* Child) {
  Child->Assign(Parent1);
  if (FOnInitializeChild) FOnInitializeChild(this, Parent1, Parent2, Child);
}

bool TKvCustomGeneticComponent::Crossover(TKvIndividual* Parent1, TKvIndividual* Parent2, TKvIndividual* Child1) {
  // For a probability of 0.7 a draw of 0.69 goes on and 0.7 does not. Written as a negated
  // less-than, the test also declines when the probability is not a number.
  if (!(Random() < FCrossoverProbability)) return false;
  // Starts true, so that the built-in operation runs unless the handler clears it. A handler that
  // does so replaces DoCrossover, and the call then returns false.
  bool flag = true;
  if (FOnCrossover) FOnCrossover(this, Parent1, Parent2, Child1, flag);
  if (flag) flag = DoCrossover(Parent1, Parent2, Child1, nullptr);
  return flag;
}

bool TKvCustomGeneticComponent::Crossover(TKvIndividual* Parent1, TKvIndividual* Parent2, TKvIndividual* Child1,
                                          TKvIndividual* Child2) {
  if (!(Random() < FCrossoverProbability)) return false;
  bool flag = true;
  if (FOnCrossover) FOnCrossover(this, Parent1, Parent2, Child1, flag);
  if (flag) flag = DoCrossover(Parent1, Parent2, Child1, Child2);
  return flag;
}

bool TKvCustomGeneticComponent::Mutate(TKvIndividual* Item) {
  if (!(Random() < FMutationProbability)) return false;
  bool flag = true;
  if (FOnMutation) FOnMutation(this, Item, flag);
  if (flag) flag = DoMutate(Item);
  return flag;
}

bool TKvCustomGeneticComponent::Invert(TKvIndividual* Item) {
  if (!(Random() < FInversionProbability)) return false;
  bool flag = true;
  if (FOnInversion) FOnInversion(this, Item, flag);
  if (flag) flag = DoInvert(Item);
  return flag;
}

// This level knows no genes, so the operations change nothing and say so. An implementation must
// accept a null last argument, which the one-child Crossover passes.
bool TKvCustomGeneticComponent::DoCrossover(TKvIndividual*, TKvIndividual*, TKvIndividual*, TKvIndividual*) {
  return false;
}

bool TKvCustomGeneticComponent::DoMutate(TKvIndividual*) { return false; }

bool TKvCustomGeneticComponent::DoInvert(TKvIndividual*) { return false; }

}  // namespace kv
