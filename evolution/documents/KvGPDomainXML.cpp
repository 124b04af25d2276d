/*
 * Maps genetic-programming documents onto typed nodes, covering the instruction set, the recursive
 * program trees and the population. Instruction names, comments and arity are attributes, while
 * constant values are "Value" child elements. A program node refers to its instruction by text
 * alone, and nothing here looks that text up in the instruction set, so matching the two is left
 * to the caller. AfterConstruction prepares the tag bindings and lists before the typed getters
 * use them, and the document functions choose which class a root element gets.
 */
#include "evolution/documents/KvGPDomainXML.h"

namespace kv {

namespace {

constexpr char16_t kGPDomainTag[] = u"GPDomain";
// Used only when the instruction set is itself the root; the Load and New functions below bind the
// "GPDomain" tag instead.
constexpr char16_t kInstructionsTag[] = u"Instructions";
constexpr char16_t kPopulationTag[] = u"Population";
constexpr char16_t kIndividualTag[] = u"Individual";
constexpr char16_t kChildTag[] = u"Child";

}  // namespace

// ---- Instruction elements -----------------------------------------------------------------

String TXMLInstructionType::Get_Name() { return ReadAttribute<String>(this, u"Name"); }
String TXMLInstructionType::Get_Comment() { return ReadAttribute<String>(this, u"Comment"); }
void TXMLInstructionType::Set_Name(const String& Value) { WriteAttribute(this, u"Name", Value); }
void TXMLInstructionType::Set_Comment(const String& Value) { WriteAttribute(this, u"Comment", Value); }

Byte TXMLFunctionInstructionType::Get_Arity() { return ReadAttribute<Byte>(this, u"Arity"); }
// The parameter type limits what can be written to 0 through 255, so a larger number can only come
// from text put into the document by other means.
void TXMLFunctionInstructionType::Set_Arity(Byte Value) { WriteAttribute(this, u"Arity", Value); }

// The constant stays text in both directions, so "0.10" is not turned into a binary number and
// back here. Parsing it, and rejecting text that is no number, falls to the caller.
String TXMLDecimalConstantInstructionType::Get_Value() { return ReadChild<String>(this, u"Value"); }
void TXMLDecimalConstantInstructionType::Set_Value(const String& Value) { WriteChild(this, u"Value", Value); }

Variant TXMLVariantConstantInstructionType::Get_Value() {
  // The raw child value is fetched instead of a converted String so that a missing value can be
  // told apart and returned as Null.
  const TXMLValue v = GetChildValue(this, u"Value");
  return v ? Variant(*v) : Variant::Null();
}
void TXMLVariantConstantInstructionType::Set_Value(const Variant& Value) {
  // Only the text is stored, so the variant's type is lost: an integer variant 42 is written as
  // "42" and reads back as a string variant. A Null written here reads back as Null, because it
  // leaves no text.
  SetChildValue(this, u"Value", VarToStr(Value));
}

String TXMLConstantInstructionType::Get_Value() { return ReadChild<String>(this, u"Value"); }
void TXMLConstantInstructionType::Set_Value(const String& Value) { WriteChild(this, u"Value", Value); }

Integer TXMLIntegerConstantInstructionType::Get_Value() { return ReadChild<Integer>(this, u"Value"); }
void TXMLIntegerConstantInstructionType::Set_Value(Integer Value) { WriteChild(this, u"Value", Value); }

// ---- "Instructions" -----------------------------------------------------------------------

void TXMLGPInstructions::AfterConstruction() {
  RegisterChildNode(u"Function", TXMLFunctionInstructionType::StaticClass());
  // The tag "FloatConstant" is served by the class and interface named DecimalConstant. Keep this
  // pairing in step with the list created for the same tag below, since the names do not give it
  // away.
  RegisterChildNode(u"FloatConstant", TXMLDecimalConstantInstructionType::StaticClass());
  RegisterChildNode(u"VariantConstant", TXMLVariantConstantInstructionType::StaticClass());
  RegisterChildNode(u"Constant", TXMLConstantInstructionType::StaticClass());
  RegisterChildNode(u"Variable", TXMLVariableInstructionType::StaticClass());
  // Each list filters the children by one tag. For Function, Variable, Function the function list
  // has two items and the variable list one, so the position of an instruction within the whole
  // set must be taken from the node's children.
  FFunction_ = CreateCollection<IXMLFunctionInstructionTypeList>(TXMLFunctionInstructionTypeList::StaticClass(),
                                                                 IXMLFunctionInstructionType::IID, u"Function");
  FFloatConstant = CreateCollection<IXMLDecimalConstantInstructionTypeList>(
      TXMLDecimalConstantInstructionTypeList::StaticClass(), IXMLDecimalConstantInstructionType::IID,
      u"FloatConstant");
  FVariantConstant = CreateCollection<IXMLVariantConstantInstructionTypeList>(
      TXMLVariantConstantInstructionTypeList::StaticClass(), IXMLVariantConstantInstructionType::IID,
      u"VariantConstant");
  FConstant = CreateCollection<IXMLConstantInstructionTypeList>(TXMLConstantInstructionTypeList::StaticClass(),
                                                                IXMLConstantInstructionType::IID, u"Constant");
  FVariable = CreateCollection<IXMLVariableInstructionTypeList>(TXMLVariableInstructionTypeList::StaticClass(),
                                                                IXMLVariableInstructionType::IID, u"Variable");
  TXMLNode::AfterConstruction();
}

TIntf<IXMLFunctionInstructionTypeList> TXMLGPInstructions::Get_Function_() { return FFunction_; }
TIntf<IXMLDecimalConstantInstructionTypeList> TXMLGPInstructions::Get_FloatConstant() { return FFloatConstant; }
TIntf<IXMLVariantConstantInstructionTypeList> TXMLGPInstructions::Get_VariantConstant() { return FVariantConstant; }
TIntf<IXMLConstantInstructionTypeList> TXMLGPInstructions::Get_Constant() { return FConstant; }
TIntf<IXMLVariableInstructionTypeList> TXMLGPInstructions::Get_Variable() { return FVariable; }

// ---- "DNA" and "Child" --------------------------------------------------------------------

void TXMLDnaType::AfterConstruction() {
  // The class registers itself for its own children, so one class serves every level of the tree.
  // Only the class reference is passed here, and each nested node repeats this step when it is
  // constructed, which is why the recursion ends with the document's nesting.
  RegisterChildNode(kChildTag, TXMLDnaType::StaticClass());
  FChild = CreateCollection<IXMLDnaTypeList>(TXMLDnaTypeList::StaticClass(), IXMLDnaType::IID, kChildTag);
  TXMLNode::AfterConstruction();
}

String TXMLDnaType::Get_Instruction() { return ReadAttribute<String>(this, u"Instruction"); }
String TXMLDnaType::Get_Value() { return ReadChild<String>(this, u"Value"); }
TIntf<IXMLDnaTypeList> TXMLDnaType::Get_Child() { return FChild; }
// Stores the text as given; the number of "Child" elements is not checked against the arity of the
// instruction named.
void TXMLDnaType::Set_Instruction(const String& Value) { WriteAttribute(this, u"Instruction", Value); }
void TXMLDnaType::Set_Value(const String& Value) { WriteChild(this, u"Value", Value); }

// A result above Limit means the tree is too large, not how large it is. A root with two children,
// one of which has a child of its own, counts 4; with Limit 2 the result is 3.
Int64 CountDnaNodes(const TIntf<IXMLDnaType>& DNA, Int64 Limit) { return CountNestedElements(DNA.Get(), kChildTag, Limit); }

// ---- "Population" -------------------------------------------------------------------------

void TXMLGPPopulation::AfterConstruction() {
  // "FittestIndividual" shares this item class but not the tag, so it is not an item of the
  // population.
  BindItems(kIndividualTag, TXMLIndividualType::StaticClass());
  TXMLNodeCollection::AfterConstruction();
}

// ---- Document functions -------------------------------------------------------------------

TIntf<IXMLGPDomainType> GetGPDomain(const TIntf<IXMLDocument>& Doc) {
  return GetDocumentRoot<IXMLGPDomainType>(Doc, kGPDomainTag, TXMLGPDomainType::StaticClass());
}
TIntf<IXMLGPDomainType> LoadGPDomain(const String& FileName) {
  return LoadDocumentRoot<IXMLGPDomainType>(FileName, kGPDomainTag, TXMLGPDomainType::StaticClass());
}
TIntf<IXMLGPDomainType> NewGPDomain() {
  return NewDocumentRoot<IXMLGPDomainType>(kGPDomainTag, TXMLGPDomainType::StaticClass());
}

TIntf<IXMLGPInstructions> GetGPInstructions(const TIntf<IXMLDocument>& Doc) {
  return GetDocumentRoot<IXMLGPInstructions>(Doc, kInstructionsTag, TXMLGPInstructions::StaticClass());
}
TIntf<IXMLGPInstructions> LoadGPInstructions(const String& FileName) {
  // Binding the "GPDomain" root to the instructions class makes the root's direct children the
  // instructions. LoadGPDomain binds the same root tag to the domain class, which looks for an
  // "Instructions" child instead, so the caller must know which kind of file it has.
  return LoadDocumentRoot<IXMLGPInstructions>(FileName, kGPDomainTag, TXMLGPInstructions::StaticClass());
}
TIntf<IXMLGPInstructions> NewGPInstructions() {
  // The new root is "GPDomain", so the result suits LoadGPInstructions once saved;
  // GetGPInstructions asks for a different root tag.
  return NewDocumentRoot<IXMLGPInstructions>(kGPDomainTag, TXMLGPInstructions::StaticClass());
}

TIntf<IXMLGPPopulation> GetGPPopulation(const TIntf<IXMLDocument>& Doc) {
  return GetDocumentRoot<IXMLGPPopulation>(Doc, kPopulationTag, TXMLGPPopulation::StaticClass());
}
TIntf<IXMLGPPopulation> LoadGPPopulation(const String& FileName) {
  // As with instruction files, the root tag does not tell a population file from a full domain;
  // the function called decides how the root is read.
  return LoadDocumentRoot<IXMLGPPopulation>(FileName, kGPDomainTag, TXMLGPPopulation::StaticClass());
}
TIntf<IXMLGPPopulation> NewGPPopulation() {
  return NewDocumentRoot<IXMLGPPopulation>(kGPDomainTag, TXMLGPPopulation::StaticClass());
}

}  // namespace kv
