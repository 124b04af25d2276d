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
  // The whole document is read, converted and checked before the first setting changes: a
  // document that fails leaves the component as it was.
  CheckSettingsDocument(TIntf<IXMLGeneticDocumentType>(Doc));
  const TIntf<KvGeneticAlgorithmXML::IXMLReproductionType> reproduction = Doc->Get_Reproduction();
  const String crossoverMethod = reproduction->Get_CrossoverMethod();
  const TReproductionSettings shared = ReadReproduction(reproduction);
  CheckGeneticLimit(u"TournamentField", shared.TournamentField, GetLimits().MaxTournamentField);
  const TIntf<IXMLGADomainType> domain = Doc->Get_Domain();
  CheckDomain(domain);

  TKvCustomGeneticComponent::LoadFromXML(TIntf<IXMLGeneticDocumentType>(Doc));
  // The domain load below may initialise the component, which starts the generation count
  // again; the count is the document's, so it is put back afterwards.
  const Integer generation = GetGeneration();
  // A name that is none of the methods leaves the setting as it was.
  if (TGACrossoverMethod method; TryGetEnumValue(crossoverMethod, method)) SetCrossoverMethod(method);
  ApplyReproduction(*this, shared);

  LoadFromXML(domain);
  SetGeneration(generation);
}

void TKvCustomGeneticAlgorithm::CheckDomain(const TIntf<IXMLGADomainType>& Domain) const {
  CheckArgumentNotNil(Domain);
  const TGenotypeSpec genotype = ReadGenotype(Domain->Get_GenoType(), GetLimits(), FGenes->GetItemClass()->ClassName());
  CheckChromosomes(Domain->Get_Chromosomes(), genotype.GeneSize(), GetLimits());
}

void TKvCustomGeneticAlgorithm::SaveToXML(const TIntf<IXMLGADomainType>& Domain) {
  CheckArgumentNotNil(Domain);
  FGenes->SaveToXML(Domain->Get_GenoType());
  if (TKvGAIndividual* fittest = GetFittestIndividual()) fittest->SaveToXML(Domain->Get_FittestIndividual());
  GetPopulation()->SaveToXML(Domain->Get_Chromosomes());
}

void TKvCustomGeneticAlgorithm::LoadFromXML(const TIntf<IXMLGADomainType>& Domain) {
  CheckNotEvolving(SLoadWhileEvolving);
  CheckDomain(Domain);
  if (!GetInitialized()) {
    // Initialising adds no individuals with InitialPopulation 0; it marks the component
    // initialised, so that evolution starts from the loaded chromosomes, not from random ones.
    const Integer initialPopulation = GetInitialPopulation();
    SetInitialPopulation(0);
    try {
      Initialize();
    } catch (...) {
      SetInitialPopulation(initialPopulation);
      throw;
    }
    SetInitialPopulation(initialPopulation);
  }
  // The chromosomes are replaced below: they are let go first, so that the genotype's
  // GeneSize does not resize chromosomes that are about to go.
  GetPopulation()->Clear();
  FGenes->LoadFromXML(Domain->Get_GenoType());
  GetPopulation()->LoadFromXML(Domain->Get_Chromosomes());
  SetPreviousGeneration(GetPopulation());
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
