// Tree nodes, binary and n-ary, and the tree: ownership, walks, searches and deep copies.
#include "common/containers/GTree.h"
#include "platform/rtl/UpdateScope.h"

#include <algorithm>

#include "platform/rtl/RtlConsts.h"

namespace kv {

namespace {
constexpr char16_t SNodeTypeChange[] = u"Cannot change node types while any nodes exist";
constexpr char16_t SOwnerMismatch[] = u"Owner of Node does not match Self";
constexpr char16_t SInvalidIndex[] = u"Invalid Index";
constexpr char16_t SNoMoreChildren[] = u"Cannot add any more children to node";
constexpr char16_t SUnknownNode[] = u"Unknown Tree Node";
constexpr char16_t SRemovedDuringWalk[] = u"Cannot continue the walk: nodes were removed from the tree during it";
constexpr char16_t SRemovedDuringChange[] =
    u"Cannot complete the change: a change handler removed nodes from the tree";

// Ends a search's walk early. Each search catches only the stop it threw itself, so an
// exception of the caller's own iterator (or of an outer search) always passes through.
struct TSearchStop {
  const void* Search;
};

// Frees a node that is no longer linked anywhere.
void FreeNode(TGCustomTreeNode* Node) { std::unique_ptr<TGCustomTreeNode> dropped(Node); }

// A node of a walk and the index of its next child to take.
struct TWalkFrame {
  TGCustomTreeNode* Node;
  Integer Next;
};
}  // namespace

// Frees the detached subtrees in Pending, the last one first. Each node's children are moved
// onto the list before the node itself is freed, so no destructor finds a child to free and
// the call stack stays flat whatever the depth.
void TGCustomTreeNode::FreeSubtrees(std::vector<TGCustomTreeNode*>& Pending) noexcept {
  while (!Pending.empty()) {
    TGCustomTreeNode* node = Pending.back();
    Pending.pop_back();
    node->ReleaseChildren(Pending);
    FreeNode(node);
  }
}

void TGCustomTreeNode::ReleaseChildren(std::vector<TGCustomTreeNode*>& Into) {
  // A node class of its own: its children are taken one by one, the first one last.
  for (Integer i = GetChildCount() - 1; i >= 0; --i) {
    TGCustomTreeNode* child = GetChild(i);
    DetachChild(child);
    Into.push_back(child);
  }
}

// ---- node -------------------------------------------------------------------------------------

TGCustomTreeNode* TGCustomTreeNode::GetParent() { return FOwner->GetParentNode(this); }

void TGCustomTreeNode::Change() {
  if (FOwner) FOwner->Change(this);
}

void TGCustomTreeNode::AssignFields(TGCustomTreeNode* Source) { FItem = Source->FItem; }

void TGCustomTreeNode::AddChildren(TGCustomTreeNode* ANode) {
  // Depth first, as one nested Assign per child would copy: each new node is cleared and
  // takes its source's fields, then its source's children are copied below it. The path
  // being copied lives on an explicit stack. Each new node fires the tree's OnChange; a handler
  // that removes nodes (from either tree) ends the copy before the path is read again.
  TGCustomTree* const target = FOwner;
  TGCustomTree* const from = ANode->FOwner;
  const Cardinal targetRemovals = target ? target->FRemovals : 0;
  const Cardinal fromRemovals = from ? from->FRemovals : 0;
  std::vector<std::pair<TGCustomTreeNode*, TWalkFrame>> path{{this, {ANode, 0}}};
  while (!path.empty()) {
    auto& [parent, frame] = path.back();
    if (frame.Next >= frame.Node->GetChildCount()) {
      path.pop_back();
      continue;
    }
    TGCustomTreeNode* source = frame.Node->GetChild(frame.Next++);
    TGCustomTreeNode* copy = parent->NewChild();
    copy->Clear();
    CheckNoRemovalsDuringChange(target, targetRemovals);
    CheckNoRemovalsDuringChange(from, fromRemovals);
    copy->AssignFields(source);
    path.push_back({copy, {source, 0}});
  }
}

void TGCustomTreeNode::Clear() {
  // Each deletion tells the handlers, which may remove more nodes, this one among them: the
  // loop reads this node again only when the tree lost just the child deleted.
  TGCustomTree* const tree = FOwner;
  Cardinal expected = Removals();
  for (Integer i = GetChildCount() - 1; i >= 0; --i) {
    DeleteChild(GetChild(i));
    CheckNoRemovalsDuringChange(tree, ++expected);
  }
  Change();
}

Integer TGCustomTreeNode::IndexOf(const TGCustomTreeNode* Node) const {
  for (Integer i = 0, n = GetChildCount(); i < n; ++i)
    if (GetChild(i) == Node) return i;
  return -1;
}

TGCustomTreeNode* TGCustomTreeNode::InsertParent(TGCustomTreeNode* Node) {
  // Handlers may remove nodes, this one among them: after each notification nothing is read
  // through this node unless the tree lost no node meanwhile.
  if (!Node) throw ETreeException(String(SUnknownNode));
  TGCustomTree* const tree = FOwner;
  const Cardinal before = Removals();
  TGCustomTreeNode* result;
  try {
    result = Node->AddChild(this);
    CheckNoRemovalsDuringChange(tree, before);
  } catch (...) {
    // Node is still the caller's: it lets go of this node (compared, never read) so that it
    // does not own a node of the tree or one a handler freed.
    if (Node->IndexOf(this) >= 0) Node->DetachChild(this);
    throw;
  }
  // Taking this node's place counts this node as removed once.
  if (TGCustomTreeNode* parent = GetParent()) {
    parent->SetChild(parent->IndexOf(this), Node);
    CheckNoRemovalsDuringChange(tree, before + 1);
  } else if (tree && tree->GetRoot() == this) {
    // The root has no parent to hold Node: Node becomes the root.
    tree->ReplaceRoot(Node);
    tree->Change(Node);
    CheckNoRemovalsDuringChange(tree, before + 1);
  }
  return result;
}

TGCustomTreeNode* TGCustomTreeNode::NewChild() {
  TGCustomTree* const tree = FOwner;
  const Cardinal before = Removals();
  std::unique_ptr<TGCustomTreeNode> node = tree->NewNode();
  TGCustomTreeNode* added;
  try {
    added = AddChild(node.get());
  } catch (...) {
    // Refused before linking: the node is freed here. Linked and then a handler failed or
    // removed nodes: the tree owns the node, or freed it already.
    if (tree->FRemovals != before || IndexOf(node.get()) >= 0) node.release();
    throw;
  }
  node.release();
  Change();
  CheckNoRemovalsDuringChange(tree, before);
  return added;
}

void TGCustomTreeNode::DoAssign(TPersistent* Source) {
  auto* source = dynamic_cast<TGCustomTreeNode*>(Source);
  if (!source) {
    TPersistent::DoAssign(Source);
    return;
  }
  // A source inside this node's subtree would be freed by Clear: copy it aside first.
  if (FOwner && FOwner->Search(this, TTraversalOrder::toPreOrder,
                               [&](TGCustomTreeNode* n) { return n == source; })) {
    std::unique_ptr<TGCustomTreeNode> copy = FOwner->NewNode();
    copy->Assign(source);
    Assign(copy.get());
    return;
  }
  // Clear deletes each child once; a handler that removed more may have freed this node.
  TGCustomTree* const tree = FOwner;
  const Cardinal expected = Removals() + static_cast<Cardinal>(GetChildCount());
  Clear();
  CheckNoRemovalsDuringChange(tree, expected);
  AssignFields(source);
  AddChildren(source);
}

// ---- binary node ------------------------------------------------------------------------------

TGBinaryTreeNode::~TGBinaryTreeNode() {
  std::vector<TGCustomTreeNode*> pending;
  ReleaseChildren(pending);
  FreeSubtrees(pending);
}

void TGBinaryTreeNode::ReleaseChildren(std::vector<TGCustomTreeNode*>& Into) {
  // Left is freed before Right.
  if (FRight) Into.push_back(std::exchange(FRight, nullptr));
  if (FLeft) Into.push_back(std::exchange(FLeft, nullptr));
}

TGCustomTreeNode* TGBinaryTreeNode::GetChild(Integer Index) const {
  if (Index == 0 && (FLeft || FRight)) return FLeft ? FLeft : FRight;
  if (Index == 1 && FLeft && FRight) return FRight;
  throw ETreeException(String(SInvalidIndex));
}

void TGBinaryTreeNode::SetChild(Integer Index, TGCustomTreeNode* ANode) {
  TGCustomTreeNode* current = GetChild(Index);
  if (current == ANode) return;
  auto* node = As<TGBinaryTreeNode>(ANode);
  if (current == FLeft) FLeft = node;
  else FRight = node;
  ChildRemoved(current);
  Change();
}

TGCustomTreeNode* TGBinaryTreeNode::AddChild(TGCustomTreeNode* ANode) {
  if (!ANode) throw ETreeException(String(SUnknownNode));
  auto* node = As<TGBinaryTreeNode>(ANode);
  if (!FLeft) FLeft = node;
  else if (!FRight) FRight = node;
  else throw ETreeException(String(SNoMoreChildren));
  TGCustomTree* const tree = GetOwner();
  const Cardinal before = Removals();
  Change();
  CheckNoRemovalsDuringChange(tree, before);  // ANode may be gone
  return ANode;
}

bool TGBinaryTreeNode::DetachChild(TGCustomTreeNode* Node) {
  if (Node && Node == FLeft) FLeft = nullptr;
  else if (Node && Node == FRight) FRight = nullptr;
  else return false;
  return true;
}

void TGBinaryTreeNode::DeleteChild(TGCustomTreeNode* Node) {
  if (!DetachChild(Node)) throw ETreeException(String(SUnknownNode));
  ChildRemoved(Node);
  FreeNode(Node);
  Change();
}

TGBinaryTreeNode* TGBinaryTreeNode::NewSideNode() {
  std::unique_ptr<TGCustomTreeNode> node = GetOwner()->NewNode();
  auto* binary = As<TGBinaryTreeNode>(node.get());
  node.release();
  return binary;
}

TGCustomTreeNode* TGBinaryTreeNode::InsertChild(Integer Index) {
  if (Index == 0) {
    if (FLeft && FRight) throw ETreeException(String(SNoMoreChildren));
    TGBinaryTreeNode* node = NewSideNode();
    if (FLeft) FRight = FLeft;
    FLeft = node;
    return node;
  }
  if (Index == 1) {
    if (FRight) throw ETreeException(String(SNoMoreChildren));
    FRight = NewSideNode();
    return FRight;
  }
  throw ETreeException(String(SInvalidIndex));
}

TGBinaryTreeNode* TGBinaryTreeNode::AddLeftChild() {
  TGBinaryTreeNode* node = NewSideNode();
  if (FLeft) ChildRemoved(FLeft);
  FreeNode(std::exchange(FLeft, node));
  TGCustomTree* const tree = GetOwner();
  const Cardinal before = Removals();
  Change();
  CheckNoRemovalsDuringChange(tree, before);  // the new node may be gone
  return node;
}

TGBinaryTreeNode* TGBinaryTreeNode::AddRightChild() {
  TGBinaryTreeNode* node = NewSideNode();
  if (FRight) ChildRemoved(FRight);
  FreeNode(std::exchange(FRight, node));
  TGCustomTree* const tree = GetOwner();
  const Cardinal before = Removals();
  Change();
  CheckNoRemovalsDuringChange(tree, before);  // the new node may be gone
  return node;
}

void TGBinaryTreeNode::SetLeft(TGBinaryTreeNode* Value) {
  if (Value == FLeft) return;
  if (FLeft) ChildRemoved(FLeft);
  FLeft = Value;
  Change();
}

void TGBinaryTreeNode::SetRight(TGBinaryTreeNode* Value) {
  if (Value == FRight) return;
  if (FRight) ChildRemoved(FRight);
  FRight = Value;
  Change();
}

TGBinaryTree* TGBinaryTreeNode::GetBinaryOwner() const { return As<TGBinaryTree>(GetOwner()); }
TGBinaryTreeNode* TGBinaryTreeNode::GetBinaryParent() { return As<TGBinaryTreeNode>(GetParent()); }

// ---- n-ary node -------------------------------------------------------------------------------

TGTreeNode::~TGTreeNode() {
  std::vector<TGCustomTreeNode*> pending;
  ReleaseChildren(pending);
  FreeSubtrees(pending);
}

void TGTreeNode::ReleaseChildren(std::vector<TGCustomTreeNode*>& Into) {
  // The last child is freed first.
  Into.insert(Into.end(), FChildren.begin(), FChildren.end());
  FChildren.clear();
}

TGCustomTreeNode* TGTreeNode::GetChild(Integer Index) const {
  if (Index < 0 || Index >= GetChildCount()) RaiseListIndexError(Index);
  return FChildren[static_cast<size_t>(Index)];
}

void TGTreeNode::SetChild(Integer Index, TGCustomTreeNode* ANode) {
  if (Index < 0 || Index >= GetChildCount()) RaiseListIndexError(Index);
  if (FChildren[static_cast<size_t>(Index)] == ANode) return;
  ChildRemoved(FChildren[static_cast<size_t>(Index)]);
  FChildren[static_cast<size_t>(Index)] = ANode;
  Change();
}

TGCustomTreeNode* TGTreeNode::AddChild(TGCustomTreeNode* ANode) {
  if (!ANode) throw ETreeException(String(SUnknownNode));
  FChildren.push_back(ANode);
  TGCustomTree* const tree = GetOwner();
  const Cardinal before = Removals();
  Change();
  CheckNoRemovalsDuringChange(tree, before);  // ANode may be gone
  return ANode;
}

void TGTreeNode::Clear() {
  // As the base Clear: read this node again only when the tree lost just the child deleted.
  TGCustomTree* const tree = GetOwner();
  Cardinal expected = Removals();
  while (!FChildren.empty()) {
    DeleteChild(FChildren.back());
    CheckNoRemovalsDuringChange(tree, ++expected);
  }
  Change();
}

bool TGTreeNode::DetachChild(TGCustomTreeNode* Node) {
  auto it = std::find(FChildren.begin(), FChildren.end(), Node);
  if (!Node || it == FChildren.end()) return false;
  FChildren.erase(it);
  return true;
}

void TGTreeNode::DeleteChild(TGCustomTreeNode* Node) {
  if (!DetachChild(Node)) throw ETreeException(String(SUnknownNode));
  ChildRemoved(Node);
  FreeNode(Node);
  Change();
}

TGCustomTreeNode* TGTreeNode::InsertChild(Integer Index) {
  TGTree* tree = GetTreeOwner();
  if (Index < 0 || Index > GetChildCount()) RaiseListIndexError(Index);
  std::unique_ptr<TGCustomTreeNode> node = tree->NewNode();
  FChildren.insert(FChildren.begin() + Index, node.get());
  return node.release();
}

TGTreeNode* TGTreeNode::GetTreeChild(Integer Index) const { return As<TGTreeNode>(GetChild(Index)); }
TGTree* TGTreeNode::GetTreeOwner() const { return As<TGTree>(GetOwner()); }
TGTreeNode* TGTreeNode::GetTreeParent() { return As<TGTreeNode>(GetParent()); }

// ---- tree -------------------------------------------------------------------------------------

TGCustomTree::~TGCustomTree() {
  FOnChange = nullptr;
  FOnChanging = nullptr;
  FreeNode(std::exchange(FRoot, nullptr));
}

void TGCustomTree::SetNodeType(TTreeNodeClass Value) {
  if (FRoot) throw ETreeException(String(SNodeTypeChange));
  FNodeType = Value;
}

std::unique_ptr<TGCustomTreeNode> TGCustomTree::NewNode() {
  // The bare tree has no node class of its own.
  if (!FNodeType) throw EAbstractError(String(rtlconsts::SAbstractError));
  return NewInstance<TGCustomTreeNode>(FNodeType, this);
}

void TGCustomTree::SetRoot(TGCustomTreeNode* Value) {
  if (Value == FRoot) return;
  if (Value && Value->GetOwner() != this) throw ETreeException(String(SOwnerMismatch));
  TUpdateScope update(*this);
  // A node from inside the old tree leaves it before the rest is freed.
  if (Value && FRoot)
    if (TGCustomTreeNode* parent = FindNode(FRoot, Value, TTraversalOrder::toPreOrder))
      parent->DetachChild(Value);
  if (FRoot) NoteRemoval(FRoot);
  FreeNode(std::exchange(FRoot, Value));
}

void TGCustomTree::ReplaceRoot(TGCustomTreeNode* Value) {
  if (FRoot && FRoot != Value) NoteRemoval(FRoot);
  FRoot = Value;
}

void TGCustomTree::RaiseRemovedDuringWalk() { throw ETreeException(String(SRemovedDuringWalk)); }
void TGCustomTree::RaiseRemovedDuringChange() { throw ETreeException(String(SRemovedDuringChange)); }

void TGCustomTree::Clear() {
  BeginUpdate();
  SetRoot(nullptr);
  EndUpdate();
}

void TGCustomTree::BeginUpdate() {
  if (FUpdateCount == 0) Changing(this);
  ++FUpdateCount;
}

void TGCustomTree::EndUpdate() {
  if (FUpdateCount > 0) --FUpdateCount;
  if (FUpdateCount == 0) Change(this);
}

void TGCustomTree::Change(TObject*) {
  if (FUpdateCount < 1 && FOnChange) FOnChange(this);
}

void TGCustomTree::Changing(TObject*) {
  if (FUpdateCount <= 0 && FOnChanging) FOnChanging(this);
}

TGCustomTreeNode* TGCustomTree::GetParentNode(TGCustomTreeNode* Node) {
  if (!Node || Node->GetOwner() != this) throw ETreeException(String(SOwnerMismatch));
  return FindNode(FRoot, Node, TTraversalOrder::toPreOrder);
}

void TGCustomTree::Delete(TGCustomTreeNode* Node) {
  if (Node && Node == FRoot) {
    Clear();
    return;
  }
  TGCustomTreeNode* parent = GetParentNode(Node);
  if (!parent) throw ETreeException(String(SUnknownNode));
  parent->DeleteChild(Node);
}

// The walks keep the path from Node to the current node on an explicit stack, so a tree of
// any depth walks in constant call-stack space. Child counts are read as the walk reaches
// them, so an iterator that adds children sees them walked. An iterator that removes nodes may
// have freed any node on the path: the walk checks the removal count after each call, before
// it reads a node again.
void TGCustomTree::Prefix(TGCustomTreeNode* Node, const TTreeIterator& Iterator, Integer ATag) {
  const Cardinal removals = FRemovals;
  Iterator(Node, ATag);
  CheckNoRemovals(removals);
  std::vector<TWalkFrame> path{{Node, 0}};
  while (!path.empty()) {
    TWalkFrame& top = path.back();
    if (top.Next >= top.Node->GetChildCount()) {
      path.pop_back();
      continue;
    }
    TGCustomTreeNode* child = top.Node->GetChild(top.Next++);
    Iterator(child, ATag);
    CheckNoRemovals(removals);
    path.push_back({child, 0});
  }
}

void TGCustomTree::Postfix(TGCustomTreeNode* Node, const TTreeIterator& Iterator, Integer ATag) {
  Cardinal removals = FRemovals;
  std::vector<TWalkFrame> path{{Node, 0}};
  while (!path.empty()) {
    TWalkFrame& top = path.back();
    if (top.Next < top.Node->GetChildCount()) {
      TGCustomTreeNode* child = top.Node->GetChild(top.Next++);
      path.push_back({child, 0});
      continue;
    }
    TGCustomTreeNode* done = top.Node;
    path.pop_back();
    Iterator(done, ATag);
    if (path.empty() || FRemovals == removals) continue;
    // The iterator may free the node it visited (its subtree is walked already): the walk goes
    // on with the sibling that took its place. Any other removal ends the walk.
    if (FRemovals == removals + 1 && FLastRemoved == done) {
      --path.back().Next;
      ++removals;
      continue;
    }
    CheckNoRemovals(removals);
  }
}

void TGCustomTree::Infix(TGCustomTreeNode* Node, const TTreeIterator& Iterator, Integer ATag) {
  // Next is -1 until the node's first child has been entered, 0 until the node itself has
  // been visited; then the index of the next further child.
  const Cardinal removals = FRemovals;
  std::vector<TWalkFrame> path{{Node, -1}};
  while (!path.empty()) {
    TWalkFrame& top = path.back();
    TGCustomTreeNode* node = top.Node;
    if (top.Next < 0) {
      top.Next = 0;
      if (node->GetChildCount() > 0) path.push_back({node->GetChild(0), -1});
      continue;
    }
    if (top.Next == 0) {
      top.Next = 1;
      Iterator(node, ATag);
      CheckNoRemovals(removals);
      continue;
    }
    if (top.Next < node->GetChildCount()) {
      TGCustomTreeNode* child = node->GetChild(top.Next++);
      path.push_back({child, -1});
      continue;
    }
    path.pop_back();
  }
}

void TGCustomTree::Traverse(TGCustomTreeNode* CurrentNode, const TTreeIterator& Iterator,
                            TTraversalOrder TraversalOrder, Integer ATag) {
  if (!CurrentNode) return;
  switch (TraversalOrder) {
    case TTraversalOrder::toPreOrder: Prefix(CurrentNode, Iterator, ATag); break;
    case TTraversalOrder::toInOrder: Infix(CurrentNode, Iterator, ATag); break;
    case TTraversalOrder::toPostOrder: Postfix(CurrentNode, Iterator, ATag); break;
  }
}

TGCustomTreeNode* TGCustomTree::Search(TGCustomTreeNode* CurrentNode, TTraversalOrder Order,
                                       const std::function<bool(TGCustomTreeNode*)>& Match) {
  TGCustomTreeNode* match = nullptr;
  const int token = 0;
  try {
    Traverse(CurrentNode, TTreeIterator([&](TGCustomTreeNode* Node, Integer) {
               if (Match(Node)) {
                 match = Node;
                 throw TSearchStop{&token};
               }
             }),
             Order, 0);
  } catch (const TSearchStop& stop) {
    if (stop.Search != &token) throw;
    return match;
  }
  return nullptr;
}

TGCustomTreeNode* TGCustomTree::FindNode(TGCustomTreeNode* CurrentNode, const TGCustomTreeNode* Node,
                                         TTraversalOrder TraversalOrder) {
  return Search(CurrentNode, TraversalOrder, [Node](TGCustomTreeNode* n) { return n->IndexOf(Node) >= 0; });
}

TGCustomTreeNode* TGCustomTree::FindItemNode(TGCustomTreeNode* CurrentNode, const void* Item,
                                             TTraversalOrder TraversalOrder) {
  return Search(CurrentNode, TraversalOrder, [Item](TGCustomTreeNode* n) { return n->GetItem() == Item; });
}

void TGCustomTree::DoAssign(TPersistent* Source) {
  auto* source = dynamic_cast<TGCustomTree*>(Source);
  if (!source) {
    TPersistent::DoAssign(Source);
    return;
  }
  TUpdateScope update(*this);
  if (!source->FRoot) {
    SetRoot(nullptr);
  } else {
    // Copy first, then replace: a failing copy leaves this tree as it was.
    std::unique_ptr<TGCustomTreeNode> root = NewNode();
    root->Assign(source->FRoot);
    SetRoot(std::move(root));
  }
}

void TGCustomTree::AssignTo(TPointerList* Dest) {
  Dest->Clear();
  Traverse(FRoot, TTreeIterator([Dest](TGCustomTreeNode* Node, Integer) { Dest->Add(Node->GetItem()); }),
           TTraversalOrder::toPreOrder, 0);
}

// ---- binary and n-ary trees -------------------------------------------------------------------

TGBinaryTreeNode* TGBinaryTree::GetBinaryRoot() const { return As<TGBinaryTreeNode>(GetRoot()); }

void TGBinaryTree::Infix(TGCustomTreeNode* Node, const TTreeIterator& Iterator, Integer ATag) {
  // Left subtree, node, right subtree, with the path on an explicit stack: each entry is a
  // node whose left subtree is done (or being walked) and that waits for its visit.
  const Cardinal removals = GetRemovals();
  std::vector<TGBinaryTreeNode*> path;
  for (TGBinaryTreeNode* node = As<TGBinaryTreeNode>(Node);;) {
    for (; node; node = node->GetLeft()) path.push_back(node);
    if (path.empty()) return;
    TGBinaryTreeNode* visit = path.back();
    path.pop_back();
    Iterator(visit, ATag);
    CheckNoRemovals(removals);
    node = visit->GetRight();
  }
}

TGTreeNode* TGTree::GetTreeRoot() const { return As<TGTreeNode>(GetRoot()); }

}  // namespace kv
