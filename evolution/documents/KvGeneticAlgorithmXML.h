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

struct IXMLSelectionMethod : virtual IXMLSelectionMethodFields {
  static constexpr TGUID IID = TGUID::Parse("{C047AAB5-830A-4394-90DA-CC3A082A3E9D}");
};

namespace KvGeneticAlgorithmXML {

struct IXMLReproductionType : virtual IXMLReproductionFields<IXMLSelectionMethod> {
  static constexpr TGUID IID = TGUID::Parse("{2877D165-A93B-4E36-AC23-D7D519E26288}");
  virtual String Get_CrossoverMethod() = 0;
  virtual void Set_CrossoverMethod(const String& Value) = 0;
};

}  // namespace KvGeneticAlgorithmXML

struct IXMLGeneticAlgorithm : virtual IXMLGeneticDocumentType {
  static constexpr TGUID IID = TGUID::Parse("{6489C4CC-47F1-4910-BCE4-ABF9E7D913E1}");
  virtual TIntf<IXMLGADomainType> Get_Domain() = 0;
  virtual TIntf<KvGeneticAlgorithmXML::IXMLReproductionType> Get_Reproduction() = 0;
};

// ---- Classes ------------------------------------------------------------------------------

class TXMLSelectionMethod : public TXMLSelectionMethodNode<IXMLSelectionMethod> {
  KV_CLASS(TXMLSelectionMethod, TXMLNode)
  KV_INTERFACES(TXMLNode, IXMLSelectionMethod)
};

namespace KvGeneticAlgorithmXML {

class TXMLReproductionType : public TXMLReproductionNode<IXMLReproductionType, TXMLSelectionMethod> {
  KV_CLASS(TXMLReproductionType, TXMLNode)
  KV_INTERFACES(TXMLNode, IXMLReproductionType)
 public:
  String Get_CrossoverMethod() override;
  void Set_CrossoverMethod(const String& Value) override;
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
