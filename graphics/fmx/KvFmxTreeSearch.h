// The one pre-order walk of the FMX tree-view searches (KvFmxHelperFunctions,
// KvFmxTreeViewHelper); internal to Quillon.
// Thread safety: stateless.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/fmx/TreeView.h"

namespace kv::gfx::fmx::detail {

using kv::fmx::TTreeViewItem;

inline constexpr char16_t SItemsRemovedDuringSearch[] =
    u"Cannot continue the search: items were removed from the tree view during it";

// The first item below Start (its items, not Start itself) in pre-order for which Match holds.
// An explicit stack keeps deep trees off the call stack. Match may add items; when it removes
// any (frees, moves or takes one out of its parent), the items the search holds may be gone
// and it stops with EInvalidOperation.
template <class M>
TTreeViewItem* FindBelow(const kv::fmx::TFmxObject* Start, M&& Match) {
  const uint64_t departures = kv::fmx::TFmxObject::GetDepartures();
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
    if (kv::fmx::TFmxObject::GetDepartures() != departures) throw EInvalidOperation(String(SItemsRemovedDuringSearch));
    stack.emplace_back(child, 0);
  }
  return nullptr;
}


}  // namespace kv::gfx::fmx::detail
