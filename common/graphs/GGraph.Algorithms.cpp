// Graph algorithms: topological order (which also decides acyclicity), depth-first search,
// nearest-node queries and single-source shortest paths.
#include <cstdint>
#include <typeinfo>
#include <vector>

#include "common/heaps/ObjectQueues.h"
#include "common/graphs/GGraph.h"
#include "common/graphs/GGraphDetail.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/StringList.h"

namespace kv {

using graphdetail::CollectNodes;
using graphdetail::TFinally;

namespace {

TWeightedNode* WeightedNode(TGGraphNode* Node) {
  auto* w = dynamic_cast<TWeightedNode*>(Node);
  if (!w) throw EGraphException(String(graphmsg::SNotWeighted));
  return w;
}

TWeightedEdge* WeightedEdge(TGGraphEdge* Edge) {
  // Most edges are exactly weighted edges: a type comparison answers before the full cast.
  if (typeid(*Edge) == typeid(TWeightedEdge)) return static_cast<TWeightedEdge*>(Edge);
  auto* w = dynamic_cast<TWeightedEdge*>(Edge);
  if (!w) throw EGraphException(String(graphmsg::SNotWeighted));
  return w;
}

// A node's distance while the search runs, in 64 bits: a path longer than a 32-bit weight holds
// is kept as what it is until the node is taken, so a shorter path found later still replaces
// it. NoDistance marks a node no path has reached yet.
using TDistance = int64_t;
constexpr TDistance NoDistance = INT64_MAX;

// A binary min-heap of node positions keyed by (distance, position), with the place of every
// position in the heap so that a key can be lowered in place. Taking the minimum gives the
// nearest node, ties to the first in node order: the nearest-node scan's answer in O(log V).
class TNodeHeap {
 public:
  explicit TNodeHeap(size_t Count) : FPlace(Count, -1), FKey(Count, 0) { FHeap.reserve(Count); }

  // Every position in Positions, with its key; then heap order in O(V).
  void Build(const std::vector<uint32_t>& Positions, const std::vector<TDistance>& Keys) {
    for (uint32_t p : Positions) {
      FKey[p] = Keys[p];
      FPlace[p] = static_cast<int64_t>(FHeap.size());
      FHeap.push_back(p);
    }
    for (size_t i = FHeap.size() / 2; i-- > 0;) SiftDown(i);
  }
  bool Empty() const { return FHeap.empty(); }
  bool Contains(uint32_t Position) const { return FPlace[Position] >= 0; }
  uint32_t PopMin() {
    const uint32_t top = FHeap.front();
    Swap(0, FHeap.size() - 1);
    FHeap.pop_back();
    FPlace[top] = -1;
    if (!FHeap.empty()) SiftDown(0);
    return top;
  }
  void SetKey(uint32_t Position, TDistance Key) {
    const TDistance old = FKey[Position];
    FKey[Position] = Key;
    const auto i = static_cast<size_t>(FPlace[Position]);
    if (Key < old) SiftUp(i);
    else SiftDown(i);
  }

 private:
  bool Less(uint32_t A, uint32_t B) const { return FKey[A] < FKey[B] || (FKey[A] == FKey[B] && A < B); }
  void Swap(size_t I, size_t J) {
    std::swap(FHeap[I], FHeap[J]);
    FPlace[FHeap[I]] = static_cast<int64_t>(I);
    FPlace[FHeap[J]] = static_cast<int64_t>(J);
  }
  void SiftUp(size_t I) {
    while (I > 0) {
      const size_t parent = (I - 1) / 2;
      if (!Less(FHeap[I], FHeap[parent])) return;
      Swap(I, parent);
      I = parent;
    }
  }
  void SiftDown(size_t I) {
    for (;;) {
      const size_t l = 2 * I + 1, r = l + 1;
      size_t least = I;
      if (l < FHeap.size() && Less(FHeap[l], FHeap[least])) least = l;
      if (r < FHeap.size() && Less(FHeap[r], FHeap[least])) least = r;
      if (least == I) return;
      Swap(I, least);
      I = least;
    }
  }

  std::vector<uint32_t> FHeap;
  std::vector<int64_t> FPlace;  // -1: not in the heap
  std::vector<TDistance> FKey;
};

}  // namespace

// ---- topological order ----------------------------------------------------------------------

TStrings* TGCustomGraph::TopologicalOrder(TStrings* OrderedNodes) {
  FAcyclic = false;
  FNeedAcyclicCheck = false;
  if (OrderedNodes) {
    if (auto* list = dynamic_cast<TStringList*>(OrderedNodes)) list->SetSorted(false);
    if (OrderedNodes->GetCount() > 0) OrderedNodes->Clear();
  }
  if (!FDirected) return OrderedNodes;
  // Ready nodes wait on a stack: the most recently readied is emitted first.
  TKvObjectStack ready;
  const std::vector<TGGraphNode*> nodes = CollectNodes(*this);
  for (TGGraphNode* node : nodes) {
    node->SetWorkTag(node->GetInDegree());
    if (node->GetInDegree() == 0) ready.Push(node);
  }
  for (size_t emitted = 0; emitted < nodes.size(); ++emitted) {
    if (ready.IsEmpty()) return OrderedNodes;  // the rest lies on or behind a cycle
    auto* node = static_cast<TGGraphNode*>(ready.Pop());
    if (OrderedNodes) OrderedNodes->AddObject(node->GetCaption(), node);
    for (Integer i = 0; i < node->GetEdgeCount(); ++i) {
      TGGraphEdge* edge = node->GetEdge(i);
      TGGraphNode* successor = edge->GetToNode();
      ModifySuccessor(node, successor, edge);
      if (successor->GetWorkTag() == 0) ready.Push(successor);
    }
  }
  FAcyclic = true;
  return OrderedNodes;
}

std::unique_ptr<TStringList> TGCustomGraph::TopologicalOrder() {
  auto list = std::make_unique<TStringList>();
  TopologicalOrder(list.get());
  return list;
}

// ---- search ---------------------------------------------------------------------------------

void TGCustomGraph::DepthFirstSearch(TGGraphNode* ANode) {
  if (!ANode) throw EArgumentNilException(String(rtlconsts::SArgumentNil));
  // Nodes are marked as they are found, so each enters the stack once; the set marked is the
  // one a recursive walk marks, at any depth.
  std::vector<TGGraphNode*> pending{ANode};
  ANode->SetVisited(true);
  while (!pending.empty()) {
    TGGraphNode* node = pending.back();
    pending.pop_back();
    for (TGGraphEdge* edge : node->GetEdges()) {
      // An undirected edge seen from its target leads back to its source.
      TGGraphNode* next = edge->GetToNode() == node ? edge->GetFromNode() : edge->GetToNode();
      if (next && !next->GetVisited()) {
        next->SetVisited(true);
        pending.push_back(next);
      }
    }
  }
}

void TGCustomGraph::TraverseFrom(TGGraphNode* StartNode) {
  InitializeSearch(StartNode);
  DepthFirstSearch(StartNode);
}

void TGCustomGraph::InitializeSearch(TGGraphNode* StartNode) {
  const TWatch start(StartNode ? this : nullptr, StartNode);
  InitializeNodes(StartNode, false);
  if (start.Gone()) throw EGraphException(String(graphmsg::SNodesLeftDuringSearch));
}

void TGCustomGraph::InitializeNodes(TGGraphNode* StartNode, bool Value) {
  // A new weight tells the change handlers, which may remove nodes or clear the graph: nodes
  // that left are passed over, and the start node is read only while it is in the graph.
  const TWatch start(StartNode ? this : nullptr, StartNode);
  ForEachNode([&](TGGraphNode* node) {
    node->SetVisited(Value);
    auto* weighted = dynamic_cast<TWeightedNode*>(node);
    if (!weighted) return;
    const TWatch self(this, node);
    weighted->SetWeight(GraphWeightUnbounded);
    if (self.Gone() || !FEnumeratingPaths) return;
    TStringList& path = weighted->ResetShortestPath();
    if (!StartNode) return;
    if (start.Gone()) throw EGraphException(String(graphmsg::SNodesLeftDuringSearch));
    path.AddObject(StartNode->GetCaption(), StartNode);
  });
}

TWeightedNode* TGCustomGraph::ClosestNode(TGGraphNode* ANode, bool Visited) {
  TWeightedNode* self = As<TWeightedNode>(ANode);
  TWeightedNode* best = nullptr;
  for (TIntf<IObjectIterator> it = GetNodes(); it->HasMoreElements();) {
    auto* node = static_cast<TGGraphNode*>(it->NextElement());
    if (node == ANode || node->GetVisited() != Visited) continue;
    TWeightedNode* weighted = As<TWeightedNode>(node);
    if (!best || weighted->GetWeight() < best->GetWeight()) best = weighted;
  }
  return best ? best : self;
}

// ---- shortest paths -------------------------------------------------------------------------

void TGCustomGraph::ShortestPath(TGGraphNode* StartNode) {
  BeginUpdate();
  TFinally closing{[this] { EndUpdate(); }};
  RunShortestPath(StartNode);
}

void TGCustomGraph::EnumerateShortestPaths(TGGraphNode* StartNode) {
  FEnumeratingPaths = true;
  TFinally reset{[this] { FEnumeratingPaths = false; }};
  ShortestPath(StartNode);
}

void TGCustomGraph::RunShortestPath(TGGraphNode* StartNode) {
  InitializeSearch(StartNode);
  TWeightedNode* start = WeightedNode(StartNode);

  // While the search runs, a node's WorkTag holds its position above the lowest byte, which
  // keeps the Visited flag; both go back to a plain flag (1 or 0) when the search ends.
  // A new weight tells the node's OnChange handler, which may remove nodes or clear the graph:
  // the search may then have gone through a node that is no more, so it stops with
  // EGraphException, and the nodes that left are not touched again.
  std::vector<TGGraphNode*> nodes = CollectNodes(*this);
  const TWatch snapshot(this, nodes);
  const auto checkNoneLeft = [&snapshot] {
    if (snapshot.Gone()) throw EGraphException(String(graphmsg::SNodesLeftDuringSearch));
  };
  const size_t count = nodes.size();
  for (size_t i = 0; i < count; ++i)
    nodes[i]->FWorkTag = static_cast<NativeInt>(i) << 8 | (nodes[i]->GetVisited() ? 1 : 0);
  TFinally restore{[&nodes] {
    for (TGGraphNode* node : nodes)
      if (node) node->FWorkTag = node->GetVisited() ? 1 : 0;
  }};
  const auto positionOf = [&nodes, count](const TGGraphNode* node) -> int64_t {
    const NativeInt p = node->FWorkTag >> 8;
    return p >= 0 && static_cast<size_t>(p) < count && nodes[static_cast<size_t>(p)] == node ? p : -1;
  };
  const auto markVisited = [&positionOf](TGGraphNode* node) {
    if (positionOf(node) >= 0) node->FWorkTag |= 1;
    else node->SetVisited(true);
  };

  // Distances by position. Every path to a node is offered to it, and the shortest is kept:
  // its length goes to the node's Weight when a 32-bit weight holds it; one that does not (past
  // the range, or onto the unreached marker) is kept only here, and raises when the node is
  // taken, which is when its distance is final. A node that joined the graph during the search
  // (position -1) is not taken in turn: it keeps what its Weight holds.
  std::vector<TDistance> distance(count, NoDistance);
  TNodeHeap heap(count);
  // True when the node's Weight took the length, so its path is to be the one that led there.
  const auto offer = [&](TWeightedNode* node, int64_t p, TDistance length) {
    if (p >= 0) {
      auto& best = distance[static_cast<size_t>(p)];
      if (length >= best) return false;
      best = length;
      if (heap.Contains(static_cast<uint32_t>(p))) heap.SetKey(static_cast<uint32_t>(p), length);
    } else if (node->GetWeight() != GraphWeightUnbounded && length >= node->GetWeight()) {
      return false;
    }
    TGraphWeight weight;
    if (!FiniteWeight(length, weight)) return false;
    node->SetWeight(weight);
    checkNoneLeft();
    return true;
  };

  // The start node's neighbours begin at the weight of the edge to them.
  for (Integer i = 0; i < start->GetEdgeCount(); ++i) {
    TGGraphEdge* edge = start->GetEdge(i);
    TGGraphNode* target;
    if (FDirected || edge->GetToNode() != start) {
      target = edge->GetToNode();
    } else {
      if (edge->GetFromNode() == start) continue;  // an undirected self-loop
      target = edge->GetFromNode();
    }
    const TGraphWeight w = WeightedEdge(edge)->GetWeight();
    offer(WeightedNode(target), positionOf(target), w);
  }
  markVisited(start);
  start->SetWeight(0);
  checkNoneLeft();
  if (const int64_t p = positionOf(start); p >= 0) distance[static_cast<size_t>(p)] = 0;
  if (GetNodeCount() < 2) return;

  // Every node is compared by the nearest-node choice, so every node must be weighted.
  std::vector<TWeightedNode*> weighted(count);
  std::vector<uint32_t> waiting;
  waiting.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    weighted[i] = WeightedNode(nodes[i]);
    if (nodes[i] != start) waiting.push_back(static_cast<uint32_t>(i));
  }
  heap.Build(waiting, distance);

  // NodeCount - 1 nodes are taken in turn, the nearest first; the last is not relaxed.
  const size_t turns = static_cast<size_t>(GetNodeCount()) - 1;
  for (size_t turn = 0; turn < turns; ++turn) {
    TWeightedNode* n = start;
    if (!heap.Empty()) {
      const uint32_t p = heap.PopMin();
      n = weighted[p];
      TGraphWeight unused;
      if (distance[p] != NoDistance && !FiniteWeight(distance[p], unused))
        throw EGraphException(graphmsg::SNodeDistanceOutOfRange, {n->GetCaption()});
    }
    markVisited(n);
    if (FEnumeratingPaths) n->EnsureShortestPath().AddObject(n->GetCaption(), n);
    if (turn + 1 == turns) break;
    for (Integer i = 0; i < n->GetEdgeCount(); ++i) {
      TGGraphEdge* edge = n->GetEdge(i);
      TGGraphNode* candidate;
      if (!edge->GetToNode()->GetVisited() && edge->GetToNode() != n) candidate = edge->GetToNode();
      else if (!edge->GetFromNode()->GetVisited() && edge->GetFromNode() != n) candidate = edge->GetFromNode();
      else continue;
      if (n->GetWeight() == GraphWeightUnbounded) continue;
      const int64_t p = positionOf(candidate);
      TWeightedNode* reached = p >= 0 ? weighted[static_cast<size_t>(p)] : WeightedNode(candidate);
      const TDistance length = TDistance{n->GetWeight()} + WeightedEdge(edge)->GetWeight();
      if (offer(reached, p, length) && FEnumeratingPaths) reached->EnsureShortestPath().Assign(n->GetShortestPath());
    }
  }
}

}  // namespace kv
