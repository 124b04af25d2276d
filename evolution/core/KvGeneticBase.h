// The base of every evolutionary engine: the genetic component that owns two populations of
// individuals (KvIndividual.h), runs generations (serially or on the thread pool), selects
// parents, reproduces them, keeps the fitness statistics and decides when evolution is
// finished.
//
// Descendants supply the genetic material: DoInitialize, DoCrossover, DoMutate, DoInvert, and
// CreatePopulation when they have their own individual class. Components are made with
// kv::New (or through their class reference), which runs AfterConstruction: that is where the
// population is created, so a descendant's CreatePopulation is the one that runs.
//
// The sources: KvGeneticBase.cpp (lifecycle, settings, the generation loop, reproduction),
// KvGeneticBase.Selection.cpp (the selection methods, over the data of KvGeneticSelection.h),
// KvGeneticBase.Statistics.cpp (fitness statistics and termination, KvGeneticStatistics.h),
// KvGeneticBase.IO.cpp (description, form streaming and loading, settings documents). The road
// on the thread pool is a unit of its own (KvPoolRoad.h), as is the fitness column of a
// population that it writes and reads (KvFitnessColumn.h).
//
// Thread-safety: one thread at a time uses a component (Halt may be set from any thread). A
// thread that calls Evolve, ParallelEvolve or Initialize while another thread runs the
// component (from the first generation of Evolve(Generations) to its last) is refused with the
// "while evolving" error. Evolve runs on the caller's thread. ParallelEvolve breeds the pairs of child slots
// and evaluates fitness on the thread pool; the application's handlers are then called from
// pool threads, and making them thread-safe is the application's affair. With
// EvaluateWhileBreeding off (the default) the fitness handler is called once every pair is
// bred and may read the population; with it on, other pairs are bred meanwhile, and the
// handler must read nothing but the individual it evaluates. Random draws made
// inside the parallel loops come from per-block generators (platform/rtl/Parallel.h, ForBlocks:
// both loops run over fixed blocks of pairs, the same whatever the number of threads), so a
// seeded run gives the same population on any number of threads.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "evolution/core/KvGAConsts.h"
#include "evolution/core/KvGeneticStatistics.h"
#include "platform/rtl/Collections.h"
#include "platform/rtl/Components.h"
#include "platform/rtl/Events.h"
#include "platform/rtl/Interfaces.h"
#include "platform/rtl/Lists.h"

namespace kv {

class TFloatPriorityQueue;
class TRandomGenerator;
class TRandomSource;
class TStrings;
class TStream;
class TWriter;
struct IXMLNode;
struct IXMLGeneticDocumentType;

struct TKvSelectionState;
class TKvCustomGeneticComponent;
class TKvIndividual;
class TKvPopulation;
class TKvPoolRoad;
struct TKvPoolCapabilities;

// The class reference of an individual class (TKvIndividual or a descendant).
using TKvIndividualClass = TClass;

// Raises EGAException SLimitExceeded ("<Name> <Value> exceeds the limit of <Limit>") when Value
// is above Limit.
void CheckGeneticLimit(const String& Name, Int64 Value, Int64 Limit);
// Raises EGAException SNotFinite ("<Name> must be a finite number") when Value is NaN or
// infinite: the probabilities, shares and weights of the components.
void CheckFiniteSetting(const String& Name, double Value);

// ---- Event types --------------------------------------------------------------------------

using TKvInitializationEvent = TEvent<void(TObject* Sender, bool& Initialized)>;
using TKvFitnessEvent = TEvent<void(TObject* Sender, TKvIndividual* Item, TGAFitness& Fitness)>;
using TKvIndividualEvent = TEvent<void(TObject* Sender, TKvIndividual* Item)>;
using TKvParentChildEvent =
    TEvent<void(TObject* Sender, TKvIndividual* Parent1, TKvIndividual* Parent2, TKvIndividual* Child)>;
using TKvMutationEvent = TEvent<void(TObject* Sender, TKvIndividual* Item, bool& DoMutation)>;
using TKvSelectionEvent = TEvent<void(TObject* Sender, TKvPopulation* Population, TKvIndividual*& Parent)>;
using TKvCrossoverEvent = TEvent<void(TObject* Sender, TKvIndividual* Parent1, TKvIndividual* Parent2,
                                      TKvIndividual* Child, bool& DoMutation)>;

// The built-in steps a component's class may declare it runs as the library has them (see
// TKvCustomGeneticComponent::BuiltInSteps).
enum class TKvBuiltInStep : uint8_t {
  // Fittest and CompareFitness as the base has them: tournaments and the raw statistics then
  // compare the raw fitness values themselves, the tournaments from the population's fitness
  // column while it describes the population (KvFitnessColumn.h).
  bsFittest,
  // EvaluateFitness(Item, Weighted) and DoEvaluateWeightedFitness as the base has them: without a
  // weighted handler the weighted statistics are then the raw ones, value for value.
  bsWeightedFitness,
  // The genetic algorithm's InitializeChild, Crossover, DoCrossover, Mutate and DoMutate: each
  // child may then be written from both parents at once (TKvCustomGeneticAlgorithm::DoReproduce).
  bsReproduction,
  // SelectParent, its built-in methods and DoEvolveOneStep as the base has them: a parallel
  // generation that drew a pair's tournaments ahead from the parents' fitness column (to ask
  // for the parents' memory early, KvPoolRoad.h) then breeds the pair from those winners
  // instead of drawing the same tournaments again.
  bsSelection,
};
using TKvBuiltInSteps = TSet<TKvBuiltInStep>;

// ---- The genetic component ----------------------------------------------------------------

class TKvCustomGeneticComponent : public TComponent {
  KV_CLASS(TKvCustomGeneticComponent, TComponent)
 public:
  explicit TKvCustomGeneticComponent(TComponent* AOwner);
  ~TKvCustomGeneticComponent() override;
  // Creates the population through CreatePopulation (the concrete class's override).
  void AfterConstruction() override;

  // ---- Virtual operations, in their fixed order ----
  // Told by a population when an individual joined, is leaving or is being deleted.
  virtual void PopulationNotify(TCollectionItem* Item, TCollectionNotification Action);
  // Told by a population when an individual (nil: the whole population) changed.
  virtual void PopulationUpdate(TCollectionItem* Item);

 protected:
  // Crosses the parents into the children; Child2 may be nil (one-child reproduction). Returns
  // true when it changed something. Here: nothing, false.
  virtual bool DoCrossover(TKvIndividual* Parent1, TKvIndividual* Parent2, TKvIndividual* Child1,
                           TKvIndividual* Child2);
  virtual void DoParallelEvolve();
  virtual void DoParallelCalculateFitnessStatistics();
  virtual void DoEvolve();
  virtual void DoEvolveOneStep(Integer Index);
  virtual void DoFinishEvolve();
  virtual void DoStartEvolve();
  virtual TGAFitness DoEvaluateWeightedFitness(TKvIndividual* Item);
  virtual void DoCalculateFitnessStatistics();
  virtual void DoCalculateWeightedFitnessStatistics();
  // Gives every individual of Population random genetic material. Here: nothing.
  virtual void DoInitialize();
  virtual bool DoInvert(TKvIndividual* Item);
  virtual bool DoMutate(TKvIndividual* Item);
  virtual bool DoReproduce(TKvIndividual* Parent1, TKvIndividual* Parent2, TKvIndividual* Child1);
  virtual bool DoReproduce(TKvIndividual* Parent1, TKvIndividual* Parent2, TKvIndividual* Child1,
                           TKvIndividual* Child2);
  // Selection without a handler: raises EGAException "No custom selection function defined".
  virtual TKvIndividual* DoSelectParent(TKvPopulation* Population);
  // Builds what the selection method needs from Population (roulette table, elitist ranking).
  virtual void DoSelectionPreparation();
  // Ranks Source in the elitist priority queue.
  virtual void PrioritizePopulation(TKvPopulation* Source);
  // Makes Child a copy of Parent1, then tells OnInitializeChild.
  virtual void InitializeChild(TKvIndividual* Parent1, TKvIndividual* Parent2, TKvIndividual* Child);

 public:
  // The built-in selection methods, shaped as selection handlers.
  virtual void SelectElitist(TObject* Sender, TKvPopulation* Population, TKvIndividual*& Parent);
  virtual void SelectRoulette(TObject* Sender, TKvPopulation* Population, TKvIndividual*& Parent);
  virtual void SelectTournament(TObject* Sender, TKvPopulation* Population, TKvIndividual*& Parent);
  virtual void SelectStochasticTournament(TObject* Sender, TKvPopulation* Population, TKvIndividual*& Parent);
  // Probability draw, OnCrossover veto, DoCrossover.
  virtual bool Crossover(TKvIndividual* Parent1, TKvIndividual* Parent2, TKvIndividual* Child1);
  virtual bool Crossover(TKvIndividual* Parent1, TKvIndividual* Parent2, TKvIndividual* Child1,
                         TKvIndividual* Child2);
  // Probability draw, OnInversion veto, DoInvert.
  virtual bool Invert(TKvIndividual* Item);
  // Probability draw, OnMutation veto, DoMutate.
  virtual bool Mutate(TKvIndividual* Item);
  // Statistics and selection preparation of the whole population.
  virtual void EvaluateFitness();
  // The raw fitness of Item (its handler; 0 without one), or with Weighted its weighted one.
  virtual TGAFitness EvaluateFitness(TKvIndividual* Item, bool Weighted);
  // One serial generation, then OnEvolve.
  virtual void Evolve();
  // One generation bred and evaluated on the thread pool, then OnEvolve.
  virtual void ParallelEvolve();
  // EvaluateFitness() with the fitness of every individual forced on the thread pool.
  virtual void ParallelEvaluateFitness();
  // Appends the description of the settings to Strings; TabStr indents the detail lines.
  virtual void Describe(TStrings* Strings, const String& TabStr);
  // A fraction as the percentage the descriptions show: fixed with two decimals (0.986 gives
  // 99.00); 100 or more exceeds the fixed format's precision of 2 and takes the general form.
  static String DescribePercent(double Value);
  // Parent2 when it is the fitter, otherwise Parent1 (a tie keeps Parent1).
  virtual TKvIndividual* Fittest(TKvIndividual* Parent1, TKvIndividual* Parent2, bool UsePureFitness);
  // Fills the population up to InitialPopulation, initialises and evaluates it, copies it into
  // PreviousGeneration; Generation becomes 0.
  virtual void Initialize();
  // Fitness cutoff, diversity limit, generation limit, each behind its switch.
  virtual bool IsFinished();
  virtual bool Reproduce(TKvIndividual* Parent1, TKvIndividual* Parent2, TKvIndividual* Child1);
  virtual bool Reproduce(TKvIndividual* Parent1, TKvIndividual* Parent2, TKvIndividual* Child1,
                         TKvIndividual* Child2);
  // OnSelection's choice, or DoSelectParent without a handler. A handler that chooses no
  // parent raises EGAException, and so does custom selection that chooses an individual not in
  // Population.
  virtual TKvIndividual* SelectParent(TKvPopulation* Population);
  virtual void LoadFromFile(const String& FileName);
  virtual void LoadFromStream(TStream* Stream);
  virtual void LoadFromXML(const TIntf<IXMLGeneticDocumentType>& Doc);
  virtual void SaveToFile(const String& FileName);
  virtual void SaveToStream(TStream* Stream);
  virtual void SaveToXML(const TIntf<IXMLGeneticDocumentType>& Doc);
  // The worst fitness of the fitness direction.
  virtual TGAFitness UnfitFitness();

  // The description, indented by three blanks, one line per line break.
  virtual String ToString();
  // The six float settings are written to forms when they differ from their defaults.
  void DefineProperties(TFiler* Filer) override;

  // Reading a form changes the component property by property, into staging objects (see
  // BeginLoad): Loading installs them, Loaded checks what was read as a whole and commits it,
  // LoadFailed (a read that failed) puts everything back. A check that fails in Loaded puts
  // everything back too and raises. Loading refuses a read while the component evolves.
  void Loading() override;
  void Loaded() override;
  void LoadFailed() override;

  // ---- Non-virtual operations ----
  // Runs up to Generations generations; stops early when IsFinished holds or Halt is set.
  // Returns the number of generations that ran (skipped ones are not counted).
  Integer Evolve(Integer Generations);
  Integer ParallelEvolve(Integer Generations);
  // Exchanges the Population and PreviousGeneration objects (CheckPopulationChange first).
  void SwapGenerations();
  // Selects uniformly at random.
  void SelectRandom(TObject* Sender, TKvPopulation* Population, TKvIndividual*& Parent);
  // -1, 0 or 1; positive when Parent2 is the fitter.
  Integer CompareFitness(TKvIndividual* Parent1, TKvIndividual* Parent2, bool UsePureFitness);
  TGAFitness GetAdjustedFitness(TGAFitness Fitness) const;
  TGAFitness GetNormalizedFitness(TGAFitness Fitness) const;
  TGAFitness GetNormalizedWeightedFitness(TGAFitness WeightedFitness) const;
  bool IsCustomSelection() const { return FSettings.SelectionMethod == TGASelectionMethod::smCustom; }
  // Raises EGAException Message (one of the "Cannot ... while the component is evolving"
  // texts) when called while the component runs a generation (OnEvolve included) or
  // initialises: an event handler that calls back to evolve, initialise, load or assign the
  // component would replace the populations under the running loop. Every such entry point
  // calls it first.
  void CheckNotEvolving(const char16_t* Message) const;
  // Raises EGAException SPopulationWhileEvolving when the membership or order of a population
  // is changed while the component runs a generation (OnEvolve included), initialises or
  // evaluates a load, unless the component makes the change itself or the OnInitialization
  // handler makes it (it runs before anything walks the population): a handler that adds,
  // deletes, clears, moves or replaces individuals would free or shift what the running loop
  // (and, under ParallelEvolve, the pool threads) are working on. The populations and
  // individuals call it before every such change, so a refused change changes nothing.
  void CheckPopulationChange() const;

  // ---- Properties ----
  TKvPopulation* GetPopulation() const { return FPopulation.get(); }
  // Copies Value's individuals into the component's own population (CheckPopulationChange
  // first).
  void SetPopulation(TKvPopulation* Value);
  TKvPopulation* GetPreviousGeneration() const { return FPreviousGeneration.get(); }
  // Creates the component's own previous generation when it has none, then copies Value in
  // (CheckPopulationChange first).
  void SetPreviousGeneration(TKvPopulation* Value);
  TKvIndividual* GetFittestIndividual() const { return FFittestIndividual; }

  Integer GetGeneration() const { return FGeneration; }
  void SetGeneration(Integer Value) { FGeneration = Value; }
  Integer GetGenerationLimit() const { return FSettings.Termination.GenerationLimit; }
  void SetGenerationLimit(Integer Value);
  bool GetUseGenerationLimit() const { return FSettings.Termination.UseGenerationLimit; }
  void SetUseGenerationLimit(bool Value) { FSettings.Termination.UseGenerationLimit = Value; }
  TGAFitness GetFitnessCutoff() const { return FSettings.Termination.FitnessCutoff; }
  // NaN or infinity raises EGAException: a document could not hold it.
  void SetFitnessCutoff(TGAFitness Value) {
    CheckFiniteSetting(u"FitnessCutoff", Value);
    FSettings.Termination.FitnessCutoff = Value;
  }
  bool GetUseFitnessCutoff() const { return FSettings.Termination.UseFitnessCutoff; }
  void SetUseFitnessCutoff(bool Value) { FSettings.Termination.UseFitnessCutoff = Value; }
  TGAProbability GetDiversityLimit() const { return FSettings.Termination.DiversityLimit; }
  void SetDiversityLimit(TGAProbability Value);
  bool GetUseDiversityLimit() const { return FSettings.Termination.UseDiversityLimit; }
  void SetUseDiversityLimit(bool Value) { FSettings.Termination.UseDiversityLimit = Value; }
  TGAProbability GetElitistPct() const { return FSettings.ElitistPct; }
  void SetElitistPct(TGAProbability Value);
  TGAProbability GetCrossoverProbability() const { return FSettings.CrossoverProbability; }
  void SetCrossoverProbability(TGAProbability Value);
  TGAProbability GetInversionProbability() const { return FSettings.InversionProbability; }
  void SetInversionProbability(TGAProbability Value);
  TGAProbability GetMutationProbability() const { return FSettings.MutationProbability; }
  void SetMutationProbability(TGAProbability Value);
  TGAFitnessMethod GetFitnessMethod() const { return FSettings.FitnessMethod; }
  void SetFitnessMethod(TGAFitnessMethod Value) { FSettings.FitnessMethod = Value; }
  TGASelectionMethod GetSelectionMethod() const { return FSettings.SelectionMethod; }
  // Installs the method's built-in handler into OnSelection (smCustom clears OnSelection).
  void SetSelectionMethod(TGASelectionMethod Value);
  Integer GetTournamentField() const { return FSettings.TournamentField; }
  // Values below 2 give 2; a value above Limits.MaxTournamentField raises EGAException.
  void SetTournamentField(Integer Value);
  Integer GetInitialPopulation() const { return FSettings.InitialPopulation; }
  // Values below 0 give 0; a value above Limits.MaxPopulation raises EGAException.
  void SetInitialPopulation(Integer Value);
  Integer GetInitialDuplicatesRetries() const { return FSettings.InitialDuplicatesRetries; }
  // Values below 0 give 0; a value above Limits.MaxInitialDuplicatesRetries raises.
  void SetInitialDuplicatesRetries(Integer Value);
  // The bounds that documents, form streams and the size setters are held to.
  const TKvGeneticLimits& GetLimits() const { return FLimits; }
  // Checks the current settings against Value first (CheckLimits): settings past the new
  // limits raise EGAException as their setters would, and the limits stay as they were.
  void SetLimits(const TKvGeneticLimits& Value);
  TGAGeneticOperations GetOperations() const { return FSettings.Operations; }
  void SetOperations(TGAGeneticOperations Value) { FSettings.Operations = Value; }
  bool GetInitialized() const { return FInitialized; }
  // May be set from any thread; Evolve(N) stops after the running generation.
  bool GetHalt() const { return FHalt.load(std::memory_order_relaxed); }
  void SetHalt(bool Value) { FHalt.store(Value, std::memory_order_relaxed); }

  TGAFitness GetMaxFitness() const { return FStatistics.Raw.Max; }
  TGAFitness GetMinFitness() const { return FStatistics.Raw.Min; }
  TGAFitness GetAvgFitness() const;
  TGAFitness GetMaxWeightedFitness() const { return FStatistics.Weighted.Max; }
  TGAFitness GetMinWeightedFitness() const { return FStatistics.Weighted.Min; }
  TGAFitness GetAvgWeightedFitness() const;
  // AvgFitness / MaxFitness; +infinity when MaxFitness is 0.
  TGAFitness GetDiversity() const;

  // ---- Events ----
  const TNotifyEvent& GetOnEvolve() const { return FOnEvolve; }
  void SetOnEvolve(TNotifyEvent Value) { FOnEvolve = std::move(Value); }
  const TKvFitnessEvent& GetOnEvaluateFitness() const { return FOnEvaluateFitness; }
  void SetOnEvaluateFitness(TKvFitnessEvent Value) { FOnEvaluateFitness = std::move(Value); }
  const TKvFitnessEvent& GetOnEvaluateWeightedFitness() const { return FOnEvaluateWeightedFitness; }
  void SetOnEvaluateWeightedFitness(TKvFitnessEvent Value) { FOnEvaluateWeightedFitness = std::move(Value); }
  const TKvInitializationEvent& GetOnInitialization() const { return FOnInitialization; }
  void SetOnInitialization(TKvInitializationEvent Value) { FOnInitialization = std::move(Value); }
  const TKvParentChildEvent& GetOnInitializeChild() const { return FOnInitializeChild; }
  void SetOnInitializeChild(TKvParentChildEvent Value) { FOnInitializeChild = std::move(Value); }
  const TKvCrossoverEvent& GetOnCrossover() const { return FOnCrossover; }
  void SetOnCrossover(TKvCrossoverEvent Value) { FOnCrossover = std::move(Value); }
  const TKvMutationEvent& GetOnMutation() const { return FOnMutation; }
  void SetOnMutation(TKvMutationEvent Value) { FOnMutation = std::move(Value); }
  const TKvMutationEvent& GetOnInversion() const { return FOnInversion; }
  void SetOnInversion(TKvMutationEvent Value) { FOnInversion = std::move(Value); }
  const TKvMutationEvent& GetOnReproduction() const { return FOnReproduction; }
  void SetOnReproduction(TKvMutationEvent Value) { FOnReproduction = std::move(Value); }
  const TKvSelectionEvent& GetOnSelection() const { return FOnSelection; }
  // A handler makes the selection method smCustom; nil returns to roulette selection.
  void SetOnSelection(TKvSelectionEvent Value);

  // Whether ParallelEvolve evaluates each pair's children in the work item that bred them, one
  // parallel region per generation, instead of in a second parallel loop once every pair is
  // bred. The results are the same either way (the evaluations draw from the generators the
  // second loop would give them); what changes is the time (no second loop to start and wait
  // for, each child evaluated while it is in the cache of the thread that bred it) and what a
  // fitness handler may read: with the setting on, other pairs are being bred on other threads
  // while a child is evaluated, so the handler must read nothing but the individual it
  // evaluates (no other individual of the population, no statistics of the population). Off
  // by default: a handler then sees the whole generation bred. A class whose evaluation needs
  // the whole bred population keeps the second loop whatever this says
  // (TKvPoolCapabilities::EvaluatesWhileBreeding). Evolve does not use it.
  bool GetEvaluateWhileBreeding() const { return FEvaluateWhileBreeding; }
  void SetEvaluateWhileBreeding(bool Value) { FEvaluateWhileBreeding = Value; }

 protected:
  // A new population owned by the component, with items of ItemClass.
  virtual std::unique_ptr<TKvPopulation> CreatePopulation(TKvIndividualClass ItemClass);
  // From another genetic component: settings, statistics, generation and both populations'
  // contents (see the source).
  void DoAssign(TPersistent* Source) override;

  // Raises what the setters of the settings that Limits bound would raise for their current
  // values (InitialPopulation, TournamentField, InitialDuplicatesRetries here); descendants
  // add their own settings and call this first.
  virtual void CheckLimits(const TKvGeneticLimits& Limits) const;

  // ---- Loads ----
  // Every load has one shape: what it reads goes into staging objects, which are committed
  // only once the whole input is read, checked and, for documents, evaluated; a load that
  // fails anywhere puts back what it kept aside and changes nothing.
  // - A form (lkForm) is read by the filer property by property: BeginLoad keeps the settings
  //   and the population aside and installs an empty population for the reader (descendants
  //   add their genes or instructions); Loaded runs CheckLoad, then EndLoad. A form replaces
  //   only the parts it held: the population read replaces the old one only when the form held
  //   one.
  // - A document (lkDocument) is read, converted and checked before BeginLoad (what needs the
  //   component's own objects, such as programs built on its instructions, is checked as it is
  //   read into the staging objects), which keeps both populations aside (Staged, when given, becomes the population; otherwise an
  //   empty one). The loader then sets what it checked, initialises a component that was not
  //   initialised yet (InitializeForLoad) and copies the population into the previous
  //   generation, which evaluates every individual (EvaluateLoadedPopulation): a handler that
  //   raises in either rolls the load back. A document replaces every part.
  // EndLoad(true) commits, EndLoad(false) puts back what BeginLoad kept aside. Descendants that
  // keep more call these first (BeginLoad, CheckLoad) or last (EndLoad).
  enum class TLoadKind : uint8_t { lkForm, lkDocument };
  virtual void BeginLoad(TLoadKind Kind, std::unique_ptr<TKvPopulation> Staged = nullptr);
  virtual void CheckLoad();
  virtual void EndLoad(bool Commit);
  // The kind of the running load; false when none runs.
  bool IsLoading(TLoadKind Kind) const { return FLoad && FLoad->Kind == Kind; }
  // Runs Apply between BeginLoad(lkDocument, Staged) and EndLoad: EndLoad(false) when it
  // raises (the exception goes on), EndLoad(true) otherwise.
  void LoadStaged(std::unique_ptr<TKvPopulation> Staged, const std::function<void()>& Apply);
  // Copies the population into the previous generation, which evaluates every individual not
  // evaluated yet; the component counts as evolving meanwhile (CheckNotEvolving), so that a
  // fitness handler cannot load, evolve, initialise or assign it in the middle of a load.
  void EvaluateLoadedPopulation();
  // Inside a document load, before the loaded individuals are evaluated: a component that is
  // not initialised yet runs Initialize with InitialPopulation 0 on the staged population, so
  // that its initialisation handlers run (their exceptions reach the caller) and evolution then
  // goes on from the loaded individuals instead of new ones. Generation becomes 0 and
  // InitialPopulation stays; individuals a handler added are let go. Nothing on a component
  // that is initialised.
  void InitializeForLoad();
  // Reads and converts the shared settings of Doc as LoadFromXML does, changing nothing:
  // raises what LoadFromXML would raise. Loads that must check a whole document first call it.
  void CheckSettingsDocument(const TIntf<IXMLGeneticDocumentType>& Doc) const;
  // While a form is being read: the population a commit would keep (the one read, or the old
  // one when the form held none); otherwise Population.
  TKvPopulation* GetFormLoadPopulation() const;
  // The description's last section: the termination conditions that are switched on, or the
  // line that says there are none. Describe ends with it.
  void DescribeTermination(TStrings* Strings, const String& TabStr);

  // The body of parallel pair Pair: DoEvolveOneStep(2 * Pair) with the pair's own selection
  // cursor.
  void DoParallelEvolveOneStep(Integer Pair);
  // What the parallel road may do with individuals of ItemClass, the population's class (see
  // TKvPoolCapabilities in KvPoolRoad.h), asked once when a parallel generation (or a parallel
  // evaluation called on its own) starts. Here: the defaults, a block per pair and nothing made
  // or copied on the pool; the genetic algorithm and genetic programming declare theirs.
  virtual TKvPoolCapabilities PoolCapabilities(TKvIndividualClass ItemClass) const;
  // While the first generation of ParallelEvolve initialises the population: the pool road, on
  // which a DoInitialize may share out its work (TKvPoolRoad::ForIndividualBlocks); nil
  // otherwise.
  TKvPoolRoad* InitializationPool() const;
  // The built-in steps this object's class declares it runs unchanged, so that the component
  // may take them from the fitness values it keeps instead of through the virtual calls; the
  // draws and results are the same either way, only the time differs. A declaration holds for
  // one class and is not inherited: the library's classes declare their steps for objects of
  // exactly their class, and a descendant runs every step through its virtual methods until it
  // overrides this to say which steps it keeps. Here: bsFittest, bsWeightedFitness and
  // bsSelection for this class itself.
  virtual TKvBuiltInSteps BuiltInSteps() const;
  // Whether the class declared Step (BuiltInSteps, asked once when the object is made).
  bool KeepsBuiltIn(TKvBuiltInStep Step) const { return FBuiltInSteps.Contains(Step); }
  // Builds the cumulative normalised fitness table of roulette selection from Source.
  void CalculateCumulativeNormalizedFitnesses(TKvPopulation* Source);
  const TGAFitnessArray& GetCumNormFitnesses() const;
  // The elitist ranking (nil until first used).
  TFloatPriorityQueue* GetPriorityQueue() const;
  // The selection cursor of the calling context: the running parallel pair's own, otherwise
  // the component's.
  Integer& SelectionCursor();

  // The form writers and their stored tests of the six float settings.
  void WriteFitnessCutoff(TWriter* Writer);
  void WriteDiversityLimit(TWriter* Writer);
  void WriteElitistPct(TWriter* Writer);
  void WriteCrossoverProbability(TWriter* Writer);
  void WriteInversionProbability(TWriter* Writer);
  void WriteMutationProbability(TWriter* Writer);
  bool IsFitnessCutoffStored() const;
  bool IsDiversityLimitStored() const;
  bool IsElitistPctStored() const;
  bool IsCrossoverProbabilityStored() const;
  bool IsInversionProbabilityStored() const;
  bool IsMutationProbabilityStored() const;

 private:
  bool IsMaximizing() const;
  bool IsWeighted() const;
  // True when selection cannot tell the individuals apart (minimum equals maximum).
  bool AllValuesEqual() const;
  // The number of elitist slots minus one, for a ranking of Count individuals.
  Integer ElitistRange(Integer Count) const;
  void CheckHandlers() const;
  // The selection data describe the population they were built from (KvGeneticSelection.h).
  void InvalidateSelectionData();

  friend class TKvPoolRoad;

  // What the component runs, and where: set for the life of a generation, an initialisation or
  // the evaluation of a loaded population (CheckNotEvolving refuses re-entry meanwhile).
  enum class TRunStep : uint8_t {
    rsGeneration,
    // A generation that is about to call Initialize, which it lets in once.
    rsInitializationDue,
    rsInitialization,
    rsLoad,
  };
  struct TRun {
    // The pool road when the steps run on the thread pool; nil on the caller's thread.
    TKvPoolRoad* Pool = nullptr;
    TRunStep Step = TRunStep::rsGeneration;
  };
  // Claims the component for the calling thread while it lives (FRunner): a thread that finds
  // the component claimed by another raises EGAException Message; the thread that holds the
  // claim (a handler of its own run, a generation that initialises) goes on, to the checks of
  // CheckNotEvolving. Every road that sets FRun takes it first, and so do Evolve(Generations)
  // and ParallelEvolve(Generations) for all their generations.
  class TRunClaim {
   public:
    TRunClaim(TKvCustomGeneticComponent& Component, const char16_t* Message);
    ~TRunClaim();
    TRunClaim(const TRunClaim&) = delete;
    TRunClaim& operator=(const TRunClaim&) = delete;

   private:
    // Set when this claim took the component (not when its thread held it already).
    TKvCustomGeneticComponent* FClaimed = nullptr;
  };

  // The steps of one generation (DoEvolve, DoParallelEvolve).
  // False when there is nothing to evolve (finished, or no individuals); initialises first, on
  // the generation's road.
  bool ReadyToEvolve();
  // The generation's checks (counter, handlers), then DoStartEvolve.
  void StartGeneration();
  // After a generation or the initialisation has closed the population's update: the
  // population's fitness column, when its evaluation completed it, describes it from now on.
  void SealFitnessColumn();
  // DoEvolveOneStep's breeding: the child slots from Index on (two, or the last one alone)
  // bred from Parent1 and Parent2.
  void BreedPair(Integer Index, TKvIndividual* Parent1, TKvIndividual* Parent2);
  // DoParallelEvolveOneStep(Pair) with the pair's selections drawing from Selection (nil: from
  // the current source).
  void EvolvePair(Integer Pair, TRandomGenerator* Selection);
  // EvolvePair for a class with the built-in selection whose pair's parents were drawn ahead:
  // the same breeding, from Parent1 and Parent2.
  void EvolveDrawnPair(Integer Pair, TKvIndividual* Parent1, TKvIndividual* Parent2);
  // Whether the selection method is the built-in tournament over raw fitness with the class's
  // built-in Fittest: the tournaments then read the parents' fitness column.
  bool UsesColumnTournaments() const;
  // The built-in tournament of a class that declares the built-in Fittest, over raw fitness:
  // SelectTournament's draws and outcome without its calls, from the population's fitness
  // column while the column describes the population.
  TKvIndividual* BuiltInTournament(TKvPopulation* Population);
  void InstallSelectionHandler();
  void ClearStatistics();
  // Runs Change as the component's own change of its populations, which CheckPopulationChange
  // lets through. Only steps that call no handler run this way.
  void OwnPopulationChange(const std::function<void()>& Change);
  // SetPreviousGeneration's copy as a step of the component: the previous generation (created
  // when missing) is given Value's number of individuals as the component's own change, then
  // each copies its counterpart, outside that change, so that a fitness handler the copies call
  // cannot change either population.
  void CopyIntoPreviousGeneration(TKvPopulation* Value);
  // Raises EGAException when the generation counter cannot count one more generation.
  void CheckGenerationCounter() const;

  // The settings, in the order the designer shows them; a load keeps them aside as a whole
  // (TLoadBackup).
  struct TSettings {
    TGAFitnessMethod FitnessMethod = TGAFitnessMethod::fmMinimize;
    TGASelectionMethod SelectionMethod = TGASelectionMethod::smRoulette;
    TGAProbability CrossoverProbability = CROSSOVER_PROBABILITY;
    TGAProbability InversionProbability = INVERSION_PROBABILITY;
    TGAProbability MutationProbability = MUTATION_PROBABILITY;
    TGAProbability ElitistPct = DEFAULT_ELITIST_PCT;
    Integer TournamentField = 2;
    Integer InitialPopulation = 100;
    Integer InitialDuplicatesRetries = 10;
    TGAGeneticOperations Operations = {TGAGeneticOperation::goCrossover, TGAGeneticOperation::goMutate,
                                       TGAGeneticOperation::goInvert};
    TKvTerminationSettings Termination;
  };
  // What a load keeps aside (see BeginLoad).
  struct TLoadBackup {
    TLoadKind Kind = TLoadKind::lkForm;
    TSettings Settings;
    Integer Generation = 0;
    bool Initialized = false;
    TKvFitnessStatistics Statistics;
    TKvIndividual* FittestIndividual = nullptr;
    TKvSelectionEvent OnSelection;
    // The populations as they were; the load fills new ones in their place (a form only the
    // population, a document both).
    std::unique_ptr<TKvPopulation> Population;
    std::unique_ptr<TKvPopulation> PreviousGeneration;
    // The new population's notification count when the read began: more means the form held
    // a population.
    Int64 StagedChanges = 0;
  };

  // ---- Settings ----
  TSettings FSettings;
  TKvGeneticLimits FLimits;

  // What the object's class declared (BuiltInSteps), asked by AfterConstruction.
  TKvBuiltInSteps FBuiltInSteps;
  bool FEvaluateWhileBreeding = false;

  // ---- Populations and the state of the run ----
  std::unique_ptr<TKvPopulation> FPopulation;
  std::unique_ptr<TKvPopulation> FPreviousGeneration;
  bool FInitialized = false;
  Integer FGeneration = 0;
  std::atomic<bool> FHalt{false};
  // The running generation, initialisation or load evaluation; nil when the component is idle.
  // Written only by the thread that holds FRunner.
  TRun* FRun = nullptr;
  // The thread that runs the component; none when it is idle. Taken with one atomic exchange
  // (TRunClaim), so that of two threads that enter at once exactly one runs.
  std::atomic<std::thread::id> FRunner{};
  // Set while the component changes its populations itself (OwnPopulationChange), only on the
  // calling thread and never while a parallel loop that calls handlers runs.
  bool FOwnPopulationChange = false;
  // The road of ParallelEvolve.
  std::unique_ptr<TKvPoolRoad> FPoolRoad;
  std::unique_ptr<TLoadBackup> FLoad;

  // ---- Statistics of the last evaluated generation ----
  TKvFitnessStatistics FStatistics;
  TKvIndividual* FFittestIndividual = nullptr;
  // Set when DoCalculateFitnessStatistics has just taken the raw statistics, for the weighted
  // pass that follows it.
  bool FRawStatisticsTaken = false;

  // ---- Selection data (KvGeneticSelection.h) ----
  std::unique_ptr<TKvSelectionState> FSelection;

  // ---- Events ----
  TNotifyEvent FOnEvolve;
  TKvFitnessEvent FOnEvaluateFitness;
  TKvFitnessEvent FOnEvaluateWeightedFitness;
  TKvInitializationEvent FOnInitialization;
  TKvParentChildEvent FOnInitializeChild;
  TKvCrossoverEvent FOnCrossover;
  TKvMutationEvent FOnMutation;
  TKvMutationEvent FOnInversion;
  TKvMutationEvent FOnReproduction;
  TKvSelectionEvent FOnSelection;
};

}  // namespace kv

// The individuals and populations the component works on. Their header needs the component's
// definition (a population's owner is its component) and comes after it; either header may be
// included first.
#include "evolution/core/KvIndividual.h"  // IWYU pragma: export
