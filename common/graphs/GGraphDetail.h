// Helpers shared by the graph units' sources: a scope guard that closes an update bracket or
// resets a guard flag also when an exception leaves the scope, and the nodes of a graph in
// GetNodes order. Internal to common/graphs.
#pragma once

#include <vector>

#include "common/graphs/GGraph.h"

namespace kv::graphdetail {

template <class F>
struct TFinally {
  F Close;
  ~TFinally() { Close(); }
};
template <class F>
TFinally(F) -> TFinally<F>;

inline std::vector<TGGraphNode*> CollectNodes(const TGCustomGraph& Graph) {
  std::vector<TGGraphNode*> nodes;
  nodes.reserve(static_cast<size_t>(Graph.GetNodeCount()));
  for (TIntf<IObjectIterator> it = Graph.GetNodes(); it->HasMoreElements();)
    nodes.push_back(static_cast<TGGraphNode*>(it->NextElement()));
  return nodes;
}

}  // namespace kv::graphdetail
