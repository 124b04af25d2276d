// Subtree crossover of programs: plain, size-fair and depth-fair.
#include "evolution/gp/KvGPCrossover.h"

#include <cmath>
#include <memory>

#include "evolution/gp/KvCustomGeneticProgramming.h"
#include "evolution/gp/KvGPOperators.h"

namespace kv {

double SizeFairWeight(Integer Size, Integer Target, Integer SmallerCount, Integer LargerCount, double SmallerMean,
                      double LargerMean) {
  const double p0 = 1.0 / Target;
  if (Size == Target) return p0;
  const double ratio = LargerMean / SmallerMean + 1;
  return (1 - p0) / ((Size > Target ? LargerCount : SmallerCount) * ratio);
}

bool MakeCumulative(TGAFitnessArray& Table) {
  double sum = 0;
  for (const double w : Table) sum += w;
  if (!std::isfinite(sum) || !(sum > 0)) {
    Table.clear();
    return false;
  }
  double running = 0;
  for (double& entry : Table) {
    if (!std::isfinite(entry) || entry < 0) {
      Table.clear();
      return false;
    }
    running += entry / sum;
    entry = running;
  }
  return true;
}

Integer FirstAbove(const TGAFitnessArray& Table, double X) {
  Integer lo = 0, hi = static_cast<Integer>(Table.size()) - 1;
  while (lo <= hi) {
    const Integer mid = lo + (hi - lo) / 2;
    if (Table[static_cast<size_t>(mid)] > X)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  return std::min(lo, static_cast<Integer>(Table.size()) - 1);
}

template <class T>
bool TKvCustomGeneticProgramming<T>::DoCrossover(TKvIndividual* Parent1, TKvIndividual* Parent2,
                                                 TKvIndividual* Child1, TKvIndividual* Child2) {
  using enum TGPBloatStrategy;
  if (FCrossoverMethod != TGPCrossoverMethod::cmSubtree) return false;
  if (FBloatStrategy == bsSizeFairCrossover || FBloatStrategy == bsDepthFairCrossover) {
    DoFairCrossover(Parent1, Parent2, Child1);
    if (Child2) DoFairCrossover(Parent1, Parent2, Child2);
    return true;
  }
  TIndividual* child1 = AsProgram<T>(Child1);
  if (!Child2) {
    // One child has no partner to swap with: it takes a copy of a subtree of Parent2 in place
    // of one of its own, which is what plain crossover gives child 1 from Parent2's program.
    TIndividual* donor = AsProgram<T>(Parent2);
    TNode* ours = child1->SelectNode(FSelectionNonTerminalsProbability);
    TNode* theirs = donor->SelectNode(FSelectionNonTerminalsProbability);
    if (!ours || !theirs) return true;
    // A cut that would take the child past the depth bound, or past the nodes a program may
    // have to load again, is not made: the child stays as it was, as a child past a bloat
    // limit goes back to its parent.
    if (!GPFitsDepthBound<T>(ours, theirs->Depth())) return true;
    if (!GPFitsNodeBound<T>(child1, ours, theirs->Size(), BreedingNodeBound())) return true;
    GPGraftCopy<T>(child1, ours, theirs->Clone(nullptr));
    return true;
  }
  TIndividual* child2 = AsProgram<T>(Child2);
  TNode* n1 = child1->SelectNode(FSelectionNonTerminalsProbability);
  TNode* n2 = child2->SelectNode(FSelectionNonTerminalsProbability);
  if (n1 && n2 && GPFitsDepthBound<T>(n1, n2->Depth()) && GPFitsDepthBound<T>(n2, n1->Depth()) &&
      GPFitsNodeBound<T>(child1, n1, n2->Size(), BreedingNodeBound()) &&
      GPFitsNodeBound<T>(child2, n2, n1->Size(), BreedingNodeBound()))
    child1->Crossover(n1, child2, n2);
  return true;
}

template <class T>
void TKvCustomGeneticProgramming<T>::DoFairCrossover(TKvIndividual*, TKvIndividual* Parent2, TKvIndividual* Child) {
  CheckArgumentNotNil(Parent2, Child);
  TIndividual* donor = AsProgram<T>(Parent2);
  TIndividual* child = AsProgram<T>(Child);
  const TNodeList& list = donor->GetFlattenedDNA();
  TNode* target = child->SelectNode(FSelectionNonTerminalsProbability);
  if (list.empty() || !target) return;  // a program never flattened has nothing to give or take
  const bool bySize = FBloatStrategy == TGPBloatStrategy::bsSizeFairCrossover;
  auto measure = [bySize](const TNode* Node) { return bySize ? Node->Size() : Node->Depth(); };
  // A uniform choice among the donor nodes of measure Target, or among all when none has it.
  auto uniform = [&list, &measure](Integer Target, Integer EqualCount) {
    if (EqualCount == 0) return list[static_cast<size_t>(Random(static_cast<Integer>(list.size())))];
    Integer pick = Random(EqualCount);
    for (TNode* node : list)
      if (measure(node) == Target && pick-- == 0) return node;
    return list.back();  // not reached: EqualCount nodes have the measure
  };
  TNode* chosen = nullptr;
  while (!chosen) {
    const Integer s = measure(target);
    Integer smaller = 0, equal = 0, larger = 0;
    double smallerSum = 0, largerSum = 0;
    for (const TNode* node : list) {
      const Integer m = measure(node);
      if (m < s) {
        ++smaller;
        smallerSum += m;
      } else if (m > s) {
        ++larger;
        largerSum += m;
      } else {
        ++equal;
      }
    }
    if (smaller > 0 && larger > 0) {
      const TGAFitnessArray table =
          CreateSizeFairRoulette(list, s, smaller, equal, larger, smallerSum / smaller, largerSum / larger);
      // Depth-fair crossover whose smaller nodes are all leaves has a smaller mean of 0, and its
      // weights may then sum to 0 or to no number: the choice falls back to a uniform one.
      chosen = table.empty() ? uniform(s, equal) : SelectSizeFairNode(donor, table);
    } else if (equal > 0) {
      chosen = uniform(s, equal);
    } else {
      target = child->SelectNode(FSelectionNonTerminalsProbability);
    }
  }
  // Past the depth bound or the node bound: not made.
  if (!GPFitsDepthBound<T>(target, chosen->Depth())) return;
  if (!GPFitsNodeBound<T>(child, target, chosen->Size(), BreedingNodeBound())) return;
  GPGraftCopy<T>(child, target, chosen->Clone(nullptr));
}

template <class T>
TGAFitnessArray TKvCustomGeneticProgramming<T>::CreateSizeFairRoulette(const TNodeList& List, Integer Target,
                                                                       Integer SmallerCount, Integer,
                                                                       Integer LargerCount, double SmallerMean,
                                                                       double LargerMean) const {
  TGAFitnessArray table;
  if (Target <= 0 || SmallerCount <= 0 || LargerCount <= 0 || !(SmallerMean > 0)) return table;
  table.reserve(List.size());
  // The weights compare every node's size with Target, under both fair strategies.
  for (const TNode* node : List)
    table.push_back(SizeFairWeight(node->Size(), Target, SmallerCount, LargerCount, SmallerMean, LargerMean));
  MakeCumulative(table);
  return table;
}

template <class T>
TKvGPNode<T>* TKvCustomGeneticProgramming<T>::SelectSizeFairNode(TIndividual* Individual,
                                                                 const TGAFitnessArray& Table) const {
  CheckArgumentNotNil(Individual);
  const TNodeList& list = Individual->GetFlattenedDNA();
  if (list.empty() || Table.empty()) return nullptr;
  const double x = Random();
  const Integer at = std::min(FirstAbove(Table, x), static_cast<Integer>(list.size()) - 1);
  return list[static_cast<size_t>(at)];
}

#define KV_GP_CROSSOVER(T)                                                                                   \
  template bool TKvCustomGeneticProgramming<T>::DoCrossover(TKvIndividual*, TKvIndividual*, TKvIndividual*,   \
                                                            TKvIndividual*);                                  \
  template void TKvCustomGeneticProgramming<T>::DoFairCrossover(TKvIndividual*, TKvIndividual*, TKvIndividual*); \
  template TGAFitnessArray TKvCustomGeneticProgramming<T>::CreateSizeFairRoulette(                            \
      const TNodeList&, Integer, Integer, Integer, Integer, double, double) const;                            \
  template TKvGPNode<T>* TKvCustomGeneticProgramming<T>::SelectSizeFairNode(TIndividual*, const TGAFitnessArray&) \
      const;
KV_GP_CROSSOVER(TGAFloat)
KV_GP_CROSSOVER(Variant)
#undef KV_GP_CROSSOVER

}  // namespace kv
