// The genetic component's ways out and in that are not evolution itself: the description
// text, the form streaming of the float settings, and the settings documents; and the XML
// forms of individuals and populations. The base individual has no XML content of its own.
#include "evolution/KvGeneticBase.h"

namespace kv {

// ---- Individuals and populations ----------------------------------------------------------

void TKvIndividual::LoadFromXML(const TIntf<IXMLNode>&) {}

void TKvIndividual::SaveToXML(const TIntf<IXMLNode>&) {}

void TKvPopulation::LoadFromXML(const TIntf<IXMLNode>&) {}

void TKvPopulation::SaveToXML(const TIntf<IXMLNode>&) {}

// ---- Description --------------------------------------------------------------------------

void TKvCustomGeneticComponent::Describe(TStrings*, const String&) {}

String TKvCustomGeneticComponent::ToString() { return String(); }

// ---- Form streaming -----------------------------------------------------------------------

void TKvCustomGeneticComponent::DefineProperties(TFiler* Filer) { TComponent::DefineProperties(Filer); }

bool TKvCustomGeneticComponent::IsFitnessCutoffStored() const { return FFitnessCutoff != DEFAULT_FITNESS_CUTOFF; }

bool TKvCustomGeneticComponent::IsDiversityLimitStored() const { return FDiversityLimit != DEFAULT_DIVERSITY_LIMIT; }

bool TKvCustomGeneticComponent::IsElitistPctStored() const { return FElitistPct != DEFAULT_ELITIST_PCT; }

bool TKvCustomGeneticComponent::IsCrossoverProbabilityStored() const {
  return FCrossoverProbability != CROSSOVER_PROBABILITY;
}

bool TKvCustomGeneticComponent::IsInversionProbabilityStored() const {
  return FInversionProbability != INVERSION_PROBABILITY;
}

bool TKvCustomGeneticComponent::IsMutationProbabilityStored() const {
  return FMutationProbability != MUTATION_PROBABILITY;
}

// ---- Settings documents -------------------------------------------------------------------

void TKvCustomGeneticComponent::LoadFromFile(const String&) {}

void TKvCustomGeneticComponent::LoadFromStream(TStream*) {}

void TKvCustomGeneticComponent::LoadFromXML(const TIntf<IXMLGeneticDocumentType>&) {}

void TKvCustomGeneticComponent::SaveToFile(const String&) {}

void TKvCustomGeneticComponent::SaveToStream(TStream*) {}

void TKvCustomGeneticComponent::SaveToXML(const TIntf<IXMLGeneticDocumentType>&) {}

}  // namespace kv
