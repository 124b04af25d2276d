// The genetic-programming component document: the root "GeneticProgram" with the shared
// settings of "GeneticDocument", the reproduction settings of genetic programming and the
// domain.
//
//   "GeneticProgram":   the shared settings children, "Reproduction", "Domain" (a "GPDomain")
//   "Reproduction":     "CrossoverProbability", "InversionProbability", "MutationProbability",
//                       "SelectionMethod" (as the shared reproduction element), then
//                       "CrossoverMethod" (text, absent "cmSubtree"), "InitializationMethod"
//                       (text, absent "imFull"), "InitializationDepth" (Integer),
//                       "MutationWeights", "SelectionNonterminalsProbability" (Single),
//                       "PointMutationMethod" (text, absent "pmmPerNode"),
//                       "PointMutationProbability" (Single)
//   "MutationWeights":  "mmSubtree", "mmReplacement", "mmConstant", "mmShrink", "mmHoist",
//                       "mmPoint" (Integer each)
// The method getters return the text as it stands; they do not test it against the
// enumeration names.
//
// Thread-safety: a document and its nodes are used by one thread at a time.
#pragma once

#include "evolution/documents/KvGPDomainXML.h"
#include "evolution/documents/KvGeneticDocumentXML.h"

namespace kv {

struct IXMLGPReproductionType_MutationWeights : virtual IXMLNode {
  static constexpr TGUID IID = TGUID::Parse("{70C2AA44-AD0C-4E35-B717-5C8A6F904387}");
  virtual Integer Get_MmSubtree() = 0;
  virtual Integer Get_MmReplacement() = 0;
  virtual Integer Get_MmConstant() = 0;
  virtual Integer Get_MmShrink() = 0;
  virtual Integer Get_MmHoist() = 0;
  virtual Integer Get_MmPoint() = 0;
  virtual void Set_MmSubtree(Integer Value) = 0;
  virtual void Set_MmReplacement(Integer Value) = 0;
  virtual void Set_MmConstant(Integer Value) = 0;
  virtual void Set_MmShrink(Integer Value) = 0;
  virtual void Set_MmHoist(Integer Value) = 0;
  virtual void Set_MmPoint(Integer Value) = 0;
};

struct IXMLGPReproductionType : virtual KvGeneticDocumentXML::IXMLReproductionType {
  static constexpr TGUID IID = TGUID::Parse("{CB7DDAC8-70B1-4F5B-BD83-561255EAFF5F}");
  virtual String Get_CrossoverMethod() = 0;
  virtual String Get_InitializationMethod() = 0;
  virtual Integer Get_InitializationDepth() = 0;
  virtual TIntf<IXMLGPReproductionType_MutationWeights> Get_MutationWeights() = 0;
  virtual Single Get_SelectionNonterminalsProbability() = 0;
  virtual String Get_PointMutationMethod() = 0;
  virtual Single Get_PointMutationProbability() = 0;
  virtual void Set_CrossoverMethod(const String& Value) = 0;
  virtual void Set_InitializationMethod(const String& Value) = 0;
  virtual void Set_InitializationDepth(Integer Value) = 0;
  virtual void Set_SelectionNonterminalsProbability(Single Value) = 0;
  virtual void Set_PointMutationMethod(const String& Value) = 0;
  virtual void Set_PointMutationProbability(Single Value) = 0;
};

struct IXMLGeneticProgram : virtual IXMLGeneticDocumentType {
  static constexpr TGUID IID = TGUID::Parse("{E26812F9-2F85-43B4-B365-27B4B92B4E53}");
  virtual TIntf<IXMLGPReproductionType> Get_Reproduction() = 0;
  virtual TIntf<IXMLGPDomainType> Get_Domain() = 0;
};

class TXMLGPReproductionType_MutationWeights : public TXMLNode,
                                               public virtual IXMLGPReproductionType_MutationWeights {
  KV_CLASS(TXMLGPReproductionType_MutationWeights, TXMLNode)
  KV_INTERFACES(TXMLNode, IXMLGPReproductionType_MutationWeights)
 public:
  Integer Get_MmSubtree() override;
  Integer Get_MmReplacement() override;
  Integer Get_MmConstant() override;
  Integer Get_MmShrink() override;
  Integer Get_MmHoist() override;
  Integer Get_MmPoint() override;
  void Set_MmSubtree(Integer Value) override;
  void Set_MmReplacement(Integer Value) override;
  void Set_MmConstant(Integer Value) override;
  void Set_MmShrink(Integer Value) override;
  void Set_MmHoist(Integer Value) override;
  void Set_MmPoint(Integer Value) override;
};

class TXMLGPReproductionType : public KvGeneticDocumentXML::TXMLReproductionType,
                               public virtual IXMLGPReproductionType {
  KV_CLASS(TXMLGPReproductionType, KvGeneticDocumentXML::TXMLReproductionType)
  KV_INTERFACES(KvGeneticDocumentXML::TXMLReproductionType, IXMLGPReproductionType)
 public:
  // Registers "MutationWeights", then the base registers "SelectionMethod".
  void AfterConstruction() override;
  String Get_CrossoverMethod() override;
  String Get_InitializationMethod() override;
  Integer Get_InitializationDepth() override;
  TIntf<IXMLGPReproductionType_MutationWeights> Get_MutationWeights() override;
  Single Get_SelectionNonterminalsProbability() override;
  String Get_PointMutationMethod() override;
  Single Get_PointMutationProbability() override;
  void Set_CrossoverMethod(const String& Value) override;
  void Set_InitializationMethod(const String& Value) override;
  void Set_InitializationDepth(Integer Value) override;
  void Set_SelectionNonterminalsProbability(Single Value) override;
  void Set_PointMutationMethod(const String& Value) override;
  void Set_PointMutationProbability(Single Value) override;
};

class TXMLGeneticProgram : public TXMLGeneticDocumentType, public virtual IXMLGeneticProgram {
  KV_CLASS(TXMLGeneticProgram, TXMLGeneticDocumentType)
  KV_INTERFACES(TXMLGeneticDocumentType, IXMLGeneticProgram)
 public:
  // Registers "Reproduction" and "Domain".
  void AfterConstruction() override;
  TIntf<IXMLGPReproductionType> Get_Reproduction() override;
  TIntf<IXMLGPDomainType> Get_Domain() override;
};

// The document functions of the root "GeneticProgram".
TIntf<IXMLGeneticProgram> GetGeneticProgram(const TIntf<IXMLDocument>& Doc);
TIntf<IXMLGeneticProgram> LoadGeneticProgram(const String& FileName);
TIntf<IXMLGeneticProgram> NewGeneticProgram();

}  // namespace kv
