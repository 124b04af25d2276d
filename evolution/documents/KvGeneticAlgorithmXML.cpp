/*
 * Maps the elements of a genetic-algorithm document onto typed nodes. AfterConstruction pairs
 * child tags with classes, and the getters later ask for those children by the same tag and an
 * interface of that class. The functions at the end reach the root through an open document, a
 * file or a new document, with the same tag and class each time.
 */
#include "evolution/documents/KvGeneticAlgorithmXML.h"

namespace kv {

namespace {
constexpr char16_t kRootTag[] = u"GeneticAlgorithm";
constexpr char16_t kDefaultCrossoverMethod[] = u"cmGeneBoundary";
}  // namespace

// ---- "Reproduction" -----------------------------------------------------------------------

namespace KvGeneticAlgorithmXML {

String TXMLReproductionType::Get_CrossoverMethod() {
  // The default is applied on reading, so after Set_CrossoverMethod with an empty string this
  // returns "cmGeneBoundary", not "".
  return ReadChild<String>(this, u"CrossoverMethod", String(kDefaultCrossoverMethod));
}
void TXMLReproductionType::Set_CrossoverMethod(const String& Value) { WriteChild(this, u"CrossoverMethod", Value); }

}  // namespace KvGeneticAlgorithmXML

// ---- "GeneticAlgorithm" -------------------------------------------------------------------

void TXMLGeneticAlgorithm::AfterConstruction() {
  RegisterChildNode(u"Domain", TXMLGADomainType::StaticClass());
  // The qualified class is the one that implements the interface Get_Reproduction requests; the
  // two must change together.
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
