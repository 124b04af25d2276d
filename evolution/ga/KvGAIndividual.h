// The individuals of the genetic algorithm, each owning one chromosome (KvGABits.h), and their
// population.
//
// Thread-safety: one thread at a time changes an individual or a population; as TKvIndividual
// and TKvPopulation (KvIndividual.h).
#pragma once

#include <memory>

#include "evolution/ga/KvGABits.h"
#include "evolution/ga/KvGeneticAlgorithm.h"
#include "evolution/core/KvGeneticBase.h"
#include "platform/rtl/BlockMemory.h"
#include "platform/rtl/TypInfo.h"

namespace kv {

struct IXMLNode;
struct IXMLChromosome;
struct IXMLChromosomes;

// Individuals (of this class and of derived ones) live in the block memory, as their chromosomes
// do: an individual, its chromosome object and the chromosome's words, made one after another,
// lie side by side (platform/rtl/BlockMemory.h).
class TKvGAIndividual : public TKvIndividual, public TPublishedProperties, public TBlockMemoryObject {
  KV_CLASS(TKvGAIndividual, TKvIndividual)
 public:
  explicit TKvGAIndividual(TCollection* Collection);
  ~TKvGAIndividual() override;
  // Makes the chromosome (CreateDNA) before the individual joins its collection, so that the
  // population's notification can size it.
  void AfterConstruction() override;

  TKvGABits* GetBits() const { return FBits.get(); }
  // Copies Value into the chromosome, then Modified.
  void SetBits(const TBits* Value);
  TKvGAPopulation* GetCollection() const;
  const TPropList& GetPropList() const override;

  // The class name, a space and the chromosome's bit text.
  virtual String ToString() const;

  using TKvIndividual::LoadFromXML;
  using TKvIndividual::SaveToXML;
  // The chromosome forms when Node is a chromosome element; nothing otherwise.
  void LoadFromXML(const TIntf<IXMLNode>& Node) override;
  void SaveToXML(const TIntf<IXMLNode>& Node) override;
  virtual void LoadFromXML(const TIntf<IXMLChromosome>& Chromosome);
  virtual void SaveToXML(const TIntf<IXMLChromosome>& Chromosome);

 protected:
  // From another GA individual: the chromosome (size, bits, PreserveSignBit), then the base
  // individual's fitness, mark and name.
  void DoAssign(TPersistent* Source) override;
  virtual std::unique_ptr<TKvGABits> CreateDNA();

 private:
  // The algorithm breeds a child straight from its parents (see its DoReproduce).
  friend class TKvCustomGeneticAlgorithm;
  // What Assign(Source) does besides copying the chromosome, for a child whose population is
  // inside an update: the base individual's fitness, mark and name.
  void AssignIndividual(TKvGAIndividual* Source) { CopyIndividual(Source); }

  std::unique_ptr<TKvGABits> FBits;
};

// The population of a genetic algorithm: TKvGAIndividual items.
class TKvGAPopulation : public TKvPopulation {
  KV_CLASS(TKvGAPopulation, TKvPopulation)
 public:
  TKvGAPopulation(TPersistent* AOwner, TKvGAIndividualClass ItemClass);

  TKvGAIndividual* Add() { return static_cast<TKvGAIndividual*>(TKvPopulation::Add()); }
  TKvGAIndividual* Insert(Integer Index) { return static_cast<TKvGAIndividual*>(TKvPopulation::Insert(Index)); }
  TKvGAIndividual* FindItemID(Integer ID) const {
    return static_cast<TKvGAIndividual*>(TKvPopulation::FindItemID(ID));
  }
  TKvGAIndividual* GetItem(Integer Index) const { return static_cast<TKvGAIndividual*>(TKvPopulation::GetItem(Index)); }
  void SetItem(Integer Index, TKvGAIndividual* Value) { TKvPopulation::SetItem(Index, Value); }
  // The owning algorithm, or nil when the owner is anything else.
  TKvCustomGeneticAlgorithm* GetOwner() override { return FAlgorithm; }
  TKvCustomGeneticAlgorithm* GetAlgorithm() const { return FAlgorithm; }

  using TKvPopulation::LoadFromXML;
  using TKvPopulation::SaveToXML;
  // The chromosomes forms when Node is a chromosomes element; nothing otherwise.
  void LoadFromXML(const TIntf<IXMLNode>& Node) override;
  void SaveToXML(const TIntf<IXMLNode>& Node) override;
  virtual void LoadFromXML(const TIntf<IXMLChromosomes>& Chromosomes);
  virtual void SaveToXML(const TIntf<IXMLChromosomes>& Chromosomes);

 private:
  TKvCustomGeneticAlgorithm* FAlgorithm;
};

}  // namespace kv
