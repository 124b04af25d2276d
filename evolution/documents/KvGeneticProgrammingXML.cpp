/*
 * Maps a genetic-programming document onto typed nodes, building on the shared settings root and
 * the shared reproduction element. Construction registers the class for each structured child: the
 * root registers "Reproduction" and "Domain", and the reproduction node adds "MutationWeights" to
 * what its base registers. Getters for structured children then return interfaces on those nodes,
 * while scalar getters and setters go straight to child elements by tag. Method names are kept as
 * text, with a default supplied on reading.
 */
#include "evolution/documents/KvGeneticProgrammingXML.h"

namespace kv {

namespace {
constexpr char16_t kRootTag[] = u"GeneticProgram";
}

// ---- "MutationWeights" --------------------------------------------------------------------

using TMutationWeights = TXMLGPReproductionType_MutationWeights;

// The tags start with a lowercase "mm" although the accessors say "Mm". XML names are
// case-sensitive, so the literals must keep this spelling in getter and setter alike.
Integer TMutationWeights::Get_MmSubtree() { return ReadChild<Integer>(this, u"mmSubtree"); }
Integer TMutationWeights::Get_MmReplacement() { return ReadChild<Integer>(this, u"mmReplacement"); }
Integer TMutationWeights::Get_MmConstant() { return ReadChild<Integer>(this, u"mmConstant"); }
Integer TMutationWeights::Get_MmShrink() { return ReadChild<Integer>(this, u"mmShrink"); }
Integer TMutationWeights::Get_MmHoist() { return ReadChild<Integer>(this, u"mmHoist"); }
Integer TMutationWeights::Get_MmPoint() { return ReadChild<Integer>(this, u"mmPoint"); }
// Each weight is stored on its own, as given; no total is kept or adjusted, and a weight that was
// never written reads 0.
void TMutationWeights::Set_MmSubtree(Integer Value) { WriteChild(this, u"mmSubtree", Value); }
void TMutationWeights::Set_MmReplacement(Integer Value) { WriteChild(this, u"mmReplacement", Value); }
void TMutationWeights::Set_MmConstant(Integer Value) { WriteChild(this, u"mmConstant", Value); }
void TMutationWeights::Set_MmShrink(Integer Value) { WriteChild(this, u"mmShrink", Value); }
void TMutationWeights::Set_MmHoist(Integer Value) { WriteChild(this, u"mmHoist", Value); }
void TMutationWeights::Set_MmPoint(Integer Value) { WriteChild(this, u"mmPoint", Value); }

// ---- "Reproduction" -----------------------------------------------------------------------

namespace {

// A text element with a named default: absent or empty reads as the default.
String ReadMethod(IXMLNode* Parent, StringView Tag, StringView Default) {
  return ReadChild<String>(Parent, Tag, String(Default));
}

}  // namespace

void TXMLGPReproductionType::AfterConstruction() {
  RegisterChildNode(u"MutationWeights", TXMLGPReproductionType_MutationWeights::StaticClass());
  // The base call registers "SelectionMethod"; without it, Get_SelectionMethod would have no class
  // registered for its element.
  KvGeneticDocumentXML::TXMLReproductionType::AfterConstruction();
}

// The genetic-algorithm document uses the same tag with another default, "cmGeneBoundary", so a
// missing element means something different in each document.
String TXMLGPReproductionType::Get_CrossoverMethod() { return ReadMethod(this, u"CrossoverMethod", u"cmSubtree"); }
String TXMLGPReproductionType::Get_InitializationMethod() {
  return ReadMethod(this, u"InitializationMethod", u"imFull");
}
// Has no named default, unlike the method above: an empty "Reproduction" element reads as "imFull"
// with depth 0, so a usable depth has to be set explicitly.
Integer TXMLGPReproductionType::Get_InitializationDepth() { return ReadChild<Integer>(this, u"InitializationDepth"); }
TIntf<IXMLGPReproductionType_MutationWeights> TXMLGPReproductionType::Get_MutationWeights() {
  // The interface requested must be one that the class registered for this tag in
  // AfterConstruction implements.
  return GetChildBinding<IXMLGPReproductionType_MutationWeights>(this, u"MutationWeights");
}
Single TXMLGPReproductionType::Get_SelectionNonterminalsProbability() {
  return ReadChild<Single>(this, u"SelectionNonterminalsProbability");
}
String TXMLGPReproductionType::Get_PointMutationMethod() {
  // The default covers the method only; with both elements absent this gives "pmmPerNode" while
  // PointMutationProbability reads 0.
  return ReadMethod(this, u"PointMutationMethod", u"pmmPerNode");
}
Single TXMLGPReproductionType::Get_PointMutationProbability() {
  return ReadChild<Single>(this, u"PointMutationProbability");
}
// The text is written without a check against known method names. Writing an empty string amounts
// to restoring the default, since the getter then returns "cmSubtree".
void TXMLGPReproductionType::Set_CrossoverMethod(const String& Value) { WriteChild(this, u"CrossoverMethod", Value); }
void TXMLGPReproductionType::Set_InitializationMethod(const String& Value) {
  WriteChild(this, u"InitializationMethod", Value);
}
void TXMLGPReproductionType::Set_InitializationDepth(Integer Value) {
  WriteChild(this, u"InitializationDepth", Value);
}
void TXMLGPReproductionType::Set_SelectionNonterminalsProbability(Single Value) {
  WriteChild(this, u"SelectionNonterminalsProbability", Value);
}
void TXMLGPReproductionType::Set_PointMutationMethod(const String& Value) {
  WriteChild(this, u"PointMutationMethod", Value);
}
void TXMLGPReproductionType::Set_PointMutationProbability(Single Value) {
  WriteChild(this, u"PointMutationProbability", Value);
}

// ---- "GeneticProgram" ---------------------------------------------------------------------

void TXMLGeneticProgram::AfterConstruction() {
  RegisterChildNode(u"Reproduction", TXMLGPReproductionType::StaticClass());
  // The tag "Domain" also occurs in the genetic-algorithm document but is bound to a different
  // class there, which is why each root registers its own instead of sharing one in the base.
  RegisterChildNode(u"Domain", TXMLGPDomainType::StaticClass());
  TXMLGeneticDocumentType::AfterConstruction();
}

TIntf<IXMLGPReproductionType> TXMLGeneticProgram::Get_Reproduction() {
  return GetChildBinding<IXMLGPReproductionType>(this, u"Reproduction");
}
TIntf<IXMLGPDomainType> TXMLGeneticProgram::Get_Domain() { return GetChildBinding<IXMLGPDomainType>(this, u"Domain"); }

// ---- Document functions -------------------------------------------------------------------

TIntf<IXMLGeneticProgram> GetGeneticProgram(const TIntf<IXMLDocument>& Doc) {
  // The tag and the class belong together: this class's registrations are what give the root its
  // typed children, so all three functions pass the same pair.
  return GetDocumentRoot<IXMLGeneticProgram>(Doc, kRootTag, TXMLGeneticProgram::StaticClass());
}
TIntf<IXMLGeneticProgram> LoadGeneticProgram(const String& FileName) {
  return LoadDocumentRoot<IXMLGeneticProgram>(FileName, kRootTag, TXMLGeneticProgram::StaticClass());
}
TIntf<IXMLGeneticProgram> NewGeneticProgram() {
  return NewDocumentRoot<IXMLGeneticProgram>(kRootTag, TXMLGeneticProgram::StaticClass());
}

}  // namespace kv
