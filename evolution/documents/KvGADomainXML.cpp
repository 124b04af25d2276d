#include "evolution/documents/KvGADomainXML.h"

namespace kv {

namespace {

constexpr char16_t kGADomainTag[] = u"GADomain";
constexpr char16_t kGenoTypeTag[] = u"GenoType";
constexpr char16_t kChromosomesTag[] = u"Chromosomes";
constexpr char16_t kChromosomeTag[] = u"Chromosome";

// Gives a list's new item element its value text and returns the item.
TIntf<IXMLNode> SetItemValue(const TIntf<IXMLNode>& Item, const String& Value) {
  Item->SetNodeValue(Value);
  return Item;
}

}  // namespace

// ---- Value lists --------------------------------------------------------------------------

TIntf<IXMLNode> TXMLBooleanList::Add(bool Value) { return SetItemValue(AddItem(-1), ToXML(Value)); }
TIntf<IXMLNode> TXMLBooleanList::Insert(Integer Index, bool Value) {
  return SetItemValue(AddItem(Index), ToXML(Value));
}
bool TXMLBooleanList::Get_Item(Integer Index) { return XMLListToBoolean(GetNode(Index)->GetText()); }

TIntf<IXMLNode> TXMLIntegerList::Add(Integer Value) { return SetItemValue(AddItem(-1), ToXML(Value)); }
TIntf<IXMLNode> TXMLIntegerList::Insert(Integer Index, Integer Value) {
  return SetItemValue(AddItem(Index), ToXML(Value));
}
Integer TXMLIntegerList::Get_Item(Integer Index) { return FromXML<Integer>(GetNode(Index)->GetText()); }

TIntf<IXMLNode> TXMLFloatList::Add(Single Value) { return SetItemValue(AddItem(-1), ToXML(Value)); }
TIntf<IXMLNode> TXMLFloatList::Insert(Integer Index, Single Value) {
  return SetItemValue(AddItem(Index), ToXML(Value));
}
Single TXMLFloatList::Get_Item(Integer Index) { return FromXML<Single>(GetNode(Index)->GetText()); }

TIntf<IXMLNode> TXMLString_List::Add(const String& Value) { return SetItemValue(AddItem(-1), Value); }
TIntf<IXMLNode> TXMLString_List::Insert(Integer Index, const String& Value) {
  return SetItemValue(AddItem(Index), Value);
}
String TXMLString_List::Get_Item(Integer Index) { return GetNode(Index)->GetText(); }

// ---- Genes --------------------------------------------------------------------------------

String TXMLGeneType::Get_Name() { return ReadChild<String>(this, u"Name"); }
Integer TXMLGeneType::Get_Size() { return ReadChild<Integer>(this, u"Size"); }
void TXMLGeneType::Set_Name(const String& Value) { WriteChild(this, u"Name", Value); }
void TXMLGeneType::Set_Size(Integer Value) { WriteChild(this, u"Size", Value); }

Double TXMLNumericGeneType::Get_MinValue() { return ReadChild<Double>(this, u"MinValue"); }
Double TXMLNumericGeneType::Get_MaxValue() { return ReadChild<Double>(this, u"MaxValue"); }
bool TXMLNumericGeneType::Get_PreserveSignBit() { return ReadChild<bool>(this, u"PreserveSignBit"); }
void TXMLNumericGeneType::Set_MinValue(Double Value) { WriteChild(this, u"MinValue", Value); }
void TXMLNumericGeneType::Set_MaxValue(Double Value) { WriteChild(this, u"MaxValue", Value); }
void TXMLNumericGeneType::Set_PreserveSignBit(bool Value) { WriteChild(this, u"PreserveSignBit", Value); }

void TXMLEnumerationGeneType::AfterConstruction() {
  FEnumeration = CreateCollection<IXMLString_List>(TXMLString_List::StaticClass(), IXMLNode::IID, u"Enumeration");
  TXMLNumericGeneType::AfterConstruction();
}

TIntf<IXMLString_List> TXMLEnumerationGeneType::Get_Enumeration() { return FEnumeration; }

// ---- Gene lists ---------------------------------------------------------------------------

KV_XML_ITEM_LIST(TXMLBooleanGeneTypeList, IXMLBooleanGeneType, Get_Item)
KV_XML_ITEM_LIST(TXMLFloatGeneTypeList, IXMLFloatGeneType, Get_Item)
KV_XML_ITEM_LIST(TXMLIntegerGeneTypeList, IXMLIntegerGeneType, Get_Item)
KV_XML_ITEM_LIST(TXMLEnumerationGeneTypeList, IXMLEnumerationGeneType, Get_Item)

// ---- "GenoType" ---------------------------------------------------------------------------

void TXMLGenoType::AfterConstruction() {
  RegisterChildNode(u"BooleanGene", TXMLBooleanGeneType::StaticClass());
  RegisterChildNode(u"FloatGene", TXMLFloatGeneType::StaticClass());
  RegisterChildNode(u"IntegerGene", TXMLIntegerGeneType::StaticClass());
  RegisterChildNode(u"EnumerationGene", TXMLEnumerationGeneType::StaticClass());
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
void TXMLGenoType::Set_Size(Integer Value) { WriteAttribute(this, u"Size", Value); }

// ---- "Genes" ------------------------------------------------------------------------------

void TXMLGenes::AfterConstruction() {
  FBooleanGeneValue =
      CreateCollection<IXMLBooleanList>(TXMLBooleanList::StaticClass(), IXMLNode::IID, u"BooleanGeneValue");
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
void TXMLGenes::Set_Bits(const String& Value) { WriteChild(this, u"Bits", Value); }

// ---- "Chromosome" -------------------------------------------------------------------------

void TXMLChromosome::AfterConstruction() {
  RegisterChildNode(u"Genes", TXMLGenes::StaticClass());
  TXMLNode::AfterConstruction();
}

String TXMLChromosome::Get_Name() { return ReadChild<String>(this, u"Name"); }
Single TXMLChromosome::Get_Fitness() { return ReadChild<Single>(this, u"Fitness"); }
TIntf<IXMLGenes> TXMLChromosome::Get_Genes() { return GetChildBinding<IXMLGenes>(this, u"Genes"); }
void TXMLChromosome::Set_Name(const String& Value) { WriteChild(this, u"Name", Value); }
void TXMLChromosome::Set_Fitness(Single Value) { WriteChild(this, u"Fitness", Value); }

// ---- "Chromosomes" ------------------------------------------------------------------------

void TXMLChromosomes::AfterConstruction() {
  RegisterChildNode(kChromosomeTag, TXMLChromosome::StaticClass());
  SetItemTag(kChromosomeTag);
  SetItemInterface(IXMLChromosome::IID);
  TXMLNodeCollection::AfterConstruction();
}

KV_XML_ITEM_LIST(TXMLChromosomes, IXMLChromosome, Get_Chromosome)

// ---- "GADomain" ---------------------------------------------------------------------------

void TXMLGADomainType::AfterConstruction() {
  RegisterChildNode(kGenoTypeTag, TXMLGenoType::StaticClass());
  RegisterChildNode(u"FittestIndividual", TXMLChromosome::StaticClass());
  RegisterChildNode(kChromosomesTag, TXMLChromosomes::StaticClass());
  TXMLNode::AfterConstruction();
}

TIntf<IXMLGenoType> TXMLGADomainType::Get_GenoType() { return GetChildBinding<IXMLGenoType>(this, kGenoTypeTag); }
TIntf<IXMLChromosome> TXMLGADomainType::Get_FittestIndividual() {
  return GetChildBinding<IXMLChromosome>(this, u"FittestIndividual");
}
TIntf<IXMLChromosomes> TXMLGADomainType::Get_Chromosomes() {
  return GetChildBinding<IXMLChromosomes>(this, kChromosomesTag);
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
