// Program initialisation: the full and grow builders and the six initialisation methods.
#include <string>
#include <unordered_map>

#include "evolution/gp/KvCustomGeneticProgramming.h"

namespace kv {

// Builds without recursion, in the order a recursive builder would draw: a node, then the
// whole subtree of its first child, then that of its second child, and so on.
template <class T>
TKvGPNode<T>* TKvCustomGeneticProgramming<T>::BuildTree(TNode* Parent, Integer Index, Integer Depth, bool Grow) {
  struct TPending {
    TNode* Parent;
    Integer Index;
    Integer Depth;
  };
  std::vector<TPending> pending{{Parent, Index, Depth}};
  std::unique_ptr<TNode> root;  // freed when the build raises and nobody holds it
  TNode* result = nullptr;
  Integer built = 0;
  const Integer limit = MaxInitialTreeNodes();
  while (!pending.empty()) {
    const TPending p = pending.back();
    pending.pop_back();
    if (++built > limit) throw EGPException(SInitialTreeTooLarge, {limit});
    TNode* node;
    if (p.Depth > 1)
      node = Grow ? GetNode(p.Parent, p.Index) : GetOperationNode(p.Parent, p.Index);
    else
      node = GetTerminalNode(p.Parent, p.Index);
    if (!result) {
      result = node;
      if (!Parent) root.reset(node);
    }
    TInstruction* instruction = node->GetInstruction();
    const Integer arity = instruction ? instruction->GetArity() : 0;
    if (node->IsTerminal() && arity > 0) throw EGPException(String(SInvalidTerminalNode));
    for (Integer j = arity - 1; j >= 0; --j) pending.push_back({node, j, p.Depth - 1});
  }
  root.release();
  return result;
}

template <class T>
Integer TKvCustomGeneticProgramming<T>::InitializePrograms() {
  using enum TGPInitializationMethod;
  const Integer retries = GetInitialDuplicatesRetries();
  // Program text to the individual that holds it; lives for this run only.
  std::unordered_map<String, TIndividual*> table;
  for (Integer i = 0; i < FInstructions->GetCount(); ++i) FInstructions->GetItem(i)->Initialize();
  const Integer d = FInitializationDepth != 0 ? FInitializationDepth : std::max<Integer>(1, GetFunctionsCount());
  Integer k = 2;
  Integer rebuilt = 0;
  TPopulation* population = GetPopulation();
  auto build = [&](Integer i) -> TNode* {
    const TGPInitializationMethod method = FInitializationMethod;
    const Integer n = population->GetCount();
    const bool ramped = method == imRampedFull || method == imRampedGrow || method == imRampedHalfAndHalf;
    const Integer budget =
        ramped ? static_cast<Integer>(std::trunc(static_cast<double>(i) / n * (d - 1) + k)) : std::max(d, k);
    bool grow = method == imGrow || method == imRampedGrow;
    if (method == imHalfAndHalf || method == imRampedHalfAndHalf) grow = (i % 2) != 0;
    return grow ? DoInitializeGrow(nullptr, 0, budget) : DoInitializeFull(nullptr, 0, budget);
  };
  for (Integer i = 0; i < population->GetCount(); ++i) {
    TIndividual* individual = population->GetItem(i);
    individual->AssignDNA(build(i));
    if (retries < 1) continue;
    Integer counter = retries;
    Integer raises = 0;
    String key = individual->GetDNA()->ToString();
    while (table.contains(key)) {
      // A set that cannot yield another distinct program keeps its duplicate.
      if (raises >= GPMaxDuplicateDepthRaises) break;
      individual->AssignDNA(build(i));
      ++rebuilt;
      if (--counter == 0) {
        counter = retries;
        ++k;
        ++raises;
      }
      key = individual->GetDNA()->ToString();
    }
    table.emplace(std::move(key), individual);
  }
  ResetProgramStats();
  return rebuilt;
}

template TKvGPNode<TGAFloat>* TKvCustomGeneticProgramming<TGAFloat>::BuildTree(TNode*, Integer, Integer, bool);
template TKvGPNode<Variant>* TKvCustomGeneticProgramming<Variant>::BuildTree(TNode*, Integer, Integer, bool);
template Integer TKvCustomGeneticProgramming<TGAFloat>::InitializePrograms();
template Integer TKvCustomGeneticProgramming<Variant>::InitializePrograms();

}  // namespace kv
