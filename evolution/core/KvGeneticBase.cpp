// The genetic component's lifecycle, settings, generation loop (serial and parallel) and
// reproduction road. Selection is in KvGeneticBase.Selection.cpp, statistics and termination
// in KvGeneticBase.Statistics.cpp, description, forms and documents in KvGeneticBase.IO.cpp.
#include "evolution/core/KvGeneticBase.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>
#include <utility>

#include "evolution/core/KvGeneticSelection.h"
#include "evolution/core/KvPoolRoad.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Parallel.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/UpdateScope.h"
#include "platform/rtl/ValueScope.h"

namespace kv {

void CheckGeneticLimit(const String& Name, Int64 Value, Int64 Limit) {
  if (Value > Limit) throw EGAException(SLimitExceeded, {Name, Value, Limit});
}

void CheckFiniteSetting(const String& Name, double Value) {
  if (!std::isfinite(Value)) throw EGAException(SNotFinite, {Name});
}

namespace {

TGAProbability Clamp01(TGAProbability Value) { return Value < 0 ? 0 : Value > 1 ? 1 : Value; }

}  // namespace

// ---- Lifecycle ----------------------------------------------------------------------------

TKvCustomGeneticComponent::TKvCustomGeneticComponent(TComponent* AOwner)
    : TComponent(AOwner),
      FPoolRoad(std::make_unique<TKvPoolRoad>(*this)),
      FSelection(std::make_unique<TKvSelectionState>()) {
  SetSelectionMethod(TGASelectionMethod::smStochasticTournament);
}

TKvCustomGeneticComponent::~TKvCustomGeneticComponent() {
  FLoad.reset();
  FFittestIndividual = nullptr;
  FSelection.reset();
  FPopulation.reset();
  FPreviousGeneration.reset();
  FPoolRoad.reset();
}

void TKvCustomGeneticComponent::AfterConstruction() {
  TComponent::AfterConstruction();
  // The object has its final class now.
  FBuiltInSteps = BuiltInSteps();
  FPopulation = CreatePopulation(TKvIndividual::StaticClass());
}

std::unique_ptr<TKvPopulation> TKvCustomGeneticComponent::CreatePopulation(TKvIndividualClass ItemClass) {
  return New<TKvPopulation>(this, ItemClass);
}

void TKvCustomGeneticComponent::DoAssign(TPersistent* Source) {
  CheckNotEvolving(SAssignWhileEvolving);
  auto* source = dynamic_cast<TKvCustomGeneticComponent*>(Source);
  if (!source) {
    TComponent::DoAssign(Source);
    return;
  }
  // The settings but the operations and the initial population size, which stay; the
  // selection method is set last, through its setter.
  const TSettings& from = source->FSettings;
  FSettings.FitnessMethod = from.FitnessMethod;
  FSettings.CrossoverProbability = from.CrossoverProbability;
  FSettings.InversionProbability = from.InversionProbability;
  FSettings.MutationProbability = from.MutationProbability;
  FSettings.ElitistPct = from.ElitistPct;
  FSettings.TournamentField = from.TournamentField;
  FSettings.InitialDuplicatesRetries = from.InitialDuplicatesRetries;
  FSettings.Termination = from.Termination;
  FEvaluateWhileBreeding = source->FEvaluateWhileBreeding;
  FGeneration = source->FGeneration;
  FStatistics = source->FStatistics;
  FInitialized = source->FInitialized;
  // The source's fittest individual and selection data belong to the source's populations;
  // the next evaluation (or the first selection) builds this component's own.
  FFittestIndividual = nullptr;
  InvalidateSelectionData();
  if (source->FPreviousGeneration)
    SetPreviousGeneration(source->FPreviousGeneration.get());
  else if (FPreviousGeneration)
    FPreviousGeneration->Clear();
  SetSelectionMethod(from.SelectionMethod);
  SetPopulation(source->FPopulation.get());
}

void TKvCustomGeneticComponent::PopulationNotify(TCollectionItem* Item, TCollectionNotification Action) {
  CheckArgumentNotNil(Item);
  // Selection data built from this population no longer match it: an individual joined (the
  // data miss it) or is leaving (the data would point at it).
  const TCollection* population = Item->TCollectionItem::GetCollection();
  FSelection->PopulationChanged(population);
  if (Action != TCollectionNotification::cnAdded && Item == FFittestIndividual) FFittestIndividual = nullptr;
}

void TKvCustomGeneticComponent::PopulationUpdate(TCollectionItem*) {}

// ---- Properties ---------------------------------------------------------------------------

void TKvCustomGeneticComponent::SetPopulation(TKvPopulation* Value) {
  CheckPopulationChange();
  FPopulation->Assign(Value);
}

void TKvCustomGeneticComponent::SetPreviousGeneration(TKvPopulation* Value) {
  CheckPopulationChange();
  if (!FPreviousGeneration) FPreviousGeneration = CreatePopulation(FPopulation->GetItemClass());
  FPreviousGeneration->Assign(Value);
}

void TKvCustomGeneticComponent::CopyIntoPreviousGeneration(TKvPopulation* Value) {
  if (!FPreviousGeneration) FPreviousGeneration = CreatePopulation(FPopulation->GetItemClass());
  TKvPopulation* copy = FPreviousGeneration.get();
  // The population's Assign, with the individuals made as the component's own change and
  // filled outside it: a fitness handler that a copy calls is refused any change.
  TUpdateScope update(*copy);
  OwnPopulationChange([copy, Value] {
    copy->Clear();
    copy->SetCapacity(Value->GetCount());
    while (copy->GetCount() < Value->GetCount()) copy->Add();
  });
  for (Integer i = 0; i < Value->GetCount(); ++i) copy->GetItem(i)->Assign(Value->GetItem(i));
}

void TKvCustomGeneticComponent::SetGenerationLimit(Integer Value) {
  Integer& limit = FSettings.Termination.GenerationLimit;
  if (Value != limit) limit = std::max<Integer>(Value, 1);
}

void TKvCustomGeneticComponent::SetDiversityLimit(TGAProbability Value) {
  CheckFiniteSetting(u"DiversityLimit", Value);
  FSettings.Termination.DiversityLimit = Clamp01(Value);
}

void TKvCustomGeneticComponent::SetElitistPct(TGAProbability Value) {
  CheckFiniteSetting(u"ElitistPct", Value);
  FSettings.ElitistPct = Clamp01(Value);
}

void TKvCustomGeneticComponent::SetCrossoverProbability(TGAProbability Value) {
  CheckFiniteSetting(u"CrossoverProbability", Value);
  FSettings.CrossoverProbability = Clamp01(Value);
}

void TKvCustomGeneticComponent::SetInversionProbability(TGAProbability Value) {
  CheckFiniteSetting(u"InversionProbability", Value);
  FSettings.InversionProbability = Clamp01(Value);
}

void TKvCustomGeneticComponent::SetMutationProbability(TGAProbability Value) {
  CheckFiniteSetting(u"MutationProbability", Value);
  FSettings.MutationProbability = Clamp01(Value);
}

// Every tournament draws TournamentField contestants, every initialisation may retry
// InitialDuplicatesRetries times, and InitialPopulation individuals are made: the limits keep
// a document or form from asking for hours of work or gigabytes of individuals.
void TKvCustomGeneticComponent::SetTournamentField(Integer Value) {
  CheckGeneticLimit(u"TournamentField", Value, FLimits.MaxTournamentField);
  if (Value != FSettings.TournamentField) FSettings.TournamentField = std::max<Integer>(Value, 2);
}

void TKvCustomGeneticComponent::SetInitialPopulation(Integer Value) {
  CheckGeneticLimit(u"InitialPopulation", Value, FLimits.MaxPopulation);
  if (Value != FSettings.InitialPopulation) FSettings.InitialPopulation = std::max<Integer>(Value, 0);
}

void TKvCustomGeneticComponent::SetInitialDuplicatesRetries(Integer Value) {
  CheckGeneticLimit(u"InitialDuplicatesRetries", Value, FLimits.MaxInitialDuplicatesRetries);
  if (Value != FSettings.InitialDuplicatesRetries) FSettings.InitialDuplicatesRetries = std::max<Integer>(Value, 0);
}

// ---- What the class declares --------------------------------------------------------------

TKvBuiltInSteps TKvCustomGeneticComponent::BuiltInSteps() const {
  if (typeid(*this) == typeid(TKvCustomGeneticComponent))
    return {TKvBuiltInStep::bsFittest, TKvBuiltInStep::bsWeightedFitness, TKvBuiltInStep::bsSelection};
  return {};
}

TKvPoolCapabilities TKvCustomGeneticComponent::PoolCapabilities(TKvIndividualClass) const { return {}; }

TKvPoolRoad* TKvCustomGeneticComponent::InitializationPool() const {
  return FRun && FRun->Step == TRunStep::rsInitialization ? FRun->Pool : nullptr;
}

// ---- Initialisation and the generation loop -----------------------------------------------

TKvCustomGeneticComponent::TRunClaim::TRunClaim(TKvCustomGeneticComponent& Component, const char16_t* Message) {
  std::thread::id runner;
  const std::thread::id self = std::this_thread::get_id();
  if (Component.FRunner.compare_exchange_strong(runner, self, std::memory_order_acquire))
    FClaimed = &Component;
  else if (runner != self)
    throw EGAException(String(Message));
}

TKvCustomGeneticComponent::TRunClaim::~TRunClaim() {
  if (FClaimed) FClaimed->FRunner.store(std::thread::id(), std::memory_order_release);
}

void TKvCustomGeneticComponent::CheckNotEvolving(const char16_t* Message) const {
  // Idle; or another thread's run (a pool thread of the component's own run included); or a
  // call on the running thread, refused inside a generation, initialisation or load.
  const std::thread::id runner = FRunner.load(std::memory_order_acquire);
  if (runner == std::thread::id()) return;
  if (runner != std::this_thread::get_id() || FRun) throw EGAException(String(Message));
}

void TKvCustomGeneticComponent::CheckPopulationChange() const {
  if (!FOwnPopulationChange) CheckNotEvolving(SPopulationWhileEvolving);
}

void TKvCustomGeneticComponent::OwnPopulationChange(const std::function<void()>& Change) {
  const TValueScope<bool> own(FOwnPopulationChange, true);
  Change();
}

void TKvCustomGeneticComponent::Initialize() {
  // The generation that starts this initialisation (ReadyToEvolve) lets it in once; any other
  // call during a run is refused. The initialisation takes the generation's road: the first
  // generation of ParallelEvolve makes, evaluates and copies the individuals on the pool (a
  // population of thousands spends most of its initialisation allocating and first touching
  // memory). Initialize called on its own stays on the caller's thread.
  const TRunClaim claim(*this, SInitializeWhileEvolving);
  TRun* generation = FRun;
  if (generation && generation->Step == TRunStep::rsInitializationDue)
    generation->Step = TRunStep::rsGeneration;
  else
    CheckNotEvolving(SInitializeWhileEvolving);
  TRun run{generation ? generation->Pool : nullptr, TRunStep::rsInitialization};
  const TValueScope<TRun*> running(FRun, &run);
  TKvPoolRoad* pool = run.Pool;
  FInitialized = false;
  OwnPopulationChange([this, pool] {
    FPopulation->SetCapacity(FSettings.InitialPopulation);
    // The memory of the population and of its copy in the previous generation, at once.
    if (pool) pool->PrepareMemory(2 * Int64{FSettings.InitialPopulation} - FPopulation->GetCount());
    if (pool) pool->GrowPopulation(FPopulation.get(), FSettings.InitialPopulation);
    while (FPopulation->GetCount() < FSettings.InitialPopulation) FPopulation->Add();
  });
  // The initialisation handler may fill the population itself (seed it with known individuals,
  // or replace DoInitialize altogether): nothing walks the population while it runs.
  if (FOnInitialization) OwnPopulationChange([this] { FOnInitialization(this, FInitialized); });
  if (!FInitialized) DoInitialize();
  if (pool) {
    ParallelEvaluateFitness();
    pool->CopyToPreviousGeneration();
  } else {
    EvaluateFitness();
    CopyIntoPreviousGeneration(FPopulation.get());
  }
  FInitialized = true;
  FGeneration = 0;
  SealFitnessColumn();
}

void TKvCustomGeneticComponent::DoInitialize() {}

void TKvCustomGeneticComponent::Evolve() {
  const TRunClaim claim(*this, SEvolveWhileEvolving);
  CheckNotEvolving(SEvolveWhileEvolving);
  TRun run{nullptr, TRunStep::rsGeneration};
  const TValueScope<TRun*> running(FRun, &run);
  DoEvolve();
  if (FOnEvolve) FOnEvolve(this);
}

void TKvCustomGeneticComponent::ParallelEvolve() {
  const TRunClaim claim(*this, SEvolveWhileEvolving);
  CheckNotEvolving(SEvolveWhileEvolving);
  TRun run{FPoolRoad.get(), TRunStep::rsGeneration};
  const TValueScope<TRun*> running(FRun, &run);
  DoParallelEvolve();
  if (FOnEvolve) FOnEvolve(this);
}

Integer TKvCustomGeneticComponent::Evolve(Integer Generations) {
  // The claim holds from the first generation to the last: another thread cannot slip in
  // between two of them.
  const TRunClaim claim(*this, SEvolveWhileEvolving);
  CheckNotEvolving(SEvolveWhileEvolving);
  SetHalt(false);
  const Integer start = FGeneration;
  if (Generations <= 0) return 0;
  for (Integer run = 1;; ++run) {
    Evolve();
    if (IsFinished() || GetHalt() || run >= Generations) break;
  }
  return FGeneration - start;
}

Integer TKvCustomGeneticComponent::ParallelEvolve(Integer Generations) {
  // The claim holds from the first generation to the last: another thread cannot slip in
  // between two of them.
  const TRunClaim claim(*this, SEvolveWhileEvolving);
  CheckNotEvolving(SEvolveWhileEvolving);
  SetHalt(false);
  const Integer start = FGeneration;
  if (Generations <= 0) return 0;
  // The pool's threads start here, while the first generation initialises the population
  // (when it does), not inside the first generation's loop.
  TParallel::StartThreads();
  for (Integer run = 1;; ++run) {
    ParallelEvolve();
    if (IsFinished() || GetHalt() || run >= Generations) break;
  }
  return FGeneration - start;
}

void TKvCustomGeneticComponent::CheckHandlers() const {
  if (!FOnEvaluateFitness) throw EGAException(String(SNoFitnessFunction));
  if (FSettings.SelectionMethod == TGASelectionMethod::smCustom && !FOnSelection)
    throw EGAException(String(SNoSelectionFunction));
}

void TKvCustomGeneticComponent::CheckGenerationCounter() const {
  // The count never wraps: a generation that could not be counted is not started.
  if (FGeneration == std::numeric_limits<Integer>::max()) throw EGAException(SGenerationOverflow, {FGeneration});
}

bool TKvCustomGeneticComponent::ReadyToEvolve() {
  if (!FInitialized) {
    // The generation's own initialisation, on the generation's road (Initialize may be a
    // descendant's, which checks its settings first).
    TRunStep* step = FRun ? &FRun->Step : nullptr;
    if (step) *step = TRunStep::rsInitializationDue;
    Initialize();
    if (step) *step = TRunStep::rsGeneration;
  }
  return !IsFinished() && FPopulation->GetCount() != 0;
}

void TKvCustomGeneticComponent::StartGeneration() {
  CheckGenerationCounter();
  CheckHandlers();
  DoStartEvolve();
  // The children's slots: whatever the column of their population held is bred over now.
  FPopulation->GetFitnessColumn().Invalidate();
}

// A generation: the children of the previous generation's parents fill the population (one
// change notification for all of them), are evaluated, and the generation is counted. The
// evaluation writes the children's fitness to their population's column, which describes them
// once the population's update is closed, for the tournaments of the next generation.
void TKvCustomGeneticComponent::DoEvolve() {
  if (!ReadyToEvolve()) return;
  StartGeneration();
  {
    TUpdateScope update(*FPopulation);
    for (Integer i = 0; i < FPopulation->GetCount(); i += 2) DoEvolveOneStep(i);
    EvaluateFitness();
  }
  SealFitnessColumn();
  DoFinishEvolve();
}

// The same generation with breeding and evaluation on the thread pool (KvPoolRoad.h).
void TKvCustomGeneticComponent::DoParallelEvolve() {
  TKvPoolRoad& pool = *FPoolRoad;
  pool.Start();
  if (!ReadyToEvolve()) return;
  StartGeneration();
  pool.PrepareBreeding();
  {
    TUpdateScope update(*FPopulation);
    pool.Breed();
    ParallelEvaluateFitness();
  }
  SealFitnessColumn();
  DoFinishEvolve();
}

void TKvCustomGeneticComponent::DoEvolveOneStep(Integer Index) {
  TKvIndividual* parent1 = SelectParent(FPreviousGeneration.get());
  TKvIndividual* parent2 = SelectParent(FPreviousGeneration.get());
  BreedPair(Index, parent1, parent2);
}

void TKvCustomGeneticComponent::BreedPair(Integer Index, TKvIndividual* Parent1, TKvIndividual* Parent2) {
  if (Index < FPopulation->GetCount() - 1)
    Reproduce(Parent1, Parent2, FPopulation->GetItem(Index), FPopulation->GetItem(Index + 1));
  else
    Reproduce(Parent1, Parent2, FPopulation->GetItem(Index));
}

void TKvCustomGeneticComponent::SealFitnessColumn() {
  FPopulation->GetFitnessColumn().Seal(FPopulation->GetChangeCount());
}

void TKvCustomGeneticComponent::DoStartEvolve() {
  FSelection->Cursor = -1;
  OwnPopulationChange([this] { SwapGenerations(); });
}

void TKvCustomGeneticComponent::DoFinishEvolve() {
  CheckGenerationCounter();
  ++FGeneration;
}

void TKvCustomGeneticComponent::SwapGenerations() {
  CheckPopulationChange();
  if (!FPreviousGeneration) FPreviousGeneration = CreatePopulation(FPopulation->GetItemClass());
  std::swap(FPopulation, FPreviousGeneration);
}

// ---- Reproduction -------------------------------------------------------------------------

bool TKvCustomGeneticComponent::Reproduce(TKvIndividual* Parent1, TKvIndividual* Parent2, TKvIndividual* Child1) {
  CheckArgumentNotNil(Parent1, Parent2, Child1);
  bool result = DoReproduce(Parent1, Parent2, Child1);
  if (FOnReproduction) FOnReproduction(this, Child1, result);
  return result;
}

bool TKvCustomGeneticComponent::Reproduce(TKvIndividual* Parent1, TKvIndividual* Parent2, TKvIndividual* Child1,
                                          TKvIndividual* Child2) {
  CheckArgumentNotNil(Parent1, Parent2, Child1, Child2);
  bool result = DoReproduce(Parent1, Parent2, Child1, Child2);
  if (FOnReproduction) {
    FOnReproduction(this, Child1, result);
    FOnReproduction(this, Child2, result);
  }
  return result;
}

bool TKvCustomGeneticComponent::DoReproduce(TKvIndividual* Parent1, TKvIndividual* Parent2, TKvIndividual* Child1) {
  const TGAGeneticOperations ops = FSettings.Operations;
  InitializeChild(Parent1, Parent2, Child1);
  bool result = ops.Contains(TGAGeneticOperation::goCrossover) && Crossover(Parent1, Parent2, Child1);
  if (ops.Contains(TGAGeneticOperation::goMutate)) result = Mutate(Child1) || result;
  if (ops.Contains(TGAGeneticOperation::goInvert)) result = Invert(Child1) || result;
  return result;
}

bool TKvCustomGeneticComponent::DoReproduce(TKvIndividual* Parent1, TKvIndividual* Parent2, TKvIndividual* Child1,
                                            TKvIndividual* Child2) {
  const TGAGeneticOperations ops = FSettings.Operations;
  InitializeChild(Parent1, Parent2, Child1);
  InitializeChild(Parent2, Parent1, Child2);
  bool result = ops.Contains(TGAGeneticOperation::goCrossover) && Crossover(Parent1, Parent2, Child1, Child2);
  if (ops.Contains(TGAGeneticOperation::goMutate)) {
    result = Mutate(Child1) || result;
    result = Mutate(Child2) || result;
  }
  if (ops.Contains(TGAGeneticOperation::goInvert)) {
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
  CheckArgumentNotNil(Parent1, Parent2, Child1);
  if (!(Random() < FSettings.CrossoverProbability)) return false;
  bool flag = true;
  if (FOnCrossover) FOnCrossover(this, Parent1, Parent2, Child1, flag);
  if (flag) flag = DoCrossover(Parent1, Parent2, Child1, nullptr);
  return flag;
}

bool TKvCustomGeneticComponent::Crossover(TKvIndividual* Parent1, TKvIndividual* Parent2, TKvIndividual* Child1,
                                          TKvIndividual* Child2) {
  CheckArgumentNotNil(Parent1, Parent2, Child1);
  if (!(Random() < FSettings.CrossoverProbability)) return false;
  bool flag = true;
  if (FOnCrossover) FOnCrossover(this, Parent1, Parent2, Child1, flag);
  if (flag) flag = DoCrossover(Parent1, Parent2, Child1, Child2);
  return flag;
}

bool TKvCustomGeneticComponent::Mutate(TKvIndividual* Item) {
  CheckArgumentNotNil(Item);
  if (!(Random() < FSettings.MutationProbability)) return false;
  bool flag = true;
  if (FOnMutation) FOnMutation(this, Item, flag);
  if (flag) flag = DoMutate(Item);
  return flag;
}

bool TKvCustomGeneticComponent::Invert(TKvIndividual* Item) {
  CheckArgumentNotNil(Item);
  if (!(Random() < FSettings.InversionProbability)) return false;
  bool flag = true;
  if (FOnInversion) FOnInversion(this, Item, flag);
  if (flag) flag = DoInvert(Item);
  return flag;
}

bool TKvCustomGeneticComponent::DoCrossover(TKvIndividual*, TKvIndividual*, TKvIndividual*, TKvIndividual*) {
  return false;
}

bool TKvCustomGeneticComponent::DoMutate(TKvIndividual*) { return false; }

bool TKvCustomGeneticComponent::DoInvert(TKvIndividual*) { return false; }

}  // namespace kv
