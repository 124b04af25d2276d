// The genetic-programming component's loads: the "GeneticProgram" component document (shared
// settings, "Reproduction", "Domain"), the domain (instructions, fittest individual,
// population) and the instruction set, the file and stream roads to them, and the staging of
// the instruction set while a form is read.
#include "evolution/gp/KvCustomGeneticProgramming.h"
#include "evolution/core/KvDocumentRoads.h"
#include "evolution/core/KvGeneticReproduction.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/UpdateScope.h"
#include "platform/rtl/ValueScope.h"

#include <utility>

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

// Sets the setting to the value named Name; a name the enumeration does not know changes nothing.
template <class E, class C>
void SetByName(const String& Name, C* Component, void (C::*Setter)(E)) {
  if (E value; TryEnumFromXML(Name, value)) (Component->*Setter)(value);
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
  // The settings are read and converted before the first one changes; what then fails (the
  // domain, a handler initialising the component or evaluating the programs) puts everything
  // back.
  CheckSettingsDocument(TIntf<IXMLGeneticDocumentType>(GPXML));
  const TGPReproduction r = ReadGPReproduction(GPXML->Get_Reproduction());
  CheckGeneticLimit(u"TournamentField", r.Shared.TournamentField, this->GetLimits().MaxTournamentField);
  CheckGPLimit(u"InitializationDepth", r.InitializationDepth, this->GetLimits().MaxInitializationDepth);
  const TIntf<IXMLGPDomainType> domain = GPXML->Get_Domain();
  TStagedDomain staged(*this);

  LoadStaged(nullptr, [&] {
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
    LoadDomain(domain, staged);
  });
}

template <class T>
void TKvCustomGeneticProgramming<T>::SaveToXML(const TIntf<IXMLGPDomainType>& GPXML) {
  CheckArgumentNotNil(GPXML);
  FInstructions->SaveToXML(GPXML->Get_Instructions());
  if (TIndividual* fittest = GetFittestIndividual()) fittest->SaveToXML(GPXML->Get_FittestIndividual());
  GetPopulation()->SaveToXML(GPXML->Get_Population());
}

// The staged part of a domain load: the instruction set merged with the document's
// instructions, on which the programs are built, and the document's instructions element for
// the merge into the component's own set. It outlives the load, whose staged population (the
// programs built on the staged set) goes first when the load fails; the staged set goes while
// the component ignores it.
template <class T>
struct TKvCustomGeneticProgramming<T>::TStagedDomain {
  explicit TStagedDomain(TKvCustomGeneticProgramming& C) : Component(C) {}
  ~TStagedDomain() { Component.ReleaseStaged(Instructions); }
  TStagedDomain(const TStagedDomain&) = delete;
  TStagedDomain& operator=(const TStagedDomain&) = delete;

  TKvCustomGeneticProgramming& Component;
  TIntf<IXMLGPInstructions> Element;
  std::unique_ptr<TInstructions> Instructions;
};

template <class T>
std::unique_ptr<TKvGPInstructions<T>> TKvCustomGeneticProgramming<T>::StagedInstructions() {
  // Made by the component, so that the copy has the set's class and makes the component's
  // nodes; its notifications reach the component, which ignores them while FStaging is set.
  // The events come along, so that the programs loaded against the copy run as they will on
  // the component's own set.
  const TValueScope<bool> staging(FStaging, true);
  std::unique_ptr<TInstructions> staged(CreateInstructions(FInstructions->GetItemClass()));
  try {
    staged->AssignAll(FInstructions.get());
  } catch (...) {
    staged.reset();
    throw;
  }
  return staged;
}

template <class T>
void TKvCustomGeneticProgramming<T>::ReleaseStaged(std::unique_ptr<TInstructions>& Set) {
  const TValueScope<bool> staging(FStaging, true);
  Set.reset();
}

template <class T>
void TKvCustomGeneticProgramming<T>::StageDomain(const TIntf<IXMLGPDomainType>& GPXML, TStagedDomain& Staged) {
  CheckArgumentNotNil(GPXML);
  const TKvGeneticLimits& limits = GetLimits();
  const TIntf<IXMLGPPopulation> population = GPXML->Get_Population();
  const Integer count = population->GetCount();
  CheckGPLimit(u"Population size", count, limits.MaxPopulation);
  CountPopulationNodes(population, limits);
  Staged.Element = GPXML->Get_Instructions();
  CheckInstructionNames(Staged.Element);
  Staged.Instructions = StagedInstructions();
  {
    const TValueScope<bool> staging(FStaging, true);
    Staged.Instructions->LoadFromXML(Staged.Element);
  }
  // Each program is built on the staged set once, into the load's staged population, and
  // checked as built.
  TPopulation* programs = GetPopulation();
  TUpdateScope update(*programs);
  Int64 nodes = 0;
  const TXMLTransientNodes transient(population.Get());
  for (Integer i = 0; i < count; ++i) {
    const TIntf<IXMLIndividualType> element = population->Get_Individual(i);
    TIndividual* individual = programs->Add();
    // The root starts on an instruction of the staged set, through which the tree finds it.
    individual->GetDNA()->SetInstruction(Staged.Instructions->GetItemByName(element->Get_DNA()->Get_Instruction()));
    individual->LoadFromXML(element);
    nodes += CheckProgramTree<T>(individual->GetDNA(), limits.MaxProgramNodes);
    CheckGPLimit(u"Population program nodes", nodes, limits.MaxPopulationNodes);
  }
}

template <class T>
void TKvCustomGeneticProgramming<T>::LoadDomain(const TIntf<IXMLGPDomainType>& GPXML, TStagedDomain& Staged) {
  // A component not initialised yet runs its initialisation first, on the empty staged
  // population: its handlers (OnInitialization, the instructions' OnInitialize) have set the
  // instructions up before the set is copied for the programs, and before the programs are
  // evaluated. The generation count stays what it was.
  const Integer generation = GetGeneration();
  InitializeForLoad();
  SetGeneration(generation);
  StageDomain(GPXML, Staged);
  // Evolution goes on from the loaded programs, not from random ones. Copying them into the
  // previous generation evaluates each, on the staged set (its events are the set's): a
  // handler that raises leaves the set untouched.
  ResetProgramStats();
  EvaluateLoadedPopulation();
  // The set takes the same merge the staged copy took, and the programs move to its
  // instructions; the populations are the document's and stay.
  {
    const TValueScope<bool> keep(FKeepPopulations, true);
    FInstructions->LoadFromXML(Staged.Element);
  }
  RebindTrees(Staged.Instructions.get());
}

template <class T>
void TKvCustomGeneticProgramming<T>::LoadFromXML(const TIntf<IXMLGPDomainType>& GPXML) {
  CheckNotEvolving(SLoadWhileEvolving);
  CheckArgumentNotNil(GPXML);
  TStagedDomain staged(*this);
  LoadStaged(nullptr, [&] { LoadDomain(GPXML, staged); });
}

template <class T>
void TKvCustomGeneticProgramming<T>::LoadFromXML(const TIntf<IXMLGPInstructions>& GPXML) {
  CheckNotEvolving(SLoadWhileEvolving);
  CheckArgumentNotNil(GPXML);
  CheckInstructionNames(GPXML);
  {
    std::unique_ptr<TInstructions> staged = StagedInstructions();
    try {
      const TValueScope<bool> staging(FStaging, true);
      staged->LoadFromXML(GPXML);
    } catch (...) {
      ReleaseStaged(staged);
      throw;
    }
    ReleaseStaged(staged);
  }
  FInstructions->LoadFromXML(GPXML);
}

// ---- Form loads -------------------------------------------------------------------------

template <class T>
typename TKvCustomGeneticProgramming<T>::TGPSettings TKvCustomGeneticProgramming<T>::Settings() const {
  return {FCrossoverMethod,     FSelectionNonTerminalsProbability, FInitializationDepth, FInitializationMethod,
          FMutationWeights,     FBloatStrategy,                    FBloatLimit,          FPointMutationMethod,
          FPointMutationProbability, FParsimonyCoefficient,        FTarpeianProbability};
}

template <class T>
void TKvCustomGeneticProgramming<T>::SetSettings(const TGPSettings& Value) {
  FCrossoverMethod = Value.CrossoverMethod;
  FSelectionNonTerminalsProbability = Value.SelectionNonTerminalsProbability;
  FInitializationDepth = Value.InitializationDepth;
  FInitializationMethod = Value.InitializationMethod;
  FMutationWeights = Value.MutationWeights;
  RecalcWeightSum();
  FBloatStrategy = Value.BloatStrategy;
  FBloatLimit = Value.BloatLimit;
  FPointMutationMethod = Value.PointMutationMethod;
  FPointMutationProbability = Value.PointMutationProbability;
  FParsimonyCoefficient = Value.ParsimonyCoefficient;
  FTarpeianProbability = Value.TarpeianProbability;
}

template <class T>
void TKvCustomGeneticProgramming<T>::BeginLoad(TLoadKind Kind, std::unique_ptr<TKvPopulation> Staged) {
  if (Kind != TLoadKind::lkForm) {
    TKvCustomGeneticComponent::BeginLoad(Kind, std::move(Staged));
    FLoadInstructions = TLoadInstructions{};
    FLoadInstructions.Settings = Settings();
    return;
  }
  // The reader fills a new, empty set: the programs of both populations keep the old one
  // until the read is committed.
  std::unique_ptr<TInstructions> staged;
  {
    const TValueScope<bool> staging(FStaging, true);
    staged.reset(CreateInstructions(FInstructions->GetItemClass()));
  }
  TKvCustomGeneticComponent::BeginLoad(Kind, std::move(Staged));
  FLoadInstructions.Settings = Settings();
  FLoadInstructions.Operations = std::move(FOperations);
  FLoadInstructions.Terminals = std::move(FTerminals);
  FOperations.clear();
  FTerminals.clear();
  FLoadInstructions.Read = false;
  FLoadInstructions.Parked = std::exchange(FInstructions, std::move(staged));
}

template <class T>
void TKvCustomGeneticProgramming<T>::EndLoad(bool Commit) {
  if (!Commit) SetSettings(FLoadInstructions.Settings);
  if (!IsLoading(TLoadKind::lkForm)) {
    FLoadInstructions = TLoadInstructions{};
    TKvCustomGeneticComponent::EndLoad(Commit);
    return;
  }
  std::unique_ptr<TInstructions> parked = std::move(FLoadInstructions.Parked);
  const bool replace = Commit && FLoadInstructions.Read;
  if (!replace) {
    // The set read goes; the old one comes back with its lists of functions and terminals.
    std::swap(FInstructions, parked);
    FOperations = std::move(FLoadInstructions.Operations);
    FTerminals = std::move(FLoadInstructions.Terminals);
  }
  FLoadInstructions = TLoadInstructions{};
  TKvCustomGeneticComponent::EndLoad(Commit);
  if (replace) {
    // The programs were built on the old set, which goes: so do they, before it.
    TKvCustomGeneticComponent::GetPopulation()->Clear();
    if (TKvPopulation* previous = TKvCustomGeneticComponent::GetPreviousGeneration()) previous->Clear();
    ResetProgramStats();
  }
  ReleaseStaged(parked);
}

template <class T>
void TKvCustomGeneticProgramming<T>::CheckLimits(const TKvGeneticLimits& Limits) const {
  TKvCustomGeneticComponent::CheckLimits(Limits);
  CheckGPLimit(u"InitializationDepth", FInitializationDepth, Limits.MaxInitializationDepth);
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
  template std::unique_ptr<TKvGPInstructions<T>> TKvCustomGeneticProgramming<T>::StagedInstructions(); \
  template void TKvCustomGeneticProgramming<T>::ReleaseStaged(std::unique_ptr<TKvGPInstructions<T>>&); \
  template void TKvCustomGeneticProgramming<T>::StageDomain(const TIntf<IXMLGPDomainType>&, TStagedDomain&); \
  template void TKvCustomGeneticProgramming<T>::LoadDomain(const TIntf<IXMLGPDomainType>&, TStagedDomain&); \
  template typename TKvCustomGeneticProgramming<T>::TGPSettings TKvCustomGeneticProgramming<T>::Settings() const; \
  template void TKvCustomGeneticProgramming<T>::SetSettings(const TGPSettings&);                 \
  template void TKvCustomGeneticProgramming<T>::BeginLoad(TLoadKind, std::unique_ptr<TKvPopulation>); \
  template void TKvCustomGeneticProgramming<T>::EndLoad(bool);                                   \
  template void TKvCustomGeneticProgramming<T>::CheckLimits(const TKvGeneticLimits&) const;      \
  template void TKvCustomGeneticProgramming<T>::LoadFromFile(const String&);                     \
  template void TKvCustomGeneticProgramming<T>::LoadFromStream(TStream*);                        \
  template void TKvCustomGeneticProgramming<T>::SaveToStream(TStream*);

KV_GP_DOCUMENTS(TGAFloat)
KV_GP_DOCUMENTS(Variant)

#undef KV_GP_DOCUMENTS

}  // namespace kv
