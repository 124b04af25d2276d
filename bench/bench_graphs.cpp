// Graph algorithms on random sparse graphs of 10^4 and 10^5 nodes with four edges per node:
// single-source shortest paths (weights 1..100, directed and undirected) and topological
// order of a random acyclic graph. Graphs are built once per size and seed; only the
// algorithm is timed.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

#include "common/graphs/GGraph.h"
#include "platform/rtl/StringList.h"

namespace {

using namespace kv;

// Sets the number of draws, not an exact edge count: Build skips a draw that hits the same node
// twice, so 10,000 nodes get at most 40,000 edges.
constexpr int kEdgesPerNode = 4;

struct TBuilt {
  std::unique_ptr<TGGraph> Graph;
  std::vector<TGGraphNode*> Nodes;
};

// Acyclic: every edge runs from a lower to a higher position, so the graph suits both tests.
TBuilt Build(int Nodes, bool Directed, bool Weighted) {
  TBuilt b{New<TGGraph>(nullptr), {}};
  b.Graph->SetDirected(Directed);
  // The cast to TWeightedEdge below relies on this choice: only weighted nodes may have SetWeight
  // called on their edges.
  const TClass cls = Weighted ? TWeightedNode::StaticClass() : TGGraphNode::StaticClass();
  b.Nodes.reserve(static_cast<size_t>(Nodes));
  for (int i = 0; i < Nodes; ++i) b.Nodes.push_back(TGGraphNode::Create(cls, b.Graph.get()));
  // The fixed seed gives the directed and undirected weighted graphs of one size the same edges
  // and weights. An unweighted graph differs, because it draws no weight and so its sequence
  // shifts after the first edge.
  std::mt19937 rng(12345);
  for (int i = 0; i < Nodes * kEdgesPerNode; ++i) {
    int from = static_cast<int>(rng() % static_cast<unsigned>(Nodes));
    int to = static_cast<int>(rng() % static_cast<unsigned>(Nodes));
    // The swap below cannot order an equal pair, and a self-edge would be a cycle. A draw of 7 and
    // 3 becomes the edge 3 to 7.
    if (from == to) continue;
    if (from > to) std::swap(from, to);
    TGGraphEdge* e = b.Nodes[static_cast<size_t>(from)]->AddEdge(b.Nodes[static_cast<size_t>(to)]);
    if (Weighted) static_cast<TWeightedEdge*>(e)->SetWeight(1 + static_cast<TGraphWeight>(rng() % 100));
  }
  return b;
}

// The returned reference stays valid as later sizes are added, since a std::map never moves its
// elements. Callers share the graph and must not change its edges.
TBuilt& Cached(int Nodes, bool Directed, bool Weighted) {
  static std::map<std::tuple<int, bool, bool>, TBuilt> built;
  auto key = std::make_tuple(Nodes, Directed, Weighted);
  auto it = built.find(key);
  if (it == built.end()) it = built.emplace(key, Build(Nodes, Directed, Weighted)).first;
  return it->second;
}

void BM_ShortestPathDirected(benchmark::State& state) {
  TBuilt& b = Cached(static_cast<int>(state.range(0)), true, true);
  for (auto _ : state) {
    b.Graph->ShortestPath(b.Nodes.front());
    benchmark::DoNotOptimize(static_cast<TWeightedNode*>(b.Nodes.back())->GetWeight());
  }
  // Items are nodes, not edges, so the reported rate is nodes per second.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ShortestPathDirected)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ShortestPathUndirected(benchmark::State& state) {
  TBuilt& b = Cached(static_cast<int>(state.range(0)), false, true);
  for (auto _ : state) {
    b.Graph->ShortestPath(b.Nodes.front());
    benchmark::DoNotOptimize(static_cast<TWeightedNode*>(b.Nodes.back())->GetWeight());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ShortestPathUndirected)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_TopologicalOrder(benchmark::State& state) {
  TBuilt& b = Cached(static_cast<int>(state.range(0)), true, false);
  TStringList order;
  for (auto _ : state) {
    b.Graph->TopologicalOrder(&order);
    benchmark::DoNotOptimize(order.GetCount());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TopologicalOrder)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_AcyclicCheck(benchmark::State& state) {
  TBuilt& b = Cached(static_cast<int>(state.range(0)), true, false);
  // The typed null selects the overload taking TStrings. The key matches BM_TopologicalOrder's, so
  // both time the same graph, here with no list to receive the order.
  for (auto _ : state) benchmark::DoNotOptimize(b.Graph->TopologicalOrder(static_cast<TStrings*>(nullptr)));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AcyclicCheck)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
