// Freeing a tree whose nodes own their children through a vector of unique_ptr, with the call
// stack flat however deep the tree is.
// Thread safety: stateless.
#pragma once

#include <memory>
#include <vector>

namespace kv {

// Frees the subtrees in Children (left empty), each node after its children have been moved
// off it, so no node's destructor finds a child to free. Nodes are freed in pre-order, the
// first child first, as the nested vector destructors would start them.
template <class T>
void FreeOwnedSubtrees(std::vector<std::unique_ptr<T>>& Children,
                       std::vector<std::unique_ptr<T>> T::*ChildrenOf) noexcept {
  std::vector<std::unique_ptr<T>> pending;
  const auto take = [&pending](std::vector<std::unique_ptr<T>>& List) {
    for (auto it = List.rbegin(); it != List.rend(); ++it) pending.push_back(std::move(*it));
    List.clear();
  };
  take(Children);
  while (!pending.empty()) {
    std::unique_ptr<T> node = std::move(pending.back());
    pending.pop_back();
    take((*node).*ChildrenOf);
  }
}

}  // namespace kv
