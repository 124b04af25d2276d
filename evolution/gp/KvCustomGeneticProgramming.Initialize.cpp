// Program initialisation: the full and grow builders and the six initialisation methods.
#include <array>
#include <atomic>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>

#include "evolution/gp/KvCustomGeneticProgramming.h"
#include "platform/rtl/Parallel.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/UpdateScope.h"

namespace kv {

// Builds without recursion, in the order a recursive builder would draw: a node, then the
// whole subtree of its first child, then that of its second child, and so on. The node past
// Limit (below 0: the tree limit) raises EGPTreeTooLarge with Message (formatted with Reported, or
// with Limit when Reported is below 0) before it is made.
template <class T>
TKvGPNode<T>* TKvCustomGeneticProgramming<T>::BuildTree(TNode* Parent, Integer Index, Integer Depth, bool Grow,
                                                        Int64 Limit, const char16_t* Message, Int64 Reported) {
  struct TPending {
    TNode* Parent;
    Integer Index;
    Integer Depth;
  };
  std::vector<TPending> pending{{Parent, Index, Depth}};
  std::unique_ptr<TNode> root;  // freed when the build raises and nobody holds it
  TNode* result = nullptr;
  Int64 built = 0;
  if (Limit < 0) Limit = std::min<Int64>(MaxInitialTreeNodes(), GetLimits().MaxProgramNodes);
  while (!pending.empty()) {
    const TPending p = pending.back();
    pending.pop_back();
    if (++built > Limit) throw EGPTreeTooLarge(Message ? Message : SInitialTreeTooLarge, {Reported < 0 ? Limit : Reported});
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

// The fewest nodes a tree of Budget levels can have: a full tree has every level complete with
// the smallest arity among the functions, a grown tree may stop at its root.
template <class T>
Int64 TKvCustomGeneticProgramming<T>::MinTreeNodes(Integer Budget, bool Grow) const {
  if (Grow || Budget <= 1 || FOperations.empty()) return 1;
  Int64 arity = std::numeric_limits<Int64>::max();
  for (const TInstruction* f : FOperations) arity = std::min<Int64>(arity, std::max<Integer>(1, f->GetArity()));
  constexpr Int64 kHuge = Int64{1} << 62;  // past every limit; the sums below saturate there
  Int64 level = 1, total = 0;
  for (Integer l = 0; l < Budget && total < kHuge; ++l) {
    total = std::min(kHuge, total + level);
    level = level > kHuge / arity ? kHuge : level * arity;
  }
  return total;
}

// Gives every individual a new tree. The trees are built aside and handed over only once all
// are built, so a run that raises leaves every individual as it was. The settings are checked
// against the limits first, and the smallest population they can build too, so that a
// hopeless request fails before anything is built; the nodes built are counted against the
// limits as they are made.
//
// Duplicate rejection: a tree whose text an earlier individual holds is rebuilt; each time the
// retries run out the level budget k rises by one. The rises are bounded (by
// GPMaxDuplicateDepthRaises in all, by MaxInitializationDepth and by the tree limit), and so are
// the nodes all rebuilds may make (one population's worth): once either is spent, a duplicate
// that the retries did not replace is kept. An instruction set that cannot yield further
// distinct programs therefore ends the run in bounded time instead of deepening the trees.
//
// The parallel road (ParallelEvolve's initialisation, InitializeProgramsInParallel) follows the
// same rule with other draws. The first tree of individual i under the level budget k is drawn
// from a generator of its own, seeded from a seed of that k (drawn once from the caller's
// generator) and i, so it is the same whichever thread builds it and whenever. The pool builds
// the first trees of the individuals ahead of a pass on the caller's thread under the current
// k, with their texts when duplicates are rejected, in windows that double while k holds; the
// pass, in index order, counts them against the limits as the serial road does and rejects
// duplicates, rebuilding them from the caller's generator. When the retries run out and k
// rises, the trees built ahead for the old k are dropped and the pool builds the following
// ones under the new k, so that the rise applies to every later individual, as on the serial
// road (at most GPMaxDuplicateDepthRaises times). A first tree the pool could not build (past
// its share of the limits, or raising) is built again in the pass from its own generator, with
// the limits of that point, so the pass raises exactly what building in order would.
template <class T>
Integer TKvCustomGeneticProgramming<T>::InitializePrograms() {
  return BuildPrograms(InitializationPool() != nullptr);
}

template <class T>
Integer TKvCustomGeneticProgramming<T>::InitializeProgramsInParallel() {
  return BuildPrograms(true);
}

template <class T>
void TKvCustomGeneticProgramming<T>::DoInitialize() {
  InitializePrograms();
}

namespace {

// Individuals per block of the parallel road's loops (the programs do not depend on it).
constexpr Integer kInitializationBlock = 16;

}  // namespace

template <class T>
Integer TKvCustomGeneticProgramming<T>::BuildPrograms(bool Parallel) {
  using enum TGPInitializationMethod;
  const TKvGeneticLimits& limits = GetLimits();
  const Integer retries = GetInitialDuplicatesRetries();
  TPopulation* population = GetPopulation();
  const Integer n = population->GetCount();
  CheckGPLimit(u"Population size", n, limits.MaxPopulation);
  const Integer d = FInitializationDepth != 0 ? FInitializationDepth : std::max<Integer>(1, GetFunctionsCount());
  // With no individual nothing is built, whatever the depth (a document load initialises a new
  // component so, before its programs come in).
  if (n > 0) CheckGPLimit(u"Initialization depth", d, limits.MaxInitializationDepth);
  const Int64 treeLimit = std::min<Int64>(MaxInitialTreeNodes(), limits.MaxProgramNodes);
  const Int64 populationLimit = limits.MaxPopulationNodes;

  const TGPInitializationMethod method = FInitializationMethod;
  const bool ramped = method == imRampedFull || method == imRampedGrow || method == imRampedHalfAndHalf;
  const auto budgetOf = [&](Integer i, Integer k) -> Integer {
    return ramped ? static_cast<Integer>(std::trunc(static_cast<double>(i) / n * (d - 1) + k)) : std::max(d, k);
  };
  const auto growOf = [&](Integer i) {
    if (method == imHalfAndHalf || method == imRampedHalfAndHalf) return (i % 2) != 0;
    return method == imGrow || method == imRampedGrow;
  };
  Integer k = 2;
  {
    Int64 least = 0;
    for (Integer i = 0; i < n; ++i) {
      const Int64 nodes = MinTreeNodes(budgetOf(i, k), growOf(i));
      CheckGPLimit(u"Initial program nodes", nodes, treeLimit);
      least += nodes;
      CheckGPLimit(u"Initial population nodes", least, populationLimit);
    }
  }

  for (Integer i = 0; i < FInstructions->GetCount(); ++i) FInstructions->GetItem(i)->Initialize();
  std::vector<std::unique_ptr<TNode>> trees(static_cast<size_t>(n));
  Int64 total = 0;            // nodes of the trees kept so far
  Int64 rebuildBudget = populationLimit;  // nodes that duplicate rebuilds may still make
  Integer raises = 0;
  Integer rebuilt = 0;
  const auto build = [&](Integer i, Integer Levels) {
    const Int64 room = populationLimit - total;
    const bool populationBound = room < treeLimit;
    TNode* tree = BuildTree(nullptr, 0, budgetOf(i, Levels), growOf(i), populationBound ? std::max<Int64>(room, 0) : treeLimit,
                            populationBound ? SInitialPopulationTooLarge : SInitialTreeTooLarge,
                            populationBound ? populationLimit : treeLimit);
    return std::unique_ptr<TNode>(tree);
  };

  // The parallel road's first trees, built ahead under the current k, and their texts; a tree
  // left nil is built in the pass.
  std::vector<std::unique_ptr<TNode>> first;
  std::vector<String> firstKeys;
  // The seed of the first trees under each k (2 + the number of raises).
  std::array<UInt64, GPMaxDuplicateDepthRaises + 1> levelSeeds{};
  // The individuals from this one on have no first tree built for the current k.
  Integer ahead = 0;
  // How many first trees the next build ahead makes: without duplicate rejection all of them;
  // with it a few blocks per thread at first and after each rise (which loses the trees built
  // ahead), twice as many each time after that.
  const Integer firstWindow = retries >= 1 ? kInitializationBlock * 4 * TParallel::MaxThreads() : n;
  Integer window = firstWindow;
  // The trees are handed over on the threads that built them.
  TParallelAffinity affinity;
  if (Parallel) {
    TRandomGenerator seeds(CurrentRandom().NextSeed());
    for (UInt64& seed : levelSeeds) seed = seeds.NextSeed();
    first.resize(static_cast<size_t>(n));
    if (retries >= 1) firstKeys.resize(static_cast<size_t>(n));
  }
  // Builds on the pool the first trees of individuals From .. To - 1 under the current k. A tree
  // that needs more than its share of the population limit is left to the pass, so the trees
  // being built at once never hold more than the limit. The loop runs over the whole population
  // (blocks outside the range do nothing), so that each block goes back to the same thread.
  const auto buildAhead = [&](Integer From, Integer To) {
    const UInt64 seed = levelSeeds[static_cast<size_t>(raises)];
    const Int64 share = std::min<Int64>(treeLimit, std::max<Int64>(1, populationLimit / TParallel::MaxThreads()));
    std::atomic<Int64> made{total};
    TParallel::ForBlocks(0, n - 1, kInitializationBlock, seed, &affinity, [&](Integer, Integer First, Integer Last) {
      First = std::max(First, From);
      Last = std::min(Last, To - 1);
      for (Integer i = First; i <= Last; ++i) {
        if (made.load(std::memory_order_relaxed) > populationLimit) return;
        TParallelItemRandom random(seed, i);
        TRandomScope scope(random);
        std::unique_ptr<TNode> tree;
        try {
          tree.reset(BuildTree(nullptr, 0, budgetOf(i, k), growOf(i), share));
        } catch (...) {
          return;  // the pass builds it again and raises what it raises
        }
        made.fetch_add(tree->Size(), std::memory_order_relaxed);
        if (retries >= 1) firstKeys[static_cast<size_t>(i)] = tree->ToString();
        first[static_cast<size_t>(i)] = std::move(tree);
      }
    });
  };
  // The parallel road's first tree of individual i, counted against the limits as build(i)
  // counts it: built again from its own generator when the pool left it.
  const auto firstOf = [&](Integer i) {
    if (i >= ahead) {
      ahead = i + std::min(window, n - i);
      buildAhead(i, ahead);
      window = window > n / 2 ? n : window * 2;
    }
    std::unique_ptr<TNode> tree = std::move(first[static_cast<size_t>(i)]);
    const Int64 room = populationLimit - total;
    if (tree && tree->Size() > room) throw EGPTreeTooLarge(SInitialPopulationTooLarge, {populationLimit});
    if (tree) return tree;
    TParallelItemRandom random(levelSeeds[static_cast<size_t>(raises)], i);
    TRandomScope scope(random);
    tree = build(i, k);
    if (retries >= 1) firstKeys[static_cast<size_t>(i)] = tree->ToString();
    return tree;
  };
  // Program text to the individual that holds it; lives for this run only.
  std::unordered_map<String, Integer> table;
  for (Integer i = 0; i < n; ++i) {
    std::unique_ptr<TNode>& tree = trees[static_cast<size_t>(i)];
    tree = Parallel ? firstOf(i) : build(i, k);
    if (retries >= 1) {
      Integer counter = retries;
      String key = Parallel ? std::move(firstKeys[static_cast<size_t>(i)]) : tree->ToString();
      while (table.contains(key) && rebuildBudget > 0) {
        rebuildBudget -= tree->Size();
        tree = build(i, k);
        ++rebuilt;
        if (--counter == 0) {
          // The retries ran out: deeper trees, while the bounds allow; otherwise the duplicate
          // stays.
          const bool canRise = raises < GPMaxDuplicateDepthRaises && k < limits.MaxInitializationDepth &&
                               MinTreeNodes(budgetOf(i, k + 1), growOf(i)) <= treeLimit;
          if (!canRise) break;
          counter = retries;
          ++k;
          ++raises;
          // The first trees built ahead of this individual were built for the old k.
          if (Parallel) {
            for (Integer j = i + 1; j < ahead; ++j) first[static_cast<size_t>(j)].reset();
            ahead = i + 1;
            window = firstWindow;
          }
        }
        key = tree->ToString();
      }
      table.emplace(std::move(key), i);
    }
    total += tree->Size();
  }
  if (Parallel) {
    // Each individual takes its tree (and flattens it) on the thread that built it, where its
    // nodes are in the cache; the update bracket keeps the marks from counting as changes one by
    // one on several threads. Nothing here draws.
    TUpdateScope update(*population);
    TParallel::ForBlocks(0, n - 1, kInitializationBlock, 0, &affinity, [&](Integer, Integer First, Integer Last) {
      for (Integer i = First; i <= Last; ++i) population->GetItem(i)->AssignDNA(trees[static_cast<size_t>(i)].release());
    });
  } else {
    for (Integer i = 0; i < n; ++i) population->GetItem(i)->AssignDNA(trees[static_cast<size_t>(i)].release());
  }
  ResetProgramStats();
  return rebuilt;
}

template TKvGPNode<TGAFloat>* TKvCustomGeneticProgramming<TGAFloat>::BuildTree(TNode*, Integer, Integer, bool, Int64,
                                                                                const char16_t*, Int64);
template TKvGPNode<Variant>* TKvCustomGeneticProgramming<Variant>::BuildTree(TNode*, Integer, Integer, bool, Int64,
                                                                              const char16_t*, Int64);
template Int64 TKvCustomGeneticProgramming<TGAFloat>::MinTreeNodes(Integer, bool) const;
template Int64 TKvCustomGeneticProgramming<Variant>::MinTreeNodes(Integer, bool) const;
template Integer TKvCustomGeneticProgramming<TGAFloat>::InitializePrograms();
template Integer TKvCustomGeneticProgramming<Variant>::InitializePrograms();
template Integer TKvCustomGeneticProgramming<TGAFloat>::InitializeProgramsInParallel();
template Integer TKvCustomGeneticProgramming<Variant>::InitializeProgramsInParallel();
template Integer TKvCustomGeneticProgramming<TGAFloat>::BuildPrograms(bool);
template Integer TKvCustomGeneticProgramming<Variant>::BuildPrograms(bool);
template void TKvCustomGeneticProgramming<TGAFloat>::DoInitialize();
template void TKvCustomGeneticProgramming<Variant>::DoInitialize();

}  // namespace kv
