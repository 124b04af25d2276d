// The individuals of the genetic algorithm, their chromosomes, their published name and their
// XML forms (the chromosome element), and their population (the chromosomes element).
#include "evolution/ga/KvGAIndividual.h"

#include <typeinfo>

#include "evolution/ga/KvGADocumentChecks.h"
#include "evolution/documents/KvGADomainXML.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/UpdateScope.h"

namespace kv {

// ---- TKvGAIndividual ----------------------------------------------------------------------

TKvGAIndividual::TKvGAIndividual(TCollection* Collection) : TKvIndividual(Collection) {}

TKvGAIndividual::~TKvGAIndividual() {
  // Leave the population while the individual is still whole: its component is told, and may
  // look at it, before the chromosome goes.
  if (TCollectionItem::GetCollection()) TCollectionItem::SetCollection(nullptr);
}

void TKvGAIndividual::AfterConstruction() {
  FBits = CreateDNA();
  TKvIndividual::AfterConstruction();
}

std::unique_ptr<TKvGABits> TKvGAIndividual::CreateDNA() { return New<TKvGABits>(this); }

void TKvGAIndividual::SetBits(const TBits* Value) {
  FBits->Assign(Value);
  Modified();
}

TKvGAPopulation* TKvGAIndividual::GetCollection() const {
  return dynamic_cast<TKvGAPopulation*>(TCollectionItem::GetCollection());
}

String TKvGAIndividual::ToString() const { return ClassName() + u" " + FBits->ToBitString(); }

void TKvGAIndividual::DoAssign(TPersistent* Source) {
  const TKvGAIndividual* source = nullptr;
  if (Source && typeid(*Source) == typeid(*this))
    source = static_cast<const TKvGAIndividual*>(Source);
  else
    source = dynamic_cast<const TKvGAIndividual*>(Source);
  if (source) FBits->Assign(source->FBits.get());
  TKvIndividual::DoAssign(Source);
}

// ---- TKvGAPopulation ----------------------------------------------------------------------

TKvGAPopulation::TKvGAPopulation(TPersistent* AOwner, TKvGAIndividualClass ItemClass)
    : TKvPopulation(AOwner, ItemClass), FAlgorithm(dynamic_cast<TKvCustomGeneticAlgorithm*>(AOwner)) {
  if (!ItemClass->InheritsFrom(TKvGAIndividual::StaticClass())) RaiseInvalidCast();
}

const TPropList& TKvGAIndividual::GetPropList() const {
  static const TPropList props({
      Property<TKvGAIndividual>(u"Name", &TKvGAIndividual::GetName, &TKvGAIndividual::SetName).Default(u""),
  });
  return props;
}

// ---- XML forms ----------------------------------------------------------------------------

void TKvGAIndividual::LoadFromXML(const TIntf<IXMLNode>& Node) {
  if (TIntf<IXMLChromosome> chromosome; Supports(Node, chromosome)) LoadFromXML(chromosome);
}

void TKvGAIndividual::SaveToXML(const TIntf<IXMLNode>& Node) {
  if (TIntf<IXMLChromosome> chromosome; Supports(Node, chromosome)) SaveToXML(chromosome);
}

void TKvGAIndividual::LoadFromXML(const TIntf<IXMLChromosome>& Chromosome) {
  CheckArgumentNotNil(Chromosome);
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
  CheckArgumentNotNil(Chromosome);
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
  CheckArgumentNotNil(Chromosomes);
  // The whole element is checked first: a failed load leaves the population as it was.
  CheckChromosomes(Chromosomes, FAlgorithm ? FAlgorithm->GetGeneSize() : 0,
                   FAlgorithm ? FAlgorithm->GetLimits() : TKvGeneticLimits());
  TUpdateScope update(*this);
  Clear();
  // A new individual's chromosome already has the algorithm's GeneSize.
  for (Integer i = 0; i < Chromosomes->GetCount(); ++i) Add()->LoadFromXML(Chromosomes->Get_Chromosome(i));
}

void TKvGAPopulation::SaveToXML(const TIntf<IXMLChromosomes>& Chromosomes) {
  CheckArgumentNotNil(Chromosomes);
  for (Integer i = 0; i < GetCount(); ++i) GetItem(i)->SaveToXML(Chromosomes->Add());
}

}  // namespace kv
