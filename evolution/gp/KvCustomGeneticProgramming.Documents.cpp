// The genetic-programming component's documents: the "GeneticProgram" component document
// (shared settings, "Reproduction", "Domain"), the domain (instructions, fittest individual,
// population) and the instruction set, and the file and stream roads to them.
#include "evolution/gp/KvCustomGeneticProgramming.h"
#include "evolution/core/KvDocumentRoads.h"
#include "evolution/core/KvGeneticReproduction.h"
#include "platform/rtl/Exceptions.h"

namespace kv {

namespace {

// The "Reproduction" settings of a document, read and converted before any of them is set.
struct TGPReproduction {
  String CrossoverMethod;
  TReproductionSettings Shared;
  String InitializationMethod;
  Integer InitializationDepth;
  Integer Weights[6];
  double SelectionNonTerminalsProbability;
  String PointMutationMethod;
  double PointMutationProbability;
};

TGPReproduction ReadGPReproduction(const TIntf<IXMLGPReproductionType>& Reproduction) {
  TGPReproduction r;
  r.CrossoverMethod = Reproduction->Get_CrossoverMethod();
  r.Shared = ReadReproduction(Reproduction);
  r.InitializationMethod = Reproduction->Get_InitializationMethod();
  r.InitializationDepth = Reproduction->Get_InitializationDepth();
  const TIntf<IXMLGPReproductionType_MutationWeights> weights = Reproduction->Get_MutationWeights();
  r.Weights[0] = weights->Get_MmSubtree();
  r.Weights[1] = weights->Get_MmReplacement();
  r.Weights[2] = weights->Get_MmConstant();
  r.Weights[3] = weights->Get_MmShrink();
  r.Weights[4] = weights->Get_MmHoist();
  r.Weights[5] = weights->Get_MmPoint();
  r.SelectionNonTerminalsProbability = Reproduction->Get_SelectionNonterminalsProbability();
  r.PointMutationMethod = Reproduction->Get_PointMutationMethod();
  r.PointMutationProbability = Reproduction->Get_PointMutationProbability();
  CheckFiniteSetting(u"SelectionNonterminalsProbability", r.SelectionNonTerminalsProbability);
  CheckFiniteSetting(u"PointMutationProbability", r.PointMutationProbability);
  return r;
}

// Raises a flag for its lifetime.
struct TFlagScope {
  bool& Flag;
  explicit TFlagScope(bool& F) : Flag(F) { Flag = true; }
  ~TFlagScope() { Flag = false; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;
};

// Sets the setting to the value named Name; a name the enumeration does not know changes nothing.
template <class E, class C>
void SetByName(const String& Name, C* Component, void (C::*Setter)(E)) {
  if (E value; TryGetEnumValue(Name, value)) (Component->*Setter)(value);
}

}  // namespace

template <class T>
void TKvCustomGeneticProgramming<T>::SaveToXML(const TIntf<IXMLGeneticProgram>& GPXML) {
  CheckArgumentNotNil(GPXML);
  TKvCustomGeneticComponent::SaveToXML(TIntf<IXMLGeneticDocumentType>(GPXML));
  const TIntf<IXMLGPReproductionType> reproduction = GPXML->Get_Reproduction();
  reproduction->Set_CrossoverMethod(GetEnumName(FCrossoverMethod));
  SaveReproduction(*this, reproduction);
  reproduction->Set_InitializationMethod(GetEnumName(FInitializationMethod));
  reproduction->Set_InitializationDepth(FInitializationDepth);
  const TIntf<IXMLGPReproductionType_MutationWeights> weights = reproduction->Get_MutationWeights();
  using enum TGPMutationMethod;
  weights->Set_MmSubtree(GetMutationWeight(mmSubtree));
  weights->Set_MmReplacement(GetMutationWeight(mmReplacement));
  weights->Set_MmConstant(GetMutationWeight(mmConstant));
  weights->Set_MmShrink(GetMutationWeight(mmShrink));
  weights->Set_MmHoist(GetMutationWeight(mmHoist));
  weights->Set_MmPoint(GetMutationWeight(mmPoint));
  reproduction->Set_SelectionNonterminalsProbability(NarrowToSingle(FSelectionNonTerminalsProbability));
  reproduction->Set_PointMutationMethod(GetEnumName(FPointMutationMethod));
  reproduction->Set_PointMutationProbability(NarrowToSingle(FPointMutationProbability));
  SaveToXML(GPXML->Get_Domain());
}

template <class T>
void TKvCustomGeneticProgramming<T>::LoadFromXML(const TIntf<IXMLGeneticProgram>& GPXML) {
  CheckNotEvolving(SLoadWhileEvolving);
  CheckArgumentNotNil(GPXML);
  // The settings are read and converted before the first one changes: a value that does not
  // convert leaves them all as they were.
  CheckSettingsDocument(TIntf<IXMLGeneticDocumentType>(GPXML));
  const TGPReproduction r = ReadGPReproduction(GPXML->Get_Reproduction());
  CheckGeneticLimit(u"TournamentField", r.Shared.TournamentField, this->GetLimits().MaxTournamentField);
  CheckGPLimit(u"InitializationDepth", r.InitializationDepth, this->GetLimits().MaxInitializationDepth);
  const TIntf<IXMLGPDomainType> domain = GPXML->Get_Domain();
  CheckDomain(domain);

  TKvCustomGeneticComponent::LoadFromXML(TIntf<IXMLGeneticDocumentType>(GPXML));
  SetByName(r.CrossoverMethod, this, &TKvCustomGeneticProgramming::SetCrossoverMethod);
  ApplyReproduction(*this, r.Shared);
  SetByName(r.InitializationMethod, this, &TKvCustomGeneticProgramming::SetInitializationMethod);
  SetInitializationDepth(r.InitializationDepth);
  TGPMutationMethodWeights weights{};
  for (size_t i = 0; i < 6; ++i) weights.Weights[i] = static_cast<Byte>(std::clamp<Integer>(r.Weights[i], 0, 255));
  SetMutationWeights(weights);  // recomputes the sum
  SetSelectionNonTerminalsProbability(r.SelectionNonTerminalsProbability);
  SetByName(r.PointMutationMethod, this, &TKvCustomGeneticProgramming::SetPointMutationMethod);
  SetPointMutationProbability(r.PointMutationProbability);
  ApplyDomain(domain);
}

template <class T>
void TKvCustomGeneticProgramming<T>::SaveToXML(const TIntf<IXMLGPDomainType>& GPXML) {
  CheckArgumentNotNil(GPXML);
  FInstructions->SaveToXML(GPXML->Get_Instructions());
  if (TIndividual* fittest = GetFittestIndividual()) fittest->SaveToXML(GPXML->Get_FittestIndividual());
  GetPopulation()->SaveToXML(GPXML->Get_Population());
}

template <class T>
std::unique_ptr<TKvGPInstructions<T>> TKvCustomGeneticProgramming<T>::StagedInstructions() {
  // Made by the component, so that the copy has the set's class and makes the component's
  // nodes; its notifications reach the component, which ignores them while FStaging is set.
  std::unique_ptr<TInstructions> staged(CreateInstructions(FInstructions->GetItemClass()));
  staged->Assign(FInstructions.get());
  return staged;
}

template <class T>
void TKvCustomGeneticProgramming<T>::CheckDomain(const TIntf<IXMLGPDomainType>& GPXML) {
  const TKvGeneticLimits& limits = GetLimits();
  const TIntf<IXMLGPPopulation> population = GPXML->Get_Population();
  const Integer count = population->GetCount();
  CheckGPLimit(u"Population size", count, limits.MaxPopulation);
  CountPopulationNodes(population, limits);
  // Set while the staged set lives: it is freed first, then the flag goes down.
  const TFlagScope staging(FStaging);
  const TIntf<IXMLGPInstructions> instructions = GPXML->Get_Instructions();
  CheckInstructionNames(instructions);
  const std::unique_ptr<TInstructions> staged = StagedInstructions();
  staged->LoadFromXML(instructions);
  Int64 nodes = 0;
  const TXMLTransientNodes transient(population.Get());
  for (Integer i = 0; i < count; ++i) {
    const TIntf<IXMLIndividualType> individual = population->Get_Individual(i);
    nodes += CheckProgramDocument<T>(*this, staged.get(), individual->Get_DNA(), limits.MaxProgramNodes);
    CheckGPLimit(u"Population program nodes", nodes, limits.MaxPopulationNodes);
  }
}

template <class T>
void TKvCustomGeneticProgramming<T>::LoadFromXML(const TIntf<IXMLGPDomainType>& GPXML) {
  CheckNotEvolving(SLoadWhileEvolving);
  CheckArgumentNotNil(GPXML);
  CheckDomain(GPXML);
  ApplyDomain(GPXML);
}

template <class T>
void TKvCustomGeneticProgramming<T>::ApplyDomain(const TIntf<IXMLGPDomainType>& GPXML) {
  if (!GetInitialized()) {
    // With nothing to add, initialising only marks the component initialised, so that
    // evolution goes on from the loaded programs. The individuals it would give new trees are
    // replaced by the document's anyway, so they go first and nothing is built for them. The
    // two settings it touches are the application's and come back whatever happens.
    const Integer initialPopulation = GetInitialPopulation();
    const Integer generation = GetGeneration();
    struct TRestore {
      TKvCustomGeneticProgramming* C;
      Integer Population, Generation;
      ~TRestore() {
        C->SetInitialPopulation(Population);
        C->SetGeneration(Generation);
      }
    } restore{this, initialPopulation, generation};
    SetInitialPopulation(0);
    GetPopulation()->Clear();
    Initialize();
  }
  FInstructions->LoadFromXML(GPXML->Get_Instructions());
  GetPopulation()->LoadFromXML(GPXML->Get_Population());
  ResetProgramStats();
  // Copying reads each individual's fitness: every loaded program is evaluated here.
  SetPreviousGeneration(GetPopulation());
}

template <class T>
void TKvCustomGeneticProgramming<T>::LoadFromXML(const TIntf<IXMLGPInstructions>& GPXML) {
  CheckNotEvolving(SLoadWhileEvolving);
  CheckArgumentNotNil(GPXML);
  {
    CheckInstructionNames(GPXML);
    const TFlagScope staging(FStaging);
    StagedInstructions()->LoadFromXML(GPXML);
  }
  FInstructions->LoadFromXML(GPXML);
}

template <class T>
void TKvCustomGeneticProgramming<T>::LoadFromFile(const String& FileName) {
  CheckNotEvolving(SLoadWhileEvolving);
  LoadDocumentFile(*this, FileName, &LoadGeneticProgram);
}

template <class T>
void TKvCustomGeneticProgramming<T>::LoadFromStream(TStream* Stream) {
  CheckNotEvolving(SLoadWhileEvolving);
  LoadDocumentStream(*this, Stream, &NewGeneticProgram, &GetGeneticProgram);
}

template <class T>
void TKvCustomGeneticProgramming<T>::SaveToStream(TStream* Stream) {
  SaveDocumentStream(*this, Stream, &NewGeneticProgram);
}

#define KV_GP_DOCUMENTS(T)                                                                        \
  template void TKvCustomGeneticProgramming<T>::SaveToXML(const TIntf<IXMLGeneticProgram>&);     \
  template void TKvCustomGeneticProgramming<T>::LoadFromXML(const TIntf<IXMLGeneticProgram>&);   \
  template void TKvCustomGeneticProgramming<T>::SaveToXML(const TIntf<IXMLGPDomainType>&);       \
  template void TKvCustomGeneticProgramming<T>::LoadFromXML(const TIntf<IXMLGPDomainType>&);     \
  template void TKvCustomGeneticProgramming<T>::LoadFromXML(const TIntf<IXMLGPInstructions>&);   \
  template void TKvCustomGeneticProgramming<T>::CheckDomain(const TIntf<IXMLGPDomainType>&);     \
  template void TKvCustomGeneticProgramming<T>::ApplyDomain(const TIntf<IXMLGPDomainType>&);     \
  template std::unique_ptr<TKvGPInstructions<T>> TKvCustomGeneticProgramming<T>::StagedInstructions(); \
  template void TKvCustomGeneticProgramming<T>::LoadFromFile(const String&);                     \
  template void TKvCustomGeneticProgramming<T>::LoadFromStream(TStream*);                        \
  template void TKvCustomGeneticProgramming<T>::SaveToStream(TStream*);

KV_GP_DOCUMENTS(TGAFloat)
KV_GP_DOCUMENTS(Variant)

#undef KV_GP_DOCUMENTS

}  // namespace kv
