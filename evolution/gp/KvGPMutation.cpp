// Mutation and inversion of programs.
#include "evolution/gp/KvGPMutation.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "evolution/gp/KvCustomGeneticProgramming.h"
#include "evolution/gp/KvGPOperators.h"

namespace kv {

bool PickMutationMethod(const TGPMutationMethodWeights& Weights, Integer R, TGPMutationMethod& Method) {
  for (size_t m = 0; m < std::size(Weights.Weights); ++m) {
    const Integer w = Weights.Weights[m];
    if (R < w) {
      Method = static_cast<TGPMutationMethod>(m);
      return true;
    }
    R -= w;
  }
  return false;
}

template <class T>
bool TKvCustomGeneticProgramming<T>::DoMutate(TKvIndividual* Item) {
  TIndividual* item = AsProgram<T>(Item);
  // Every path ends with a flattening, which marks the program for evaluation.
  TKvGPFlattenOnExit<T> flatten(item);
  bool flag = true;
  if (const TKvMutationEvent& handler = GetOnMutation()) handler(this, Item, flag);
  if (!flag || FMutationWeightSum == 0) return false;
  TGPMutationMethod method;
  if (!PickMutationMethod(FMutationWeights, Random(static_cast<Integer>(FMutationWeightSum)), method)) return false;
  Mutate(item, method);
  return true;
}

template <class T>
void TKvCustomGeneticProgramming<T>::Mutate(TIndividual* Item, TGPMutationMethod Method) {
  CheckArgumentNotNil(Item);
  using enum TGPMutationMethod;
  switch (Method) {
    case mmSubtree:
      DoSubtreeMutation(Item);
      break;
    case mmReplacement:
      DoReplacementMutation(Item);
      break;
    case mmConstant:
      DoConstantMutation(Item);
      break;
    case mmShrink:
      DoShrinkMutation(Item);
      break;
    case mmHoist:
      DoHoistMutation(Item);
      break;
    case mmPoint:
      DoPointMutation(Item);
      break;
  }
}

template <class T>
void TKvCustomGeneticProgramming<T>::DoSubtreeMutation(TIndividual* Item) {
  CheckArgumentNotNil(Item);
  TNode* node = Item->SelectNode(FSelectionNonTerminalsProbability);
  if (!node) return;
  Integer budget = node->Depth();
  if (FBloatStrategy == TGPBloatStrategy::bsDepthLimit) budget = std::min(budget, FBloatLimit);
  TKvGPFlattenOnExit<T> flatten(Item);
  // The new subtree is grown before the old one goes (the same draws as growing it in place):
  // when growing raises, the program is as it was. The subtree is no deeper than the one it
  // replaces; one that grows past the node budget (a deep node, functions that branch more
  // than they end) is given up and the run goes on; so is one that would take the program past
  // the nodes a program may have to load again.
  std::unique_ptr<TNode> grown;
  try {
    grown.reset(DoInitializeGrow(nullptr, 0, budget));
  } catch (const EGPTreeTooLarge&) {
    return;
  }
  if (!GPFitsNodeBound<T>(Item, node, grown->Size(), BreedingNodeBound())) return;
  GPReplaceNode<T>(Item, node, grown.release());
}

template <class T>
void TKvCustomGeneticProgramming<T>::DoReplacementMutation(TIndividual* Item) {
  CheckArgumentNotNil(Item);
  TNode* node = Item->SelectNode(FSelectionNonTerminalsProbability);
  if (!node) return;
  Integer budget = node->Depth();
  if (FBloatStrategy == TGPBloatStrategy::bsDepthLimit) budget = std::min(budget, FBloatLimit);
  TKvGPFlattenOnExit<T> flatten(Item);
  // The new node and its children are made apart from the tree and then put in the old node's
  // place (the same position, or the same side of a binary parent); when a step raises, the
  // new node is freed and the program is as it was.
  std::unique_ptr<TNode> replacement(GetNode(nullptr, node, 0));
  const TInstruction* instruction = replacement->GetInstruction();
  const Integer arity = instruction ? instruction->GetArity() : 0;
  try {
    for (Integer j = 0; j < arity; ++j) DoInitializeGrow(replacement.get(), j, budget - 1);
  } catch (const EGPTreeTooLarge&) {
    return;  // past the node budget, as in subtree mutation: the program stays
  }
  if (!GPFitsNodeBound<T>(Item, node, replacement->Size(), BreedingNodeBound())) return;
  GPReplaceNode<T>(Item, node, replacement.release());
}

template <class T>
void TKvCustomGeneticProgramming<T>::DoConstantMutation(TIndividual* Item) {
  CheckArgumentNotNil(Item);
  TNode* node = Item->SelectNode(0, TGPGeneticInstructions{TGPGeneticInstruction::gpConstant});
  if (node && FOnConstantMutation) FOnConstantMutation(this, node);
}

template <class T>
void TKvCustomGeneticProgramming<T>::DoShrinkMutation(TIndividual* Item) {
  CheckArgumentNotNil(Item);
  TNode* node = Item->SelectNode(FSelectionNonTerminalsProbability);
  if (!node) return;
  TKvGPFlattenOnExit<T> flatten(Item);
  // "No terminals found" raises before the tree changes.
  GPReplaceNode<T>(Item, node, GetTerminalNode(nullptr, 0));
}

template <class T>
void TKvCustomGeneticProgramming<T>::DoHoistMutation(TIndividual* Item) {
  CheckArgumentNotNil(Item);
  TNode* node = Item->SelectNode(FSelectionNonTerminalsProbability);
  if (!node || node == Item->GetDNA()) return;
  node->SetParent(nullptr);
  Item->AssignDNA(node);  // frees the rest of the old tree; flattens
}

template <class T>
void TKvCustomGeneticProgramming<T>::DoPointMutation(TIndividual* Item) {
  CheckArgumentNotNil(Item);
  DoPointMutation(Item, Item->GetDNA());
}

template <class T>
bool TKvCustomGeneticProgramming<T>::DoPointMutation(TIndividual*, TNode* Node) {
  if (!Node) return false;
  const bool perTree = FPointMutationMethod == TGPPointMutationMethod::pmmPerTree;
  // Pre-order without recursion, so no program depth overflows the stack. Each tested node
  // takes one draw, and one more when it takes a similar instruction.
  std::vector<TNode*> pending{Node};
  bool hit = false;
  while (!pending.empty()) {
    TNode* node = pending.back();
    pending.pop_back();
    hit = Random() < FPointMutationProbability;
    if (hit) {
      // Only the instruction changes: the node keeps its value, children and measures.
      node->SetInstruction(GetSimilarInstruction(node->GetInstruction()));
      if (perTree) return true;
    }
    for (Integer i = node->GetChildCount() - 1; i >= 0; --i) pending.push_back(node->GetChild(i));
  }
  return hit;
}

template <class T>
bool TKvCustomGeneticProgramming<T>::DoInvert(TKvIndividual* Item) {
  TIndividual* item = AsProgram<T>(Item);
  TKvGPFlattenOnExit<T> flatten(item);
  DoPointMutation(item, item->GetDNA());
  return false;
}

#define KV_GP_MUTATION(T)                                                                \
  template bool TKvCustomGeneticProgramming<T>::DoMutate(TKvIndividual*);                \
  template void TKvCustomGeneticProgramming<T>::Mutate(TIndividual*, TGPMutationMethod); \
  template void TKvCustomGeneticProgramming<T>::DoSubtreeMutation(TIndividual*);         \
  template void TKvCustomGeneticProgramming<T>::DoReplacementMutation(TIndividual*);     \
  template void TKvCustomGeneticProgramming<T>::DoConstantMutation(TIndividual*);        \
  template void TKvCustomGeneticProgramming<T>::DoShrinkMutation(TIndividual*);          \
  template void TKvCustomGeneticProgramming<T>::DoHoistMutation(TIndividual*);           \
  template void TKvCustomGeneticProgramming<T>::DoPointMutation(TIndividual*);           \
  template bool TKvCustomGeneticProgramming<T>::DoPointMutation(TIndividual*, TNode*);   \
  template bool TKvCustomGeneticProgramming<T>::DoInvert(TKvIndividual*);
KV_GP_MUTATION(TGAFloat)
KV_GP_MUTATION(Variant)
#undef KV_GP_MUTATION

}  // namespace kv
