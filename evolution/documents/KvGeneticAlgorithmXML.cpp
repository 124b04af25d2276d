#include "evolution/documents/KvGeneticAlgorithmXML.h"

namespace kv {

namespace {
constexpr char16_t kRootTag[] = u"GeneticAlgorithm";
constexpr char16_t kDefaultCrossoverMethod[] = u"cmGeneBoundary";
}  // namespace

// ---- "SelectionMethod" --------------------------------------------------------------------

String TXMLSelectionMethod::Get_Method() { return ReadChildText(this, u"Method"); }
Single TXMLSelectionMethod::Get_ElitistPercent() { return ReadChild<Single>(this, u"ElitistPercent"); }
Integer TXMLSelectionMethod::Get_TournamentField() { return ReadChild<Integer>(this, u"TournamentField"); }
void TXMLSelectionMethod::Set_Method(const String& Value) { WriteChild(this, u"Method", Value); }
void TXMLSelectionMethod::Set_ElitistPercent(Single Value) { WriteChild(this, u"ElitistPercent", Value); }
void TXMLSelectionMethod::Set_TournamentField(Integer Value) { WriteChild(this, u"TournamentField", Value); }

// ---- "Reproduction" -----------------------------------------------------------------------

namespace KvGeneticAlgorithmXML {

void TXMLReproductionType::AfterConstruction() {
  RegisterChildNode(u"SelectionMethod", TXMLSelectionMethod::StaticClass());
  TXMLNode::AfterConstruction();
}

String TXMLReproductionType::Get_CrossoverMethod() {
  return ReadChild<String>(this, u"CrossoverMethod", String(kDefaultCrossoverMethod));
}
void TXMLReproductionType::Set_CrossoverMethod(const String& Value) { WriteChild(this, u"CrossoverMethod", Value); }
Single TXMLReproductionType::Get_CrossoverProbability() { return ReadChild<Single>(this, u"CrossoverProbability"); }
Single TXMLReproductionType::Get_InversionProbability() { return ReadChild<Single>(this, u"InversionProbability"); }
Single TXMLReproductionType::Get_MutationProbability() { return ReadChild<Single>(this, u"MutationProbability"); }
TIntf<IXMLSelectionMethod> TXMLReproductionType::Get_SelectionMethod() {
  return GetChildBinding<IXMLSelectionMethod>(this, u"SelectionMethod");
}
void TXMLReproductionType::Set_CrossoverProbability(Single Value) { WriteChild(this, u"CrossoverProbability", Value); }
void TXMLReproductionType::Set_InversionProbability(Single Value) { WriteChild(this, u"InversionProbability", Value); }
void TXMLReproductionType::Set_MutationProbability(Single Value) { WriteChild(this, u"MutationProbability", Value); }

}  // namespace KvGeneticAlgorithmXML

// ---- "GeneticAlgorithm" -------------------------------------------------------------------

void TXMLGeneticAlgorithm::AfterConstruction() {
  RegisterChildNode(u"Domain", TXMLGADomainType::StaticClass());
  RegisterChildNode(u"Reproduction", KvGeneticAlgorithmXML::TXMLReproductionType::StaticClass());
  TXMLGeneticDocumentType::AfterConstruction();
}

TIntf<IXMLGADomainType> TXMLGeneticAlgorithm::Get_Domain() {
  return GetChildBinding<IXMLGADomainType>(this, u"Domain");
}

TIntf<KvGeneticAlgorithmXML::IXMLReproductionType> TXMLGeneticAlgorithm::Get_Reproduction() {
  return GetChildBinding<KvGeneticAlgorithmXML::IXMLReproductionType>(this, u"Reproduction");
}

// ---- Document functions -------------------------------------------------------------------

TIntf<IXMLGeneticAlgorithm> GetGeneticAlgorithm(const TIntf<IXMLDocument>& Doc) {
  return GetDocumentRoot<IXMLGeneticAlgorithm>(Doc, kRootTag, TXMLGeneticAlgorithm::StaticClass());
}

TIntf<IXMLGeneticAlgorithm> LoadGeneticAlgorithm(const String& FileName) {
  return LoadDocumentRoot<IXMLGeneticAlgorithm>(FileName, kRootTag, TXMLGeneticAlgorithm::StaticClass());
}

TIntf<IXMLGeneticAlgorithm> NewGeneticAlgorithm() {
  return NewDocumentRoot<IXMLGeneticAlgorithm>(kRootTag, TXMLGeneticAlgorithm::StaticClass());
}

}  // namespace kv
