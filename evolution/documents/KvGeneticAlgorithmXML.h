// The genetic-algorithm component document: the root "GeneticAlgorithm" holds the shared
// settings of "GeneticDocument", then "Reproduction" and "Domain".
//
//   "Reproduction":     "CrossoverMethod" (String, "cmGeneBoundary" when absent or empty),
//                       "CrossoverProbability", "InversionProbability",
//                       "MutationProbability" (Single), "SelectionMethod"
//   "SelectionMethod":  "Method" (text), "ElitistPercent" (Single), "TournamentField" (Integer)
//   "Domain":           a "GADomain" element under the tag "Domain"
//
// This reproduction element is a kind of its own, distinct from the one of the shared
// settings document; both are named TXMLReproductionType, each in the namespace of its unit.
//
// Thread-safety: a document and its nodes are used by one thread at a time.
#pragma once

#include "evolution/documents/KvGADomainXML.h"
#include "evolution/documents/KvGeneticDocumentXML.h"
#include "platform/xml/XMLBinding.h"
#include "platform/xml/XMLDoc.h"

namespace kv {

// ---- Interfaces ---------------------------------------------------------------------------

struct IXMLSelectionMethod : virtual IXMLNode {
  static constexpr TGUID IID = TGUID::Parse("{C047AAB5-830A-4394-90DA-CC3A082A3E9D}");
  virtual String Get_Method() = 0;
  virtual Single Get_ElitistPercent() = 0;
  virtual Integer Get_TournamentField() = 0;
  virtual void Set_Method(const String& Value) = 0;
  virtual void Set_ElitistPercent(Single Value) = 0;
  virtual void Set_TournamentField(Integer Value) = 0;
};

namespace KvGeneticAlgorithmXML {

struct IXMLReproductionType : virtual IXMLNode {
  static constexpr TGUID IID = TGUID::Parse("{2877D165-A93B-4E36-AC23-D7D519E26288}");
  virtual String Get_CrossoverMethod() = 0;
  virtual void Set_CrossoverMethod(const String& Value) = 0;
  virtual Single Get_CrossoverProbability() = 0;
  virtual Single Get_InversionProbability() = 0;
  virtual Single Get_MutationProbability() = 0;
  virtual TIntf<IXMLSelectionMethod> Get_SelectionMethod() = 0;
  virtual void Set_CrossoverProbability(Single Value) = 0;
  virtual void Set_InversionProbability(Single Value) = 0;
  virtual void Set_MutationProbability(Single Value) = 0;
};

}  // namespace KvGeneticAlgorithmXML

struct IXMLGeneticAlgorithm : virtual IXMLGeneticDocumentType {
  static constexpr TGUID IID = TGUID::Parse("{6489C4CC-47F1-4910-BCE4-ABF9E7D913E1}");
  virtual TIntf<IXMLGADomainType> Get_Domain() = 0;
  virtual TIntf<KvGeneticAlgorithmXML::IXMLReproductionType> Get_Reproduction() = 0;
};

// ---- Classes ------------------------------------------------------------------------------

class TXMLSelectionMethod : public TXMLNode, public virtual IXMLSelectionMethod {
  KV_CLASS(TXMLSelectionMethod, TXMLNode)
  KV_INTERFACES(TXMLNode, IXMLSelectionMethod)
 public:
  String Get_Method() override;
  Single Get_ElitistPercent() override;
  Integer Get_TournamentField() override;
  void Set_Method(const String& Value) override;
  void Set_ElitistPercent(Single Value) override;
  void Set_TournamentField(Integer Value) override;
};

namespace KvGeneticAlgorithmXML {

class TXMLReproductionType : public TXMLNode, public virtual IXMLReproductionType {
  KV_CLASS(TXMLReproductionType, TXMLNode)
  KV_INTERFACES(TXMLNode, IXMLReproductionType)
 public:
  // Registers "SelectionMethod".
  void AfterConstruction() override;
  String Get_CrossoverMethod() override;
  void Set_CrossoverMethod(const String& Value) override;
  Single Get_CrossoverProbability() override;
  Single Get_InversionProbability() override;
  Single Get_MutationProbability() override;
  TIntf<IXMLSelectionMethod> Get_SelectionMethod() override;
  void Set_CrossoverProbability(Single Value) override;
  void Set_InversionProbability(Single Value) override;
  void Set_MutationProbability(Single Value) override;
};

}  // namespace KvGeneticAlgorithmXML

class TXMLGeneticAlgorithm : public TXMLGeneticDocumentType, public virtual IXMLGeneticAlgorithm {
  KV_CLASS(TXMLGeneticAlgorithm, TXMLGeneticDocumentType)
  KV_INTERFACES(TXMLGeneticDocumentType, IXMLGeneticAlgorithm)
 public:
  // Registers "Domain" and "Reproduction".
  void AfterConstruction() override;
  TIntf<IXMLGADomainType> Get_Domain() override;
  TIntf<KvGeneticAlgorithmXML::IXMLReproductionType> Get_Reproduction() override;
};

// ---- Document functions -------------------------------------------------------------------

// The root "GeneticAlgorithm".
TIntf<IXMLGeneticAlgorithm> GetGeneticAlgorithm(const TIntf<IXMLDocument>& Doc);
TIntf<IXMLGeneticAlgorithm> LoadGeneticAlgorithm(const String& FileName);
TIntf<IXMLGeneticAlgorithm> NewGeneticAlgorithm();

}  // namespace kv
