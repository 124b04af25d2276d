// The bit-string genetic algorithm.
//
// - TKvGAGene, TKvGAGenes: typed fields (Boolean, integer, float, enumeration) laid end to end
//   over every chromosome; the genotype of an algorithm.
// - TKvGABits: the chromosome, a TKvEncodedBits with the genetic operators (one-point
//   crossover, inversion, per-bit mutation, randomisation), all working on 64-bit words.
// - TKvGAIndividual, TKvGAPopulation: individuals that own one chromosome each, and their
//   population.
// - TKvCustomGeneticAlgorithm: the base genetic component with a genotype, fixed-length
//   chromosomes, initialisation without duplicates and the crossover-point rules;
//   TKvGeneticAlgorithm publishes its properties.
//
// Steady state: a generation allocates nothing. The two populations swap, and children are
// assigned in place (a chromosome copy is a word copy into storage of the same size).
//
// Threads: parallel evolution runs DoCrossover, Mutate and DoInvert for different individuals
// at once; the operators touch only the chromosome they work on (and read the parents'), and
// draw from the calling thread's random source. Gene readers are const and set no state.
#pragma once

#include <cstdint>
#include <memory>

#include "common/KvEncodedBits.h"
#include "evolution/KvGeneticBase.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/TypInfo.h"

namespace kv {

struct IXMLGenoType;
struct IXMLGenes;
struct IXMLChromosome;
struct IXMLChromosomes;
struct IXMLGeneticAlgorithm;
struct IXMLGADomainType;

class TKvGAGenes;
class TKvGAIndividual;
class TKvGAPopulation;
class TKvCustomGeneticAlgorithm;

// Raised by gene-boundary crossover when its only gene has no bits to step by.
inline constexpr char16_t SGeneBoundaryZeroSize[] =
    u"Gene boundary crossover needs a gene of at least one bit; \"%s\" has size 0";
// Evolve on an algorithm without genes whose chromosomes have no bits, or that crosses over
// at gene boundaries.
inline constexpr char16_t SNoGenesToEvolve[] = u"The genetic algorithm has no genes to evolve";
// A gene size below 0 (from a setter, a document or a form).
inline constexpr char16_t SInvalidGeneSize[] = u"Invalid size %d of gene \"%s\"";
// A float gene larger than the float layout of the bit string allows.
inline constexpr char16_t SFloatGeneTooLong[] =
    u"Float gene \"%s\" holds at most 64 bits besides its sign bit (%d bits)";

// The number of bits needed to write Value in base 2: 0 for 0, 1 for 1, 2 for 2 and 3, ...
Integer BitsRequired(Cardinal Value);

// ---- Genes --------------------------------------------------------------------------------

// One typed field of every chromosome: its place (Offset, Size, kept by the genotype), its
// kind, its value range and its sign handling. Writers clamp numbers into the range; readers
// take the field as the bit string's layouts give it.
class TKvGAGene : public TCollectionItem, public TPublishedProperties {
  KV_CLASS(TKvGAGene, TCollectionItem)
 public:
  explicit TKvGAGene(TCollection* Collection);
  ~TKvGAGene() override;

  // The genotype that holds the gene, or nil.
  TKvGAGenes* GetCollection() const;
  // Name, or the class name when the gene has none.
  String GetDisplayName() const override;
  const TPropList& GetPropList() const override;

  // ---- Properties ----
  const String& GetName() const { return FName; }
  void SetName(const String& Value);
  Integer GetSize() const { return FSize; }
  // Recomputes the natural range; the genotype moves the later genes and may grow GeneSize.
  // Raises EGAException, changing nothing, for a size below 0, for a float gene of more than
  // 64 bits besides its sign bit, and for a size or genotype size above the owning
  // algorithm's Limits.MaxChromosomeBits.
  void SetSize(Integer Value);
  TGeneType GetGeneType() const { return FGeneType; }
  // gtFloat raises EGAException, changing nothing, when Size is too large for a float.
  void SetGeneType(TGeneType Value);
  // The field's first bit, kept by the genotype.
  Integer GetOffset() const { return FOffset; }
  // The enumerated values (created on first use). A change of the list of an enumeration gene
  // sets Size to BitsRequired of the number of values.
  TStrings* GetEnumerations();
  // The list as it is: nil until first used.
  const TStrings* GetEnumerations() const { return FEnumerations.get(); }
  // Copies Value's strings into the gene's own list.
  void SetEnumerations(TStrings* Value);
  bool IsEnumeration() const { return FGeneType == TGeneType::gtEnumeration; }
  double GetMaxValue() const { return FMaxValue; }
  void SetMaxValue(double Value);
  double GetMinValue() const { return FMinValue; }
  void SetMinValue(double Value);
  bool GetPreserveSignBit() const { return FPreserveSignBit; }
  // Recomputes the natural range. Turning it off raises EGAException, changing nothing, for a
  // float gene of 65 bits.
  void SetPreserveSignBit(bool Value);
  // Raises EGAException when the gene's kind, size and sign bit make no field the bit string
  // can hold: a size below 0, or a float gene of more than 64 bits besides its sign bit.
  // While the owning algorithm reads a form the setters leave the float test to the end of
  // the read (the properties come one at a time), which calls this.
  void CheckLayout() const;

  // ---- Values in a chromosome ----
  // Readers: the field [Offset, Offset + Size - 1] of Bits (the gene's Offset, or the one
  // given), signed as the gene's PreserveSignBit says. EBitsError when the field reaches past
  // the end of Bits.
  bool GeneAsBoolean(const TKvEncodedBits* Bits) const { return GeneAsBoolean(Bits, FOffset); }
  bool GeneAsBoolean(const TKvEncodedBits* Bits, Integer Offset) const;
  Integer GeneAsInteger(const TKvEncodedBits* Bits) const { return GeneAsInteger(Bits, FOffset); }
  Integer GeneAsInteger(const TKvEncodedBits* Bits, Integer Offset) const;
  Int64 GeneAsInt64(const TKvEncodedBits* Bits) const { return GeneAsInt64(Bits, FOffset); }
  Int64 GeneAsInt64(const TKvEncodedBits* Bits, Integer Offset) const;
  Single GeneAsFloat(const TKvEncodedBits* Bits) const { return GeneAsFloat(Bits, FOffset); }
  Single GeneAsFloat(const TKvEncodedBits* Bits, Integer Offset) const;
  Double GeneAsDouble(const TKvEncodedBits* Bits) const { return GeneAsDouble(Bits, FOffset); }
  Double GeneAsDouble(const TKvEncodedBits* Bits, Integer Offset) const;
  // The value at the unsigned index the field holds; EGAException "No enumerated value found
  // in chromosome" when there is no such value.
  String GeneAsEnumeration(const TKvEncodedBits* Bits) const { return GeneAsEnumeration(Bits, FOffset); }
  String GeneAsEnumeration(const TKvEncodedBits* Bits, Integer Offset) const;

  // Writers: clamp numbers into MinValue .. MaxValue (a NaN passes), set the bit string's
  // PreserveSignBit to the gene's and write the field (growing Bits when it reaches past the
  // end). They mark no individual.
  void SetGeneAsBoolean(TKvEncodedBits* Bits, bool Value) { SetGeneAsBoolean(Bits, FOffset, Value); }
  void SetGeneAsDouble(TKvEncodedBits* Bits, Double Value) { SetGeneAsDouble(Bits, FOffset, Value); }
  void SetGeneAsEnumeration(TKvEncodedBits* Bits, const String& Value) { SetGeneAsEnumeration(Bits, FOffset, Value); }
  void SetGeneAsFloat(TKvEncodedBits* Bits, Single Value) { SetGeneAsFloat(Bits, FOffset, Value); }
  void SetGeneAsInt64(TKvEncodedBits* Bits, Int64 Value) { SetGeneAsInt64(Bits, FOffset, Value); }
  void SetGeneAsInteger(TKvEncodedBits* Bits, Integer Value) { SetGeneAsInteger(Bits, FOffset, Value); }
  virtual void SetGeneAsBoolean(TKvEncodedBits* Bits, Integer Offset, bool Value);
  virtual void SetGeneAsDouble(TKvEncodedBits* Bits, Integer Offset, Double Value);
  // Looks Value up in the values list (letter case ignored, the first match wins) and writes
  // its index unsigned; EGAException when it is not there.
  virtual void SetGeneAsEnumeration(TKvEncodedBits* Bits, Integer Offset, const String& Value);
  virtual void SetGeneAsFloat(TKvEncodedBits* Bits, Integer Offset, Single Value);
  virtual void SetGeneAsInt64(TKvEncodedBits* Bits, Integer Offset, Int64 Value);
  virtual void SetGeneAsInteger(TKvEncodedBits* Bits, Integer Offset, Integer Value);

  // The gene in the chromosome of individual Index of the owning algorithm's population.
  // Writing marks the individual (Modified). EListError for an index outside the population;
  // EInvalidOperation when the gene belongs to no algorithm.
  bool GetAsBoolean(Integer Index) const;
  void SetAsBoolean(Integer Index, bool Value);
  Integer GetAsInteger(Integer Index) const;
  void SetAsInteger(Integer Index, Integer Value);
  Int64 GetAsInt64(Integer Index) const;
  void SetAsInt64(Integer Index, Int64 Value);
  Single GetAsFloat(Integer Index) const;
  void SetAsFloat(Integer Index, Single Value);
  Double GetAsDouble(Integer Index) const;
  void SetAsDouble(Integer Index, Double Value);
  String GetAsEnumeration(Integer Index) const;
  void SetAsEnumeration(Integer Index, const String& Value);

  // The value as text: "True"/"False", the decimal integer, the float in general format, the
  // enumerated name, or the field's bit text for a gene of unknown kind.
  String AsString(const TKvEncodedBits* Bits) const;
  String AsString(Integer Index) const;

 protected:
  // GeneType, Name, Size, the values of an enumeration gene, then MaxValue, MinValue and
  // PreserveSignBit as they are.
  void DoAssign(TPersistent* Source) override;
  // Recomputes the natural range and tells the genotype.
  virtual void SizeChange();
  // The values list changed.
  virtual void EnumerationsChange(TObject* Sender);

 private:
  friend class TKvGAGenes;
  void RecalcMinMax();
  Integer EnumerationCount() const;
  // CheckLayout for a gene of the given kind, size and sign bit; the float test only when
  // CheckFloat holds.
  void CheckLayout(TGeneType Type, Integer Size, bool PreserveSignBit, bool CheckFloat) const;
  // True while the owning algorithm reads a form.
  bool OwnerLoading() const;
  // The individual at Index of the owning algorithm's population.
  TKvGAIndividual* Individual(Integer Index) const;
  bool IsEnumerationsStored() const { return IsEnumeration(); }

  String FName;
  Integer FSize = 0;
  TGeneType FGeneType = TGeneType::gtUnknown;
  Integer FOffset = 0;
  std::unique_ptr<TStringList> FEnumerations;
  double FMaxValue = 0;
  double FMinValue = 0;
  bool FPreserveSignBit = false;
};

// ---- Chromosomes --------------------------------------------------------------------------

// A chromosome: a bit string that knows its individual and carries the genetic operators.
// Every operator but Clear marks the owner's fitness stale (without announcing a change).
class TKvGABits : public TKvEncodedBits {
  KV_CLASS(TKvGABits, TKvEncodedBits)
 public:
  using TCtorArg = TKvGAIndividual*;

  // Without an owner (Clone makes chromosomes this way).
  TKvGABits() = default;
  explicit TKvGABits(TKvGAIndividual* AOwner) : FOwner(AOwner) {}

  TKvGAIndividual* GetOwner() const { return FOwner; }

  // Keeps Size and clears every bit.
  void Clear();
  // Bits 0 .. CrossBit (inclusive) from Source1, the rest from Source2, each as far as both
  // the source and this chromosome reach; bits past a shorter source keep their values. A
  // CrossBit below 0 takes everything from Source2, one at or past the end everything from
  // Source1. The sources may be this chromosome. Returns this chromosome.
  TKvGABits* CrossOver(const TBits* Source1, const TBits* Source2, Integer CrossBit);
  // The same with CrossBit drawn from 0 .. Source1's Size - 1.
  TKvGABits* CrossOver(const TBits* Source1, const TBits* Source2);
  // Complements the Len + 1 bits from Offset on, stopping at the end. Offset -1 draws a
  // position from 0 .. Size - 1, then Len -1 a length from 0 .. Size - Offset - 1.
  void Invert(Integer Offset, Integer Len);
  // Flips each bit when a uniform draw in [0, 1) is below MutationProbability (one draw per
  // bit). True when any bit flipped.
  bool Mutate(TGAProbability MutationProbability);
  // Sets each bit to a uniform choice of 0 or 1: 1 when its draw in [0, 1) is below one half
  // (one draw per bit, in bit order).
  void Randomize();

  // A hash of Size and the words, for duplicate checks.
  UInt64 Hash() const;
  // The same size and the same bits.
  bool SameBits(const TBits* Other) const;

  String ToString() const override { return TKvEncodedBits::ToString(); }

 protected:
  // A chromosome from a chromosome of this class is a plain word copy.
  void DoAssign(const TBits* Source) override;

 private:
  void Touched() const;
  TKvGAIndividual* FOwner = nullptr;
};

// ---- Individuals and population -----------------------------------------------------------

class TKvGAIndividual : public TKvIndividual, public TPublishedProperties {
  KV_CLASS(TKvGAIndividual, TKvIndividual)
 public:
  explicit TKvGAIndividual(TCollection* Collection);
  ~TKvGAIndividual() override;
  // Makes the chromosome (CreateDNA) before the individual joins its collection, so that the
  // population's notification can size it.
  void AfterConstruction() override;

  TKvGABits* GetBits() const { return FBits.get(); }
  // Copies Value into the chromosome, then Modified.
  void SetBits(const TBits* Value);
  TKvGAPopulation* GetCollection() const;
  const TPropList& GetPropList() const override;

  // The class name, a space and the chromosome's bit text.
  virtual String ToString() const;

  using TKvIndividual::LoadFromXML;
  using TKvIndividual::SaveToXML;
  // The chromosome forms when Node is a chromosome element; nothing otherwise.
  void LoadFromXML(const TIntf<IXMLNode>& Node) override;
  void SaveToXML(const TIntf<IXMLNode>& Node) override;
  virtual void LoadFromXML(const TIntf<IXMLChromosome>& Chromosome);
  virtual void SaveToXML(const TIntf<IXMLChromosome>& Chromosome);

 protected:
  // From another GA individual: the chromosome (size, bits, PreserveSignBit), then the base
  // individual's fitness, mark and name.
  void DoAssign(TPersistent* Source) override;
  virtual std::unique_ptr<TKvGABits> CreateDNA();

 private:
  std::unique_ptr<TKvGABits> FBits;
};

using TKvGAIndividualClass = TClass;

// ---- Event types --------------------------------------------------------------------------

// The algorithm's crossover event: the handler may move CrossoverBit or veto the crossover by
// setting DoMutation to false.
using TKvGACrossoverEvent = TEvent<void(TObject* Sender, TKvGAIndividual* Parent1, TKvGAIndividual* Parent2,
                                        TKvGAIndividual* Child, Integer& CrossoverBit, bool& DoMutation)>;
// The base component's event signatures typed to the algorithm's classes, for applications.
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
  // EArgumentOutOfRangeException below 0, and EGAException above Limits.MaxChromosomeBits or
  // when Population would pass Limits.MaxPopulationBits, changing nothing.
  void SetGeneSize(Integer Value);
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
  // Form loads: the genes, GeneSize and CrossoverMethod are kept aside too; the genes read
  // replace the old ones only when the form held genes. The check covers the float genes and
  // the population's bits.
  void BeginFormLoad() override;
  void CheckFormLoad() override;
  void EndFormLoad(bool Commit) override;

  // The crossover point by CrossoverMethod, OnCrossover, then the one-point crossover of
  // Child1 (and Child2, when given).
  bool DoCrossover(TKvIndividual* Parent1, TKvIndividual* Parent2, TKvIndividual* Child1,
                   TKvIndividual* Child2) override;
  // Random chromosomes for the population (InitializeChromosomes).
  void DoInitialize() override;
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
  // registered as unique.
  Integer InitializeChromosomes();
  // The crossover bit the crossover method draws for chromosomes of Size bits.
  Integer DrawCrossoverBit(Integer Size) const;

 private:
  std::unique_ptr<TKvGAGenes> FGenes;
  Integer FGeneSize = 0;
  TGACrossoverMethod FCrossoverMethod = TGACrossoverMethod::cmGeneBoundary;
  TKvGACrossoverEvent FOnCrossover;

  // What a form load keeps aside (see BeginFormLoad).
  struct TFormLoadGenes {
    std::unique_ptr<TKvGAGenes> Genes;  // the genes as they were; the reader fills FGenes
    Integer GeneSize = 0;
    TGACrossoverMethod CrossoverMethod = TGACrossoverMethod::cmGeneBoundary;
    Int64 StagedChanges = 0;  // FGenes's notification count when the read began
  };
  TFormLoadGenes FFormLoadGenes;
};

// The population of a genetic algorithm: TKvGAIndividual items.
class TKvGAPopulation : public TKvPopulation {
  KV_CLASS(TKvGAPopulation, TKvPopulation)
 public:
  TKvGAPopulation(TPersistent* AOwner, TKvGAIndividualClass ItemClass);

  TKvGAIndividual* Add() { return static_cast<TKvGAIndividual*>(TKvPopulation::Add()); }
  TKvGAIndividual* Insert(Integer Index) { return static_cast<TKvGAIndividual*>(TKvPopulation::Insert(Index)); }
  TKvGAIndividual* FindItemID(Integer ID) const {
    return static_cast<TKvGAIndividual*>(TKvPopulation::FindItemID(ID));
  }
  TKvGAIndividual* GetItem(Integer Index) const { return static_cast<TKvGAIndividual*>(TKvPopulation::GetItem(Index)); }
  void SetItem(Integer Index, TKvGAIndividual* Value) { TKvPopulation::SetItem(Index, Value); }
  // The owning algorithm, or nil when the owner is anything else.
  TKvCustomGeneticAlgorithm* GetOwner() override { return FAlgorithm; }
  TKvCustomGeneticAlgorithm* GetAlgorithm() const { return FAlgorithm; }

  using TKvPopulation::LoadFromXML;
  using TKvPopulation::SaveToXML;
  // The chromosomes forms when Node is a chromosomes element; nothing otherwise.
  void LoadFromXML(const TIntf<IXMLNode>& Node) override;
  void SaveToXML(const TIntf<IXMLNode>& Node) override;
  virtual void LoadFromXML(const TIntf<IXMLChromosomes>& Chromosomes);
  virtual void SaveToXML(const TIntf<IXMLChromosomes>& Chromosomes);

 private:
  TKvCustomGeneticAlgorithm* FAlgorithm;
};

// ---- The genotype -------------------------------------------------------------------------

// The genes of an algorithm, laid end to end in collection order: the first at offset 0, each
// other at the previous gene's Offset + Size.
class TKvGAGenes : public TOwnedCollection {
  KV_CLASS(TKvGAGenes, TOwnedCollection)
 public:
  // ItemClass must be TKvGAGene or a descendant (EInvalidCast otherwise).
  TKvGAGenes(TPersistent* AOwner, TClass ItemClass);

  TKvGAGene* Add() { return static_cast<TKvGAGene*>(TCollection::Add()); }
  TKvGAGene* Insert(Integer Index) { return static_cast<TKvGAGene*>(TCollection::Insert(Index)); }
  TKvGAGene* FindItemID(Integer ID) const { return static_cast<TKvGAGene*>(TCollection::FindItemID(ID)); }
  TKvGAGene* GetItem(Integer Index) const { return static_cast<TKvGAGene*>(TCollection::GetItem(Index)); }
  void SetItem(Integer Index, TKvGAGene* Value) { TCollection::SetItem(Index, Value); }

  // The chromosome length the genes need: the last gene's Offset + Size, 0 without genes.
  Integer GetSize() const;
  // The owning algorithm, or nil when the owner is anything else.
  TKvCustomGeneticAlgorithm* GetOwner() override { return FAlgorithm; }
  TKvCustomGeneticAlgorithm* GetAlgorithm() const { return FAlgorithm; }

  // Gene Index changed its size: the genes after it move, then the owner's GenesSizeChange.
  virtual void SizeChange(Integer Index);
  // The owning algorithm's limits, or the defaults without one.
  const TKvGeneticLimits& GetLimits() const;
  // The genotype element "GenoType" of the domain documents.
  virtual void LoadFromXML(const TIntf<IXMLGenoType>& GenoType);
  virtual void SaveToXML(const TIntf<IXMLGenoType>& GenoType);
  // The decoded gene values of Individual's chromosome into its "Genes" element.
  virtual void SaveToXML(const TIntf<IXMLGenes>& Genes, TKvGAIndividual* Individual);

 protected:
  // The platform's handling, the offsets of all genes, then the owner's GeneNotify.
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override;
  // For the whole collection (nil) the offsets of all genes; then the owner's GeneUpdate.
  void Update(TCollectionItem* Item) override;

 private:
  // Sets the offsets of the genes from First on (from the first gene: all of them).
  void UpdateOffsets(Integer First);

  friend class TKvCustomGeneticAlgorithm;
  TKvCustomGeneticAlgorithm* FAlgorithm;
  // Notifications received so far: a form load tells by it whether the reader filled the genes.
  Int64 FChanges = 0;
};

// ---- The published component --------------------------------------------------------------

// The genetic algorithm with its properties published for the form designer and the filer.
class TKvGeneticAlgorithm : public TKvCustomGeneticAlgorithm, public TPublishedProperties {
  KV_CLASS(TKvGeneticAlgorithm, TKvCustomGeneticAlgorithm)
 public:
  explicit TKvGeneticAlgorithm(TComponent* AOwner) : TKvCustomGeneticAlgorithm(AOwner) {}
  const TPropList& GetPropList() const override;
};

}  // namespace kv
