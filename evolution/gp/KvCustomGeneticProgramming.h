// The genetic-programming component: the base genetic component turned into tree-based
// genetic programming. It owns an instruction set, is the engine of its instructions, nodes
// and individuals (IKvGeneticProgramEngine<T>), keeps the functions and terminals apart, builds
// random program trees through four node factories, keeps size and depth statistics of the
// population and initialises the population with the full and grow builders. Its crossover
// (KvGPCrossover.cpp), mutation and inversion (KvGPMutation.cpp) and anti-bloat strategies with
// the weighted fitness (KvGPAntiBloat.cpp) work in place on the children's trees.
//
// Thread-safety: one thread at a time changes the component. Under ParallelEvolve the
// operators run on pool threads, each on its own children, reading the parents, instructions
// and settings; the fitness loop follows once every pair is bred, and the program statistics
// are computed under a lock (under the Tarpeian strategies once per generation before that
// loop), so concurrent readers see complete values. With EvaluateWhileBreeding on (off by
// default), each pair's children are evaluated right after they are bred, while other pairs are
// still being bred: the fitness handler must then read nothing but the individual it evaluates
// (the Tarpeian strategies keep the second loop whatever the setting says). The generation of
// ParallelEvolve that initialises the population builds the initial trees on pool threads too
// (the node factory and the instructions' random choices run there, as when breeding); the
// instructions' OnInitialize handlers still run on the caller's thread.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "evolution/gp/KvGPIndividual.h"
#include "evolution/core/KvGeneticBase.h"
#include "evolution/core/KvPoolRoad.h"
#include "evolution/gp/KvGeneticProgramEngine.h"
#include "evolution/gp/KvGPProgramChecks.h"
#include "platform/rtl/Filer.h"

namespace kv {

// The most nodes initialisation builds for one tree. Depth and population size can come from
// a document; a tree past this raises EGPException instead of exhausting memory.
inline constexpr Integer GPMaxInitialTreeNodes = Integer(1) << 22;
// How often the duplicate retries may run out in one initialisation, each time deepening the
// trees by a level, before duplicates are kept: a set that cannot yield another distinct
// program must neither rebuild for ever nor grow its trees without end.
inline constexpr Integer GPMaxDuplicateDepthRaises = 4;

inline constexpr char16_t SInitialTreeTooLarge[] = u"Program tree exceeds the initialisation budget of %d nodes";
inline constexpr char16_t SInitialPopulationTooLarge[] =
    u"Initial programs exceed the limit of %d nodes per population";
// What the tree builders raise (with the two messages above) for a tree past its node budget; a
// handler for EGPException catches it too. A mutation that grows a subtree past the budget
// catches it and leaves the program as it was.
KV_DECLARE_EXCEPTION(EGPTreeTooLarge, EGPException);

// The handler that gives a constant node a new value. The graphs declare a TNodeNotifyEvent of
// their own in kv, so this one lives in kv::geneticprogramming; users name it through
// TFloatNodeNotifyEvent and TVariantNodeNotifyEvent.
namespace geneticprogramming {
template <class T>
using TNodeNotifyEvent = TEvent<void(TObject* Sender, TKvGPNode<T>* Node)>;
}  // namespace geneticprogramming

// Whether Type is one of the library's own genetic-programming components, which keep the
// built-in Fittest (KvGPComponents.cpp).
bool IsLibraryGeneticProgrammingClass(const std::type_info& Type);

template <class T>
class TKvCustomGeneticProgramming : public TKvCustomGeneticComponent, public IKvGeneticProgramEngine<T> {
  KV_CLASS_NAMED(TKvCustomGeneticProgramming, TKvCustomGeneticComponent, u"TKvCustomGeneticProgramming")
  KV_INTERFACES(TKvCustomGeneticComponent, IKvGeneticProgramEngine<T>, IKvGeneticProgramReaderWriter)
 public:
  using TNode = TKvGPNode<T>;
  using TInstruction = TKvGPInstruction<T>;
  using TInstructions = TKvGPInstructions<T>;
  using TIndividual = TKvGPIndividual<T>;
  using TPopulation = TKvGPPopulation<T>;

  explicit TKvCustomGeneticProgramming(TComponent* AOwner);
  // Creates the instruction set through CreateInstructions (the concrete class's override).
  void AfterConstruction() override;
  // Empties the populations while the instructions their trees refer to still exist.
  ~TKvCustomGeneticProgramming() override;

  // ---- Own virtual operations ----
  TInstructions* CreateInstructions(TClass InstructionClass) override;
  // A node that can take any number of children.
  TNode* CreateNode(TInstruction* Item, TNode* aParent) override;
  Integer MaxNodeArity() override { return 2147483647; }
  // A uniformly drawn function / terminal / instruction, inserted into Parent at Index.
  virtual TNode* GetOperationNode(TNode* Parent, Integer Index);
  virtual TNode* GetNode(TNode* Parent, Integer Index);
  // A node on an instruction of Node's kind and arity.
  virtual TNode* GetNode(TNode* Parent, const TNode* Node, Integer Index);
  virtual TNode* GetTerminalNode(TNode* Parent, Integer Index);
  void InstructionUpdate(TInstruction* Item) override;
  void InstructionNotify(TInstruction* Item, TCollectionNotification Action) override;
  void InstructionOperationUpdate(TInstruction* Item) override;
  // Assign, then the instructions' event handlers too; the copied populations stay.
  virtual void AssignAll(TPersistent* Source);
  // The number of distinct programs of up to Level + 1 levels.
  virtual double SearchSpaceSize(Cardinal Level);

  // ---- Crossover (KvGPCrossover.cpp) ----
  using TNodeList = std::vector<TNode*>;
  // Grafts into Child a copy of a subtree of Parent2 whose size or depth (by BloatStrategy) is
  // drawn so that programs do not grow; Parent1 is not used.
  void DoFairCrossover(TKvIndividual* Parent1, TKvIndividual* Parent2, TKvIndividual* Child);
  // The cumulative selection table over List for a target of measure Target: empty when the
  // counts and means give no usable weights (see KvGPCrossover.h). EqualCount is not used.
  TGAFitnessArray CreateSizeFairRoulette(const TNodeList& List, Integer Target, Integer SmallerCount,
                                         Integer EqualCount, Integer LargerCount, double SmallerMean,
                                         double LargerMean) const;
  // The node of Individual's flattened DNA that one draw picks with Table.
  TNode* SelectSizeFairNode(TIndividual* Individual, const TGAFitnessArray& Table) const;

  // ---- Mutation and inversion (KvGPMutation.cpp) ----
  using TKvCustomGeneticComponent::Mutate;
  // Runs the operation of Method on Item; does not flatten (DoMutate does).
  void Mutate(TIndividual* Item, TGPMutationMethod Method);
  // The OnConstantMutation handler changes a constant node drawn uniformly.
  virtual void DoConstantMutation(TIndividual* Item);
  // A drawn subtree is replaced by a newly grown one of at most its depth. This and the
  // replacement mutation, like crossover, leave a program that would get more nodes than
  // BreedingNodeBound as it was.
  virtual void DoSubtreeMutation(TIndividual* Item);
  // Point mutation of the whole tree.
  virtual void DoPointMutation(TIndividual* Item);
  // Each node of Node's subtree, in pre-order, takes a similar instruction with
  // PointMutationProbability (per tree: the walk stops at the first that does). Returns
  // whether the last node tested took one.
  virtual bool DoPointMutation(TIndividual* Item, TNode* Node);
  // A drawn node is replaced by a node of a similar instruction with newly grown children.
  virtual void DoReplacementMutation(TIndividual* Item);
  // A drawn subtree is replaced by a random terminal.
  virtual void DoShrinkMutation(TIndividual* Item);
  // A drawn subtree becomes the whole program.
  virtual void DoHoistMutation(TIndividual* Item);

  // ---- Anti-bloat strategies (KvGPAntiBloat.cpp) ----
  // The reproduction-time strategies applied to Child, whose parent is Parent; Other is not
  // used. Applied tells whether reproduction applied an operator.
  void DoAntiBloating(TKvIndividual* Parent, TKvIndividual* Other, TKvIndividual* Child, bool Applied);
  // Tournament with the lexicographic tie-break under bsLexicographicParsimonyPressure.
  void SelectTournament(TObject* Sender, TKvPopulation* Population, TKvIndividual*& Parent) override;
  using TKvCustomGeneticComponent::EvaluateFitness;
  // The Tarpeian and unfit strategies, then the base's evaluation.
  TGAFitness EvaluateFitness(TKvIndividual* Item, bool Weighted) override;

  // ---- Reader-writer ----
  // A "GeneticProgram" document (KvCustomGeneticProgramming.Documents.cpp).
  void LoadFromFile(const String& FileName) override;
  void LoadFromStream(TStream* Stream) override;
  // Creates the file through SaveToStream, replacing an old one only once written whole.
  void SaveToFile(const String& FileName) override { TKvCustomGeneticComponent::SaveToFile(FileName); }
  // A "GeneticProgram" document, not indented.
  void SaveToStream(TStream* Stream) override;
  using TKvCustomGeneticComponent::LoadFromXML;
  using TKvCustomGeneticComponent::SaveToXML;
  // The shared settings, "Reproduction", then the domain.
  void LoadFromXML(const TIntf<IXMLGeneticProgram>& GPXML) override;
  // A component not initialised yet is initialised first (Initialize with InitialPopulation 0,
  // which runs the instructions' OnInitialize; InitialPopulation and Generation stay). Then
  // instructions, population; the previous generation becomes a copy of the population, which
  // evaluates every program. The domain is read into staging objects (see LoadDomain) and
  // evaluated there: one that fails, or a handler that raises, changes nothing.
  void LoadFromXML(const TIntf<IXMLGPDomainType>& GPXML) override;
  // Merged into a copy of the set first: an element that fails changes nothing.
  void LoadFromXML(const TIntf<IXMLGPInstructions>& GPXML) override;
  void SaveToXML(const TIntf<IXMLGeneticProgram>& GPXML) override;
  void SaveToXML(const TIntf<IXMLGPDomainType>& GPXML) override;
  void SaveToXML(const TIntf<IXMLGPInstructions>& GPXML) override { FInstructions->SaveToXML(GPXML); }

  // The settings, the terminals and functions, the initial and termination conditions as
  // lines appended to Strings (KvCustomGeneticProgramming.Describe.cpp).
  void Describe(TStrings* Strings, const String& TabStr) override;

  // ---- Tree builders ----
  // A tree whose leaves all lie at level Depth (a single terminal for Depth <= 1), inserted
  // into Parent at Index when Parent is given. Returns the root.
  TNode* DoInitializeFull(TNode* Parent, Integer Index, Integer Depth) { return BuildTree(Parent, Index, Depth, false); }
  // A tree of at most Depth levels that stops wherever a terminal is drawn.
  TNode* DoInitializeGrow(TNode* Parent, Integer Index, Integer Depth) { return BuildTree(Parent, Index, Depth, true); }
  // A uniformly drawn instruction of Instruction's kind and arity; EGPException "No nodes
  // found" for an empty set and for an instruction this set has no counterpart of.
  TInstruction* GetSimilarInstruction(const TInstruction* Instruction);

  // ---- Properties ----
  TInstructions* GetInstructions() override { return FInstructions.get(); }
  // Copies Value into the component's own set.
  void SetInstructions(TInstructions* Value) override { FInstructions->Assign(Value); }
  TPopulation* GetPopulation() const { return static_cast<TPopulation*>(TKvCustomGeneticComponent::GetPopulation()); }
  TPopulation* GetPreviousGeneration() const {
    return static_cast<TPopulation*>(TKvCustomGeneticComponent::GetPreviousGeneration());
  }
  TIndividual* GetFittestIndividual() const {
    return static_cast<TIndividual*>(TKvCustomGeneticComponent::GetFittestIndividual());
  }

  TGPInitializationMethod GetInitializationMethod() const { return FInitializationMethod; }
  void SetInitializationMethod(TGPInitializationMethod Value) { FInitializationMethod = Value; }
  Integer GetInitializationDepth() const { return FInitializationDepth; }
  // A negative depth stores 0; above Limits.MaxInitializationDepth raises EGPException.
  void SetInitializationDepth(Integer Value) {
    CheckGPLimit(u"InitializationDepth", Value, GetLimits().MaxInitializationDepth);
    FInitializationDepth = std::max<Integer>(0, Value);
  }
  TGPCrossoverMethod GetCrossoverMethod() const { return FCrossoverMethod; }
  void SetCrossoverMethod(TGPCrossoverMethod Value) { FCrossoverMethod = Value; }
  Integer GetBloatLimit() const { return FBloatLimit; }
  // Below 5 stores 5.
  void SetBloatLimit(Integer Value) { FBloatLimit = std::max<Integer>(5, Value); }
  TGPBloatStrategy GetBloatStrategy() const { return FBloatStrategy; }
  void SetBloatStrategy(TGPBloatStrategy Value) { FBloatStrategy = Value; }
  TGAProbability GetSelectionNonTerminalsProbability() const { return FSelectionNonTerminalsProbability; }
  // The four settings below are stored as they are; NaN or infinity raises EGAException.
  void SetSelectionNonTerminalsProbability(TGAProbability Value) {
    CheckFiniteSetting(u"SelectionNonTerminalsProbability", Value);
    FSelectionNonTerminalsProbability = Value;
  }
  TGPPointMutationMethod GetPointMutationMethod() const { return FPointMutationMethod; }
  void SetPointMutationMethod(TGPPointMutationMethod Value) { FPointMutationMethod = Value; }
  TGAProbability GetPointMutationProbability() const { return FPointMutationProbability; }
  void SetPointMutationProbability(TGAProbability Value) {
    CheckFiniteSetting(u"PointMutationProbability", Value);
    FPointMutationProbability = Value;
  }
  TGAFloat GetParsimonyCoefficient() const { return FParsimonyCoefficient; }
  void SetParsimonyCoefficient(TGAFloat Value) {
    CheckFiniteSetting(u"ParsimonyCoefficient", Value);
    FParsimonyCoefficient = Value;
  }
  TGAFloat GetTarpeianProbability() const { return FTarpeianProbability; }
  void SetTarpeianProbability(TGAFloat Value) {
    CheckFiniteSetting(u"TarpeianProbability", Value);
    FTarpeianProbability = Value;
  }
  const geneticprogramming::TNodeNotifyEvent<T>& GetOnConstantMutation() const { return FOnConstantMutation; }
  void SetOnConstantMutation(geneticprogramming::TNodeNotifyEvent<T> Value) { FOnConstantMutation = std::move(Value); }

  // The weight of one mutation method, 0..255.
  Integer GetMutationWeight(TGPMutationMethod Method) const { return FMutationWeights.Weights[Index(Method)]; }
  // Negative stores 0; above 255 (no one-byte weight) stores 255.
  void SetMutationWeight(TGPMutationMethod Method, Integer Value);
  const TGPMutationMethodWeights& GetMutationWeights() const { return FMutationWeights; }
  void SetMutationWeights(const TGPMutationMethodWeights& Value) {
    FMutationWeights = Value;
    RecalcWeightSum();
  }
  Cardinal GetMutationWeightSum() const { return FMutationWeightSum; }
  Integer GetMutateSubtreeWeight() const { return GetMutationWeight(TGPMutationMethod::mmSubtree); }
  void SetMutateSubtreeWeight(Integer V) { SetMutationWeight(TGPMutationMethod::mmSubtree, V); }
  Integer GetMutateReplacementWeight() const { return GetMutationWeight(TGPMutationMethod::mmReplacement); }
  void SetMutateReplacementWeight(Integer V) { SetMutationWeight(TGPMutationMethod::mmReplacement, V); }
  Integer GetMutateConstantWeight() const { return GetMutationWeight(TGPMutationMethod::mmConstant); }
  void SetMutateConstantWeight(Integer V) { SetMutationWeight(TGPMutationMethod::mmConstant, V); }
  Integer GetMutateShrinkWeight() const { return GetMutationWeight(TGPMutationMethod::mmShrink); }
  void SetMutateShrinkWeight(Integer V) { SetMutationWeight(TGPMutationMethod::mmShrink, V); }
  Integer GetMutateHoistWeight() const { return GetMutationWeight(TGPMutationMethod::mmHoist); }
  void SetMutateHoistWeight(Integer V) { SetMutationWeight(TGPMutationMethod::mmHoist, V); }
  Integer GetMutatePointWeight() const { return GetMutationWeight(TGPMutationMethod::mmPoint); }
  void SetMutatePointWeight(Integer V) { SetMutationWeight(TGPMutationMethod::mmPoint, V); }

  Integer GetFunctionsCount() const { return static_cast<Integer>(FOperations.size()); }
  Integer GetTerminalsCount() const { return static_cast<Integer>(FTerminals.size()); }
  TInstruction* GetFunctions(Integer I) const { return FOperations.at(static_cast<size_t>(I)); }
  TInstruction* GetTerminals(Integer I) const { return FTerminals.at(static_cast<size_t>(I)); }

  // The program statistics of the population, computed at the first read after a change.
  Integer GetMinProgramSize() { return Stats().MinSize; }
  Integer GetMaxProgramSize() { return Stats().MaxSize; }
  Single GetAvgProgramSize() { return Stats().AvgSize; }
  Integer GetMinProgramDepth() { return Stats().MinDepth; }
  Integer GetMaxProgramDepth() { return Stats().MaxDepth; }
  Single GetAvgProgramDepth() { return Stats().AvgDepth; }
  // Forgets the statistics; the next read computes them from the population.
  void ResetProgramStats() {
    std::lock_guard<std::mutex> lock(FStatsLock);
    FStats = TProgramStats{};
  }

  void DefineProperties(TFiler* Filer) override;
  void PopulationNotify(TCollectionItem* Item, TCollectionNotification Action) override;
  void PopulationUpdate(TCollectionItem* Item) override;

 protected:
  // bsFittest for objects of exactly one of the library's genetic-programming components
  // (IsLibraryGeneticProgrammingClass); nothing for a descendant. The weighted fitness is the
  // component's own (the anti-bloat weighting) and is never taken from the raw statistics.
  TKvBuiltInSteps BuiltInSteps() const override;
  std::unique_ptr<TKvPopulation> CreatePopulation(TKvIndividualClass ItemClass) override;
  // Loads (see the base's BeginLoad): the settings of this class are kept aside too. A form's
  // reader fills an empty instruction set while the old one waits aside. When the form held
  // instructions, the new set replaces the old one, and the programs of both populations,
  // built on the old one, go; otherwise the old set (the same objects) stays with its
  // programs.
  void BeginLoad(TLoadKind Kind, std::unique_ptr<TKvPopulation> Staged = nullptr) override;
  void EndLoad(bool Commit) override;
  // The base's settings, then InitializationDepth against Limits.MaxInitializationDepth.
  void CheckLimits(const TKvGeneticLimits& Limits) const override;
  // Copies the settings and instructions of a genetic-programming source, then the base's
  // settings and populations; the copied trees are then bound to this component's own
  // instructions.
  void DoAssign(TPersistent* Source) override;
  // InitializePrograms.
  void DoInitialize() override;
  // Gives every individual a new random program (see the source). Returns the number of
  // trees rebuilt because of duplicates. In the initialisation that a generation of
  // ParallelEvolve runs, the programs are built on the thread pool (InitializeProgramsInParallel).
  virtual Integer InitializePrograms();
  // InitializePrograms on the thread pool, for ParallelEvolve's initialisation (see the source).
  // The same as the serial road: the checks and limits and what they raise, each individual's
  // method and level budget, and the duplicate rule, under which a rise of the budget when the
  // retries run out applies to every later individual; so the programs' sizes and depths
  // follow the same distribution. Not the same: the draws, and so the programs, the duplicates
  // met and where the budget rises. The programs do not depend on the number of threads.
  Integer InitializeProgramsInParallel();
  // The node budget of one initial tree; descendants may raise (or, in tests, lower) it.
  virtual Integer MaxInitialTreeNodes() const { return GPMaxInitialTreeNodes; }
  // Subtree crossover: plain, or size- or depth-fair under those strategies.
  bool DoCrossover(TKvIndividual* Parent1, TKvIndividual* Parent2, TKvIndividual* Child1,
                   TKvIndividual* Child2) override;
  // A second OnMutation veto, then one method drawn by the weights; always flattens.
  bool DoMutate(TKvIndividual* Item) override;
  // Point mutation of the whole tree; returns false.
  bool DoInvert(TKvIndividual* Item) override;
  // The base's reproduction, then DoAntiBloating for each child.
  bool DoReproduce(TKvIndividual* Parent1, TKvIndividual* Parent2, TKvIndividual* Child1) override;
  bool DoReproduce(TKvIndividual* Parent1, TKvIndividual* Parent2, TKvIndividual* Child1,
                   TKvIndividual* Child2) override;
  // The fitness worsened by parsimony pressure (or OnEvaluateWeightedFitness's value).
  TGAFitness DoEvaluateWeightedFitness(TKvIndividual* Item) override;
  // The covariant parsimony coefficient, then the base's statistics.
  void DoCalculateWeightedFitnessStatistics() override;
  void DoStartEvolve() override {
    TKvCustomGeneticComponent::DoStartEvolve();
    ResetProgramStats();
  }
  // A block per pair (programs differ much in cost). Under the Tarpeian strategies, whose
  // evaluation reads the program statistics of the whole bred population, the children are
  // evaluated once every pair is bred, whatever EvaluateWhileBreeding says. Individuals of the
  // component's own class are copied on the pool: every parallel generation copies parents into
  // children there, and the first one copies the population into the previous generation there
  // too (they join their population before they get their tree, so they are not made there).
  TKvPoolCapabilities PoolCapabilities(TKvIndividualClass ItemClass) const override {
    TKvPoolCapabilities capabilities;
    capabilities.EvaluatesWhileBreeding = !UsesProgramStatsInEvaluation();
    capabilities.CopiesIndividuals = ItemClass == TIndividual::StaticClass();
    return capabilities;
  }
  // Under the Tarpeian strategies those statistics come first, on this thread, so the parallel
  // fitness loop only reads them. Otherwise they are left to the first read (under the lock,
  // from the same complete population: the same values), and a generation that nobody asks
  // them of does not walk every tree for them.
  void DoParallelCalculateFitnessStatistics() override {
    ResetProgramStats();
    if (UsesProgramStatsInEvaluation()) Stats();
    TKvCustomGeneticComponent::DoParallelCalculateFitnessStatistics();
  }

 private:
  struct TProgramStats {
    Integer MinSize = 0, MaxSize = 0;
    Single AvgSize = 0;
    Integer MinDepth = 0, MaxDepth = 0;
    Single AvgDepth = 0;
  };
  static size_t Index(TGPMutationMethod M) { return static_cast<size_t>(M); }
  // Whether evaluating a child reads the program statistics of its population.
  bool UsesProgramStatsInEvaluation() const {
    return FBloatStrategy == TGPBloatStrategy::bsTarpeianSize || FBloatStrategy == TGPBloatStrategy::bsTarpeianDepth;
  }
  void RecalcWeightSum() {
    FMutationWeightSum = 0;
    for (uint8_t w : FMutationWeights.Weights) FMutationWeightSum += w;
  }
  TProgramStats Stats();
  void CalculateProgramStats();
  // The instruction set's notifications change nothing while the component is destroyed, or
  // while a copy of the set is staged or let go (FStaging).
  bool Destroying() const { return FDestroying || FStaging; }
  // Whether a change of the instruction set leaves the populations alone: while a form is read
  // (the set is a new one, which no program uses yet) and while a document's instructions are
  // merged into the set (the populations are the document's, bound to the set afterwards).
  bool KeepsPopulations() const { return FKeepPopulations || IsLoading(TLoadKind::lkForm); }
  TNode* Place(TInstruction* Item, TNode* Parent, Integer Index);
  // Limit below 0: the tree limit (MaxInitialTreeNodes and Limits.MaxProgramNodes).
  TNode* BuildTree(TNode* Parent, Integer Index, Integer Depth, bool Grow, Int64 Limit = -1,
                   const char16_t* Message = nullptr, Int64 Reported = -1);
  Int64 MinTreeNodes(Integer Budget, bool Grow) const;
  // InitializePrograms, on the thread pool when Parallel.
  Integer BuildPrograms(bool Parallel);
  // The most nodes crossover and mutation let a program have, so that what is bred loads under
  // the limits: Limits.MaxProgramNodes, and a share of Limits.MaxPopulationNodes that keeps a
  // population of programs of at most this size within it.
  Int64 BreedingNodeBound() const {
    const TKvGeneticLimits& limits = GetLimits();
    const Integer count = std::max<Integer>(TKvCustomGeneticComponent::GetPopulation()->GetCount(), 1);
    return std::min<Int64>(limits.MaxProgramNodes, limits.MaxPopulationNodes / count);
  }
  // Moves the trees of both populations from the instructions of Set to this component's own
  // at the same positions (the sets are copies of each other).
  void RebindTrees(const TInstructions* Set);
  // A copy of the instruction set, events included, made while FStaging is set; the component
  // does not hear of it.
  std::unique_ptr<TInstructions> StagedInstructions();
  // Frees a set made by StagedInstructions while FStaging is set.
  void ReleaseStaged(std::unique_ptr<TInstructions>& Set);
  // The staged instruction set of a domain load (see LoadDomain).
  struct TStagedDomain;
  // Reads and checks a domain, changing nothing but the load's staged population: the
  // instructions merged into a staged copy of the set, every program loaded into the staged
  // population against it and checked (instructions, arities, the individuals and their nodes
  // against the limits).
  void StageDomain(const TIntf<IXMLGPDomainType>& GPXML, TStagedDomain& Staged);
  // The domain's part of a document load (inside LoadStaged, on its empty staged population):
  // initialises a component not initialised yet (InitializeForLoad, the generation kept),
  // stages the domain, evaluates the population into the previous generation, then merges the
  // instructions into the set and binds both populations to it.
  void LoadDomain(const TIntf<IXMLGPDomainType>& GPXML, TStagedDomain& Staged);
  // Takes Item out of List, which holds it once at most; false when it does not. The search
  // starts at the end, where an instruction that has just joined (and now changes its kind) is.
  static bool RemoveFrom(std::vector<TInstruction*>& List, TInstruction* Item) {
    const auto it = std::find(List.rbegin(), List.rend(), Item);
    if (it == List.rend()) return false;
    List.erase(std::next(it).base());
    return true;
  }
  // Takes the instructions gathered in FLeaving out of the lists of functions and terminals, in
  // one pass over each.
  void RemoveLeaving() noexcept;

  std::unique_ptr<TInstructions> FInstructions;
  TGPCrossoverMethod FCrossoverMethod = TGPCrossoverMethod::cmSubtree;
  TGAProbability FSelectionNonTerminalsProbability = NONTERMINALS_SELECTION_PROBABILITY;
  Integer FInitializationDepth = 0;
  TGPInitializationMethod FInitializationMethod = TGPInitializationMethod::imFull;
  std::vector<TInstruction*> FOperations;
  std::vector<TInstruction*> FTerminals;
  // The instructions that left while more of a load's deletions were to come (see
  // TKvGPInstructions::GetDeletionsAhead); still in the lists until the last has left.
  std::vector<TInstruction*> FLeaving;
  TGPMutationMethodWeights FMutationWeights = DefaultMutationWeights;
  Cardinal FMutationWeightSum = 75;
  TGPBloatStrategy FBloatStrategy = TGPBloatStrategy::bsNone;
  Integer FBloatLimit = 10;
  TGPPointMutationMethod FPointMutationMethod = TGPPointMutationMethod::pmmPerNode;
  TGAProbability FPointMutationProbability = INVERSION_PROBABILITY;
  geneticprogramming::TNodeNotifyEvent<T> FOnConstantMutation;
  TGAFloat FParsimonyCoefficient = DEFAULT_PARSIMONY_COEFFICIENT;
  TProgramStats FStats;
  std::mutex FStatsLock;
  TGAFloat FTarpeianProbability = DEFAULT_TARPEIAN_PROBABILITY;
  bool FDestroying = false;
  bool FStaging = false;
  bool FKeepPopulations = false;
  // The settings of this class that a load may change; a load keeps them aside as a whole.
  struct TGPSettings {
    TGPCrossoverMethod CrossoverMethod;
    TGAProbability SelectionNonTerminalsProbability;
    Integer InitializationDepth;
    TGPInitializationMethod InitializationMethod;
    TGPMutationMethodWeights MutationWeights;
    TGPBloatStrategy BloatStrategy;
    Integer BloatLimit;
    TGPPointMutationMethod PointMutationMethod;
    TGAProbability PointMutationProbability;
    TGAFloat ParsimonyCoefficient;
    TGAFloat TarpeianProbability;
  };
  TGPSettings Settings() const;
  void SetSettings(const TGPSettings& Value);
  // What a load keeps aside (see BeginLoad): the settings, and for a form the instruction set.
  struct TLoadInstructions {
    TGPSettings Settings{};
    std::unique_ptr<TInstructions> Parked;  // the set as it was; the reader fills FInstructions
    std::vector<TInstruction*> Operations, Terminals;
    bool Read = false;  // the set heard of a change: the form held instructions
  };
  TLoadInstructions FLoadInstructions;
};

extern template class TKvCustomGeneticProgramming<TGAFloat>;
extern template class TKvCustomGeneticProgramming<Variant>;

}  // namespace kv
