// The genetic algorithm's XML documents: the genotype, the decoded gene values, the chromosome
// and chromosomes elements, the domain "GADomain" and the component document
// "GeneticAlgorithm", and the stream and file roads to them.
#include <algorithm>
#include <limits>

#include "evolution/KvGeneticAlgorithm.h"
#include "evolution/documents/KvGADomainXML.h"
#include "evolution/documents/KvGeneticAlgorithmXML.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/UpdateScope.h"

namespace kv {

namespace {

// A gene size that a genotype element cannot give: below 0, or past what a chromosome can
// hold after the genes before it.
constexpr char16_t SInvalidGeneSize[] = u"Invalid size %d of gene \"%s\"";

// Runs Body inside BeginUpdate and EndUpdate on Collection; the update is ended also when
// Body fails.
template <class F>
void InsideUpdate(TCollection* Collection, F&& Body) {
  TUpdateScope update(*Collection);
  Body();
}

// The value name that an enumeration gene's field holds, or an empty text when the index is
// past the values list, as random bits can make it. Only "Bits" is read back, so the text is
// for the reader's information and a bad index must not stop the save.
String EnumerationValueOrEmpty(const TKvGAGene* Gene, const TKvEncodedBits* Bits) {
  const TStrings* values = Gene->GetEnumerations();
  const Integer index = Bits->GetAsInteger(Gene->GetOffset(), Gene->GetSize(), false);
  return values && index >= 0 && index < values->GetCount() ? values->Get(index) : String();
}

}  // namespace

// ---- Genotype ------------------------------------------------------------------------------

void TKvGAGenes::SaveToXML(const TIntf<IXMLGenoType>& GenoType) {
  for (Integer i = 0; i < GetCount(); ++i) {
    const TKvGAGene* gene = GetItem(i);
    TIntf<IXMLGeneType> element;
    TIntf<IXMLNumericGeneType> numeric;
    switch (gene->GetGeneType()) {
      case TGeneType::gtBoolean:
        element = GenoType->Get_BooleanGene()->Add();
        break;
      case TGeneType::gtInteger:
        element = numeric = GenoType->Get_IntegerGene()->Add();
        break;
      case TGeneType::gtFloat:
        element = numeric = GenoType->Get_FloatGene()->Add();
        break;
      case TGeneType::gtEnumeration:
        element = numeric = GenoType->Get_EnumerationGene()->Add();
        break;
      case TGeneType::gtUnknown:
        continue;
    }
    element->Set_Name(gene->GetDisplayName());
    element->Set_Size(gene->GetSize());
    if (numeric) {
      numeric->Set_MinValue(gene->GetMinValue());
      numeric->Set_MaxValue(gene->GetMaxValue());
      numeric->Set_PreserveSignBit(gene->GetPreserveSignBit());
    }
    if (gene->IsEnumeration()) {
      const TIntf<IXMLString_List> values = IntfCast<IXMLEnumerationGeneType>(element)->Get_Enumeration();
      if (const TStrings* names = gene->GetEnumerations())
        for (Integer k = 0; k < names->GetCount(); ++k) values->Add(names->Get(k));
    }
  }
  // The chromosome length: the larger of what the genes need and the owner's GeneSize, so
  // that a load, which sets GeneSize from it, keeps every bit of the chromosomes.
  GenoType->Set_Size(std::max(GetSize(), FAlgorithm ? FAlgorithm->GetGeneSize() : 0));
}

void TKvGAGenes::LoadFromXML(const TIntf<IXMLGenoType>& GenoType) {
  if (FAlgorithm) FAlgorithm->SetGeneSize(GenoType->Get_Size());
  InsideUpdate(this, [&] {
    Clear();
    const TIntf<IXMLNodeList> children = GenoType->GetChildNodes();
    Integer total = 0;  // the bits taken by the genes loaded so far
    for (Integer i = 0; i < children->GetCount(); ++i) {
      const TIntf<IXMLGeneType> element = IntfCast<IXMLGeneType>(children->GetNode(i));
      TIntf<IXMLNumericGeneType> numeric;
      Supports(element, numeric);
      const String name = element->Get_Name();
      const Integer size = element->Get_Size();
      // Offsets are sums of sizes: refuse what would make them negative or overflow.
      if (size < 0 || size > std::numeric_limits<Integer>::max() - total)
        throw EGAException(SInvalidGeneSize, {size, name});

      TKvGAGene* gene = Add();
      gene->SetName(name);
      gene->SetSize(size);
      if (numeric) gene->SetPreserveSignBit(numeric->Get_PreserveSignBit());
      if (Supports<IXMLBooleanGeneType>(element)) {
        gene->SetGeneType(TGeneType::gtBoolean);
      } else if (Supports<IXMLFloatGeneType>(element)) {
        gene->SetGeneType(TGeneType::gtFloat);
      } else if (Supports<IXMLIntegerGeneType>(element)) {
        gene->SetGeneType(TGeneType::gtInteger);
      } else if (TIntf<IXMLEnumerationGeneType> enumeration; Supports(element, enumeration)) {
        gene->SetGeneType(TGeneType::gtEnumeration);
        // Each value appended sets the gene's size to the bits its values need.
        const TIntf<IXMLString_List> values = enumeration->Get_Enumeration();
        TStrings* names = gene->GetEnumerations();
        for (Integer k = 0; k < values->GetCount(); ++k) names->Add(values->Get_Item(k));
      }
      if (numeric) {
        gene->SetMaxValue(numeric->Get_MaxValue());
        gene->SetMinValue(numeric->Get_MinValue());
      }
      total += gene->GetSize();
    }
  });
}

void TKvGAGenes::SaveToXML(const TIntf<IXMLGenes>& Genes, TKvGAIndividual* Individual) {
  const TKvGABits* bits = Individual->GetBits();
  for (Integer i = 0; i < GetCount(); ++i) {
    const TKvGAGene* gene = GetItem(i);
    switch (gene->GetGeneType()) {
      case TGeneType::gtBoolean:
        Genes->Get_BooleanGeneValue()->Add(gene->GeneAsBoolean(bits));
        break;
      case TGeneType::gtInteger:
        Genes->Get_IntegerGeneValue()->Add(gene->GeneAsInteger(bits));
        break;
      case TGeneType::gtFloat:
        Genes->Get_FloatGeneValue()->Add(gene->GeneAsFloat(bits));
        break;
      case TGeneType::gtEnumeration:
        Genes->Get_EnumerationGeneValue()->Add(EnumerationValueOrEmpty(gene, bits));
        break;
      case TGeneType::gtUnknown:
        break;
    }
  }
}

// ---- Individuals and population -------------------------------------------------------------

void TKvGAIndividual::LoadFromXML(const TIntf<IXMLNode>& Node) {
  if (TIntf<IXMLChromosome> chromosome; Supports(Node, chromosome)) LoadFromXML(chromosome);
}

void TKvGAIndividual::SaveToXML(const TIntf<IXMLNode>& Node) {
  if (TIntf<IXMLChromosome> chromosome; Supports(Node, chromosome)) SaveToXML(chromosome);
}

void TKvGAIndividual::LoadFromXML(const TIntf<IXMLChromosome>& Chromosome) {
  SetName(Chromosome->Get_Name());
  // The text fills the chromosome as it is sized: a shorter text clears the rest, a longer
  // one is cut. The fitness is evaluated again when next needed.
  FBits->SetAsBitString(0, FBits->GetSize(), Chromosome->Get_Genes()->Get_Bits());
  Modified();
}

void TKvGAIndividual::SaveToXML(const TIntf<IXMLChromosome>& Chromosome) {
  Chromosome->Set_Name(GetDisplayName());
  Chromosome->Set_Fitness(NarrowToSingle(GetFitness()));
  const TIntf<IXMLGenes> genes = Chromosome->Get_Genes();
  genes->Set_Bits(FBits->ToBitString());
  if (const TKvGAPopulation* population = GetCollection())
    if (const TKvCustomGeneticAlgorithm* algorithm = population->GetAlgorithm())
      algorithm->GetGenes()->SaveToXML(genes, this);
}

void TKvGAPopulation::LoadFromXML(const TIntf<IXMLNode>& Node) {
  if (TIntf<IXMLChromosomes> chromosomes; Supports(Node, chromosomes)) LoadFromXML(chromosomes);
}

void TKvGAPopulation::SaveToXML(const TIntf<IXMLNode>& Node) {
  if (TIntf<IXMLChromosomes> chromosomes; Supports(Node, chromosomes)) SaveToXML(chromosomes);
}

void TKvGAPopulation::LoadFromXML(const TIntf<IXMLChromosomes>& Chromosomes) {
  InsideUpdate(this, [&] {
    Clear();
    // A new individual's chromosome already has the algorithm's GeneSize.
    for (Integer i = 0; i < Chromosomes->GetCount(); ++i) Add()->LoadFromXML(Chromosomes->Get_Chromosome(i));
  });
}

void TKvGAPopulation::SaveToXML(const TIntf<IXMLChromosomes>& Chromosomes) {
  for (Integer i = 0; i < GetCount(); ++i) GetItem(i)->SaveToXML(Chromosomes->Add());
}

// ---- Component document and domain ----------------------------------------------------------

void TKvCustomGeneticAlgorithm::SaveToXML(const TIntf<IXMLGeneticAlgorithm>& Doc) {
  TKvCustomGeneticComponent::SaveToXML(TIntf<IXMLGeneticDocumentType>(Doc));

  const TIntf<KvGeneticAlgorithmXML::IXMLReproductionType> reproduction = Doc->Get_Reproduction();
  reproduction->Set_CrossoverMethod(GetEnumName(FCrossoverMethod));
  reproduction->Set_CrossoverProbability(NarrowToSingle(GetCrossoverProbability()));
  reproduction->Set_InversionProbability(NarrowToSingle(GetInversionProbability()));
  reproduction->Set_MutationProbability(NarrowToSingle(GetMutationProbability()));

  const TIntf<IXMLSelectionMethod> selection = reproduction->Get_SelectionMethod();
  selection->Set_Method(GetEnumName(GetSelectionMethod()));
  selection->Set_ElitistPercent(NarrowToSingle(GetElitistPct()));
  selection->Set_TournamentField(GetTournamentField());

  SaveToXML(Doc->Get_Domain());
}

void TKvCustomGeneticAlgorithm::LoadFromXML(const TIntf<IXMLGeneticAlgorithm>& Doc) {
  TKvCustomGeneticComponent::LoadFromXML(TIntf<IXMLGeneticDocumentType>(Doc));
  // The domain load below may initialise the component, which starts the generation count
  // again; the count is the document's, so it is put back afterwards.
  const Integer generation = GetGeneration();

  const TIntf<KvGeneticAlgorithmXML::IXMLReproductionType> reproduction = Doc->Get_Reproduction();
  // A name that is none of the methods leaves the setting as it was.
  if (TGACrossoverMethod method; TryGetEnumValue(reproduction->Get_CrossoverMethod(), method))
    SetCrossoverMethod(method);
  SetCrossoverProbability(reproduction->Get_CrossoverProbability());
  SetInversionProbability(reproduction->Get_InversionProbability());
  SetMutationProbability(reproduction->Get_MutationProbability());

  const TIntf<IXMLSelectionMethod> selection = reproduction->Get_SelectionMethod();
  if (TGASelectionMethod method; TryGetEnumValue(selection->Get_Method(), method)) SetSelectionMethod(method);
  SetElitistPct(selection->Get_ElitistPercent());
  SetTournamentField(selection->Get_TournamentField());

  LoadFromXML(Doc->Get_Domain());
  SetGeneration(generation);
}

void TKvCustomGeneticAlgorithm::SaveToXML(const TIntf<IXMLGADomainType>& Domain) {
  FGenes->SaveToXML(Domain->Get_GenoType());
  if (TKvGAIndividual* fittest = GetFittestIndividual()) fittest->SaveToXML(Domain->Get_FittestIndividual());
  GetPopulation()->SaveToXML(Domain->Get_Chromosomes());
}

void TKvCustomGeneticAlgorithm::LoadFromXML(const TIntf<IXMLGADomainType>& Domain) {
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
  FGenes->LoadFromXML(Domain->Get_GenoType());
  GetPopulation()->LoadFromXML(Domain->Get_Chromosomes());
  SetPreviousGeneration(GetPopulation());
}

void TKvCustomGeneticAlgorithm::LoadFromFile(const String& FileName) { LoadFromXML(LoadGeneticAlgorithm(FileName)); }

void TKvCustomGeneticAlgorithm::LoadFromStream(TStream* Stream) {
  // The document of a new root takes the stream's content; its new root is then bound again.
  const TIntf<IXMLDocument> doc = NewGeneticAlgorithm()->GetOwnerDocument();
  doc->LoadFromStream(Stream);
  LoadFromXML(GetGeneticAlgorithm(doc));
}

void TKvCustomGeneticAlgorithm::SaveToStream(TStream* Stream) {
  const TIntf<IXMLGeneticAlgorithm> root = NewGeneticAlgorithm();
  SaveToXML(root);
  root->GetOwnerDocument()->SaveToStream(Stream);
}

}  // namespace kv
