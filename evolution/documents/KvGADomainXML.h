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

#include "evolution/documents/KvDomainXML.h"
#include "platform/xml/XMLBinding.h"
#include "platform/xml/XMLDoc.h"

namespace kv {

// ---- Interfaces ---------------------------------------------------------------------------

// Repeated values of one tag: each item element holds one value (see IXMLValueList).
using IXMLBooleanList = IXMLValueList<bool, TGUID::Parse("{5FA0AA16-2172-4EBB-8A05-854C156F1AA6}")>;
using IXMLIntegerList = IXMLValueList<Integer, TGUID::Parse("{FA4F8D75-4367-4C13-951C-A17CB5DE1F2B}")>;
using IXMLFloatList = IXMLValueList<Single, TGUID::Parse("{76002538-788F-4DD4-8677-54947407B101}")>;
using IXMLString_List = IXMLValueList<String, TGUID::Parse("{8E448990-11CB-4626-890F-2A63018DDE3D}")>;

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
using IXMLBooleanGeneTypeList =
    IXMLItemList<IXMLBooleanGeneType, TGUID::Parse("{5D54F51C-7F75-4C94-9DB9-359BEC10981C}")>;
using IXMLFloatGeneTypeList = IXMLItemList<IXMLFloatGeneType, TGUID::Parse("{00D99796-6222-409E-BA0A-C25CDCA915B5}")>;
using IXMLIntegerGeneTypeList =
    IXMLItemList<IXMLIntegerGeneType, TGUID::Parse("{40321769-9158-412D-887D-FA7B07784722}")>;
using IXMLEnumerationGeneTypeList =
    IXMLItemList<IXMLEnumerationGeneType, TGUID::Parse("{53BE847C-7E3E-4D24-A378-5FC8FE690112}")>;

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

struct IXMLChromosome : virtual IXMLIndividualFields {
  static constexpr TGUID IID = TGUID::Parse("{D153BF76-42B3-4396-BA12-A83DC0BE5769}");
  virtual TIntf<IXMLGenes> Get_Genes() = 0;
};

struct IXMLChromosomes : virtual IXMLItemCollection<IXMLChromosome> {
  static constexpr TGUID IID = TGUID::Parse("{53A7B691-66B1-4226-83C1-0D9793359419}");
  virtual TIntf<IXMLChromosome> Get_Chromosome(Integer Index) = 0;
};

struct IXMLGADomainType : virtual IXMLDomainFields<IXMLChromosome> {
  static constexpr TGUID IID = TGUID::Parse("{9C419A71-D9BF-4F0F-B71E-9D5192F7D8C4}");
  virtual TIntf<IXMLGenoType> Get_GenoType() = 0;
  virtual TIntf<IXMLChromosomes> Get_Chromosomes() = 0;
};

// ---- Value lists --------------------------------------------------------------------------

using TXMLBooleanList = TXMLValueList<IXMLBooleanList, u"TXMLBooleanList">;
using TXMLIntegerList = TXMLValueList<IXMLIntegerList, u"TXMLIntegerList">;
using TXMLFloatList = TXMLValueList<IXMLFloatList, u"TXMLFloatList">;
using TXMLString_List = TXMLValueList<IXMLString_List, u"TXMLString_List">;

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

using TXMLBooleanGeneTypeList = TXMLItemList<IXMLBooleanGeneTypeList, u"TXMLBooleanGeneTypeList">;
using TXMLFloatGeneTypeList = TXMLItemList<IXMLFloatGeneTypeList, u"TXMLFloatGeneTypeList">;
using TXMLIntegerGeneTypeList = TXMLItemList<IXMLIntegerGeneTypeList, u"TXMLIntegerGeneTypeList">;
using TXMLEnumerationGeneTypeList = TXMLItemList<IXMLEnumerationGeneTypeList, u"TXMLEnumerationGeneTypeList">;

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

// "Name", "Fitness" and "Genes".
class TXMLChromosome : public TXMLIndividualNode<IXMLChromosome, IXMLGenes, TXMLGenes, u"Genes"> {
  KV_CLASS(TXMLChromosome, TXMLNode)
  KV_INTERFACES(TXMLNode, IXMLChromosome)
 public:
  TIntf<IXMLGenes> Get_Genes() override { return Body(); }
};

// The "Chromosome" children of its own element.
class TXMLChromosomes : public TXMLItemCollection<IXMLChromosomes> {
  KV_CLASS(TXMLChromosomes, TXMLNodeCollection)
  KV_INTERFACES(TXMLNodeCollection, IXMLChromosomes)
 public:
  // Registers "Chromosome" and makes it the item tag, with IXMLChromosome as item interface.
  void AfterConstruction() override;
  TIntf<IXMLChromosome> Get_Chromosome(Integer Index) override { return ItemAt(Index); }
};

// "GenoType", "FittestIndividual" and "Chromosomes".
class TXMLGADomainType : public TXMLDomainNode<IXMLGADomainType, TXMLGenoType, u"GenoType", TXMLChromosome,
                                               TXMLChromosomes, u"Chromosomes"> {
  KV_CLASS(TXMLGADomainType, TXMLNode)
  KV_INTERFACES(TXMLNode, IXMLGADomainType)
 public:
  TIntf<IXMLGenoType> Get_GenoType() override { return Parts<IXMLGenoType>(); }
  TIntf<IXMLChromosomes> Get_Chromosomes() override { return Population<IXMLChromosomes>(); }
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
