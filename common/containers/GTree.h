// Rooted trees whose nodes carry an untyped item reference: binary nodes (Left, Right) and
// n-ary nodes (an ordered child list) on one abstract node, trees that own their root and
// through it every node, three walks with a caller's iterator, searches, deep copies, and the
// height-balanced (AVL) priority tree on the binary kind.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/Events.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"

namespace kv {

class TGCustomTree;
class TGCustomTreeNode;
class TGBinaryTree;
class TGTree;
class TGHeightBalancedTree;

enum class TTraversalOrder { toPreOrder, toInOrder, toPostOrder };

// Called once per node of a walk.
using TTreeIterator = TEvent<void(TGCustomTreeNode* ANode, Integer ATag)>;

KV_DECLARE_EXCEPTION(ETreeException, Exception);

using TTreeNodeClass = TClass;

// A tree: owns its root and through it every node; nodes are made of one node class. It is
// defined before its nodes, whose GetOwner overrides TPersistent's with the tree's type.
// Thread-safety: one thread at a time.
class TGCustomTree : public TPersistent {
  KV_CLASS(TGCustomTree, TPersistent)
 public:
  TGCustomTree() = default;
  ~TGCustomTree() override;

  // The parent of Node (nil for the root); ETreeException for a node of another tree.
  virtual TGCustomTreeNode* GetParentNode(TGCustomTreeNode* Node);
  // Fire OnChange / OnChanging (with the tree as Sender) outside an update bracket.
  virtual void Change(TObject* Sender);
  virtual void Changing(TObject* Sender);
  virtual void BeginUpdate();
  virtual void EndUpdate();
  virtual void Clear();
  // Frees Node with its subtree; deleting the root empties the tree.
  virtual void Delete(TGCustomTreeNode* Node);
  // A new unlinked node of the node class, owned by the caller until it is linked.
  virtual std::unique_ptr<TGCustomTreeNode> NewNode();
  // Calls Iterator for every node under CurrentNode in the order given. Nodes the iterator adds
  // are walked when the walk reaches them. A post-order iterator may free the node it visits;
  // any other removal by the iterator (freeing, unlinking or replacing a node of the tree)
  // ends the walk with ETreeException before the walk touches a node again.
  virtual void Traverse(TGCustomTreeNode* CurrentNode, const TTreeIterator& Iterator,
                        TTraversalOrder TraversalOrder, Integer ATag);

  // The first node, in the walk's order, that has Node among its children; nil when none.
  TGCustomTreeNode* FindNode(TGCustomTreeNode* CurrentNode, const TGCustomTreeNode* Node,
                             TTraversalOrder TraversalOrder);
  // The first node, in the walk's order, whose item is Item; nil when none.
  TGCustomTreeNode* FindItemNode(TGCustomTreeNode* CurrentNode, const void* Item,
                                 TTraversalOrder TraversalOrder);
  bool IsLeaf(const TGCustomTreeNode* Node) const;
  bool IsRoot(const TGCustomTreeNode* Node) const { return Node == FRoot; }
  // The root and its direct children (0 without a root).
  Integer GetCount() const;

  TGCustomTreeNode* GetRoot() const { return FRoot; }
  // Frees the old tree and takes Value, which must be a node of this tree (ETreeException
  // otherwise). A node from inside the old tree is unlinked from it first and survives.
  void SetRoot(TGCustomTreeNode* Value);
  // Takes ownership of a node made by NewNode.
  void SetRoot(std::unique_ptr<TGCustomTreeNode> Value);
  TTreeNodeClass GetNodeType() const { return FNodeType; }
  // ETreeException while nodes exist.
  void SetNodeType(TTreeNodeClass Value);

  // Appends the item of every node, in pre-order, to Dest (cleared first).
  void AssignTo(TPointerList* Dest);
  using TPersistent::AssignTo;

  const TNotifyEvent& GetOnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  const TNotifyEvent& GetOnChanging() const { return FOnChanging; }
  void SetOnChanging(TNotifyEvent Value) { FOnChanging = std::move(Value); }

 protected:
  // In-order walk: the subtree of child 0, the node, the other children's subtrees.
  virtual void Infix(TGCustomTreeNode* Node, const TTreeIterator& Iterator, Integer ATag);
  void Prefix(TGCustomTreeNode* Node, const TTreeIterator& Iterator, Integer ATag);
  void Postfix(TGCustomTreeNode* Node, const TTreeIterator& Iterator, Integer ATag);
  void DoAssign(TPersistent* Source) override;
  // Replaces the root reference without freeing anything or notifying; a replaced root counts
  // as removed (NoteRemoval).
  void ReplaceRoot(TGCustomTreeNode* Value);
  // Records that Node left the tree's structure (freed or unlinked).
  void NoteRemoval(const TGCustomTreeNode* Node) {
    ++FRemovals;
    FLastRemoved = Node;
  }
  // How many times a node has left the tree's structure; a walk reads it before a callback
  // and hands it to CheckNoRemovals afterwards: ETreeException when nodes left meanwhile.
  Cardinal GetRemovals() const { return FRemovals; }
  void CheckNoRemovals(Cardinal Before) const {
    if (FRemovals != Before) RaiseRemovedDuringWalk();
  }

  TTreeNodeClass FNodeType = nullptr;

 private:
  [[noreturn]] static void RaiseRemovedDuringWalk();
  [[noreturn]] static void RaiseRemovedDuringChange();
  TGCustomTreeNode* Search(TGCustomTreeNode* CurrentNode, TTraversalOrder Order,
                           const std::function<bool(TGCustomTreeNode*)>& Match);

  friend class TGCustomTreeNode;
  TNotifyEvent FOnChange;
  TNotifyEvent FOnChanging;
  Integer FUpdateCount = 0;
  Cardinal FRemovals = 0;
  const TGCustomTreeNode* FLastRemoved = nullptr;  // compared only, never read through
  TGCustomTreeNode* FRoot = nullptr;  // owned
};

// A node of a tree: its item (not owned), its owning tree and its children, which it owns.
// Thread-safety: one thread at a time per tree.
class TGCustomTreeNode : public TPersistent {
  KV_CLASS(TGCustomTreeNode, TPersistent)
 public:
  using TCtorArg = TGCustomTree*;

  explicit TGCustomTreeNode(TGCustomTree* AOwner) : FOwner(AOwner) {}
  TGCustomTreeNode(TGCustomTree* AOwner, void* AItem) : FOwner(AOwner), FItem(AItem) {}

  virtual TGCustomTreeNode* GetChild(Integer Index) const = 0;
  // Replaces the child at Index without freeing the one replaced.
  virtual void SetChild(Integer Index, TGCustomTreeNode* ANode) = 0;
  virtual Integer GetChildCount() const = 0;
  // The node that lists this one as a child (nil for the root); a search from the root.
  virtual TGCustomTreeNode* GetParent();
  // Tells the owning tree about a structural change.
  virtual void Change();
  virtual void AssignFields(TGCustomTreeNode* Source);
  // Links ANode (which this node then owns) and returns it.
  virtual TGCustomTreeNode* AddChild(TGCustomTreeNode* ANode) = 0;
  // Appends a deep copy of each of ANode's children: every copied node is made by NewChild,
  // cleared and given its source's fields (AssignFields), in depth-first order.
  virtual void AddChildren(TGCustomTreeNode* ANode);
  // Frees every child with its subtree.
  virtual void Clear();
  // Unlinks and frees Node with its subtree; ETreeException "Unknown Tree Node" for others.
  virtual void DeleteChild(TGCustomTreeNode* Node) = 0;
  virtual Integer IndexOf(const TGCustomTreeNode* Node) const;
  // Inserts a new node at Index and returns it (no change notification).
  virtual TGCustomTreeNode* InsertChild(Integer Index) = 0;
  // Puts Node in this node's place and makes this node Node's child; returns this node.
  virtual TGCustomTreeNode* InsertParent(TGCustomTreeNode* Node);
  // A new node from the tree, added as a child; freed again when adding fails.
  virtual TGCustomTreeNode* NewChild();

  // The owning tree, which is also the node's persistent owner.
  TGCustomTree* GetOwner() override { return FOwner; }
  TGCustomTree* GetOwner() const { return FOwner; }
  void* GetItem() const { return FItem; }
  void SetItem(void* Value) { FItem = Value; }

 protected:
  void DoAssign(TPersistent* Source) override;
  // Unlinks Node without freeing it; false when it is not a child.
  virtual bool DetachChild(TGCustomTreeNode* Node) = 0;
  // Unlinks every child and pushes it onto Into, the child to be freed first last.
  virtual void ReleaseChildren(std::vector<TGCustomTreeNode*>& Into);
  // Frees the unlinked subtrees in Pending (emptied) without recursion, the last one first.
  static void FreeSubtrees(std::vector<TGCustomTreeNode*>& Pending) noexcept;
  // Tells the owning tree that Child left this node (see TGCustomTree::NoteRemoval).
  void ChildRemoved(const TGCustomTreeNode* Child) {
    if (FOwner) FOwner->NoteRemoval(Child);
  }
  // The owning tree's removal count, read before a change notification and handed to
  // CheckNoRemovalsDuringChange after it: a handler that removed nodes may have freed this node
  // or the one the routine returns, so the routine raises ETreeException without touching them.
  Cardinal Removals() const { return FOwner ? FOwner->FRemovals : 0; }
  static void CheckNoRemovalsDuringChange(const TGCustomTree* Tree, Cardinal Before) {
    if (Tree && Tree->FRemovals != Before) TGCustomTree::RaiseRemovedDuringChange();
  }
  friend class TGCustomTree;

 private:
  TGCustomTree* FOwner;
  void* FItem = nullptr;
};

// A node with a Left and a Right child; children are numbered without gaps.
class TGBinaryTreeNode : public TGCustomTreeNode {
  KV_CLASS(TGBinaryTreeNode, TGCustomTreeNode)
 public:
  using TGCustomTreeNode::TGCustomTreeNode;
  ~TGBinaryTreeNode() override;

  TGCustomTreeNode* GetChild(Integer Index) const override;
  void SetChild(Integer Index, TGCustomTreeNode* ANode) override;
  Integer GetChildCount() const override { return (FLeft ? 1 : 0) + (FRight ? 1 : 0); }
  TGCustomTreeNode* AddChild(TGCustomTreeNode* ANode) override;
  void DeleteChild(TGCustomTreeNode* Node) override;
  TGCustomTreeNode* InsertChild(Integer Index) override;
  // Frees the child on that side, puts a new node there and returns it.
  TGBinaryTreeNode* AddLeftChild();
  TGBinaryTreeNode* AddRightChild();

  TGBinaryTreeNode* GetLeft() const { return FLeft; }
  TGBinaryTreeNode* GetRight() const { return FRight; }
  // Store a different node (without freeing the one replaced) and tell the tree.
  void SetLeft(TGBinaryTreeNode* Value);
  void SetRight(TGBinaryTreeNode* Value);
  // EInvalidCast when the owner or parent is of another class.
  TGBinaryTree* GetBinaryOwner() const;
  TGBinaryTreeNode* GetBinaryParent();

 protected:
  bool DetachChild(TGCustomTreeNode* Node) override;
  void ReleaseChildren(std::vector<TGCustomTreeNode*>& Into) override;

 private:
  TGBinaryTreeNode* NewSideNode();
  TGBinaryTreeNode* FLeft = nullptr;
  TGBinaryTreeNode* FRight = nullptr;
};

// A node with an ordered list of children.
class TGTreeNode : public TGCustomTreeNode {
  KV_CLASS(TGTreeNode, TGCustomTreeNode)
 public:
  using TGCustomTreeNode::TGCustomTreeNode;
  ~TGTreeNode() override;

  // EListError "List index out of bounds" outside the list.
  TGCustomTreeNode* GetChild(Integer Index) const override;
  void SetChild(Integer Index, TGCustomTreeNode* ANode) override;
  Integer GetChildCount() const override { return static_cast<Integer>(FChildren.size()); }
  TGCustomTreeNode* AddChild(TGCustomTreeNode* ANode) override;
  void Clear() override;
  void DeleteChild(TGCustomTreeNode* Node) override;
  TGCustomTreeNode* InsertChild(Integer Index) override;

  TGTreeNode* GetTreeChild(Integer Index) const;
  TGTree* GetTreeOwner() const;
  TGTreeNode* GetTreeParent();

 protected:
  bool DetachChild(TGCustomTreeNode* Node) override;
  void ReleaseChildren(std::vector<TGCustomTreeNode*>& Into) override;

 private:
  std::vector<TGCustomTreeNode*> FChildren;  // owned
};

inline bool TGCustomTree::IsLeaf(const TGCustomTreeNode* Node) const { return Node->GetChildCount() == 0; }
inline Integer TGCustomTree::GetCount() const { return FRoot ? FRoot->GetChildCount() + 1 : 0; }
inline void TGCustomTree::SetRoot(std::unique_ptr<TGCustomTreeNode> Value) { SetRoot(Value.release()); }

// A tree of binary nodes; its in-order walk reads Left and Right directly.
class TGBinaryTree : public TGCustomTree {
  KV_CLASS(TGBinaryTree, TGCustomTree)
 public:
  TGBinaryTree() { FNodeType = TGBinaryTreeNode::StaticClass(); }
  // EInvalidCast when the root is not a binary node.
  TGBinaryTreeNode* GetBinaryRoot() const;

 protected:
  void Infix(TGCustomTreeNode* Node, const TTreeIterator& Iterator, Integer ATag) override;
};

// A tree of n-ary nodes.
class TGTree : public TGCustomTree {
  KV_CLASS(TGTree, TGCustomTree)
 public:
  TGTree() { FNodeType = TGTreeNode::StaticClass(); }
  TGTreeNode* GetTreeRoot() const;
};

// ---- height-balanced tree ---------------------------------------------------------------

// +1: the left subtree is one level taller; 0: equal; -1: the right one is taller.
using TBalanceFactor = int8_t;
enum class TPriorityOrder { poDecreasing, poIncreasing };

class TGHeightBalancedTreeNode : public TGBinaryTreeNode {
  KV_CLASS(TGHeightBalancedTreeNode, TGBinaryTreeNode)
 public:
  explicit TGHeightBalancedTreeNode(TGCustomTree* AOwner) : TGBinaryTreeNode(AOwner) {}
  TGHeightBalancedTreeNode(TGCustomTree* AOwner, Integer APriority)
      : TGBinaryTreeNode(AOwner), FPriority(APriority) {}

  // Copies Priority and BalanceFactor from another height-balanced node, then the item.
  void AssignFields(TGCustomTreeNode* Source) override;

  TBalanceFactor GetBalanceFactor() const { return FBalanceFactor; }
  void SetBalanceFactor(TBalanceFactor Value) { FBalanceFactor = Value; }
  Integer GetPriority() const { return FPriority; }
  // EInvalidCast when a child, the owner or the parent is of another class.
  TGHeightBalancedTreeNode* GetHBLeft() const;
  TGHeightBalancedTreeNode* GetHBRight() const;
  TGHeightBalancedTree* GetHBOwner() const;
  TGHeightBalancedTreeNode* GetHBParent();

 private:
  TBalanceFactor FBalanceFactor = 0;
  Integer FPriority = 0;
};

// A binary search tree keyed by an integer priority (smaller to the left), kept
// height-balanced on insertion and deletion. Duplicates: dupIgnore returns the node already
// there, dupError raises, dupAccept places the new node to the right of equal ones. Add and
// Delete each run in one update bracket: OnChanging before anything changes (a handler that
// raises there stops the call with the tree as it was), OnChange once the tree is complete and
// balanced again (a handler that raises there leaves the change made; its exception reaches
// the caller).
// Thread-safety: one thread at a time.
class TGHeightBalancedTree : public TGBinaryTree {
  KV_CLASS(TGHeightBalancedTree, TGBinaryTree)
 public:
  TGHeightBalancedTree() { FNodeType = TGHeightBalancedTreeNode::StaticClass(); }

  // Inserts (or finds) the node for Priority and returns it.
  TGHeightBalancedTreeNode* Add(void* Item, Integer Priority) { return Add(Item, Priority, nullptr); }
  virtual TGHeightBalancedTreeNode* Add(void* Item, Integer Priority, TGHeightBalancedTreeNode* ANode);
  // Removes the entry with that item and priority, keeping order and balance; false when
  // there is none. With ANode, only that very node is taken.
  virtual bool Delete(void* Item, Integer Priority);
  bool Delete(void* Item, Integer Priority, TGHeightBalancedTreeNode* ANode);
  using TGCustomTree::Delete;
  // The node with Priority whose item is Item (nil when none); AParent is the last node left
  // behind on the way down (nil at the root or in an empty tree).
  TGHeightBalancedTreeNode* FindNode(TGHeightBalancedTreeNode*& AParent, Integer Priority, const void* Item);
  using TGCustomTree::FindNode;
  virtual std::unique_ptr<TGHeightBalancedTreeNode> NewNode(Integer Priority);
  using TGCustomTree::NewNode;

  TGHeightBalancedTreeNode* GetHBRoot() const;
  TDuplicates GetDuplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }

 protected:
  // Restores the balance after NewNode was linked below Pivot; returns the new top.
  virtual TGHeightBalancedTreeNode* Rebalance(TGHeightBalancedTreeNode* NewNode, TGHeightBalancedTreeNode* Position,
                                              TGHeightBalancedTreeNode* Pivot, TGHeightBalancedTreeNode* PivotParent,
                                              Integer Priority);

 private:
  TGHeightBalancedTreeNode* Remove(TGHeightBalancedTreeNode* Node, Integer Priority, const void* Item,
                                   bool& Shrunk, TGHeightBalancedTreeNode*& Removed);
  TGHeightBalancedTreeNode* RemoveMin(TGHeightBalancedTreeNode* Node, bool& Shrunk,
                                      TGHeightBalancedTreeNode*& Min);
  TGHeightBalancedTreeNode* LeftShrunk(TGHeightBalancedTreeNode* Node, bool& Shrunk);
  TGHeightBalancedTreeNode* RightShrunk(TGHeightBalancedTreeNode* Node, bool& Shrunk);

  TDuplicates FDuplicates = TDuplicates::dupIgnore;
  const TGHeightBalancedTreeNode* FTarget = nullptr;  // the one node a Delete may take, or nil
};

}  // namespace kv
