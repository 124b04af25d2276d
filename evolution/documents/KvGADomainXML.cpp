/*
 * Maps genetic-algorithm documents onto typed nodes: the scalar getters and setters convert a
 * named child element or attribute on each call, and the node classes hold no value fields of
 * their own. Nodes with repeated or typed children set up their tag bindings and lists in
 * AfterConstruction, before the base class's step, and the list getters later hand out those same
 * lists. Work starts at a document function, which binds a root tag to its class; from there the
 * registered tags decide which class serves each element below.
 */
#include "evolution/documents/KvGADomainXML.h"

namespace kv {

namespace {

constexpr char16_t kGADomainTag[] = u"GADomain";
constexpr char16_t kGenoTypeTag[] = u"GenoType";
// The domain class in the header spells this tag and "GenoType" again as template arguments. A
// rename has to change both places, or a standalone document and the same element inside a domain
// would no longer share a tag.
constexpr char16_t kChromosomesTag[] = u"Chromosomes";
constexpr char16_t kChromosomeTag[] = u"Chromosome";

}  // namespace

// ---- Genes --------------------------------------------------------------------------------

String TXMLGeneType::Get_Name() { return ReadChild<String>(this, u"Name"); }
// A gene's size is a child element, whereas the genotype's own "Size" is an attribute; the two are
// not interchangeable in a document.
Integer TXMLGeneType::Get_Size() { return ReadChild<Integer>(this, u"Size"); }
void TXMLGeneType::Set_Name(const String& Value) { WriteChild(this, u"Name", Value); }
void TXMLGeneType::Set_Size(Integer Value) { WriteChild(this, u"Size", Value); }

Double TXMLNumericGeneType::Get_MinValue() { return ReadChild<Double>(this, u"MinValue"); }
Double TXMLNumericGeneType::Get_MaxValue() { return ReadChild<Double>(this, u"MaxValue"); }
bool TXMLNumericGeneType::Get_PreserveSignBit() { return ReadChild<bool>(this, u"PreserveSignBit"); }
// Each bound is written on its own and is not compared with the other, so the caller is
// responsible for keeping the range ordered.
void TXMLNumericGeneType::Set_MinValue(Double Value) { WriteChild(this, u"MinValue", Value); }
void TXMLNumericGeneType::Set_MaxValue(Double Value) { WriteChild(this, u"MaxValue", Value); }
void TXMLNumericGeneType::Set_PreserveSignBit(bool Value) { WriteChild(this, u"PreserveSignBit", Value); }

void TXMLEnumerationGeneType::AfterConstruction() {
  // The items are plain value elements read through IXMLNode, so no class is registered for
  // "Enumeration", unlike the gene tags of the genotype.
  FEnumeration = CreateCollection<IXMLString_List>(TXMLString_List::StaticClass(), IXMLNode::IID, u"Enumeration");
  TXMLNumericGeneType::AfterConstruction();
}

TIntf<IXMLString_List> TXMLEnumerationGeneType::Get_Enumeration() { return FEnumeration; }

// ---- "GenoType" ---------------------------------------------------------------------------

void TXMLGenoType::AfterConstruction() {
  // The class registered for a tag must answer for the interface given to that tag's list below:
  // "FloatGene" pairs TXMLFloatGeneType with IXMLFloatGeneType. A new gene kind needs both
  // entries.
  RegisterChildNode(u"BooleanGene", TXMLBooleanGeneType::StaticClass());
  RegisterChildNode(u"FloatGene", TXMLFloatGeneType::StaticClass());
  RegisterChildNode(u"IntegerGene", TXMLIntegerGeneType::StaticClass());
  RegisterChildNode(u"EnumerationGene", TXMLEnumerationGeneType::StaticClass());
  // Each list sees one tag only, so the order across kinds is not visible in it. For the children
  // BooleanGene, FloatGene, BooleanGene, this list holds two items at 0 and 1, and nothing in it
  // shows the float gene between them; code that needs gene order has to walk the node's children.
  FBooleanGene = CreateCollection<IXMLBooleanGeneTypeList>(TXMLBooleanGeneTypeList::StaticClass(),
                                                           IXMLBooleanGeneType::IID, u"BooleanGene");
  FFloatGene = CreateCollection<IXMLFloatGeneTypeList>(TXMLFloatGeneTypeList::StaticClass(), IXMLFloatGeneType::IID,
                                                       u"FloatGene");
  FIntegerGene = CreateCollection<IXMLIntegerGeneTypeList>(TXMLIntegerGeneTypeList::StaticClass(),
                                                           IXMLIntegerGeneType::IID, u"IntegerGene");
  FEnumerationGene = CreateCollection<IXMLEnumerationGeneTypeList>(TXMLEnumerationGeneTypeList::StaticClass(),
                                                                   IXMLEnumerationGeneType::IID, u"EnumerationGene");
  TXMLNode::AfterConstruction();
}

Integer TXMLGenoType::Get_Size() { return ReadAttribute<Integer>(this, u"Size"); }
TIntf<IXMLBooleanGeneTypeList> TXMLGenoType::Get_BooleanGene() { return FBooleanGene; }
TIntf<IXMLFloatGeneTypeList> TXMLGenoType::Get_FloatGene() { return FFloatGene; }
TIntf<IXMLIntegerGeneTypeList> TXMLGenoType::Get_IntegerGene() { return FIntegerGene; }
TIntf<IXMLEnumerationGeneTypeList> TXMLGenoType::Get_EnumerationGene() { return FEnumerationGene; }
// The total is stored, not derived from the genes. With "Size" at 16, adding a gene of size 8
// leaves 16 in place until the caller writes 24.
void TXMLGenoType::Set_Size(Integer Value) { WriteAttribute(this, u"Size", Value); }

// ---- "Genes" ------------------------------------------------------------------------------

void TXMLGenes::AfterConstruction() {
  // Value lists are split by kind like the genotype's gene lists, so values match genes per kind:
  // in a genotype of float, integer, float, the second float gene's value is item 1 of the float
  // list, not item 2.
  FBooleanGeneValue =
      CreateCollection<IXMLBooleanList>(TXMLBooleanList::StaticClass(), IXMLNode::IID, u"BooleanGeneValue");
  // Float values are held as Single, while the gene's bounds are Double, so a value may be rounded
  // more coarsely than the bound it is compared with.
  FFloatGeneValue = CreateCollection<IXMLFloatList>(TXMLFloatList::StaticClass(), IXMLNode::IID, u"FloatGeneValue");
  FIntegerGeneValue =
      CreateCollection<IXMLIntegerList>(TXMLIntegerList::StaticClass(), IXMLNode::IID, u"IntegerGeneValue");
  FEnumerationGeneValue =
      CreateCollection<IXMLString_List>(TXMLString_List::StaticClass(), IXMLNode::IID, u"EnumerationGeneValue");
  TXMLNode::AfterConstruction();
}

String TXMLGenes::Get_Bits() { return ReadChildText(this, u"Bits"); }
TIntf<IXMLBooleanList> TXMLGenes::Get_BooleanGeneValue() { return FBooleanGeneValue; }
TIntf<IXMLFloatList> TXMLGenes::Get_FloatGeneValue() { return FFloatGeneValue; }
TIntf<IXMLIntegerList> TXMLGenes::Get_IntegerGeneValue() { return FIntegerGeneValue; }
TIntf<IXMLString_List> TXMLGenes::Get_EnumerationGeneValue() { return FEnumerationGeneValue; }
// Replaces the bit text only; the decoded gene values stay as they were, so a caller that changes
// the bits must also rewrite those lists.
void TXMLGenes::Set_Bits(const String& Value) { WriteChild(this, u"Bits", Value); }

// ---- "Chromosomes" ------------------------------------------------------------------------

void TXMLChromosomes::AfterConstruction() {
  // Only "Chromosome" elements are items. The domain's "FittestIndividual" uses the same node
  // class under another tag and is not counted here.
  BindItems(kChromosomeTag, TXMLChromosome::StaticClass());
  TXMLNodeCollection::AfterConstruction();
}

// ---- Document functions -------------------------------------------------------------------

TIntf<IXMLGADomainType> GetGADomain(const TIntf<IXMLDocument>& Doc) {
  return GetDocumentRoot<IXMLGADomainType>(Doc, kGADomainTag, TXMLGADomainType::StaticClass());
}
TIntf<IXMLGADomainType> LoadGADomain(const String& FileName) {
  return LoadDocumentRoot<IXMLGADomainType>(FileName, kGADomainTag, TXMLGADomainType::StaticClass());
}
TIntf<IXMLGADomainType> NewGADomain() {
  return NewDocumentRoot<IXMLGADomainType>(kGADomainTag, TXMLGADomainType::StaticClass());
}

// This expects the genotype to be the document's root; a genotype inside a domain is reached
// through the domain's Get_GenoType instead.
TIntf<IXMLGenoType> GetGenoType(const TIntf<IXMLDocument>& Doc) {
  return GetDocumentRoot<IXMLGenoType>(Doc, kGenoTypeTag, TXMLGenoType::StaticClass());
}
TIntf<IXMLGenoType> LoadGenoType(const String& FileName) {
  return LoadDocumentRoot<IXMLGenoType>(FileName, kGenoTypeTag, TXMLGenoType::StaticClass());
}
TIntf<IXMLGenoType> NewGenoType() { return NewDocumentRoot<IXMLGenoType>(kGenoTypeTag, TXMLGenoType::StaticClass()); }

TIntf<IXMLChromosomes> GetChromosomes(const TIntf<IXMLDocument>& Doc) {
  return GetDocumentRoot<IXMLChromosomes>(Doc, kChromosomesTag, TXMLChromosomes::StaticClass());
}
TIntf<IXMLChromosomes> LoadChromosomes(const String& FileName) {
  return LoadDocumentRoot<IXMLChromosomes>(FileName, kChromosomesTag, TXMLChromosomes::StaticClass());
}
TIntf<IXMLChromosomes> NewChromosomes() {
  return NewDocumentRoot<IXMLChromosomes>(kChromosomesTag, TXMLChromosomes::StaticClass());
}

}  // namespace kv
