// Individuals and populations: names, the cached fitness, copies, the notifications to the
// owning genetic component, and their XML forms. The base individual has no XML content of
// its own.
#include "evolution/core/KvIndividual.h"

#include <cmath>

#include "evolution/core/KvGeneticBase.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/UpdateScope.h"
#include "platform/xml/XMLIntf.h"

namespace kv {

// ---- TKvIndividual ------------------------------------------------------------------------

TKvIndividual::TKvIndividual(TCollection* Collection) : TCollectionItem(Collection) {}

void TKvIndividual::SetName(const String& Value) {
  if (Value == FName) return;
  FName = Value;
  Modified();
}

TKvPopulation* TKvIndividual::GetCollection() const {
  // A class-reference test instead of dynamic_cast: every fitness evaluation and every child
  // copy comes through here.
  TCollection* collection = TCollectionItem::GetCollection();
  return collection && collection->InheritsFrom(TKvPopulation::StaticClass()) ? static_cast<TKvPopulation*>(collection)
                                                                              : nullptr;
}

TKvCustomGeneticComponent* TKvIndividual::Component() const {
  const TKvPopulation* population = GetCollection();
  return population ? population->GetComponent() : nullptr;
}

TGAFitness TKvIndividual::GetAdjustedFitness() {
  TKvCustomGeneticComponent* c = Component();
  return c ? c->GetAdjustedFitness(GetFitness()) : 0;
}

TGAFitness TKvIndividual::GetWeightedFitness() {
  TKvCustomGeneticComponent* c = Component();
  return c ? c->EvaluateFitness(this, true) : 0;
}

TGAFitness TKvIndividual::GetNormalizedFitness() {
  TKvCustomGeneticComponent* c = Component();
  return c ? c->GetNormalizedFitness(GetFitness()) : 0;
}

TGAFitness TKvIndividual::GetNormalizedWeigthedFitness() {
  TKvCustomGeneticComponent* c = Component();
  return c ? c->GetNormalizedWeightedFitness(GetWeightedFitness()) : 0;
}

TKvIndividual* TKvIndividual::Clone() {
  TCollection* collection = TCollectionItem::GetCollection();
  if (!collection) throw EInvalidOperation(String(rtlconsts::SInvalidOperation));
  auto* copy = static_cast<TKvIndividual*>(collection->Add());
  copy->Assign(this);
  return copy;
}

void TKvIndividual::EvaluateFitness() {
  TKvCustomGeneticComponent* c = Component();
  if (!c) {
    FFitness = 0;
    return;
  }
  const TGAFitness fitness = c->EvaluateFitness(this, false);
  CheckFitness(fitness);
  FFitness = fitness;
  // Without a fitness handler the 0 read above is no fitness: the individual stays marked, so
  // that it is evaluated once there is a handler.
  FNeedFitness = !c->GetOnEvaluateFitness();
}

void TKvIndividual::CheckFitness(TGAFitness Fitness) const {
  // A NaN compares false with everything: it would pass every test of selection and poison
  // the statistics, so the handler's mistake is reported where it is made.
  if (std::isnan(Fitness)) [[unlikely]]
    throw EGAException(SFitnessNotANumber, {GetIndex(), GetDisplayName()});
}

void TKvIndividual::CountMark() {
  if (TKvPopulation* population = GetCollection()) ++population->FChanges;
}

void TKvIndividual::Modified() {
  FNeedFitness = true;
  Changed(false);
}

String TKvIndividual::GetDisplayName() const { return FName.empty() ? TCollectionItem::GetDisplayName() : FName; }

void TKvIndividual::DoAssign(TPersistent* Source) {
  // Every child of every generation is assigned from its parent: a class-reference test is far
  // cheaper than dynamic_cast here.
  auto* source = Source && Source->InheritsFrom(TKvIndividual::StaticClass()) ? static_cast<TKvIndividual*>(Source)
                                                                               : nullptr;
  if (!source) {
    TCollectionItem::DoAssign(Source);
    return;
  }
  FFitness = source->GetFitness();
  FNeedFitness = source->FNeedFitness;
  FName = source->FName;
  Changed(false);
}

// ---- TKvPopulation ------------------------------------------------------------------------

TKvPopulation::TKvPopulation(TPersistent* AOwner, TKvIndividualClass ItemClass)
    : TOwnedCollection(AOwner, ItemClass), FComponent(dynamic_cast<TKvCustomGeneticComponent*>(AOwner)) {
  if (!ItemClass->InheritsFrom(TKvIndividual::StaticClass())) RaiseInvalidCast();
}

void TKvPopulation::Notify(TCollectionItem* Item, TCollectionNotification Action) {
  ++FChanges;
  FFitnessColumn.Invalidate();
  TOwnedCollection::Notify(Item, Action);
  if (FComponent) FComponent->PopulationNotify(Item, Action);
}

void TKvPopulation::Update(TCollectionItem* Item) {
  ++FChanges;
  TOwnedCollection::Update(Item);
  if (FComponent) FComponent->PopulationUpdate(Item);
}

// ---- XML forms --------------------------------------------------------------------------------------------------------------------------------

void TKvIndividual::LoadFromXML(const TIntf<IXMLNode>&) {}

void TKvIndividual::SaveToXML(const TIntf<IXMLNode>&) {}

void TKvPopulation::CheckLoadCount(Integer Count) const {
  CheckGeneticLimit(u"Population size", Count,
                    FComponent ? FComponent->GetLimits().MaxPopulation : TKvGeneticLimits().MaxPopulation);
}

void TKvPopulation::LoadFromXML(const TIntf<IXMLNode>& Node) {
  CheckArgumentNotNil(Node);
  // The size is checked before the population changes: a document cannot ask for more
  // individuals than the component allows.
  const TIntf<IXMLNodeList> children = Node->GetChildNodes();
  const Integer count = children->GetCount();
  CheckLoadCount(count);
  TUpdateScope update(*this);
  Clear();
  for (Integer i = 0; i < count; ++i) Add()->LoadFromXML(children->GetNode(i));
}

void TKvPopulation::SaveToXML(const TIntf<IXMLNode>& Node) {
  CheckArgumentNotNil(Node);
  for (Integer i = 0; i < GetCount(); ++i) {
    TKvIndividual* individual = GetItem(i);
    individual->SaveToXML(Node->AddChild(individual->GetDisplayName()));
  }
}

}  // namespace kv
