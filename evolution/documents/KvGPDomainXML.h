// The documents of a genetic-programming domain: the domain "GPDomain" (instruction set,
// fittest individual, population), the instruction set "Instructions" with its five instruction
// elements, the individual with its program tree "DNA" (nodes nested as "Child" elements), and
// the population.
//
//   "GPDomain", "Domain":   "Instructions", "FittestIndividual" (an individual), "Population"
//   "Instructions":         "Function", "FloatConstant", "VariantConstant", "Constant",
//                           "Variable", interleaved in set order
//   instruction elements:   attributes "Name" and "Comment" (String); "Function" also
//                           attribute "Arity" (Byte); the three constants also "Value"
//   "Individual",
//   "FittestIndividual":    "Name" (String), "Fitness" (Single), "DNA"
//   "DNA", "Child":         attribute "Instruction" (String), "Value" (String), "Child" items
//   "Population":           "Individual" items
//
// An instructions file and a population file are "GPDomain" roots that hold the instruction
// elements or the "Individual" elements directly: LoadGPInstructions/NewGPInstructions and
// LoadGPPopulation/NewGPPopulation bind "GPDomain" to the instructions or population class,
// while GetGPInstructions and GetGPPopulation bind documents rooted "Instructions" or
// "Population".
//
// The bindings read and write what they are asked for; they do not walk the "Child" nesting
// themselves, so a deep document costs them nothing. The program loaders bound the depth, and
// count the nodes first with CountDnaNodes.
//
// Thread-safety: a document and its nodes are used by one thread at a time.
#pragma once

#include "evolution/documents/KvDomainXML.h"
#include "platform/xml/XMLBinding.h"
#include "platform/rtl/Variant.h"
#include "platform/xml/XMLDoc.h"

namespace kv {

// ---- Interfaces ---------------------------------------------------------------------------

struct IXMLInstructionType : virtual IXMLNode {
  static constexpr TGUID IID = TGUID::Parse("{CA4A435C-1528-4BE5-80EE-84F4D1C238B3}");
  virtual String Get_Name() = 0;
  virtual String Get_Comment() = 0;
  virtual void Set_Name(const String& Value) = 0;
  virtual void Set_Comment(const String& Value) = 0;
};

struct IXMLFunctionInstructionType : virtual IXMLInstructionType {
  static constexpr TGUID IID = TGUID::Parse("{1C6354FC-1B70-448E-BDBF-C2E904F6D50E}");
  // The attribute "Arity": its text's low eight bits (300 reads 44); absent reads 0.
  virtual Byte Get_Arity() = 0;
  virtual void Set_Arity(Byte Value) = 0;
};

struct IXMLDecimalConstantInstructionType : virtual IXMLInstructionType {
  static constexpr TGUID IID = TGUID::Parse("{59FFAC2F-96C1-4D00-9A43-92F5318E5D7F}");
  virtual String Get_Value() = 0;
  virtual void Set_Value(const String& Value) = 0;
};

struct IXMLVariantConstantInstructionType : virtual IXMLInstructionType {
  static constexpr TGUID IID = TGUID::Parse("{EEB92063-289F-4079-8794-CEE79499AD51}");
  // The "Value" text as a string variant; Null when the element is absent or has no text.
  virtual Variant Get_Value() = 0;
  // Writes the variant's text (VarToStr); Empty and Null leave the element without text.
  virtual void Set_Value(const Variant& Value) = 0;
};

struct IXMLConstantInstructionType : virtual IXMLInstructionType {
  static constexpr TGUID IID = TGUID::Parse("{3FFAD958-0311-48A3-A71E-511E48B75802}");
  virtual String Get_Value() = 0;
  virtual void Set_Value(const String& Value) = 0;
};

struct IXMLVariableInstructionType : virtual IXMLInstructionType {
  static constexpr TGUID IID = TGUID::Parse("{395A5A18-2B25-4A54-B043-17C7C46899E2}");
};

// Offered to applications as it is: no tag is bound to it, so no document yields one.
struct IXMLIntegerConstantInstructionType : virtual IXMLInstructionType {
  static constexpr TGUID IID = TGUID::Parse("{2EAD5CA6-5EA3-43D8-9179-3173BB5942CD}");
  virtual Integer Get_Value() = 0;
  virtual void Set_Value(Integer Value) = 0;
};

// The instructions of one kind among the children of "Instructions", in document order.
using IXMLFunctionInstructionTypeList =
    IXMLItemList<IXMLFunctionInstructionType, TGUID::Parse("{C6AF661C-05B7-497F-BC2D-03932153DA36}")>;
using IXMLDecimalConstantInstructionTypeList =
    IXMLItemList<IXMLDecimalConstantInstructionType, TGUID::Parse("{3907FDF8-D0C2-4A6F-867C-DC5958CAAE10}")>;
using IXMLVariantConstantInstructionTypeList =
    IXMLItemList<IXMLVariantConstantInstructionType, TGUID::Parse("{D77327A2-7144-43DF-9A1C-55364115C9D6}")>;
using IXMLConstantInstructionTypeList =
    IXMLItemList<IXMLConstantInstructionType, TGUID::Parse("{C5C8B1D1-65BF-48BB-920C-CAFCDF7E433F}")>;
using IXMLVariableInstructionTypeList =
    IXMLItemList<IXMLVariableInstructionType, TGUID::Parse("{8E03D45D-0619-4F2C-A45F-B9DBE28974DD}")>;

struct IXMLGPInstructions : virtual IXMLNode {
  static constexpr TGUID IID = TGUID::Parse("{A33A230D-A990-43ED-BCB2-511311B15A72}");
  virtual TIntf<IXMLFunctionInstructionTypeList> Get_Function_() = 0;
  virtual TIntf<IXMLDecimalConstantInstructionTypeList> Get_FloatConstant() = 0;
  virtual TIntf<IXMLVariantConstantInstructionTypeList> Get_VariantConstant() = 0;
  virtual TIntf<IXMLConstantInstructionTypeList> Get_Constant() = 0;
  virtual TIntf<IXMLVariableInstructionTypeList> Get_Variable() = 0;
};

struct IXMLDnaType;
// The "Child" elements of a program tree node.
using IXMLDnaTypeList = IXMLItemList<IXMLDnaType, TGUID::Parse("{772078F4-8ACB-48AC-BC0B-E1C3D8326C7D}")>;

struct IXMLDnaType : virtual IXMLNode {
  static constexpr TGUID IID = TGUID::Parse("{F823D3EF-635B-4714-8A32-620CD8A92A5F}");
  virtual String Get_Instruction() = 0;
  virtual String Get_Value() = 0;
  // This node's own "Child" elements, in order (not those of deeper levels).
  virtual TIntf<IXMLDnaTypeList> Get_Child() = 0;
  virtual void Set_Instruction(const String& Value) = 0;
  virtual void Set_Value(const String& Value) = 0;
};

struct IXMLIndividualType : virtual IXMLIndividualFields {
  static constexpr TGUID IID = TGUID::Parse("{51A90F43-E767-471F-8C14-87B33278D632}");
  virtual TIntf<IXMLDnaType> Get_DNA() = 0;
};

struct IXMLGPPopulation : virtual IXMLItemCollection<IXMLIndividualType> {
  static constexpr TGUID IID = TGUID::Parse("{395D6C3F-BF5E-4430-8225-040865BDB478}");
  virtual TIntf<IXMLIndividualType> Get_Individual(Integer Index) = 0;
};

struct IXMLGPDomainType : virtual IXMLDomainFields<IXMLIndividualType> {
  static constexpr TGUID IID = TGUID::Parse("{ED16C0D0-90C4-49BF-B103-D61D5496021E}");
  virtual TIntf<IXMLGPInstructions> Get_Instructions() = 0;
  virtual TIntf<IXMLGPPopulation> Get_Population() = 0;
};

// ---- Instruction elements -----------------------------------------------------------------

class TXMLInstructionType : public TXMLNode, public virtual IXMLInstructionType {
  KV_CLASS(TXMLInstructionType, TXMLNode)
  KV_INTERFACES(TXMLNode, IXMLInstructionType)
 public:
  String Get_Name() override;
  String Get_Comment() override;
  void Set_Name(const String& Value) override;
  void Set_Comment(const String& Value) override;
};

class TXMLFunctionInstructionType : public TXMLInstructionType, public virtual IXMLFunctionInstructionType {
  KV_CLASS(TXMLFunctionInstructionType, TXMLInstructionType)
  KV_INTERFACES(TXMLInstructionType, IXMLFunctionInstructionType)
 public:
  Byte Get_Arity() override;
  void Set_Arity(Byte Value) override;
};

class TXMLDecimalConstantInstructionType : public TXMLInstructionType,
                                           public virtual IXMLDecimalConstantInstructionType {
  KV_CLASS(TXMLDecimalConstantInstructionType, TXMLInstructionType)
  KV_INTERFACES(TXMLInstructionType, IXMLDecimalConstantInstructionType)
 public:
  String Get_Value() override;
  void Set_Value(const String& Value) override;
};

class TXMLVariantConstantInstructionType : public TXMLInstructionType,
                                           public virtual IXMLVariantConstantInstructionType {
  KV_CLASS(TXMLVariantConstantInstructionType, TXMLInstructionType)
  KV_INTERFACES(TXMLInstructionType, IXMLVariantConstantInstructionType)
 public:
  Variant Get_Value() override;
  void Set_Value(const Variant& Value) override;
};

class TXMLConstantInstructionType : public TXMLInstructionType, public virtual IXMLConstantInstructionType {
  KV_CLASS(TXMLConstantInstructionType, TXMLInstructionType)
  KV_INTERFACES(TXMLInstructionType, IXMLConstantInstructionType)
 public:
  String Get_Value() override;
  void Set_Value(const String& Value) override;
};

class TXMLVariableInstructionType : public TXMLInstructionType, public virtual IXMLVariableInstructionType {
  KV_CLASS(TXMLVariableInstructionType, TXMLInstructionType)
  KV_INTERFACES(TXMLInstructionType, IXMLVariableInstructionType)
};

class TXMLIntegerConstantInstructionType : public TXMLInstructionType,
                                           public virtual IXMLIntegerConstantInstructionType {
  KV_CLASS(TXMLIntegerConstantInstructionType, TXMLInstructionType)
  KV_INTERFACES(TXMLInstructionType, IXMLIntegerConstantInstructionType)
 public:
  Integer Get_Value() override;
  void Set_Value(Integer Value) override;
};

// ---- Instruction lists --------------------------------------------------------------------

using TXMLFunctionInstructionTypeList =
    TXMLItemList<IXMLFunctionInstructionTypeList, u"TXMLFunctionInstructionTypeList">;
using TXMLDecimalConstantInstructionTypeList =
    TXMLItemList<IXMLDecimalConstantInstructionTypeList, u"TXMLDecimalConstantInstructionTypeList">;
using TXMLVariantConstantInstructionTypeList =
    TXMLItemList<IXMLVariantConstantInstructionTypeList, u"TXMLVariantConstantInstructionTypeList">;
using TXMLConstantInstructionTypeList =
    TXMLItemList<IXMLConstantInstructionTypeList, u"TXMLConstantInstructionTypeList">;
using TXMLVariableInstructionTypeList =
    TXMLItemList<IXMLVariableInstructionTypeList, u"TXMLVariableInstructionTypeList">;
class TXMLGPInstructions : public TXMLNode, public virtual IXMLGPInstructions {
  KV_CLASS(TXMLGPInstructions, TXMLNode)
  KV_INTERFACES(TXMLNode, IXMLGPInstructions)
 public:
  // Registers the five instruction tags and creates a list over each.
  void AfterConstruction() override;
  TIntf<IXMLFunctionInstructionTypeList> Get_Function_() override;
  TIntf<IXMLDecimalConstantInstructionTypeList> Get_FloatConstant() override;
  TIntf<IXMLVariantConstantInstructionTypeList> Get_VariantConstant() override;
  TIntf<IXMLConstantInstructionTypeList> Get_Constant() override;
  TIntf<IXMLVariableInstructionTypeList> Get_Variable() override;

 private:
  // Owned by this node.
  IXMLFunctionInstructionTypeList* FFunction_ = nullptr;
  IXMLDecimalConstantInstructionTypeList* FFloatConstant = nullptr;
  IXMLVariantConstantInstructionTypeList* FVariantConstant = nullptr;
  IXMLConstantInstructionTypeList* FConstant = nullptr;
  IXMLVariableInstructionTypeList* FVariable = nullptr;
};

// ---- Program trees, individuals, population and domain ------------------------------------

class TXMLDnaType : public TXMLNode, public virtual IXMLDnaType {
  KV_CLASS(TXMLDnaType, TXMLNode)
  KV_INTERFACES(TXMLNode, IXMLDnaType)
 public:
  // Registers "Child" as this class and creates the list of the "Child" children.
  void AfterConstruction() override;
  String Get_Instruction() override;
  String Get_Value() override;
  TIntf<IXMLDnaTypeList> Get_Child() override;
  void Set_Instruction(const String& Value) override;
  void Set_Value(const String& Value) override;

 private:
  IXMLDnaTypeList* FChild = nullptr;  // owned by this node
};

using TXMLDnaTypeList = TXMLItemList<IXMLDnaTypeList, u"TXMLDnaTypeList">;
// "Name", "Fitness" and "DNA".
class TXMLIndividualType : public TXMLIndividualNode<IXMLIndividualType, IXMLDnaType, TXMLDnaType, u"DNA"> {
  KV_CLASS(TXMLIndividualType, TXMLNode)
  KV_INTERFACES(TXMLNode, IXMLIndividualType)
 public:
  TIntf<IXMLDnaType> Get_DNA() override { return Body(); }
};

// The "Individual" children of its own element.
class TXMLGPPopulation : public TXMLItemCollection<IXMLGPPopulation> {
  KV_CLASS(TXMLGPPopulation, TXMLNodeCollection)
  KV_INTERFACES(TXMLNodeCollection, IXMLGPPopulation)
 public:
  // Registers "Individual" and makes it the item tag, with IXMLIndividualType as item interface.
  void AfterConstruction() override;
  TIntf<IXMLIndividualType> Get_Individual(Integer Index) override { return ItemAt(Index); }
};

// "Instructions", "FittestIndividual" and "Population".
class TXMLGPDomainType : public TXMLDomainNode<IXMLGPDomainType, TXMLGPInstructions, u"Instructions",
                                               TXMLIndividualType, TXMLGPPopulation, u"Population"> {
  KV_CLASS(TXMLGPDomainType, TXMLNode)
  KV_INTERFACES(TXMLNode, IXMLGPDomainType)
 public:
  TIntf<IXMLGPInstructions> Get_Instructions() override { return Parts<IXMLGPInstructions>(); }
  TIntf<IXMLGPPopulation> Get_Population() override { return Population<IXMLGPPopulation>(); }
};

// The nodes of the program DNA: the element itself and its "Child" nesting, counted in the
// document tree without making node objects (see CountNestedElements). Counting stops at
// Limit + 1.
Int64 CountDnaNodes(const TIntf<IXMLDnaType>& DNA, Int64 Limit);

// ---- Document functions -------------------------------------------------------------------

// The root "GPDomain".
TIntf<IXMLGPDomainType> GetGPDomain(const TIntf<IXMLDocument>& Doc);
TIntf<IXMLGPDomainType> LoadGPDomain(const String& FileName);
TIntf<IXMLGPDomainType> NewGPDomain();
// Get: the root "Instructions"; Load and New: an instructions file rooted "GPDomain".
TIntf<IXMLGPInstructions> GetGPInstructions(const TIntf<IXMLDocument>& Doc);
TIntf<IXMLGPInstructions> LoadGPInstructions(const String& FileName);
TIntf<IXMLGPInstructions> NewGPInstructions();
// Get: the root "Population"; Load and New: a population file rooted "GPDomain".
TIntf<IXMLGPPopulation> GetGPPopulation(const TIntf<IXMLDocument>& Doc);
TIntf<IXMLGPPopulation> LoadGPPopulation(const String& FileName);
TIntf<IXMLGPPopulation> NewGPPopulation();

}  // namespace kv
