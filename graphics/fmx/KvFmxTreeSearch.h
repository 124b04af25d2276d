// The one pre-order walk of the FMX tree-view searches (KvFmxHelperFunctions,
// KvFmxTreeViewHelper); internal to Quillon.
// Thread safety: stateless.
#pragma once

#include <utility>
#include <vector>

#include "platform/fmx/TreeView.h"

namespace kv::gfx::fmx::detail {

using kv::fmx::TTreeViewItem;

// The first item below Start (its items, not Start itself) in pre-order for which Match holds.
// An explicit stack keeps deep trees off the call stack.
template <class M>
TTreeViewItem* FindBelow(const kv::fmx::TFmxObject* Start, M&& Match) {
  std::vector<std::pair<const kv::fmx::TFmxObject*, Integer>> stack{{Start, 0}};
  while (!stack.empty()) {
    auto& [node, next] = stack.back();
    TTreeViewItem* child = nullptr;
    while (next < node->GetChildrenCount() && !child)
      child = dynamic_cast<TTreeViewItem*>(node->GetChild(next++));
    if (!child) {
      stack.pop_back();
      continue;
    }
    if (Match(child)) return child;
    stack.emplace_back(child, 0);
  }
  return nullptr;
}


}  // namespace kv::gfx::fmx::detail
