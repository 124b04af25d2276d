// The shared settings document: the root "GeneticDocument" with the settings and state of the
// base genetic component, which the component documents "GeneticAlgorithm" and
// "GeneticProgram" extend; and the reproduction element ("Reproduction" with its
// "SelectionMethod") on which the genetic-programming document builds its own.
//
// "GeneticDocument" children: "DiversityLimit", "AvgFitness", "MaxFitness", "MinFitness" and
// "FitnessCutoff" (Single), "FitnessMethod" (text), "Generation" (Integer),
// "UseDiversityLimit" and "UseFitnessCutoff" (Boolean), "GenerationLimit" (Cardinal),
// "UseGenerationLimit" (Boolean); absent ones read 0, "" or false.
//
// Thread-safety: a document and its nodes are used by one thread at a time.
#pragma once

#include "platform/xml/XMLBinding.h"
#include "platform/xml/XMLDoc.h"

namespace kv {

struct IXMLGeneticDocumentType : virtual IXMLNode {
  static constexpr TGUID IID = TGUID::Parse("{41848C14-6329-419C-AE51-674D899EA18B}");
  virtual Single Get_DiversityLimit() = 0;
  virtual Single Get_AvgFitness() = 0;
  virtual Single Get_MaxFitness() = 0;
  virtual Single Get_MinFitness() = 0;
  virtual Single Get_FitnessCutoff() = 0;
  virtual String Get_FitnessMethod() = 0;
  virtual Integer Get_Generation() = 0;
  virtual bool Get_UseDiversityLimit() = 0;
  virtual bool Get_UseFitnessCutoff() = 0;
  virtual Cardinal Get_GenerationLimit() = 0;
  virtual bool Get_UseGenerationLimit() = 0;
  virtual void Set_DiversityLimit(Single Value) = 0;
  virtual void Set_AvgFitness(Single Value) = 0;
  virtual void Set_MaxFitness(Single Value) = 0;
  virtual void Set_MinFitness(Single Value) = 0;
  virtual void Set_FitnessCutoff(Single Value) = 0;
  virtual void Set_FitnessMethod(const String& Value) = 0;
  virtual void Set_Generation(Integer Value) = 0;
  virtual void Set_UseDiversityLimit(bool Value) = 0;
  virtual void Set_UseFitnessCutoff(bool Value) = 0;
  virtual void Set_GenerationLimit(Cardinal Value) = 0;
  virtual void Set_UseGenerationLimit(bool Value) = 0;
};

// The fields of a selection method element: "Method" (text), "ElitistPercent" (Single),
// "TournamentField" (Integer). The shared settings document and the genetic algorithm's each
// bind the element to an interface of their own on these fields.
struct IXMLSelectionMethodFields : virtual IXMLNode {
  virtual String Get_Method() = 0;
  virtual Single Get_ElitistPercent() = 0;
  virtual Integer Get_TournamentField() = 0;
  virtual void Set_Method(const String& Value) = 0;
  virtual void Set_ElitistPercent(Single Value) = 0;
  virtual void Set_TournamentField(Integer Value) = 0;
};

// The fields of a reproduction element: "CrossoverProbability", "InversionProbability" and
// "MutationProbability" (Single), and "SelectionMethod" bound to the interface Selection.
template <class Selection>
struct IXMLReproductionFields : virtual IXMLNode {
  using TSelection = Selection;
  virtual Single Get_CrossoverProbability() = 0;
  virtual Single Get_InversionProbability() = 0;
  virtual Single Get_MutationProbability() = 0;
  virtual TIntf<Selection> Get_SelectionMethod() = 0;
  virtual void Set_CrossoverProbability(Single Value) = 0;
  virtual void Set_InversionProbability(Single Value) = 0;
  virtual void Set_MutationProbability(Single Value) = 0;
};

struct IXMLReproductionType_SelectionMethod : virtual IXMLSelectionMethodFields {
  static constexpr TGUID IID = TGUID::Parse("{254AF7A6-8717-4764-A586-D33AE562955A}");
};

namespace KvGeneticDocumentXML {

struct IXMLReproductionType : virtual IXMLReproductionFields<IXMLReproductionType_SelectionMethod> {
  static constexpr TGUID IID = TGUID::Parse("{D4395685-3CB6-4E56-82DC-FD261A8762A5}");
};

}  // namespace KvGeneticDocumentXML

// The class of a selection method interface Intf (derived from IXMLSelectionMethodFields).
template <class Intf>
class TXMLSelectionMethodNode : public TXMLNode, public virtual Intf {
 public:
  String Get_Method() override { return ReadChildText(this, u"Method"); }
  Single Get_ElitistPercent() override { return ReadChild<Single>(this, u"ElitistPercent"); }
  Integer Get_TournamentField() override { return ReadChild<Integer>(this, u"TournamentField"); }
  void Set_Method(const String& Value) override { WriteChild(this, u"Method", Value); }
  void Set_ElitistPercent(Single Value) override { WriteChild(this, u"ElitistPercent", Value); }
  void Set_TournamentField(Integer Value) override { WriteChild(this, u"TournamentField", Value); }
};

// The class of a reproduction interface Intf (derived from IXMLReproductionFields), with
// "SelectionMethod" bound to SelectionClass.
template <class Intf, class SelectionClass>
class TXMLReproductionNode : public TXMLNode, public virtual Intf {
 public:
  using TSelection = typename Intf::TSelection;

  // Registers "SelectionMethod".
  void AfterConstruction() override {
    RegisterChildNode(u"SelectionMethod", SelectionClass::StaticClass());
    TXMLNode::AfterConstruction();
  }
  Single Get_CrossoverProbability() override { return ReadChild<Single>(this, u"CrossoverProbability"); }
  Single Get_InversionProbability() override { return ReadChild<Single>(this, u"InversionProbability"); }
  Single Get_MutationProbability() override { return ReadChild<Single>(this, u"MutationProbability"); }
  TIntf<TSelection> Get_SelectionMethod() override { return GetChildBinding<TSelection>(this, u"SelectionMethod"); }
  void Set_CrossoverProbability(Single Value) override { WriteChild(this, u"CrossoverProbability", Value); }
  void Set_InversionProbability(Single Value) override { WriteChild(this, u"InversionProbability", Value); }
  void Set_MutationProbability(Single Value) override { WriteChild(this, u"MutationProbability", Value); }
};

class TXMLGeneticDocumentType : public TXMLNode, public virtual IXMLGeneticDocumentType {
  KV_CLASS(TXMLGeneticDocumentType, TXMLNode)
  KV_INTERFACES(TXMLNode, IXMLGeneticDocumentType)
 public:
  Single Get_DiversityLimit() override;
  Single Get_AvgFitness() override;
  Single Get_MaxFitness() override;
  Single Get_MinFitness() override;
  Single Get_FitnessCutoff() override;
  String Get_FitnessMethod() override;
  Integer Get_Generation() override;
  bool Get_UseDiversityLimit() override;
  bool Get_UseFitnessCutoff() override;
  Cardinal Get_GenerationLimit() override;
  bool Get_UseGenerationLimit() override;
  void Set_DiversityLimit(Single Value) override;
  void Set_AvgFitness(Single Value) override;
  void Set_MaxFitness(Single Value) override;
  void Set_MinFitness(Single Value) override;
  void Set_FitnessCutoff(Single Value) override;
  void Set_FitnessMethod(const String& Value) override;
  void Set_Generation(Integer Value) override;
  void Set_UseDiversityLimit(bool Value) override;
  void Set_UseFitnessCutoff(bool Value) override;
  void Set_GenerationLimit(Cardinal Value) override;
  void Set_UseGenerationLimit(bool Value) override;
};

class TXMLReproductionType_SelectionMethod : public TXMLSelectionMethodNode<IXMLReproductionType_SelectionMethod> {
  KV_CLASS(TXMLReproductionType_SelectionMethod, TXMLNode)
  KV_INTERFACES(TXMLNode, IXMLReproductionType_SelectionMethod)
};

namespace KvGeneticDocumentXML {

class TXMLReproductionType
    : public TXMLReproductionNode<IXMLReproductionType, TXMLReproductionType_SelectionMethod> {
  KV_CLASS(TXMLReproductionType, TXMLNode)
  KV_INTERFACES(TXMLNode, IXMLReproductionType)
};

}  // namespace KvGeneticDocumentXML

// The document functions of the root "GeneticDocument".
TIntf<IXMLGeneticDocumentType> GetGeneticDocument(const TIntf<IXMLDocument>& Doc);
TIntf<IXMLGeneticDocumentType> LoadGeneticDocument(const String& FileName);
TIntf<IXMLGeneticDocumentType> NewGeneticDocument();

}  // namespace kv
