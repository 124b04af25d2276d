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

struct IXMLReproductionType_SelectionMethod : virtual IXMLNode {
  static constexpr TGUID IID = TGUID::Parse("{254AF7A6-8717-4764-A586-D33AE562955A}");
  virtual String Get_Method() = 0;
  virtual Single Get_ElitistPercent() = 0;
  virtual Integer Get_TournamentField() = 0;
  virtual void Set_Method(const String& Value) = 0;
  virtual void Set_ElitistPercent(Single Value) = 0;
  virtual void Set_TournamentField(Integer Value) = 0;
};

namespace KvGeneticDocumentXML {

struct IXMLReproductionType : virtual IXMLNode {
  static constexpr TGUID IID = TGUID::Parse("{D4395685-3CB6-4E56-82DC-FD261A8762A5}");
  virtual Single Get_CrossoverProbability() = 0;
  virtual Single Get_InversionProbability() = 0;
  virtual Single Get_MutationProbability() = 0;
  virtual TIntf<IXMLReproductionType_SelectionMethod> Get_SelectionMethod() = 0;
  virtual void Set_CrossoverProbability(Single Value) = 0;
  virtual void Set_InversionProbability(Single Value) = 0;
  virtual void Set_MutationProbability(Single Value) = 0;
};

}  // namespace KvGeneticDocumentXML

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

class TXMLReproductionType_SelectionMethod : public TXMLNode, public virtual IXMLReproductionType_SelectionMethod {
  KV_CLASS(TXMLReproductionType_SelectionMethod, TXMLNode)
  KV_INTERFACES(TXMLNode, IXMLReproductionType_SelectionMethod)
 public:
  String Get_Method() override;
  Single Get_ElitistPercent() override;
  Integer Get_TournamentField() override;
  void Set_Method(const String& Value) override;
  void Set_ElitistPercent(Single Value) override;
  void Set_TournamentField(Integer Value) override;
};

namespace KvGeneticDocumentXML {

class TXMLReproductionType : public TXMLNode, public virtual IXMLReproductionType {
  KV_CLASS(TXMLReproductionType, TXMLNode)
  KV_INTERFACES(TXMLNode, IXMLReproductionType)
 public:
  // Registers "SelectionMethod".
  void AfterConstruction() override;
  Single Get_CrossoverProbability() override;
  Single Get_InversionProbability() override;
  Single Get_MutationProbability() override;
  TIntf<IXMLReproductionType_SelectionMethod> Get_SelectionMethod() override;
  void Set_CrossoverProbability(Single Value) override;
  void Set_InversionProbability(Single Value) override;
  void Set_MutationProbability(Single Value) override;
};

}  // namespace KvGeneticDocumentXML

// The definitions of the "SelectionMethod" and "Reproduction" fields, for the classes that
// bind those elements: this document's and the genetic algorithm's, whose interfaces differ
// but whose fields are the same. Used in the sources, inside namespace kv.
#define KV_XML_SELECTION_METHOD_FIELDS(Class)                                                     \
  String Class::Get_Method() { return ReadChildText(this, u"Method"); }                           \
  Single Class::Get_ElitistPercent() { return ReadChild<Single>(this, u"ElitistPercent"); }       \
  Integer Class::Get_TournamentField() { return ReadChild<Integer>(this, u"TournamentField"); }   \
  void Class::Set_Method(const String& Value) { WriteChild(this, u"Method", Value); }             \
  void Class::Set_ElitistPercent(Single Value) { WriteChild(this, u"ElitistPercent", Value); }    \
  void Class::Set_TournamentField(Integer Value) { WriteChild(this, u"TournamentField", Value); }

// AfterConstruction binds "SelectionMethod" to SelectionClass, answering for SelectionInterface.
#define KV_XML_REPRODUCTION_FIELDS(Class, SelectionInterface, SelectionClass)                          \
  void Class::AfterConstruction() {                                                                  \
    RegisterChildNode(u"SelectionMethod", SelectionClass::StaticClass());                            \
    TXMLNode::AfterConstruction();                                                                   \
  }                                                                                                  \
  Single Class::Get_CrossoverProbability() { return ReadChild<Single>(this, u"CrossoverProbability"); } \
  Single Class::Get_InversionProbability() { return ReadChild<Single>(this, u"InversionProbability"); } \
  Single Class::Get_MutationProbability() { return ReadChild<Single>(this, u"MutationProbability"); }   \
  TIntf<SelectionInterface> Class::Get_SelectionMethod() {                                           \
    return GetChildBinding<SelectionInterface>(this, u"SelectionMethod");                           \
  }                                                                                                  \
  void Class::Set_CrossoverProbability(Single Value) { WriteChild(this, u"CrossoverProbability", Value); } \
  void Class::Set_InversionProbability(Single Value) { WriteChild(this, u"InversionProbability", Value); } \
  void Class::Set_MutationProbability(Single Value) { WriteChild(this, u"MutationProbability", Value); }

// The document functions of the root "GeneticDocument".
TIntf<IXMLGeneticDocumentType> GetGeneticDocument(const TIntf<IXMLDocument>& Doc);
TIntf<IXMLGeneticDocumentType> LoadGeneticDocument(const String& FileName);
TIntf<IXMLGeneticDocumentType> NewGeneticDocument();

}  // namespace kv
