// Genetic-programming individuals and populations.
//
// TKvGPIndividual<T> holds one program: the root node of its tree (its DNA, owned, never nil)
// and the nodes of that tree in pre-order (the flattened DNA, not owning), which the genetic
// operators draw their cut and graft points from. Every change of the tree made here ends by
// flattening again, also when the change raises midway, so the list never holds a freed node.
// TKvGPPopulation<T> is the typed population; it reaches the engine of its owner component
// (IKvGeneticProgramEngine<T>), which makes the nodes of new trees and holds the instructions.
//
// Thread-safety: one thread at a time changes an individual or a population. Reading one
// (Execute, ToString, node selection, the measures of its nodes) is safe from many threads at
// once while nobody changes it; node selection draws from the calling thread's generator.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "evolution/core/KvGeneticBase.h"
#include "evolution/gp/KvGPProgramChecks.h"
#include "evolution/gp/KvGeneticProgramEngine.h"
#include "evolution/gp/KvGPProgramChecks.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/Types.h"
#include "platform/rtl/UpdateScope.h"

namespace kv {

template <class T>
class TKvGPPopulation;

using TGPGeneticInstructions = TSet<TGPGeneticInstruction>;

template <class T>
class TKvGPIndividual : public TKvIndividual {
  KV_CLASS_NAMED(TKvGPIndividual, TKvIndividual, u"TKvGPIndividual")
 public:
  using TNode = TKvGPNode<T>;
  using TNodeList = std::vector<TNode*>;

  explicit TKvGPIndividual(TCollection* Collection) : TKvIndividual(Collection) {}
  // Makes the root (CreateDNA) before the individual joins its population.
  void AfterConstruction() override {
    FDNA.reset(CreateDNA());
    TKvIndividual::AfterConstruction();
  }
  ~TKvGPIndividual() override {
    // Leave the population while the program is still whole.
    if (TCollectionItem::GetCollection()) TCollectionItem::SetCollection(nullptr);
  }

  // The population, typed; nil when the individual belongs to none (or to another kind).
  TKvGPPopulation<T>* GetCollection() const {
    return dynamic_cast<TKvGPPopulation<T>*>(TCollectionItem::GetCollection());
  }

  TNode* GetDNA() const { return FDNA.get(); }
  // Copies Value's tree into the individual's own root, then flattens.
  void SetDNA(const TNode* Value) {
    TFlattenGuard guard(this);
    FDNA->Assign(const_cast<TNode*>(Value));
  }
  // Frees the current tree and takes aDNA (nil: a new empty root) as the root; flattens.
  void AssignDNA(TNode* aDNA) {
    std::unique_ptr<TNode> taken(aDNA);
    TFlattenGuard guard(this);
    if (!taken) taken.reset(CreateDNA());
    if (taken->GetParent()) taken->SetParent(nullptr);
    FDNA = std::move(taken);
  }
  // The nodes of the tree in pre-order, as of the last flattening (empty before the first).
  const TNodeList& GetFlattenedDNA() const { return FFlattenedDNA; }

  // The root node's text ("nil" without instruction) after the display name.
  virtual String ToString() const {
    String text = GetDisplayName();
    if (FDNA) text += u": " + FDNA->ToString();
    return text;
  }

  // ---- Own virtual operations ----
  // A new root without instruction: the engine's node, or a plain tree node without engine.
  virtual TNode* CreateDNA() {
    if (TKvGPPopulation<T>* population = GetCollection())
      if (IKvGeneticProgramEngine<T>* engine = population->GetEngine()) return engine->CreateNode(nullptr, nullptr);
    return kv::New<TKvGPTreeNode<T>>(nullptr).release();
  }
  // Draws a node of List, favouring functions by FunctionProbability (see the source).
  virtual TNode* DoSelectNode(const TNodeList& List, TGAProbability FunctionProbability);
  // Rebuilds the pre-order node list and marks the individual as needing fitness.
  virtual void FlattenDNA();
  // The program's result in Context; T's zero value without a root.
  virtual T Execute(const TKvGPContext<T>* Context) { return FDNA ? FDNA->Execute(Context) : T{}; }
  // Puts NewNode where OldNode hangs (a multi-child parent appends it). The caller owns
  // OldNode afterwards.
  virtual void Graft(TNode* OldNode, TNode* NewNode);
  // Swaps OurNode (of this tree) with TheirNode (of Sibling's tree).
  virtual void Crossover(TNode* OurNode, TKvGPIndividual* Sibling, TNode* TheirNode);
  // From an "Individual" or "FittestIndividual" element: name and program; the stored fitness
  // is not read. A program of more nodes than the component's Limits.MaxProgramNodes (the
  // default limits without one) raises EGPException before anything changes.
  virtual void LoadFromXML(const TIntf<IXMLIndividualType>& IndividualXML);
  // Name, current fitness (evaluated first when stale) as a single, program.
  virtual void SaveToXML(const TIntf<IXMLIndividualType>& IndividualXML);

  // The individual forms when Node is an individual element; nothing otherwise.
  void LoadFromXML(const TIntf<IXMLNode>& Node) override {
    TIntf<IXMLIndividualType> individual;
    if (Supports(Node, individual)) LoadFromXML(individual);
  }
  void SaveToXML(const TIntf<IXMLNode>& Node) override {
    TIntf<IXMLIndividualType> individual;
    if (Supports(Node, individual)) SaveToXML(individual);
  }

  // ---- Node selection ----
  TNode* SelectNode(TGAProbability FunctionProbability) { return DoSelectNode(FFlattenedDNA, FunctionProbability); }
  // Among the nodes whose instruction kind is in Instructions.
  TNode* SelectNode(TGAProbability FunctionProbability, TGPGeneticInstructions Instructions);
  // Uniformly among the nodes whose size (IsSizeLimit) or depth is at most Limit; nil if none.
  TNode* SelectNode(Integer Limit, bool IsSizeLimit);

 protected:
  // From another program individual: a deep copy of its tree; then the base's fitness, mark
  // and name.
  void DoAssign(TPersistent* Source) override {
    if (auto* source = dynamic_cast<TKvGPIndividual*>(Source)) {
      if (source != this) {
        // The copy has the source's nodes: room for them (and some growth) is made at once
        // rather than by doubling while flattening.
        const size_t nodes = source->FFlattenedDNA.size();
        if (FFlattenedDNA.capacity() < nodes) FFlattenedDNA.reserve(nodes + nodes / 2);
        // The source's nodes are asked for all at once, from the list of them, instead of a level
        // of the tree at a time as the copy reaches them: under ParallelEvolve the source was
        // written by another core, and its nodes then arrive together. A stale list (a tree
        // changed through its nodes) only asks for memory that is not needed: a prefetch never
        // faults.
        for (const TNode* node : source->FFlattenedDNA) __builtin_prefetch(node);
        // So are this tree's nodes, which the copy frees first.
        for (const TNode* node : FFlattenedDNA) __builtin_prefetch(node, 1);
        SetDNA(source->FDNA.get());
      }
    }
    TKvIndividual::DoAssign(Source);
  }

  // Flattens the individual when the scope ends, however it ends: an operation that raises
  // midway never leaves the list holding nodes that are no longer in the tree.
  class TFlattenGuard {
   public:
    explicit TFlattenGuard(TKvGPIndividual* Individual) : FIndividual(Individual) {}
    TFlattenGuard(const TFlattenGuard&) = delete;
    TFlattenGuard& operator=(const TFlattenGuard&) = delete;
    ~TFlattenGuard() {
      try {
        FIndividual->FlattenDNA();
      } catch (...) {
        FIndividual->FFlattenedDNA.clear();  // out of memory: an empty list is still sound
      }
    }

   private:
    TKvGPIndividual* FIndividual;
  };

 private:
  // Takes the root of this tree away from the individual without freeing it.
  TNode* ReleaseRoot() { return FDNA.release(); }

  std::unique_ptr<TNode> FDNA;
  TNodeList FFlattenedDNA;
  TNodeList FFlattenStack;  // FlattenDNA's work space
};

template <class T>
TKvGPNode<T>* TKvGPIndividual<T>::DoSelectNode(const TNodeList& List, TGAProbability FunctionProbability) {
  if (!FDNA || List.empty()) return nullptr;
  // A probability that is no number would never be passed; one outside 0..1 is held at the
  // nearer bound, so the accumulated draws always pass both thresholds.
  if (!std::isfinite(FunctionProbability)) FunctionProbability = NONTERMINALS_SELECTION_PROBABILITY;
  FunctionProbability = std::min(1.0, std::max(0.0, FunctionProbability));
  const Integer count = static_cast<Integer>(List.size());
  float sum = 0;
  for (;;) {
    TNode* node = List[static_cast<size_t>(Random(count))];
    sum = static_cast<float>(static_cast<double>(sum) + Random());
    const TKvGPInstruction<T>* instruction = node->GetInstruction();
    if (instruction && instruction->GetArity() >= 1) {
      if (sum > 1 - FunctionProbability) return node;
    } else if (sum > FunctionProbability) {
      return node;
    }
  }
}

template <class T>
void TKvGPIndividual<T>::FlattenDNA() {
  FFlattenedDNA.clear();
  MarkNeedFitness();
  if (!FDNA) return;
  // Pre-order without recursion: the walk goes on with a node's first child and keeps the
  // later children on a stack, last to first, for when a leaf is reached. The stack is the
  // individual's own, kept between calls, so flattening allocates nothing once warm.
  std::vector<TNode*>& stack = FFlattenStack;
  stack.clear();
  TNode* node = FDNA.get();
  for (;;) {
    FFlattenedDNA.push_back(node);
    const Integer count = node->GetChildCount();
    if (count > 0) {
      for (Integer i = count - 1; i > 0; --i) stack.push_back(node->GetChild(i));
      node = node->GetChild(0);
      continue;
    }
    if (stack.empty()) break;
    node = stack.back();
    stack.pop_back();
  }
}

template <class T>
void TKvGPIndividual<T>::Graft(TNode* OldNode, TNode* NewNode) {
  TFlattenGuard guard(this);
  if (OldNode == FDNA.get()) {
    if (NewNode->GetParent()) NewNode->SetParent(nullptr);
    FDNA.release();  // the caller owns the old root from here on
    FDNA.reset(NewNode);
    return;
  }
  TNode* parent = OldNode->GetParent();
  OldNode->SetParent(nullptr);
  NewNode->SetParent(parent);
}

template <class T>
void TKvGPIndividual<T>::Crossover(TNode* OurNode, TKvGPIndividual* Sibling, TNode* TheirNode) {
  TFlattenGuard siblingGuard(Sibling);
  TNode* theirParent = TheirNode->GetParent();
  const bool theirRoot = TheirNode == Sibling->FDNA.get();
  if (theirRoot) {
    // The sibling gives its root away: it holds it no longer, so only one owner remains.
    Sibling->ReleaseRoot();
    try {
      Graft(OurNode, TheirNode);
    } catch (...) {
      Sibling->FDNA.reset(TheirNode->GetParent() ? Sibling->CreateDNA() : TheirNode);
      throw;
    }
    if (OurNode->GetParent()) OurNode->SetParent(nullptr);
    Sibling->FDNA.reset(OurNode);
    return;
  }
  Graft(OurNode, TheirNode);
  OurNode->SetParent(theirParent);
}

template <class T>
TKvGPNode<T>* TKvGPIndividual<T>::SelectNode(TGAProbability FunctionProbability, TGPGeneticInstructions Instructions) {
  if (!FDNA) return nullptr;
  using enum TGPGeneticInstruction;
  if (Instructions.Contains(gpVariable) && Instructions.Contains(gpConstant) && Instructions.Contains(gpFunction))
    return SelectNode(FunctionProbability);
  TNodeList list;
  for (TNode* node : FFlattenedDNA)
    if (node->GetInstruction() && Instructions.Contains(node->GetInstruction()->GetOperation())) list.push_back(node);
  return DoSelectNode(list, FunctionProbability);
}

template <class T>
TKvGPNode<T>* TKvGPIndividual<T>::SelectNode(Integer Limit, bool IsSizeLimit) {
  TNodeList list;
  for (TNode* node : FFlattenedDNA)
    if ((IsSizeLimit ? node->Size() : node->Depth()) <= Limit) list.push_back(node);
  if (list.empty()) return nullptr;
  return list[static_cast<size_t>(Random(static_cast<Integer>(list.size())))];
}

template <class T>
void TKvGPIndividual<T>::LoadFromXML(const TIntf<IXMLIndividualType>& IndividualXML) {
  CheckArgumentNotNil(IndividualXML);
  TIntf<IXMLDnaType> dna = IndividualXML->Get_DNA();
  // The program's nodes are counted in the document before anything changes.
  TKvGPPopulation<T>* owner = GetCollection();
  const TKvCustomGeneticComponent* component = owner ? owner->GetComponent() : nullptr;
  CountProgramNodes(dna, (component ? component->GetLimits() : TKvGeneticLimits()).MaxProgramNodes);
  SetName(IndividualXML->Get_Name());
  if (!FDNA->GetInstruction())
    if (TKvGPPopulation<T>* population = GetCollection())
      if (IKvGeneticProgramEngine<T>* engine = population->GetEngine())
        FDNA->SetInstruction(engine->GetInstructions()->GetItemByName(dna->Get_Instruction()));
  TFlattenGuard guard(this);
  FDNA->LoadFromXML(dna);
}

template <class T>
void TKvGPIndividual<T>::SaveToXML(const TIntf<IXMLIndividualType>& IndividualXML) {
  CheckArgumentNotNil(IndividualXML);
  IndividualXML->Set_Name(GetName());
  IndividualXML->Set_Fitness(NarrowToSingle(GetFitness()));  // a double past the single range is held at its bound
  FDNA->SaveToXML(IndividualXML->Get_DNA());
}

// The individuals of one generation of programs.
// Thread-safety: as TKvPopulation (one thread at a time changes it).
template <class T>
class TKvGPPopulation : public TKvPopulation {
  KV_CLASS_NAMED(TKvGPPopulation, TKvPopulation, u"TKvGPPopulation")
 public:
  using TItem = TKvGPIndividual<T>;
  // ItemClass must be TKvGPIndividual<T> or a descendant (EInvalidCast otherwise).
  TKvGPPopulation(TPersistent* AOwner, TKvIndividualClass ItemClass) : TKvPopulation(AOwner, ItemClass) {
    if (!ItemClass->InheritsFrom(TItem::StaticClass())) RaiseInvalidCast();
  }

  TItem* Add() { return static_cast<TItem*>(TKvPopulation::Add()); }
  TItem* Insert(Integer Index) { return static_cast<TItem*>(TKvPopulation::Insert(Index)); }
  TItem* FindItemID(Integer ID) const { return static_cast<TItem*>(TKvPopulation::FindItemID(ID)); }
  TItem* GetItem(Integer Index) const { return static_cast<TItem*>(TKvPopulation::GetItem(Index)); }
  TItem* operator[](Integer Index) const { return GetItem(Index); }
  void SetItem(Integer Index, TItem* Value) { TKvPopulation::SetItem(Index, Value); }

  // The owner component's engine; nil without one.
  IKvGeneticProgramEngine<T>* GetEngine() { return dynamic_cast<IKvGeneticProgramEngine<T>*>(GetOwner()); }

  // Empties the population and adds one individual per "Individual" element, in document
  // order, inside one update bracket. More elements than the component's Limits.MaxPopulation
  // raise EGAException, and more program nodes than its MaxProgramNodes and MaxPopulationNodes
  // EGPException, counted in the document (the default limits without a component); with an
  // engine every program is then loaded aside against the engine's instructions
  // (CheckProgramDocument). All of this happens before anything changes: an element that fails
  // leaves the population as it was.
  virtual void LoadFromXML(const TIntf<IXMLGPPopulation>& Population) {
    CheckArgumentNotNil(Population);
    CheckLoadCount(Population->GetCount());
    const TKvGeneticLimits limits = GetComponent() ? GetComponent()->GetLimits() : TKvGeneticLimits();
    CountPopulationNodes(Population, limits);
    // The elements of one individual at a time are held: the document frees them as the load
    // moves on.
    const TXMLTransientNodes transient(Population.Get());
    if (IKvGeneticProgramEngine<T>* engine = GetEngine()) {
      for (Integer i = 0; i < Population->GetCount(); ++i)
        CheckProgramDocument<T>(*engine, engine->GetInstructions(), Population->Get_Individual(i)->Get_DNA(),
                                limits.MaxProgramNodes, false);
    }
    TUpdateScope update(*this);
    Clear();
    for (Integer i = 0; i < Population->GetCount(); ++i) Add()->LoadFromXML(Population->Get_Individual(i));
  }
  // Appends one "Individual" element per individual, in population order.
  virtual void SaveToXML(const TIntf<IXMLGPPopulation>& Population) {
    CheckArgumentNotNil(Population);
    const TXMLTransientNodes transient(Population.Get());
    for (Integer i = 0; i < GetCount(); ++i) GetItem(i)->SaveToXML(Population->Add());
  }

  void LoadFromXML(const TIntf<IXMLNode>& Node) override {
    TIntf<IXMLGPPopulation> population;
    if (Supports(Node, population)) LoadFromXML(population);
  }
  void SaveToXML(const TIntf<IXMLNode>& Node) override {
    TIntf<IXMLGPPopulation> population;
    if (Supports(Node, population)) SaveToXML(population);
  }
};

}  // namespace kv
