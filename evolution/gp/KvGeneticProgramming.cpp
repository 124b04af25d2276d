#include "evolution/gp/KvGeneticProgramming.h"

#include <cmath>

#include "platform/xml/XMLBinding.h"

namespace kv {

namespace {

// The "Value" of a "Constant" element, else of a "FloatConstant" element; false for others.
bool ConstantValueText(const TIntf<IXMLInstructionType>& Element, String& Text) {
  TIntf<IXMLConstantInstructionType> constant;
  if (Supports(Element, constant)) {
    Text = constant->Get_Value();
    return true;
  }
  TIntf<IXMLDecimalConstantInstructionType> decimal;
  if (Supports(Element, decimal)) {
    Text = decimal->Get_Value();
    return true;
  }
  return false;
}

void SetConstantValueText(const TIntf<IXMLInstructionType>& Element, const String& Text) {
  TIntf<IXMLConstantInstructionType> constant;
  if (Supports(Element, constant)) {
    constant->Set_Value(Text);
    return;
  }
  TIntf<IXMLDecimalConstantInstructionType> decimal;
  if (Supports(Element, decimal)) decimal->Set_Value(Text);
}

// A float constant's document text: "." or "," as the decimal separator; finite values only.
// Earlier versions wrote constants with FloatToStr under the process's number settings, in the
// general format, which never groups thousands: a "," in such a text can only be the decimal
// separator. A text with both, or with two of either, is no number.
bool TryDocumentFloat(const String& Text, TGAFloat& Value) {
  TFormatSettings comma = TFormatSettings::Invariant();
  comma.DecimalSeparator = u',';
  comma.ThousandSeparator = u'.';
  double v;
  if (!TryStrToFloat(Text, v, TFormatSettings::Invariant()) && !TryStrToFloat(Text, v, comma)) return false;
  if (!std::isfinite(v)) return false;
  Value = v;
  return true;
}

TGAFloat DocumentFloat(const String& Text) {
  TGAFloat v;
  if (!TryDocumentFloat(Text, v)) throw EConvertError(rtlconsts::SInvalidFloat, {Text});
  return v;
}

// A constant node's value as a document holds it: a node whose value is NaN or infinite (set by
// a handler, or through SetValue) is refused before its element is written, so that a save
// raises and leaves the file or stream as it was instead of writing what no load reads back.
void CheckSavedValue(const TKvGPInstruction<TGAFloat>* Instruction, TGAFloat Value) {
  CheckFiniteConstant(Instruction ? Instruction->GetDisplayName() : String(), Value);
}

// A variant constant's document text. A document holds it as a string, so a double is written
// in the shortest form that reads back to the same double, with a "." whatever the process's
// number settings (its general text has 15 digits and the locale's separator); the other types
// as their general text.
String VariantDocumentText(const Variant& Value) {
  return Value.VarType() == varDouble ? ToXML(Value.AsDouble()) : VarToStr(Value);
}

// The text of a node's value: the variable's name, the constant's value, "" otherwise.
template <class T, class F>
String NodeValueText(const TKvGPInstruction<T>* Instruction, F ValueText) {
  if (!Instruction) return String();
  switch (Instruction->GetOperation()) {
    case TGPGeneticInstruction::gpVariable: return Instruction->GetDisplayName();
    case TGPGeneticInstruction::gpConstant: return ValueText();
    default: return String();
  }
}

}  // namespace

// ---- Instructions -------------------------------------------------------------------------

const TPropList& TKvGPFloatInstruction::GetPropList() const {
  static const TPropList props(TKvGPInstruction<TGAFloat>::GetPropList(), {EventProperty(u"OnExecute")});
  return props;
}

const TPropList& TKvGPVariantInstruction::GetPropList() const {
  static const TPropList props(TKvGPInstruction<Variant>::GetPropList(), {EventProperty(u"OnExecute")});
  return props;
}

void TKvGPFloatInstruction::LoadValueFromXML(const TIntf<IXMLInstructionType>& InstructionXML) {
  String text;
  TGAFloat value;
  if (ConstantValueText(InstructionXML, text) && TryDocumentFloat(text, value)) SetValue(value);
}

void TKvGPFloatInstruction::SaveValueToXML(const TIntf<IXMLInstructionType>& InstructionXML) {
  SetConstantValueText(InstructionXML, ToXML(GetValue()));
}

void TKvGPVariantInstruction::LoadValueFromXML(const TIntf<IXMLInstructionType>& InstructionXML) {
  String text;
  if (ConstantValueText(InstructionXML, text)) SetValue(Variant(text));
}

void TKvGPVariantInstruction::SaveValueToXML(const TIntf<IXMLInstructionType>& InstructionXML) {
  SetConstantValueText(InstructionXML, VariantDocumentText(GetValue()));
}

// ---- Nodes --------------------------------------------------------------------------------

TKvGPFloatNode::TNode* TKvGPFloatNode::CreateNode(TKvGPInstruction<TGAFloat>* aInstruction, TNode* aParent) const {
  if (auto* engine = InstructionEngine()) return engine->CreateNode(aInstruction, aParent);
  return NewNode<TKvGPFloatNode>(aInstruction, aParent);
}

String TKvGPFloatNode::ValueToString() const {
  return NodeValueText(GetInstruction(), [this] { return FloatToStr(GetValue()); });
}

void TKvGPFloatNode::LoadValueFromXML(const TIntf<IXMLDnaType>& DNAXML) { SetValue(DocumentFloat(DNAXML->Get_Value())); }

void TKvGPFloatNode::SaveValueToXML(const TIntf<IXMLDnaType>& DNAXML) const {
  CheckSavedValue(GetInstruction(), GetValue());
  DNAXML->Set_Value(ToXML(GetValue()));
}

TKvGPBinaryFloatNode::TNode* TKvGPBinaryFloatNode::CreateNode(TKvGPInstruction<TGAFloat>* aInstruction,
                                                              TNode* aParent) const {
  if (auto* engine = InstructionEngine()) return engine->CreateNode(aInstruction, aParent);
  return NewNode<TKvGPBinaryFloatNode>(aInstruction, aParent);
}

String TKvGPBinaryFloatNode::ValueToString() const {
  return NodeValueText(GetInstruction(), [this] { return FloatToStr(GetValue()); });
}

void TKvGPBinaryFloatNode::LoadValueFromXML(const TIntf<IXMLDnaType>& DNAXML) {
  SetValue(DocumentFloat(DNAXML->Get_Value()));
}

void TKvGPBinaryFloatNode::SaveValueToXML(const TIntf<IXMLDnaType>& DNAXML) const {
  CheckSavedValue(GetInstruction(), GetValue());
  DNAXML->Set_Value(ToXML(GetValue()));
}

TKvGPVariantNode::TNode* TKvGPVariantNode::CreateNode(TKvGPInstruction<Variant>* aInstruction, TNode* aParent) const {
  if (auto* engine = InstructionEngine()) return engine->CreateNode(aInstruction, aParent);
  return NewNode<TKvGPVariantNode>(aInstruction, aParent);
}

String TKvGPVariantNode::ValueToString() const {
  return NodeValueText(GetInstruction(), [this] { return VarToStr(GetValue()); });
}

void TKvGPVariantNode::LoadValueFromXML(const TIntf<IXMLDnaType>& DNAXML) { SetValue(Variant(DNAXML->Get_Value())); }

void TKvGPVariantNode::SaveValueToXML(const TIntf<IXMLDnaType>& DNAXML) const {
  DNAXML->Set_Value(VariantDocumentText(GetValue()));
}

}  // namespace kv
