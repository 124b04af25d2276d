// The genetic algorithm's XML documents: the genotype, the decoded gene values, the chromosome
// and chromosomes elements, the domain "GADomain" and the component document
// "GeneticAlgorithm", and the stream and file roads to them.
#include <algorithm>
#include <limits>
#include <vector>

#include "evolution/KvGeneticAlgorithm.h"
#include "evolution/documents/KvGADomainXML.h"
#include "evolution/documents/KvGeneticAlgorithmXML.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/UpdateScope.h"

namespace kv {

namespace {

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

// One gene element, read and converted.
struct TGeneSpec {
  String Name;
  Integer Size = 0;  // the element's "Size"
  TGeneType Type = TGeneType::gtUnknown;
  bool Numeric = false;
  bool PreserveSignBit = false;
  double MaxValue = 0;
  double MinValue = 0;
  std::vector<String> Values;  // an enumeration gene's values
};

// A genotype element, read, converted and checked against the limits.
struct TGenotypeSpec {
  Integer Size = 0;       // the attribute "Size"
  Integer GenesSize = 0;  // the bits the genes take once loaded
  std::vector<TGeneSpec> Genes;
  // The chromosome length once loaded: GeneSize grows to what the genes need.
  Integer GeneSize() const { return std::max(Size, GenesSize); }
};

// Reads the whole genotype element before anything changes: every conversion, every gene
// element, the sizes against the limits (no offset can overflow) and the float layout.
TGenotypeSpec ReadGenotype(const TIntf<IXMLGenoType>& GenoType, const TKvGeneticLimits& Limits,
                           const String& DefaultGeneName) {
  TGenotypeSpec spec;
  spec.Size = GenoType->Get_Size();
  if (spec.Size < 0) throw EArgumentOutOfRangeException(String(rtlconsts::SArgumentOutOfRange));
  CheckGeneticLimit(u"GeneSize", spec.Size, Limits.MaxChromosomeBits);
  const TIntf<IXMLNodeList> children = GenoType->GetChildNodes();
  Int64 total = 0;
  for (Integer i = 0; i < children->GetCount(); ++i) {
    const TIntf<IXMLGeneType> element = IntfCast<IXMLGeneType>(children->GetNode(i));
    TGeneSpec gene;
    gene.Name = element->Get_Name();
    gene.Size = element->Get_Size();
    const String name = gene.Name.empty() ? DefaultGeneName : gene.Name;
    if (gene.Size < 0) throw EGAException(SInvalidGeneSize, {gene.Size, name});
    TIntf<IXMLNumericGeneType> numeric;
    if (Supports(element, numeric)) {
      gene.Numeric = true;
      gene.PreserveSignBit = numeric->Get_PreserveSignBit();
      gene.MaxValue = numeric->Get_MaxValue();
      gene.MinValue = numeric->Get_MinValue();
    }
    Integer size = gene.Size;
    if (Supports<IXMLBooleanGeneType>(element)) {
      gene.Type = TGeneType::gtBoolean;
    } else if (Supports<IXMLFloatGeneType>(element)) {
      gene.Type = TGeneType::gtFloat;
    } else if (Supports<IXMLIntegerGeneType>(element)) {
      gene.Type = TGeneType::gtInteger;
    } else if (TIntf<IXMLEnumerationGeneType> enumeration; Supports(element, enumeration)) {
      gene.Type = TGeneType::gtEnumeration;
      const TIntf<IXMLString_List> values = enumeration->Get_Enumeration();
      gene.Values.reserve(static_cast<size_t>(values->GetCount()));
      for (Integer k = 0; k < values->GetCount(); ++k) gene.Values.push_back(values->Get_Item(k));
      // Each value appended sets the size to the bits the values need.
      if (!gene.Values.empty()) size = BitsRequired(static_cast<Cardinal>(gene.Values.size()));
    }
    const Integer floatBits = gene.PreserveSignBit ? size - 1 : size;
    if (gene.Type == TGeneType::gtFloat && floatBits > 64)
      throw EGAException(SFloatGeneTooLong, {name, floatBits});
    // The element's size is set before an enumeration's values change it: both must fit.
    CheckGeneticLimit(u"Gene size", gene.Size, Limits.MaxChromosomeBits);
    CheckGeneticLimit(u"Genotype size", total + gene.Size, Limits.MaxChromosomeBits);
    CheckGeneticLimit(u"Genotype size", total + size, Limits.MaxChromosomeBits);
    total += size;
    spec.Genes.push_back(std::move(gene));
  }
  spec.GenesSize = static_cast<Integer>(total);
  return spec;
}

// Checks a chromosomes element for a population whose new chromosomes have GeneSize bits:
// the number of chromosomes and their bits against the limits, and every bit text.
void CheckChromosomes(const TIntf<IXMLChromosomes>& Chromosomes, Integer GeneSize, const TKvGeneticLimits& Limits) {
  const Integer count = Chromosomes->GetCount();
  CheckGeneticLimit(u"Population size", count, Limits.MaxPopulation);
  const Int64 bits = Int64{count} * std::max(GeneSize, 0);
  if (bits > Limits.MaxPopulationBits)
    throw EGAException(SPopulationBitsExceeded, {count, GeneSize, Limits.MaxPopulationBits});
  for (Integer i = 0; i < count; ++i)
    TKvEncodedBits::CheckBitString(GeneSize, Chromosomes->Get_Chromosome(i)->Get_Genes()->Get_Bits());
}

const TKvGeneticLimits& DefaultLimits() {
  static constexpr TKvGeneticLimits limits;
  return limits;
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
  // Everything is read and checked first; the genes change only once the whole element is
  // known to load, so a failed load keeps the gene objects as they were.
  const TGenotypeSpec spec = ReadGenotype(GenoType, GetLimits(), GetItemClass()->ClassName());
  if (FAlgorithm) {
    FAlgorithm->CheckPopulationBits(FAlgorithm->GetPopulation()->GetCount(), spec.GeneSize());
    FAlgorithm->SetGeneSize(spec.Size);
  }
  InsideUpdate(this, [&] {
    Clear();
    for (const TGeneSpec& element : spec.Genes) {
      TKvGAGene* gene = Add();
      gene->SetName(element.Name);
      gene->SetSize(element.Size);
      if (element.Numeric) gene->SetPreserveSignBit(element.PreserveSignBit);
      gene->SetGeneType(element.Type);
      if (element.Type == TGeneType::gtEnumeration) {
        TStrings* names = gene->GetEnumerations();
        for (const String& value : element.Values) names->Add(value);
      }
      if (element.Numeric) {
        gene->SetMaxValue(element.MaxValue);
        gene->SetMinValue(element.MinValue);
      }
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
  // Name and text are read and the text checked before anything changes.
  const String name = Chromosome->Get_Name();
  const String bits = Chromosome->Get_Genes()->Get_Bits();
  TKvEncodedBits::CheckBitString(FBits->GetSize(), bits);
  SetName(name);
  // The text fills the chromosome as it is sized: a shorter text clears the rest, a longer
  // one is cut. The fitness is evaluated again when next needed.
  FBits->SetAsBitString(0, FBits->GetSize(), bits);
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
  // The whole element is checked first: a failed load leaves the population as it was.
  CheckChromosomes(Chromosomes, FAlgorithm ? FAlgorithm->GetGeneSize() : 0,
                   FAlgorithm ? FAlgorithm->GetLimits() : DefaultLimits());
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
  // The whole document is read, converted and checked before the first setting changes: a
  // document that fails leaves the component as it was.
  CheckSettingsDocument(TIntf<IXMLGeneticDocumentType>(Doc));
  const TIntf<KvGeneticAlgorithmXML::IXMLReproductionType> reproduction = Doc->Get_Reproduction();
  const String crossoverMethod = reproduction->Get_CrossoverMethod();
  const double crossoverProbability = reproduction->Get_CrossoverProbability();
  const double inversionProbability = reproduction->Get_InversionProbability();
  const double mutationProbability = reproduction->Get_MutationProbability();
  const TIntf<IXMLSelectionMethod> selection = reproduction->Get_SelectionMethod();
  const String selectionMethod = selection->Get_Method();
  const double elitistPercent = selection->Get_ElitistPercent();
  const Integer tournamentField = selection->Get_TournamentField();
  CheckGeneticLimit(u"TournamentField", tournamentField, GetLimits().MaxTournamentField);
  const TIntf<IXMLGADomainType> domain = Doc->Get_Domain();
  CheckDomain(domain);

  TKvCustomGeneticComponent::LoadFromXML(TIntf<IXMLGeneticDocumentType>(Doc));
  // The domain load below may initialise the component, which starts the generation count
  // again; the count is the document's, so it is put back afterwards.
  const Integer generation = GetGeneration();
  // A name that is none of the methods leaves the setting as it was.
  if (TGACrossoverMethod method; TryGetEnumValue(crossoverMethod, method)) SetCrossoverMethod(method);
  SetCrossoverProbability(crossoverProbability);
  SetInversionProbability(inversionProbability);
  SetMutationProbability(mutationProbability);
  if (TGASelectionMethod method; TryGetEnumValue(selectionMethod, method)) SetSelectionMethod(method);
  SetElitistPct(elitistPercent);
  SetTournamentField(tournamentField);

  LoadFromXML(domain);
  SetGeneration(generation);
}

void TKvCustomGeneticAlgorithm::CheckDomain(const TIntf<IXMLGADomainType>& Domain) const {
  const TGenotypeSpec genotype = ReadGenotype(Domain->Get_GenoType(), GetLimits(), FGenes->GetItemClass()->ClassName());
  CheckChromosomes(Domain->Get_Chromosomes(), genotype.GeneSize(), GetLimits());
}

void TKvCustomGeneticAlgorithm::SaveToXML(const TIntf<IXMLGADomainType>& Domain) {
  FGenes->SaveToXML(Domain->Get_GenoType());
  if (TKvGAIndividual* fittest = GetFittestIndividual()) fittest->SaveToXML(Domain->Get_FittestIndividual());
  GetPopulation()->SaveToXML(Domain->Get_Chromosomes());
}

void TKvCustomGeneticAlgorithm::LoadFromXML(const TIntf<IXMLGADomainType>& Domain) {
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
  try {
    LoadFromXML(LoadGeneticAlgorithm(FileName));
  } catch (Exception& e) {
    NameFileInMessage(e, FileName);
    throw;
  }
}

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
