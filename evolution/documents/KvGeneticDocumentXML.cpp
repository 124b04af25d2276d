/*
 * Gives typed access to the settings and state shared by the genetic component documents. The
 * accessors keep no copy in members: a getter reads the child element of its tag and a setter
 * writes it, so the node itself is the only state. Getter and setter are tied together only by the
 * tag literal, which has to match in both. The functions at the end bind a "GeneticDocument" root
 * to the same class.
 */
#include "evolution/documents/KvGeneticDocumentXML.h"

namespace kv {

namespace {
// Local to this unit: the other document units define a constant of the same name holding their
// own root tag.
constexpr char16_t kRootTag[] = u"GeneticDocument";
}

// ---- "GeneticDocument" --------------------------------------------------------------------

Single TXMLGeneticDocumentType::Get_DiversityLimit() { return ReadChild<Single>(this, u"DiversityLimit"); }
Single TXMLGeneticDocumentType::Get_AvgFitness() { return ReadChild<Single>(this, u"AvgFitness"); }
Single TXMLGeneticDocumentType::Get_MaxFitness() { return ReadChild<Single>(this, u"MaxFitness"); }
Single TXMLGeneticDocumentType::Get_MinFitness() { return ReadChild<Single>(this, u"MinFitness"); }
Single TXMLGeneticDocumentType::Get_FitnessCutoff() { return ReadChild<Single>(this, u"FitnessCutoff"); }
// Read as plain text with no named default, unlike the crossover methods of the derived documents,
// so an empty result has to be handled by the caller.
String TXMLGeneticDocumentType::Get_FitnessMethod() { return ReadChildText(this, u"FitnessMethod"); }
Integer TXMLGeneticDocumentType::Get_Generation() { return ReadChild<Integer>(this, u"Generation"); }
// The flag is separate from the value it governs. A limit that reads 0 may be absent or stored as
// 0, and only the flag tells whether it applies.
bool TXMLGeneticDocumentType::Get_UseDiversityLimit() { return ReadChild<bool>(this, u"UseDiversityLimit"); }
bool TXMLGeneticDocumentType::Get_UseFitnessCutoff() { return ReadChild<bool>(this, u"UseFitnessCutoff"); }
Cardinal TXMLGeneticDocumentType::Get_GenerationLimit() { return ReadChild<Cardinal>(this, u"GenerationLimit"); }
bool TXMLGeneticDocumentType::Get_UseGenerationLimit() { return ReadChild<bool>(this, u"UseGenerationLimit"); }

// Writes the value alone. On a new document, Set_DiversityLimit(0.5) leaves UseDiversityLimit
// reading false until Set_UseDiversityLimit(true) is called; the fitness cutoff and generation
// limit work the same way.
void TXMLGeneticDocumentType::Set_DiversityLimit(Single Value) { WriteChild(this, u"DiversityLimit", Value); }
void TXMLGeneticDocumentType::Set_AvgFitness(Single Value) { WriteChild(this, u"AvgFitness", Value); }
void TXMLGeneticDocumentType::Set_MaxFitness(Single Value) { WriteChild(this, u"MaxFitness", Value); }
void TXMLGeneticDocumentType::Set_MinFitness(Single Value) { WriteChild(this, u"MinFitness", Value); }
void TXMLGeneticDocumentType::Set_FitnessCutoff(Single Value) { WriteChild(this, u"FitnessCutoff", Value); }
void TXMLGeneticDocumentType::Set_FitnessMethod(const String& Value) { WriteChild(this, u"FitnessMethod", Value); }
void TXMLGeneticDocumentType::Set_Generation(Integer Value) { WriteChild(this, u"Generation", Value); }
void TXMLGeneticDocumentType::Set_UseDiversityLimit(bool Value) { WriteChild(this, u"UseDiversityLimit", Value); }
void TXMLGeneticDocumentType::Set_UseFitnessCutoff(bool Value) { WriteChild(this, u"UseFitnessCutoff", Value); }
void TXMLGeneticDocumentType::Set_GenerationLimit(Cardinal Value) { WriteChild(this, u"GenerationLimit", Value); }
void TXMLGeneticDocumentType::Set_UseGenerationLimit(bool Value) { WriteChild(this, u"UseGenerationLimit", Value); }

// ---- Document functions -------------------------------------------------------------------

TIntf<IXMLGeneticDocumentType> GetGeneticDocument(const TIntf<IXMLDocument>& Doc) {
  // This class registers no child classes of its own, so a root bound here offers the shared
  // scalar settings but no typed "Reproduction" or "Domain".
  return GetDocumentRoot<IXMLGeneticDocumentType>(Doc, kRootTag, TXMLGeneticDocumentType::StaticClass());
}

TIntf<IXMLGeneticDocumentType> LoadGeneticDocument(const String& FileName) {
  return LoadDocumentRoot<IXMLGeneticDocumentType>(FileName, kRootTag, TXMLGeneticDocumentType::StaticClass());
}

TIntf<IXMLGeneticDocumentType> NewGeneticDocument() {
  return NewDocumentRoot<IXMLGeneticDocumentType>(kRootTag, TXMLGeneticDocumentType::StaticClass());
}

}  // namespace kv
