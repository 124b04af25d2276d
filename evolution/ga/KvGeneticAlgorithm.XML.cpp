// The genetic algorithm's documents: the domain "GADomain" and the component document
// "GeneticAlgorithm", and the stream and file roads to them.
#include <algorithm>

#include "evolution/core/KvDocumentRoads.h"
#include "evolution/ga/KvGADocumentChecks.h"
#include "evolution/ga/KvGeneticAlgorithm.h"
#include "evolution/core/KvGeneticReproduction.h"
#include "evolution/documents/KvGADomainXML.h"
#include "evolution/documents/KvGeneticAlgorithmXML.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/UpdateScope.h"

namespace kv {

void TKvCustomGeneticAlgorithm::SaveToXML(const TIntf<IXMLGeneticAlgorithm>& Doc) {
  CheckArgumentNotNil(Doc);
  TKvCustomGeneticComponent::SaveToXML(TIntf<IXMLGeneticDocumentType>(Doc));

  const TIntf<KvGeneticAlgorithmXML::IXMLReproductionType> reproduction = Doc->Get_Reproduction();
  reproduction->Set_CrossoverMethod(GetEnumName(FCrossoverMethod));
  SaveReproduction(*this, reproduction);

  SaveToXML(Doc->Get_Domain());
}

void TKvCustomGeneticAlgorithm::LoadFromXML(const TIntf<IXMLGeneticAlgorithm>& Doc) {
  CheckNotEvolving(SLoadWhileEvolving);
  CheckArgumentNotNil(Doc);
  // The whole document is read, converted and checked before the first setting changes; what
  // then fails (a fitness handler evaluating the chromosomes) puts everything back.
  CheckSettingsDocument(TIntf<IXMLGeneticDocumentType>(Doc));
  const TIntf<KvGeneticAlgorithmXML::IXMLReproductionType> reproduction = Doc->Get_Reproduction();
  const String crossoverMethod = reproduction->Get_CrossoverMethod();
  const TReproductionSettings shared = ReadReproduction(reproduction);
  CheckGeneticLimit(u"TournamentField", shared.TournamentField, GetLimits().MaxTournamentField);
  const TGADomainSpec domain = ReadDomain(Doc->Get_Domain(), GetLimits(), FGenes->GetItemClass()->ClassName());

  LoadStaged(nullptr, [&] {
    TKvCustomGeneticComponent::LoadFromXML(TIntf<IXMLGeneticDocumentType>(Doc));
    // A name that is none of the methods leaves the setting as it was.
    if (TGACrossoverMethod method; TryEnumFromXML(crossoverMethod, method)) SetCrossoverMethod(method);
    ApplyReproduction(*this, shared);
    // The domain's initialisation of a new component starts the count again; the count is
    // the document's.
    const Integer generation = GetGeneration();
    ApplyDomain(domain);
    SetGeneration(generation);
  });
}

void TKvCustomGeneticAlgorithm::CheckDomain(const TIntf<IXMLGADomainType>& Domain) const {
  (void)ReadDomain(Domain, GetLimits(), FGenes->GetItemClass()->ClassName());
}

void TKvCustomGeneticAlgorithm::SaveToXML(const TIntf<IXMLGADomainType>& Domain) {
  CheckArgumentNotNil(Domain);
  FGenes->SaveToXML(Domain->Get_GenoType());
  if (TKvGAIndividual* fittest = GetFittestIndividual()) fittest->SaveToXML(Domain->Get_FittestIndividual());
  GetPopulation()->SaveToXML(Domain->Get_Chromosomes());
}

void TKvCustomGeneticAlgorithm::LoadFromXML(const TIntf<IXMLGADomainType>& Domain) {
  CheckNotEvolving(SLoadWhileEvolving);
  const TGADomainSpec domain = ReadDomain(Domain, GetLimits(), FGenes->GetItemClass()->ClassName());
  LoadStaged(nullptr, [&] { ApplyDomain(domain); });
}

void TKvCustomGeneticAlgorithm::ApplyDomain(const TGADomainSpec& Domain) {
  // Inside a document load: the genes and the population are the emptied staging ones. A
  // component not initialised yet runs its initialisation first, so that its handlers have run
  // before the loaded chromosomes are evaluated. The chromosome length comes next, so that
  // each chromosome added has it.
  InitializeForLoad();
  SetGeneSize(Domain.Genotype.Size);
  FGenes->LoadFromSpec(Domain.Genotype);
  TKvGAPopulation* population = GetPopulation();
  {
    TUpdateScope update(*population);
    for (Integer i = 0; i < Domain.Chromosomes->GetCount(); ++i)
      population->Add()->LoadFromXML(Domain.Chromosomes->Get_Chromosome(i));
  }
  // Evolution goes on from the loaded chromosomes, not from random ones; copying them into
  // the previous generation evaluates each.
  EvaluateLoadedPopulation();
}

void TKvCustomGeneticAlgorithm::LoadFromFile(const String& FileName) {
  CheckNotEvolving(SLoadWhileEvolving);
  LoadDocumentFile(*this, FileName, &LoadGeneticAlgorithm);
}

void TKvCustomGeneticAlgorithm::LoadFromStream(TStream* Stream) {
  CheckNotEvolving(SLoadWhileEvolving);
  LoadDocumentStream(*this, Stream, &NewGeneticAlgorithm, &GetGeneticAlgorithm);
}

void TKvCustomGeneticAlgorithm::SaveToStream(TStream* Stream) { SaveDocumentStream(*this, Stream, &NewGeneticAlgorithm); }

}  // namespace kv
