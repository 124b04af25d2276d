// The bit-string genetic algorithm: TKvCustomGeneticAlgorithm, the base genetic component with
// a genotype, fixed-length chromosomes, initialisation without duplicates and the
// crossover-point rules; TKvGeneticAlgorithm publishes its properties. Its parts have units of
// their own, and this header brings them all:
// - KvGAGenes.h: TKvGAGene, TKvGAGenes, typed fields laid end to end over every chromosome;
// - KvGABits.h: TKvGABits, the chromosome with the genetic operators on 64-bit words;
// - KvGAIndividual.h: TKvGAIndividual, TKvGAPopulation, individuals that own one chromosome
//   each, and their population.
//
// Steady state: a generation allocates nothing. The two populations swap, and children are
// assigned in place (a chromosome copy is a word copy into storage of the same size).
//
// Thread-safety: one thread at a time uses an algorithm. Parallel evolution runs DoCrossover,
// Mutate and DoInvert for different individuals at once; the operators touch only the
// chromosome they work on (and read the parents'), and draw from the calling thread's random
// source. The fitness handler runs on pool threads too: with EvaluateWhileBreeding off (the
// default) every child of a generation is bred before the first is evaluated, so the handler
// may read the population (fitness sharing, novelty); with it on, other pairs are bred while a
// child is evaluated, and the handler must read nothing but the individual it evaluates. Gene
// readers are const and set no state.
#pragma once

#include <cstdint>
#include <memory>

#include "evolution/ga/KvGABits.h"
#include "evolution/core/KvGeneticBase.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/TypInfo.h"

namespace kv {

struct IXMLGenoType;
struct IXMLGenes;
struct IXMLChromosome;
struct IXMLChromosomes;
struct IXMLGeneticAlgorithm;
struct IXMLGADomainType;
struct TGADomainSpec;

class TKvGAGene;
class TKvGAGenes;
class TKvGAIndividual;
class TKvGAPopulation;
class TKvCustomGeneticAlgorithm;
class TRandomSource;

using TKvGAIndividualClass = TClass;

// Raised by gene-boundary crossover when its only gene has no bits to step by.
inline constexpr char16_t SGeneBoundaryZeroSize[] =
    u"Gene boundary crossover needs a gene of at least one bit; \"%s\" has size 0";
// Evolve on an algorithm without genes whose chromosomes have no bits, or that crosses over
// at gene boundaries.
inline constexpr char16_t SNoGenesToEvolve[] = u"The genetic algorithm has no genes to evolve";

// ---- Event types --------------------------------------------------------------------------

// The algorithm's crossover event: the handler may move CrossoverBit or veto the crossover by
// setting DoMutation to false.
using TKvGACrossoverEvent = TEvent<void(TObject* Sender, TKvGAIndividual* Parent1, TKvGAIndividual* Parent2,
                                        TKvGAIndividual* Child, Integer& CrossoverBit, bool& DoMutation)>;
// The base component's event signatures with the algorithm's classes in place of the base
// ones. The component's setters take the base signatures (TKvFitnessEvent and the others in
// KvGeneticBase.h): their handlers receive the algorithm's individuals as TKvIndividual*, and
// cast them with static_cast<TKvGAIndividual*>(Item).
using TKvGAFitnessEvent = TEvent<void(TObject* Sender, TKvGAIndividual* Item, TGAFitness& Fitness)>;
using TKvGAIndividualEvent = TEvent<void(TObject* Sender, TKvGAIndividual* Item)>;
using TKvGAParentChildEvent =
    TEvent<void(TObject* Sender, TKvGAIndividual* Parent1, TKvGAIndividual* Parent2, TKvGAIndividual* Child)>;
using TKvGAMutationEvent = TEvent<void(TObject* Sender, TKvGAIndividual* Item, bool& DoMutation)>;
using TKvGASelectionEvent =
    TEvent<void(TObject* Sender, TKvGAPopulation* Population, TKvGAIndividual*& Parent)>;
using TKvGeneEvent = TEvent<void(TObject* Sender, TKvGAGene* Gene)>;

// ---- The algorithm ------------------------------------------------------------------------

class TKvCustomGeneticAlgorithm : public TKvCustomGeneticComponent {
  KV_CLASS(TKvCustomGeneticAlgorithm, TKvCustomGeneticComponent)
 public:
  explicit TKvCustomGeneticAlgorithm(TComponent* AOwner);
  // Frees the genes, then the base component's objects.
  ~TKvCustomGeneticAlgorithm() override;
  // The base construction (the population, through CreatePopulation), then the genes
  // (CreateGenes).
  void AfterConstruction() override;

  // The base handling; an added individual gets a chromosome of GeneSize bits. While a form
  // is read, an individual past Limits.MaxPopulation or Limits.MaxPopulationBits raises
  // EGAException before its chromosome is made.
  void PopulationNotify(TCollectionItem* Item, TCollectionNotification Action) override;
  // Raises EGAException (before anything is made) when InitialPopulation individuals of
  // GeneSize bits pass Limits.MaxPopulationBits, then the base initialisation.
  void Initialize() override;
  // Raises EGAException SPopulationBitsExceeded when Count chromosomes of Size bits pass
  // Limits.MaxPopulationBits.
  void CheckPopulationBits(Integer Count, Integer Size) const;
  // The same against Limits.
  static void CheckPopulationBits(Integer Count, Integer Size, const TKvGeneticLimits& Limits);
  // Told by the genotype of every added or removed gene and of every update; nothing here.
  virtual void GeneNotify(TKvGAGene* Gene, TCollectionNotification Action);
  virtual void GeneUpdate(TKvGAGene* Gene);
  // A gene's size changed: GeneSize grows to the genes' Size when it is smaller.
  virtual void GenesSizeChange();

  using TKvCustomGeneticComponent::LoadFromXML;
  using TKvCustomGeneticComponent::SaveToXML;
  // The component document "GeneticAlgorithm" and the domain "GADomain". A load reads and
  // checks the whole document (conversions, gene elements, sizes against Limits, bit texts)
  // before it changes anything: a document that fails leaves settings, genes (the same gene
  // objects) and population as they were.
  virtual void LoadFromXML(const TIntf<IXMLGeneticAlgorithm>& Doc);
  virtual void LoadFromXML(const TIntf<IXMLGADomainType>& Domain);
  virtual void SaveToXML(const TIntf<IXMLGeneticAlgorithm>& Doc);
  virtual void SaveToXML(const TIntf<IXMLGADomainType>& Domain);
  // Reads and checks a domain as its load would (genotype, sizes against Limits, the
  // chromosomes and their bit texts), changing nothing; raises what the load would raise.
  void CheckDomain(const TIntf<IXMLGADomainType>& Domain) const;
  void LoadFromFile(const String& FileName) override;
  void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream) override;

  // No probability draw: OnMutation may veto, then DoMutate (the chromosome's own per-bit
  // draws).
  bool Mutate(TKvIndividual* Item) override;

  // ---- Properties ----
  TKvGAGenes* GetGenes() const { return FGenes.get(); }
  // Copies Value's genes.
  void SetGenes(TKvGAGenes* Value);
  Integer GetGeneSize() const { return FGeneSize; }
  // Resizes every chromosome of Population (not of PreviousGeneration) and marks it. Raises
  // EArgumentOutOfRangeException below 0, and EGAException above Limits.MaxChromosomeBits,
  // when Population would pass Limits.MaxPopulationBits or while the algorithm evolves
  // (SGenesWhileEvolving), changing nothing.
  void SetGeneSize(Integer Value);
  // Whether a form holds GeneSize: when it is not 0, and when it is 0 below genes with bits
  // (a read would otherwise grow it to the genes' Size).
  bool IsGeneSizeStored() const;
  TGACrossoverMethod GetCrossoverMethod() const { return FCrossoverMethod; }
  void SetCrossoverMethod(TGACrossoverMethod Value) { FCrossoverMethod = Value; }
  const TKvGACrossoverEvent& GetOnCrossover() const { return FOnCrossover; }
  void SetOnCrossover(TKvGACrossoverEvent Value) { FOnCrossover = std::move(Value); }

  TKvGAPopulation* GetPopulation() const;
  void SetPopulation(TKvGAPopulation* Value);
  TKvGAPopulation* GetPreviousGeneration() const;
  void SetPreviousGeneration(TKvGAPopulation* Value);
  TKvGAIndividual* GetFittestIndividual() const;

 protected:
  // A TKvGAPopulation of TKvGAIndividual, whatever ItemClass says.
  std::unique_ptr<TKvPopulation> CreatePopulation(TKvIndividualClass ItemClass) override;
  virtual std::unique_ptr<TKvGAGenes> CreateGenes(TClass GeneClass);
  // From another genetic algorithm: GeneSize (no chromosome is resized), CrossoverMethod and
  // the genes; then the base component's settings and populations.
  void DoAssign(TPersistent* Source) override;
  // Loads (see the base's BeginLoad): the genes, GeneSize and CrossoverMethod are kept aside
  // too, the genes as the same objects; the genes read replace the old ones only when the form
  // held genes (a document always does). The check covers the float genes and the
  // population's bits.
  void BeginLoad(TLoadKind Kind, std::unique_ptr<TKvPopulation> Staged = nullptr) override;
  void CheckLoad() override;
  void EndLoad(bool Commit) override;
  // The base's settings, then GeneSize against Limits.MaxChromosomeBits and the population's
  // chromosomes against Limits.MaxPopulationBits.
  void CheckLimits(const TKvGeneticLimits& Limits) const override;

  // The crossover point by CrossoverMethod, OnCrossover, then the one-point crossover of
  // Child1 (and Child2, when given).
  bool DoCrossover(TKvIndividual* Parent1, TKvIndividual* Parent2, TKvIndividual* Child1,
                   TKvIndividual* Child2) override;
  // The base reproduction. When nothing can see a child between its copy of the first parent
  // and the crossover (the class declares bsReproduction, no OnInitializeChild or OnCrossover
  // handler, GA individuals of their own class,
  // parents with a cached fitness, the children's population inside an update), each child is
  // written from both parents at once instead: the same draws, handlers and result.
  bool DoReproduce(TKvIndividual* Parent1, TKvIndividual* Parent2, TKvIndividual* Child1) override;
  bool DoReproduce(TKvIndividual* Parent1, TKvIndividual* Parent2, TKvIndividual* Child1,
                   TKvIndividual* Child2) override;
  // All three built-in steps (bsFittest, bsWeightedFitness, bsReproduction) for objects of
  // exactly TKvCustomGeneticAlgorithm or TKvGeneticAlgorithm; nothing for a descendant.
  TKvBuiltInSteps BuiltInSteps() const override;
  // Random chromosomes for the population (InitializeChromosomes).
  void DoInitialize() override;
  // Blocks of 8 pairs: a pair of chromosomes is cheap to breed, and a generator's seeding (its
  // bulk streams included) would weigh on each pair. For TKvGAIndividual itself, whose making
  // and chromosome sizing touch nothing else, the individuals are made on the pool with their
  // chromosome sized to GeneSize (as joining the population would) and copied there; a block
  // asks for the lines of the individuals, their chromosome objects and the chromosomes' first
  // words, which lie one after the other.
  TKvPoolCapabilities PoolCapabilities(TKvIndividualClass ItemClass) const override;
  // Refuses a generation that has nothing to work on (SNoGenesToEvolve), then swaps the
  // generations.
  void DoStartEvolve() override;
  // The chromosome's Invert(-1, -1); true.
  bool DoInvert(TKvIndividual* Item) override;
  // The chromosome's Mutate(MutationProbability).
  bool DoMutate(TKvIndividual* Item) override;

  // Randomises every chromosome of Population. With InitialDuplicatesRetries above 0 a
  // chromosome equal to one registered before is randomised again, taking one from a budget
  // of InitialDuplicatesRetries retries shared by the whole population; once the budget is
  // spent the rest are randomised once without a check. Returns the number of chromosomes
  // registered as unique. While the first parallel generation initialises a population of
  // this class's own individuals, the chromosomes are first randomised on the pool (each block
  // of pairs under its own generator), then checked in index order on the calling thread, a
  // duplicate randomised again from the caller's generator.
  Integer InitializeChromosomes();
  // The crossover bit the crossover method draws for chromosomes of Size bits.
  Integer DrawCrossoverBit(Integer Size) const;
  // The same with the draws taken from Random (the calling thread's current source).
  Integer DrawCrossoverBit(Integer Size, TRandomSource& Random) const;

 private:
  // The direct road of DoReproduce when it applies (Child2 may be nil); false otherwise,
  // having done nothing.
  bool BreedDirectly(TKvIndividual* Parent1, TKvIndividual* Parent2, TKvIndividual* Child1, TKvIndividual* Child2,
                     bool& Result);
  // Sets a domain that ReadDomain accepted into the staging objects of a document load.
  void ApplyDomain(const TGADomainSpec& Domain);

  std::unique_ptr<TKvGAGenes> FGenes;
  Integer FGeneSize = 0;
  TGACrossoverMethod FCrossoverMethod = TGACrossoverMethod::cmGeneBoundary;
  TKvGACrossoverEvent FOnCrossover;

  // What a load keeps aside (see BeginLoad).
  struct TLoadGenes {
    std::unique_ptr<TKvGAGenes> Parked;  // the genes as they were; the load fills FGenes
    Integer GeneSize = 0;
    TGACrossoverMethod CrossoverMethod = TGACrossoverMethod::cmGeneBoundary;
    Int64 StagedChanges = 0;  // FGenes's notification count when the read began
  };
  TLoadGenes FLoadGenes;
};

// ---- The published component --------------------------------------------------------------

// The genetic algorithm with its properties published for the form designer and the filer.
class TKvGeneticAlgorithm : public TKvCustomGeneticAlgorithm, public TPublishedProperties {
  KV_CLASS(TKvGeneticAlgorithm, TKvCustomGeneticAlgorithm)
 public:
  // Out of line: the published properties' vtable pointer lies beside the interface's, and
  // an inline constructor would set both in the user's code after the base constructor (see
  // TGCustomHashtable in common/containers/GHashTable.h for what g++ makes of that).
  explicit TKvGeneticAlgorithm(TComponent* AOwner);
  ~TKvGeneticAlgorithm() override;
  const TPropList& GetPropList() const override;
};

}  // namespace kv

// The genes, individuals and population of the algorithm. Their headers need the algorithm's
// definition (their owner is the algorithm) and come after it; any of them may be included
// first.
#include "evolution/ga/KvGAGenes.h"       // IWYU pragma: export
#include "evolution/ga/KvGAIndividual.h"  // IWYU pragma: export
