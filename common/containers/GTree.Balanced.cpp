// The height-balanced (AVL) priority tree: insertion with Knuth's single and double
// rotations, deletion that keeps order and balance, and the search by priority and item.
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

#include "common/containers/GTree.h"
#include "platform/rtl/UpdateScope.h"

namespace kv {

namespace {
constexpr char16_t SDuplicatePriority[] = u"Duplicate priorities in tree";

using TNode = TGHeightBalancedTreeNode;

// The typed children on the hot paths: a node of exactly the tree's node class needs no
// checked cast; anything else goes through the checked one.
inline TNode* Typed(TGBinaryTreeNode* N) {
  if (!N || typeid(*N) == typeid(TNode)) return static_cast<TNode*>(N);
  return As<TNode>(N);
}
TNode* L(const TNode* N) { return Typed(N->GetLeft()); }
TNode* R(const TNode* N) { return Typed(N->GetRight()); }

}  // namespace

// ---- node -------------------------------------------------------------------------------------

void TGHeightBalancedTreeNode::AssignFields(TGCustomTreeNode* Source) {
  if (auto* source = dynamic_cast<TGHeightBalancedTreeNode*>(Source)) {
    FPriority = source->FPriority;
    FBalanceFactor = source->FBalanceFactor;
  }
  TGBinaryTreeNode::AssignFields(Source);
}

TGHeightBalancedTreeNode* TGHeightBalancedTreeNode::GetHBLeft() const { return As<TNode>(GetLeft()); }
TGHeightBalancedTreeNode* TGHeightBalancedTreeNode::GetHBRight() const { return As<TNode>(GetRight()); }
TGHeightBalancedTree* TGHeightBalancedTreeNode::GetHBOwner() const { return As<TGHeightBalancedTree>(GetOwner()); }
TGHeightBalancedTreeNode* TGHeightBalancedTreeNode::GetHBParent() { return As<TNode>(GetParent()); }

// ---- tree -------------------------------------------------------------------------------------

TGHeightBalancedTreeNode* TGHeightBalancedTree::GetHBRoot() const { return As<TNode>(GetRoot()); }

std::unique_ptr<TGHeightBalancedTreeNode> TGHeightBalancedTree::NewNode(Integer Priority) {
  return std::make_unique<TNode>(this, Priority);
}

TGHeightBalancedTreeNode* TGHeightBalancedTree::Add(void* Item, Integer Priority, TGHeightBalancedTreeNode* ANode) {
  TUpdateScope update(*this);
  if (!GetRoot()) {
    std::unique_ptr<TNode> node = NewNode(Priority);
    node->SetItem(Item);
    TNode* result = node.get();
    SetRoot(std::move(node));
    return result;
  }
  const bool accept = FDuplicates == TDuplicates::dupAccept;
  TNode* start = ANode ? ANode : GetHBRoot();
  // A start below the root keeps its real parent, so a rotation there is linked in place.
  TNode* above = start == GetRoot() ? nullptr : start->GetHBParent();
  TNode* p = start;
  TNode* q = above;
  TNode* s = start;
  TNode* sp = above;
  while (p) {
    if (p->GetBalanceFactor() != 0) {
      s = p;
      sp = q;
    }
    q = p;
    if (Priority < p->GetPriority()) {
      p = L(p);
    } else if (Priority > p->GetPriority() || accept) {
      p = R(p);  // an accepted duplicate goes to the right of the equal node
    } else {
      if (FDuplicates == TDuplicates::dupError) throw EStringListError(String(SDuplicatePriority));
      return p;
    }
  }
  std::unique_ptr<TNode> owned = NewNode(Priority);
  owned->SetItem(Item);
  TNode* node = owned.release();
  if (Priority < q->GetPriority()) q->SetLeft(node);
  else q->SetRight(node);
  Rebalance(node, p, s, sp, Priority);
  return node;
}

TGHeightBalancedTreeNode* TGHeightBalancedTree::Rebalance(TGHeightBalancedTreeNode* NewNode,
                                                          TGHeightBalancedTreeNode* /*Position*/,
                                                          TGHeightBalancedTreeNode* Pivot,
                                                          TGHeightBalancedTreeNode* PivotParent,
                                                          Integer Priority) {
  TNode* s = Pivot;
  // Equal priorities (accepted duplicates) lie to the right, as Add put them.
  const bool right = Priority >= s->GetPriority();
  TNode* r = right ? R(s) : L(s);
  const TBalanceFactor b = right ? -1 : +1;
  for (TNode* x = r; x && x != NewNode;) {
    if (Priority >= x->GetPriority()) {
      x->SetBalanceFactor(-1);
      x = R(x);
    } else {
      x->SetBalanceFactor(+1);
      x = L(x);
    }
  }
  if (s->GetBalanceFactor() == 0) {
    s->SetBalanceFactor(b);
    return r;
  }
  if (s->GetBalanceFactor() + b == 0) {
    s->SetBalanceFactor(0);
    return r;
  }
  TNode* top;
  if (r->GetBalanceFactor() == b) {
    if (b == +1) {
      s->SetLeft(R(r));
      r->SetRight(s);
    } else {
      s->SetRight(L(r));
      r->SetLeft(s);
    }
    s->SetBalanceFactor(0);
    r->SetBalanceFactor(0);
    top = r;
  } else {
    TNode* q = b == +1 ? R(r) : L(r);
    if (b == +1) {
      r->SetRight(L(q));
      s->SetLeft(R(q));
      q->SetLeft(r);
      q->SetRight(s);
    } else {
      r->SetLeft(R(q));
      s->SetRight(L(q));
      q->SetRight(r);
      q->SetLeft(s);
    }
    if (q->GetBalanceFactor() == b) {
      s->SetBalanceFactor(static_cast<TBalanceFactor>(-b));
      r->SetBalanceFactor(0);
    } else if (q->GetBalanceFactor() == 0) {
      s->SetBalanceFactor(0);
      r->SetBalanceFactor(0);
    } else {
      s->SetBalanceFactor(0);
      r->SetBalanceFactor(b);
    }
    q->SetBalanceFactor(0);
    top = q;
  }
  if (!PivotParent) ReplaceRoot(top);
  else if (PivotParent->GetLeft() == s) PivotParent->SetLeft(top);
  else PivotParent->SetRight(top);
  return top;
}

TGHeightBalancedTreeNode* TGHeightBalancedTree::FindNode(TGHeightBalancedTreeNode*& AParent, Integer Priority,
                                                         const void* Item) {
  AParent = nullptr;
  TNode* p = GetHBRoot();
  while (p && Priority != p->GetPriority()) {
    AParent = p;
    p = Priority < p->GetPriority() ? L(p) : R(p);
  }
  if (!p || p->GetItem() == Item) return p;
  if (FDuplicates != TDuplicates::dupAccept) return nullptr;
  // Accepted duplicates: the equal priorities form a connected region below p. It is searched
  // depth first on a list of (node, parent) pairs, left before right, in flat stack space.
  std::vector<std::pair<TNode*, TNode*>> pending{{R(p), p}, {L(p), p}};
  while (!pending.empty()) {
    auto [node, parent] = pending.back();
    pending.pop_back();
    if (!node) continue;
    if (node->GetPriority() != Priority) {
      // Equal priorities can sit below a node of another priority only on its inner side.
      pending.push_back({Priority < node->GetPriority() ? L(node) : R(node), node});
      continue;
    }
    if (node->GetItem() == Item) {
      AParent = parent;
      return node;
    }
    pending.push_back({R(node), node});
    pending.push_back({L(node), node});
  }
  return nullptr;
}

bool TGHeightBalancedTree::Delete(void* Item, Integer Priority) { return Delete(Item, Priority, nullptr); }

bool TGHeightBalancedTree::Delete(void* Item, Integer Priority, TGHeightBalancedTreeNode* ANode) {
  TUpdateScope update(*this);
  TNode* root = GetHBRoot();
  if (!root) return false;
  FTarget = ANode;
  bool shrunk = false;
  TNode* removed = nullptr;
  TNode* top = Remove(root, Priority, Item, shrunk, removed);
  FTarget = nullptr;
  if (!removed) return false;
  if (top != root) ReplaceRoot(top);
  std::unique_ptr<TGCustomTreeNode> dropped(removed);  // already unlinked from its children
  return true;
}

// The way down from the subtree's top to the node to remove is kept on a list, so a subtree
// of any shape (one assembled by hand may be a long chain) is searched and rebalanced in flat
// stack space. The search visits nodes as a recursive one would: away from unequal priorities,
// and with accepted duplicates the left side of an equal node before its right side.
TGHeightBalancedTreeNode* TGHeightBalancedTree::Remove(TNode* Node, Integer Priority, const void* Item, bool& Shrunk,
                                                       TNode*& Removed) {
  Shrunk = false;
  struct TStep {
    TNode* Node;
    bool Right;  // the side below Node that leads on
  };
  std::vector<TStep> path;
  TNode* found = Node;
  for (;;) {
    if (found) {
      if (Priority != found->GetPriority()) {
        const bool right = Priority > found->GetPriority();
        path.push_back({found, right});
        found = right ? R(found) : L(found);
        continue;
      }
      if (found->GetItem() == Item && (!FTarget || FTarget == found)) break;
      if (FDuplicates == TDuplicates::dupAccept) {
        path.push_back({found, false});
        found = L(found);
        continue;
      }
    }
    // A dead end: the search goes on right of the nearest equal node whose left side is done.
    while (!path.empty() && (path.back().Right || path.back().Node->GetPriority() != Priority)) path.pop_back();
    if (path.empty()) return Node;
    path.back().Right = true;
    found = R(path.back().Node);
  }

  Removed = found;
  TNode* left = L(found);
  TNode* right = R(found);
  found->SetLeft(nullptr);
  found->SetRight(nullptr);
  Shrunk = true;
  TNode* top = left ? left : right;
  if (left && right) {
    // Two children: the in-order successor takes the node's place and balance.
    TNode* successor = nullptr;
    TNode* rest = RemoveMin(right, Shrunk, successor);
    successor->SetLeft(left);
    successor->SetRight(rest);
    successor->SetBalanceFactor(found->GetBalanceFactor());
    top = Shrunk ? RightShrunk(successor, Shrunk) : successor;
  }
  // Back up the way down: each node takes the new subtree and rebalances while it shrank.
  for (auto step = path.rbegin(); step != path.rend(); ++step) {
    TNode* n = step->Node;
    if (step->Right) {
      n->SetRight(top);
      top = Shrunk ? RightShrunk(n, Shrunk) : n;
    } else {
      n->SetLeft(top);
      top = Shrunk ? LeftShrunk(n, Shrunk) : n;
    }
  }
  return top;
}

TGHeightBalancedTreeNode* TGHeightBalancedTree::RemoveMin(TNode* Node, bool& Shrunk, TNode*& Min) {
  std::vector<TNode*> path;
  for (; L(Node); Node = L(Node)) path.push_back(Node);
  Min = Node;
  TNode* top = R(Node);
  Node->SetRight(nullptr);
  Shrunk = true;
  for (auto n = path.rbegin(); n != path.rend(); ++n) {
    (*n)->SetLeft(top);
    top = Shrunk ? LeftShrunk(*n, Shrunk) : *n;
  }
  return top;
}

// The left subtree of Node lost one level; Shrunk tells whether Node's subtree did too.
TGHeightBalancedTreeNode* TGHeightBalancedTree::LeftShrunk(TNode* Node, bool& Shrunk) {
  switch (Node->GetBalanceFactor()) {
    case +1: Node->SetBalanceFactor(0); Shrunk = true; return Node;
    case 0: Node->SetBalanceFactor(-1); Shrunk = false; return Node;
    default: break;
  }
  TNode* r = R(Node);
  if (r->GetBalanceFactor() <= 0) {
    const bool level = r->GetBalanceFactor() == 0;
    Node->SetRight(L(r));
    r->SetLeft(Node);
    Node->SetBalanceFactor(level ? -1 : 0);
    r->SetBalanceFactor(level ? +1 : 0);
    Shrunk = !level;
    return r;
  }
  TNode* q = L(r);
  r->SetLeft(R(q));
  Node->SetRight(L(q));
  q->SetRight(r);
  q->SetLeft(Node);
  Node->SetBalanceFactor(q->GetBalanceFactor() == -1 ? +1 : 0);
  r->SetBalanceFactor(q->GetBalanceFactor() == +1 ? -1 : 0);
  q->SetBalanceFactor(0);
  Shrunk = true;
  return q;
}

// The mirror image of LeftShrunk.
TGHeightBalancedTreeNode* TGHeightBalancedTree::RightShrunk(TNode* Node, bool& Shrunk) {
  switch (Node->GetBalanceFactor()) {
    case -1: Node->SetBalanceFactor(0); Shrunk = true; return Node;
    case 0: Node->SetBalanceFactor(+1); Shrunk = false; return Node;
    default: break;
  }
  TNode* l = L(Node);
  if (l->GetBalanceFactor() >= 0) {
    const bool level = l->GetBalanceFactor() == 0;
    Node->SetLeft(R(l));
    l->SetRight(Node);
    Node->SetBalanceFactor(level ? +1 : 0);
    l->SetBalanceFactor(level ? -1 : 0);
    Shrunk = !level;
    return l;
  }
  TNode* q = R(l);
  l->SetRight(L(q));
  Node->SetLeft(R(q));
  q->SetLeft(l);
  q->SetRight(Node);
  Node->SetBalanceFactor(q->GetBalanceFactor() == +1 ? -1 : 0);
  l->SetBalanceFactor(q->GetBalanceFactor() == -1 ? +1 : 0);
  q->SetBalanceFactor(0);
  Shrunk = true;
  return q;
}

}  // namespace kv
