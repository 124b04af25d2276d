// Helpers shared by the graph units' sources: a scope guard that closes an update bracket or
// resets a guard flag also when an exception leaves the scope, and the nodes of a graph in
// GetNodes order. Internal to common/graphs.
#pragma once

#include <exception>
#include <vector>

#include "common/graphs/GGraph.h"

namespace kv::graphdetail {

// Close runs when the scope ends. What it raises (a change handler fired as a bracket closes)
// reaches the caller, as from any other statement; while another exception already leaves the
// scope, that one goes on and Close's is dropped.
template <class F>
struct TFinally {
  F Close;
  int Uncaught = std::uncaught_exceptions();
  ~TFinally() noexcept(false) {
    if (std::uncaught_exceptions() > Uncaught) {
      try {
        Close();
      } catch (...) {
      }
      return;
    }
    Close();
  }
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
