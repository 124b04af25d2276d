// The documents of a genetic-algorithm domain: the domain "GADomain" (genotype, fittest
// individual, chromosomes), the genotype "GenoType" with its typed gene elements, and the
// chromosome elements with their bits and decoded gene values.
//
//   "GADomain":            "GenoType", "FittestIndividual" (a chromosome), "Chromosomes"
//   "GenoType":            attribute "Size" (Integer); "BooleanGene", "FloatGene",
//                          "IntegerGene", "EnumerationGene", interleaved in gene order
//   gene elements:         "Name" (String), "Size" (Integer); the numeric genes (float,
//                          integer, enumeration) also "MinValue", "MaxValue" (Double) and
//                          "PreserveSignBit" (bool); the enumeration gene also one
//                          "Enumeration" value per enumerated value
//   "Chromosome" and
//   "FittestIndividual":   "Name" (String), "Fitness" (Single), "Genes"
//   "Genes":               "Bits" (text); "BooleanGeneValue", "FloatGeneValue",
//                          "IntegerGeneValue", "EnumerationGeneValue", interleaved in gene order
//   "Chromosomes":         "Chromosome" items
//
// A gene element's kind is told by the interface its node answers for: every gene answers for
// IXMLGeneType, a "FloatGene" also for IXMLNumericGeneType and IXMLFloatGeneType, and so on.
// Any other child of "GenoType" answers for none of them.
//
// Thread-safety: a document and its nodes are used by one thread at a time.
#pragma once

#include "platform/xml/XMLBinding.h"
#include "platform/xml/XMLDoc.h"

namespace kv {

// ---- Interfaces ---------------------------------------------------------------------------

// Repeated values of one tag: each item element holds one value. Items are read with no
// absent test: an item without text reads as its text "" converts.
struct IXMLBooleanList : virtual IXMLNodeCollection {
  static constexpr TGUID IID = TGUID::Parse("{5FA0AA16-2172-4EBB-8A05-854C156F1AA6}");
  virtual TIntf<IXMLNode> Add(bool Value) = 0;
  virtual TIntf<IXMLNode> Insert(Integer Index, bool Value) = 0;
  // The general text-to-Boolean conversion ("true"/"false" in any case, or a number).
  virtual bool Get_Item(Integer Index) = 0;
};

struct IXMLIntegerList : virtual IXMLNodeCollection {
  static constexpr TGUID IID = TGUID::Parse("{FA4F8D75-4367-4C13-951C-A17CB5DE1F2B}");
  virtual TIntf<IXMLNode> Add(Integer Value) = 0;
  virtual TIntf<IXMLNode> Insert(Integer Index, Integer Value) = 0;
  virtual Integer Get_Item(Integer Index) = 0;
};

struct IXMLFloatList : virtual IXMLNodeCollection {
  static constexpr TGUID IID = TGUID::Parse("{76002538-788F-4DD4-8677-54947407B101}");
  virtual TIntf<IXMLNode> Add(Single Value) = 0;
  virtual TIntf<IXMLNode> Insert(Integer Index, Single Value) = 0;
  virtual Single Get_Item(Integer Index) = 0;
};

struct IXMLString_List : virtual IXMLNodeCollection {
  static constexpr TGUID IID = TGUID::Parse("{8E448990-11CB-4626-890F-2A63018DDE3D}");
  virtual TIntf<IXMLNode> Add(const String& Value) = 0;
  virtual TIntf<IXMLNode> Insert(Integer Index, const String& Value) = 0;
  virtual String Get_Item(Integer Index) = 0;
};

struct IXMLGeneType : virtual IXMLNode {
  static constexpr TGUID IID = TGUID::Parse("{8498DC30-5875-4FDB-9B6B-20A58A967661}");
  virtual String Get_Name() = 0;
  virtual Integer Get_Size() = 0;
  virtual void Set_Name(const String& Value) = 0;
  virtual void Set_Size(Integer Value) = 0;
};

struct IXMLBooleanGeneType : virtual IXMLGeneType {
  static constexpr TGUID IID = TGUID::Parse("{65D19911-FA72-4F43-A88C-BB46C62EE8FD}");
};

struct IXMLNumericGeneType : virtual IXMLGeneType {
  static constexpr TGUID IID = TGUID::Parse("{9E1AEB80-B123-4FA2-9EB2-B81FA83DF2EA}");
  virtual Double Get_MinValue() = 0;
  virtual Double Get_MaxValue() = 0;
  virtual bool Get_PreserveSignBit() = 0;
  virtual void Set_MinValue(Double Value) = 0;
  virtual void Set_MaxValue(Double Value) = 0;
  virtual void Set_PreserveSignBit(bool Value) = 0;
};

struct IXMLFloatGeneType : virtual IXMLNumericGeneType {
  static constexpr TGUID IID = TGUID::Parse("{B2BD3F02-28D6-4468-8071-DCA64366EB8D}");
};

struct IXMLIntegerGeneType : virtual IXMLNumericGeneType {
  static constexpr TGUID IID = TGUID::Parse("{0A0EAEAC-A940-4FB4-A57A-B0E897B00FDC}");
};

struct IXMLEnumerationGeneType : virtual IXMLNumericGeneType {
  static constexpr TGUID IID = TGUID::Parse("{E9A6F076-2859-4465-B81A-956C0992D353}");
  // The "Enumeration" values, in the order of the gene's values.
  virtual TIntf<IXMLString_List> Get_Enumeration() = 0;
};

// The genes of one kind among the children of "GenoType", in document order.
struct IXMLBooleanGeneTypeList : virtual IXMLNodeCollection {
  static constexpr TGUID IID = TGUID::Parse("{5D54F51C-7F75-4C94-9DB9-359BEC10981C}");
  virtual TIntf<IXMLBooleanGeneType> Add() = 0;
  virtual TIntf<IXMLBooleanGeneType> Insert(Integer Index) = 0;
  virtual TIntf<IXMLBooleanGeneType> Get_Item(Integer Index) = 0;
};

struct IXMLFloatGeneTypeList : virtual IXMLNodeCollection {
  static constexpr TGUID IID = TGUID::Parse("{00D99796-6222-409E-BA0A-C25CDCA915B5}");
  virtual TIntf<IXMLFloatGeneType> Add() = 0;
  virtual TIntf<IXMLFloatGeneType> Insert(Integer Index) = 0;
  virtual TIntf<IXMLFloatGeneType> Get_Item(Integer Index) = 0;
};

struct IXMLIntegerGeneTypeList : virtual IXMLNodeCollection {
  static constexpr TGUID IID = TGUID::Parse("{40321769-9158-412D-887D-FA7B07784722}");
  virtual TIntf<IXMLIntegerGeneType> Add() = 0;
  virtual TIntf<IXMLIntegerGeneType> Insert(Integer Index) = 0;
  virtual TIntf<IXMLIntegerGeneType> Get_Item(Integer Index) = 0;
};

struct IXMLEnumerationGeneTypeList : virtual IXMLNodeCollection {
  static constexpr TGUID IID = TGUID::Parse("{53BE847C-7E3E-4D24-A378-5FC8FE690112}");
  virtual TIntf<IXMLEnumerationGeneType> Add() = 0;
  virtual TIntf<IXMLEnumerationGeneType> Insert(Integer Index) = 0;
  virtual TIntf<IXMLEnumerationGeneType> Get_Item(Integer Index) = 0;
};

struct IXMLGenoType : virtual IXMLNode {
  static constexpr TGUID IID = TGUID::Parse("{E173B866-8C89-4269-80C6-102193FC41CA}");
  // The attribute "Size": the chromosome size in bits.
  virtual Integer Get_Size() = 0;
  virtual TIntf<IXMLBooleanGeneTypeList> Get_BooleanGene() = 0;
  virtual TIntf<IXMLFloatGeneTypeList> Get_FloatGene() = 0;
  virtual TIntf<IXMLIntegerGeneTypeList> Get_IntegerGene() = 0;
  virtual TIntf<IXMLEnumerationGeneTypeList> Get_EnumerationGene() = 0;
  virtual void Set_Size(Integer Value) = 0;
};

struct IXMLGenes : virtual IXMLNode {
  static constexpr TGUID IID = TGUID::Parse("{8EA2E031-70B1-49F6-9212-8C957530C56D}");
  // The chromosome as bit-string text; "" when absent.
  virtual String Get_Bits() = 0;
  virtual TIntf<IXMLBooleanList> Get_BooleanGeneValue() = 0;
  virtual TIntf<IXMLFloatList> Get_FloatGeneValue() = 0;
  virtual TIntf<IXMLIntegerList> Get_IntegerGeneValue() = 0;
  virtual TIntf<IXMLString_List> Get_EnumerationGeneValue() = 0;
  virtual void Set_Bits(const String& Value) = 0;
};

struct IXMLChromosome : virtual IXMLNode {
  static constexpr TGUID IID = TGUID::Parse("{D153BF76-42B3-4396-BA12-A83DC0BE5769}");
  virtual String Get_Name() = 0;
  virtual Single Get_Fitness() = 0;
  virtual TIntf<IXMLGenes> Get_Genes() = 0;
  virtual void Set_Name(const String& Value) = 0;
  virtual void Set_Fitness(Single Value) = 0;
};

struct IXMLChromosomes : virtual IXMLNodeCollection {
  static constexpr TGUID IID = TGUID::Parse("{53A7B691-66B1-4226-83C1-0D9793359419}");
  virtual TIntf<IXMLChromosome> Get_Chromosome(Integer Index) = 0;
  virtual TIntf<IXMLChromosome> Add() = 0;
  virtual TIntf<IXMLChromosome> Insert(Integer Index) = 0;
};

struct IXMLGADomainType : virtual IXMLNode {
  static constexpr TGUID IID = TGUID::Parse("{9C419A71-D9BF-4F0F-B71E-9D5192F7D8C4}");
  virtual TIntf<IXMLGenoType> Get_GenoType() = 0;
  virtual TIntf<IXMLChromosome> Get_FittestIndividual() = 0;
  virtual TIntf<IXMLChromosomes> Get_Chromosomes() = 0;
};

// ---- Value lists --------------------------------------------------------------------------

class TXMLBooleanList : public TXMLNodeCollection, public virtual IXMLBooleanList {
  KV_CLASS(TXMLBooleanList, TXMLNodeCollection)
  KV_INTERFACES(TXMLNodeCollection, IXMLBooleanList)
 public:
  TIntf<IXMLNode> Add(bool Value) override;
  TIntf<IXMLNode> Insert(Integer Index, bool Value) override;
  bool Get_Item(Integer Index) override;
};

class TXMLIntegerList : public TXMLNodeCollection, public virtual IXMLIntegerList {
  KV_CLASS(TXMLIntegerList, TXMLNodeCollection)
  KV_INTERFACES(TXMLNodeCollection, IXMLIntegerList)
 public:
  TIntf<IXMLNode> Add(Integer Value) override;
  TIntf<IXMLNode> Insert(Integer Index, Integer Value) override;
  Integer Get_Item(Integer Index) override;
};

class TXMLFloatList : public TXMLNodeCollection, public virtual IXMLFloatList {
  KV_CLASS(TXMLFloatList, TXMLNodeCollection)
  KV_INTERFACES(TXMLNodeCollection, IXMLFloatList)
 public:
  TIntf<IXMLNode> Add(Single Value) override;
  TIntf<IXMLNode> Insert(Integer Index, Single Value) override;
  Single Get_Item(Integer Index) override;
};

class TXMLString_List : public TXMLNodeCollection, public virtual IXMLString_List {
  KV_CLASS(TXMLString_List, TXMLNodeCollection)
  KV_INTERFACES(TXMLNodeCollection, IXMLString_List)
 public:
  TIntf<IXMLNode> Add(const String& Value) override;
  TIntf<IXMLNode> Insert(Integer Index, const String& Value) override;
  String Get_Item(Integer Index) override;
};

// ---- Genes --------------------------------------------------------------------------------

class TXMLGeneType : public TXMLNode, public virtual IXMLGeneType {
  KV_CLASS(TXMLGeneType, TXMLNode)
  KV_INTERFACES(TXMLNode, IXMLGeneType)
 public:
  String Get_Name() override;
  Integer Get_Size() override;
  void Set_Name(const String& Value) override;
  void Set_Size(Integer Value) override;
};

class TXMLBooleanGeneType : public TXMLGeneType, public virtual IXMLBooleanGeneType {
  KV_CLASS(TXMLBooleanGeneType, TXMLGeneType)
  KV_INTERFACES(TXMLGeneType, IXMLBooleanGeneType)
};

class TXMLNumericGeneType : public TXMLGeneType, public virtual IXMLNumericGeneType {
  KV_CLASS(TXMLNumericGeneType, TXMLGeneType)
  KV_INTERFACES(TXMLGeneType, IXMLNumericGeneType)
 public:
  Double Get_MinValue() override;
  Double Get_MaxValue() override;
  bool Get_PreserveSignBit() override;
  void Set_MinValue(Double Value) override;
  void Set_MaxValue(Double Value) override;
  void Set_PreserveSignBit(bool Value) override;
};

class TXMLFloatGeneType : public TXMLNumericGeneType, public virtual IXMLFloatGeneType {
  KV_CLASS(TXMLFloatGeneType, TXMLNumericGeneType)
  KV_INTERFACES(TXMLNumericGeneType, IXMLFloatGeneType)
};

class TXMLIntegerGeneType : public TXMLNumericGeneType, public virtual IXMLIntegerGeneType {
  KV_CLASS(TXMLIntegerGeneType, TXMLNumericGeneType)
  KV_INTERFACES(TXMLNumericGeneType, IXMLIntegerGeneType)
};

class TXMLEnumerationGeneType : public TXMLNumericGeneType, public virtual IXMLEnumerationGeneType {
  KV_CLASS(TXMLEnumerationGeneType, TXMLNumericGeneType)
  KV_INTERFACES(TXMLNumericGeneType, IXMLEnumerationGeneType)
 public:
  // Creates the "Enumeration" value list.
  void AfterConstruction() override;
  TIntf<IXMLString_List> Get_Enumeration() override;

 private:
  IXMLString_List* FEnumeration = nullptr;  // owned by this node
};

// ---- Gene lists ---------------------------------------------------------------------------

class TXMLBooleanGeneTypeList : public TXMLNodeCollection, public virtual IXMLBooleanGeneTypeList {
  KV_CLASS(TXMLBooleanGeneTypeList, TXMLNodeCollection)
  KV_INTERFACES(TXMLNodeCollection, IXMLBooleanGeneTypeList)
 public:
  TIntf<IXMLBooleanGeneType> Add() override;
  TIntf<IXMLBooleanGeneType> Insert(Integer Index) override;
  TIntf<IXMLBooleanGeneType> Get_Item(Integer Index) override;
};

class TXMLFloatGeneTypeList : public TXMLNodeCollection, public virtual IXMLFloatGeneTypeList {
  KV_CLASS(TXMLFloatGeneTypeList, TXMLNodeCollection)
  KV_INTERFACES(TXMLNodeCollection, IXMLFloatGeneTypeList)
 public:
  TIntf<IXMLFloatGeneType> Add() override;
  TIntf<IXMLFloatGeneType> Insert(Integer Index) override;
  TIntf<IXMLFloatGeneType> Get_Item(Integer Index) override;
};

class TXMLIntegerGeneTypeList : public TXMLNodeCollection, public virtual IXMLIntegerGeneTypeList {
  KV_CLASS(TXMLIntegerGeneTypeList, TXMLNodeCollection)
  KV_INTERFACES(TXMLNodeCollection, IXMLIntegerGeneTypeList)
 public:
  TIntf<IXMLIntegerGeneType> Add() override;
  TIntf<IXMLIntegerGeneType> Insert(Integer Index) override;
  TIntf<IXMLIntegerGeneType> Get_Item(Integer Index) override;
};

class TXMLEnumerationGeneTypeList : public TXMLNodeCollection, public virtual IXMLEnumerationGeneTypeList {
  KV_CLASS(TXMLEnumerationGeneTypeList, TXMLNodeCollection)
  KV_INTERFACES(TXMLNodeCollection, IXMLEnumerationGeneTypeList)
 public:
  TIntf<IXMLEnumerationGeneType> Add() override;
  TIntf<IXMLEnumerationGeneType> Insert(Integer Index) override;
  TIntf<IXMLEnumerationGeneType> Get_Item(Integer Index) override;
};

// ---- Genotype, chromosomes and domain -----------------------------------------------------

class TXMLGenoType : public TXMLNode, public virtual IXMLGenoType {
  KV_CLASS(TXMLGenoType, TXMLNode)
  KV_INTERFACES(TXMLNode, IXMLGenoType)
 public:
  // Registers the four gene tags and creates a list over each.
  void AfterConstruction() override;
  Integer Get_Size() override;
  TIntf<IXMLBooleanGeneTypeList> Get_BooleanGene() override;
  TIntf<IXMLFloatGeneTypeList> Get_FloatGene() override;
  TIntf<IXMLIntegerGeneTypeList> Get_IntegerGene() override;
  TIntf<IXMLEnumerationGeneTypeList> Get_EnumerationGene() override;
  void Set_Size(Integer Value) override;

 private:
  // Owned by this node.
  IXMLBooleanGeneTypeList* FBooleanGene = nullptr;
  IXMLFloatGeneTypeList* FFloatGene = nullptr;
  IXMLIntegerGeneTypeList* FIntegerGene = nullptr;
  IXMLEnumerationGeneTypeList* FEnumerationGene = nullptr;
};

class TXMLGenes : public TXMLNode, public virtual IXMLGenes {
  KV_CLASS(TXMLGenes, TXMLNode)
  KV_INTERFACES(TXMLNode, IXMLGenes)
 public:
  // Creates the four value lists.
  void AfterConstruction() override;
  String Get_Bits() override;
  TIntf<IXMLBooleanList> Get_BooleanGeneValue() override;
  TIntf<IXMLFloatList> Get_FloatGeneValue() override;
  TIntf<IXMLIntegerList> Get_IntegerGeneValue() override;
  TIntf<IXMLString_List> Get_EnumerationGeneValue() override;
  void Set_Bits(const String& Value) override;

 private:
  // Owned by this node.
  IXMLBooleanList* FBooleanGeneValue = nullptr;
  IXMLFloatList* FFloatGeneValue = nullptr;
  IXMLIntegerList* FIntegerGeneValue = nullptr;
  IXMLString_List* FEnumerationGeneValue = nullptr;
};

class TXMLChromosome : public TXMLNode, public virtual IXMLChromosome {
  KV_CLASS(TXMLChromosome, TXMLNode)
  KV_INTERFACES(TXMLNode, IXMLChromosome)
 public:
  // Registers "Genes".
  void AfterConstruction() override;
  String Get_Name() override;
  Single Get_Fitness() override;
  TIntf<IXMLGenes> Get_Genes() override;
  void Set_Name(const String& Value) override;
  void Set_Fitness(Single Value) override;
};

// The "Chromosome" children of its own element.
class TXMLChromosomes : public TXMLNodeCollection, public virtual IXMLChromosomes {
  KV_CLASS(TXMLChromosomes, TXMLNodeCollection)
  KV_INTERFACES(TXMLNodeCollection, IXMLChromosomes)
 public:
  // Registers "Chromosome" and makes it the item tag, with IXMLChromosome as item interface.
  void AfterConstruction() override;
  TIntf<IXMLChromosome> Get_Chromosome(Integer Index) override;
  TIntf<IXMLChromosome> Add() override;
  TIntf<IXMLChromosome> Insert(Integer Index) override;
};

class TXMLGADomainType : public TXMLNode, public virtual IXMLGADomainType {
  KV_CLASS(TXMLGADomainType, TXMLNode)
  KV_INTERFACES(TXMLNode, IXMLGADomainType)
 public:
  // Registers "GenoType", "FittestIndividual" and "Chromosomes".
  void AfterConstruction() override;
  TIntf<IXMLGenoType> Get_GenoType() override;
  TIntf<IXMLChromosome> Get_FittestIndividual() override;
  TIntf<IXMLChromosomes> Get_Chromosomes() override;
};

// ---- Document functions -------------------------------------------------------------------

// The root "GADomain".
TIntf<IXMLGADomainType> GetGADomain(const TIntf<IXMLDocument>& Doc);
TIntf<IXMLGADomainType> LoadGADomain(const String& FileName);
TIntf<IXMLGADomainType> NewGADomain();
// The root "GenoType".
TIntf<IXMLGenoType> GetGenoType(const TIntf<IXMLDocument>& Doc);
TIntf<IXMLGenoType> LoadGenoType(const String& FileName);
TIntf<IXMLGenoType> NewGenoType();
// The root "Chromosomes".
TIntf<IXMLChromosomes> GetChromosomes(const TIntf<IXMLDocument>& Doc);
TIntf<IXMLChromosomes> LoadChromosomes(const String& FileName);
TIntf<IXMLChromosomes> NewChromosomes();

}  // namespace kv
