// The genotype of the genetic algorithm: typed fields (Boolean, integer, float, enumeration)
// laid end to end over every chromosome.
//
// Thread-safety: one thread at a time changes a gene or the genotype. The gene readers are
// const and set no state: any number of threads may decode chromosomes while nobody changes
// the genes.
#pragma once

#include <memory>

#include "common/values/KvEncodedBits.h"
#include "evolution/core/KvGAConsts.h"
#include "evolution/ga/KvGeneticAlgorithm.h"
#include "platform/rtl/Collections.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/TypInfo.h"

namespace kv {

struct IXMLGenoType;
struct IXMLGenes;
struct TGenotypeSpec;

// A gene size below 0 (from a setter, a document or a form).
inline constexpr char16_t SInvalidGeneSize[] = u"Invalid size %d of gene \"%s\"";
// A float gene larger than the float layout of the bit string allows.
inline constexpr char16_t SFloatGeneTooLong[] =
    u"Float gene \"%s\" holds at most 64 bits besides its sign bit (%d bits)";

// The number of bits needed to write Value in base 2: 0 for 0, 1 for 1, 2 for 2 and 3, ...
Integer BitsRequired(Cardinal Value);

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
  // 64 bits besides its sign bit, for a size or genotype size above the owning algorithm's
  // Limits.MaxChromosomeBits, and while the algorithm evolves (TKvGAGenes::CheckChange).
  void SetSize(Integer Value);
  TGeneType GetGeneType() const { return FGeneType; }
  // gtFloat raises EGAException, changing nothing, when Size is too large for a float.
  void SetGeneType(TGeneType Value);
  // The field's first bit, kept by the genotype.
  Integer GetOffset() const { return FOffset; }
  // The enumerated values (created on first use). A change of the list of an enumeration gene
  // sets Size to BitsRequired of the number of values and the range to 0 .. count - 1.
  TStrings* GetEnumerations();
  // The list as it is: nil until first used.
  const TStrings* GetEnumerations() const { return FEnumerations.get(); }
  // Copies Value's strings into the gene's own list.
  void SetEnumerations(TStrings* Value);
  bool IsEnumeration() const { return FGeneType == TGeneType::gtEnumeration; }
  double GetMaxValue() const { return FMaxValue; }
  // The bounds of a numeric gene's values. NaN or infinity raises EGAException, changing
  // nothing: a document could not hold it.
  // Each setter may move the other bound, so the order matters: set MaxValue first, then
  // MinValue, as documents and forms do. That order stores any pair with MinValue <= MaxValue
  // and MaxValue - MinValue <= 2^Size - 1 as given; the other order may not (on a signed 16-bit
  // gene, MinValue -5 then MaxValue 5 gives -65531 .. 5, because setting MaxValue keeps the
  // span 2^Size when the range is narrower than twice that).
  // The range bounds what the writers store (SetGeneAs...: a value outside is clamped into
  // it). The readers return whatever the bits hold: after crossover and mutation a numeric
  // gene may read outside the range, up to what its size holds.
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
  // in chromosome for gene ..." (with the gene's name, the index and the number of values) when
  // there is no such value. The field has BitsRequired(count) bits, which always hold indices
  // past the last value (3 values: 2 bits, and index 3 names none; 4 values: 3 bits, and 4 to 7
  // name none), so random and bred chromosomes hold them: a fitness handler tests
  // GeneAsInteger(Bits) < the count first, or catches the exception.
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
  // its index unsigned; EGAException ""<Value>" is not a valid enumerated value of gene ..."
  // when it is not there.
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
  // PreserveSignBit as they are; refused while the algorithm evolves.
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

// The genes of an algorithm, laid end to end in collection order: the first at offset 0, each
// other at the previous gene's Offset + Size.
class TKvGAGenes : public TOwnedCollection {
  KV_CLASS(TKvGAGenes, TOwnedCollection)
 public:
  // ItemClass must be TKvGAGene or a descendant (EInvalidCast otherwise).
  TKvGAGenes(TPersistent* AOwner, TClass ItemClass);

  TKvGAGene* Add() { return static_cast<TKvGAGene*>(TCollection::Add()); }
  TKvGAGene* Insert(Integer Index) { return static_cast<TKvGAGene*>(TCollection::Insert(Index)); }
  // Raises EGAException SGenesWhileEvolving while the owning algorithm runs a generation
  // (OnEvolve included) or initialises: the chromosomes of the running generation are laid
  // out by the genes. Nothing without an algorithm.
  void CheckChange() const;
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
  // Every change of membership or order (Add, Insert, Delete, Clear, Move, Exchange, Assign,
  // a read, a gene's SetCollection or SetIndex), also through a plain TCollection: refused by
  // CheckChange, changing nothing, while the owning algorithm evolves.
  void ItemsChanging() override { CheckChange(); }
  // For the whole collection (nil) the offsets of all genes; then the owner's GeneUpdate.
  void Update(TCollectionItem* Item) override;

 private:
  // Sets the offsets of the genes from First on (from the first gene: all of them).
  void UpdateOffsets(Integer First);
  // Replaces the genes by those of Spec, a genotype element read and checked whole.
  void LoadFromSpec(const TGenotypeSpec& Spec);

  friend class TKvCustomGeneticAlgorithm;
  TKvCustomGeneticAlgorithm* FAlgorithm;
  // Notifications received so far: a form load tells by it whether the reader filled the genes.
  Int64 FChanges = 0;
};

}  // namespace kv
