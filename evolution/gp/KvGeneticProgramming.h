// The concrete instruction, instruction-set and node classes of the float and variant
// engines: they fix the value type and give values their text in program text and documents.
//
//   float:    TKvGPFloatInstruction / TKvGPFloatInstructions, TKvGPFloatNode (any arity),
//             TKvGPBinaryFloatNode (binary)
//   variant:  TKvGPVariantInstruction / TKvGPVariantInstructions, TKvGPVariantNode
//
// Float constants in documents (instruction values and the values of program nodes) are
// written in one form on every machine: the shortest text that reads back to the same double,
// with a "." (ToXML: 0.1 gives "0.1", 1e300 "1e+300"), whatever the process's number
// settings. They are read with a "." or a "," as the decimal separator, so that documents
// written under a decimal comma by earlier versions, which used the process's settings, still
// load. "nan", "inf" and text that is not a number are refused (a node raises EConvertError,
// an instruction keeps its value); so that what is saved loads, an instruction refuses such a
// value (SetValue) and a node holding one raises EGPException when it is saved, before its
// element is written. The program text shown to people (ValueToString) keeps
// FloatToStr under the process's settings. Variant values are written with VarToStr and read
// back as string variants.
//
// Thread-safety: as the generic classes (KvGeneticProgramEngine.h).
#pragma once

#include <typeinfo>

#include "evolution/gp/KvGeneticProgramEngine.h"

namespace kv {

using TFloatNodeEvent = TNodeEvent<TGAFloat>;
using TVariantNodeEvent = TNodeEvent<Variant>;

class TKvGPFloatInstruction : public TKvGPInstruction<TGAFloat> {
  KV_CLASS(TKvGPFloatInstruction, TKvGPInstruction<TGAFloat>)
 public:
  using TKvGPInstruction<TGAFloat>::TKvGPInstruction;
  // The base's published properties and OnExecute.
  const TPropList& GetPropList() const override;
  // "Constant", else "FloatConstant": the "Value" text, when it is a finite number.
  void LoadValueFromXML(const TIntf<IXMLInstructionType>& InstructionXML) override;
  // "Constant", else "FloatConstant": "Value" gets the value's text.
  void SaveValueToXML(const TIntf<IXMLInstructionType>& InstructionXML) override;

 protected:
  // True for objects of exactly this class.
  bool UsesBuiltInExecute() const override { return typeid(*this) == typeid(TKvGPFloatInstruction); }
};

class TKvGPVariantInstruction : public TKvGPInstruction<Variant> {
  KV_CLASS(TKvGPVariantInstruction, TKvGPInstruction<Variant>)
 public:
  using TKvGPInstruction<Variant>::TKvGPInstruction;
  // The base's published properties and OnExecute.
  const TPropList& GetPropList() const override;
  // "Constant", else "FloatConstant": the "Value" text as a string variant.
  void LoadValueFromXML(const TIntf<IXMLInstructionType>& InstructionXML) override;
  void SaveValueToXML(const TIntf<IXMLInstructionType>& InstructionXML) override;

 protected:
  // True for objects of exactly this class.
  bool UsesBuiltInExecute() const override { return typeid(*this) == typeid(TKvGPVariantInstruction); }
};

class TKvGPFloatInstructions : public TKvGPInstructions<TGAFloat> {
  KV_CLASS(TKvGPFloatInstructions, TKvGPInstructions<TGAFloat>)
 public:
  explicit TKvGPFloatInstructions(TPersistent* AOwner, TClass ItemClass = TKvGPFloatInstruction::StaticClass())
      : TKvGPInstructions<TGAFloat>(AOwner, ItemClass) {}
};

class TKvGPVariantInstructions : public TKvGPInstructions<Variant> {
  KV_CLASS(TKvGPVariantInstructions, TKvGPInstructions<Variant>)
 public:
  explicit TKvGPVariantInstructions(TPersistent* AOwner,
                                    TClass ItemClass = TKvGPVariantInstruction::StaticClass())
      : TKvGPInstructions<Variant>(AOwner, ItemClass) {}
};

class TKvGPFloatNode : public TKvGPTreeNode<TGAFloat> {
  KV_CLASS(TKvGPFloatNode, TKvGPTreeNode<TGAFloat>)
 public:
  using TKvGPTreeNode<TGAFloat>::TKvGPTreeNode;
  TNode* CreateNode(TKvGPInstruction<TGAFloat>* aInstruction, TNode* aParent) const override;
  String ValueToString() const override;
  // EConvertError when "Value" is empty, not a number, "nan" or "inf".
  void LoadValueFromXML(const TIntf<IXMLDnaType>& DNAXML) override;
  // EGPException SNotFinite for a value that is NaN or infinite (see CheckFiniteConstant).
  void SaveValueToXML(const TIntf<IXMLDnaType>& DNAXML) const override;
};

class TKvGPBinaryFloatNode : public TKvGPBinaryNode<TGAFloat> {
  KV_CLASS(TKvGPBinaryFloatNode, TKvGPBinaryNode<TGAFloat>)
 public:
  using TKvGPBinaryNode<TGAFloat>::TKvGPBinaryNode;
  TNode* CreateNode(TKvGPInstruction<TGAFloat>* aInstruction, TNode* aParent) const override;
  String ValueToString() const override;
  void LoadValueFromXML(const TIntf<IXMLDnaType>& DNAXML) override;
  void SaveValueToXML(const TIntf<IXMLDnaType>& DNAXML) const override;
};

class TKvGPVariantNode : public TKvGPTreeNode<Variant> {
  KV_CLASS(TKvGPVariantNode, TKvGPTreeNode<Variant>)
 public:
  using TKvGPTreeNode<Variant>::TKvGPTreeNode;
  TNode* CreateNode(TKvGPInstruction<Variant>* aInstruction, TNode* aParent) const override;
  String ValueToString() const override;
  // The "Value" text as a string variant.
  void LoadValueFromXML(const TIntf<IXMLDnaType>& DNAXML) override;
  void SaveValueToXML(const TIntf<IXMLDnaType>& DNAXML) const override;
};

}  // namespace kv
