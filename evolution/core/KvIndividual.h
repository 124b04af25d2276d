// Individuals and populations of the evolutionary components: an individual with a name and a
// lazily computed, cached fitness, and the owned collection of the individuals of one
// generation, which tells its genetic component (KvGeneticBase.h) of every change.
//
// Thread-safety: one thread at a time changes an individual or a population. Reading the
// fitness of an individual evaluates it when it is marked, so concurrent readers of one
// individual are safe only once it is evaluated; the parallel evolution gives each pair of
// children to one thread and evaluates the parents it shares beforehand.
#pragma once

#include "evolution/core/KvFitnessColumn.h"
#include "evolution/core/KvGAConsts.h"
#include "evolution/core/KvGeneticBase.h"
#include "platform/rtl/Collections.h"
#include "platform/rtl/Interfaces.h"

namespace kv {

struct IXMLNode;

// ---- Individuals --------------------------------------------------------------------------

// One member of a population: a name and a fitness computed on first demand and cached until
// the individual is marked again (Modified, a rename, a change of its genetic material).
class TKvIndividual : public TCollectionItem {
  KV_CLASS(TKvIndividual, TCollectionItem)
 public:
  explicit TKvIndividual(TCollection* Collection);

  const String& GetName() const { return FName; }
  // A different name marks the individual (Modified); the same name changes nothing.
  void SetName(const String& Value);

  // The population that holds the individual, or nil (also when it is held by a collection
  // that is no population).
  TKvPopulation* GetCollection() const;

  // The raw fitness: evaluated through the owning component when the individual is marked,
  // then cached. Without a component, or while the component has no fitness handler, it reads
  // 0 and the individual stays marked.
  TGAFitness GetFitness() {
    if (FNeedFitness) EvaluateFitness();
    return FFitness;
  }
  // The values the owning component derives from the fitness; 0 without a component.
  TGAFitness GetAdjustedFitness();
  // Not cached: every read asks the component (its weighted handler, or Fitness).
  TGAFitness GetWeightedFitness();
  TGAFitness GetNormalizedFitness();
  TGAFitness GetNormalizedWeigthedFitness();

  // True while the cached fitness is stale.
  bool GetNeedFitness() const { return FNeedFitness; }
  // Marks the cached fitness stale without announcing a change; the genetic operators of the
  // descendants call it after they changed the individual's material. Outside an update of its
  // population the population counts the mark among its changes (its component's generations
  // keep fitness values for as long as the population does not change).
  void MarkNeedFitness() {
    FNeedFitness = true;
    if (const TCollection* c = TCollectionItem::GetCollection(); c && c->GetUpdateCount() == 0) [[unlikely]]
      CountMark();
  }

  // Adds a copy of this individual to its population and returns it; raises
  // EInvalidOperation when the individual belongs to no population.
  TKvIndividual* Clone();
  // Evaluates the fitness now (see GetFitness).
  void EvaluateFitness();
  // EGAException SFitnessNotANumber, naming the individual, for a NaN fitness.
  void CheckFitness(TGAFitness Fitness) const;
  // Marks the fitness stale and announces the change to the population.
  void Modified();

  // The name, or the class name when the individual has none.
  String GetDisplayName() const override;

  virtual void LoadFromXML(const TIntf<IXMLNode>& Node);
  virtual void SaveToXML(const TIntf<IXMLNode>& Node);

 protected:
  // From another individual: its fitness (evaluating it first when it is marked), its mark as
  // it is after that, and its name; then the change is announced.
  void DoAssign(TPersistent* Source) override;
  // DoAssign's copy from an individual without announcing the change: for a breeding road
  // whose population is inside an update, where the announcement does nothing.
  [[gnu::always_inline]] void CopyIndividual(TKvIndividual* Source) {
    FFitness = Source->GetFitness();
    FNeedFitness = Source->FNeedFitness;
    if (FName != Source->FName) FName = Source->FName;
  }

 private:
  TKvCustomGeneticComponent* Component() const;
  void CountMark();

  String FName;
  bool FNeedFitness = true;
  TGAFitness FFitness = 0;
};

// ---- Populations --------------------------------------------------------------------------

// The owned collection of the individuals of one generation. It owns them, and reports every
// addition, removal and change to the genetic component that owns it.
class TKvPopulation : public TOwnedCollection {
  KV_CLASS(TKvPopulation, TOwnedCollection)
 public:
  // ItemClass must be TKvIndividual or a descendant (EInvalidCast otherwise).
  TKvPopulation(TPersistent* AOwner, TKvIndividualClass ItemClass);

  TKvIndividual* Add() { return static_cast<TKvIndividual*>(TCollection::Add()); }
  TKvIndividual* Insert(Integer Index) { return static_cast<TKvIndividual*>(TCollection::Insert(Index)); }
  // The owning component's CheckPopulationChange; nothing without a component.
  void CheckChange() const {
    if (FComponent) FComponent->CheckPopulationChange();
  }
  TKvIndividual* FindItemID(Integer ID) const { return static_cast<TKvIndividual*>(TCollection::FindItemID(ID)); }
  TKvIndividual* GetItem(Integer Index) const { return static_cast<TKvIndividual*>(TCollection::GetItem(Index)); }
  // Copies Value into the individual at Index; the object stays.
  void SetItem(Integer Index, TKvIndividual* Value) { TCollection::SetItem(Index, Value); }
  // The owning genetic component, or nil when the owner is anything else.
  TKvCustomGeneticComponent* GetOwner() override { return FComponent; }
  TKvCustomGeneticComponent* GetComponent() const { return FComponent; }
  // Counts every notification and every individual marked for evaluation outside an update:
  // values taken from the population stay valid while it stays the same.
  Int64 GetChangeCount() const { return FChanges; }
  // The fitness of the individuals as the component's parallel road last wrote it, with the
  // change count it describes (KvFitnessColumn.h). An individual joining or leaving makes it
  // describe nothing.
  TKvFitnessColumn& GetFitnessColumn() { return FFitnessColumn; }
  const TKvFitnessColumn& GetFitnessColumn() const { return FFitnessColumn; }

  // One individual per child node of Node, in document order: the population is cleared, and
  // each new individual loads its node. More child nodes than the component's
  // Limits.MaxPopulation (the default limits without a component) raise EGAException before
  // anything changes.
  virtual void LoadFromXML(const TIntf<IXMLNode>& Node);
  // One child element per individual, in index order, named by the individual's display name;
  // each individual saves itself into its element.
  virtual void SaveToXML(const TIntf<IXMLNode>& Node);

 protected:
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override;
  void Update(TCollectionItem* Item) override;
  // Every change of membership or order (Add, Insert, Delete, Clear, Move, Exchange, Assign,
  // a read, an individual's SetCollection or SetIndex), also through a plain TCollection:
  // refused by CheckChange, changing nothing, while the owning component evolves.
  void ItemsChanging() override { CheckChange(); }
  // EGAException SLimitExceeded when a document asks for Count individuals, beyond the owning
  // component's Limits.MaxPopulation (the default limits without a component).
  void CheckLoadCount(Integer Count) const;

 private:
  friend class TKvIndividual;
  TKvCustomGeneticComponent* FComponent;
  // Notifications received so far, and marks of stale fitness made outside an update: a form
  // load tells by it whether the reader filled the population, a generation whether the fitness
  // values it kept still hold.
  Int64 FChanges = 0;
  TKvFitnessColumn FFitnessColumn;
};

// Asked by every tournament that reads a column: inline.
inline bool TKvFitnessColumn::Describes(const TKvPopulation& Population) const {
  return Describes(Population.GetChangeCount(), Population.GetCount());
}

}  // namespace kv
