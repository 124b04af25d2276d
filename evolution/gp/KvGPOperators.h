// What the genetic-programming operators share: the typed view of an individual, a guard that
// flattens an individual however an operation ends, the slot a node takes in its parent, and
// the replacement of one subtree by another.
//
// Thread-safety: free functions and a scope guard; each works on the one individual it is
// given, which no other thread may change meanwhile.
#pragma once

#include <memory>

#include "evolution/gp/KvGPIndividual.h"
#include "evolution/gp/KvGeneticProgramEngine.h"

namespace kv {

// Item as a program individual; EInvalidCast when it is none.
template <class T>
TKvGPIndividual<T>* AsProgram(TKvIndividual* Item) {
  auto* program = dynamic_cast<TKvGPIndividual<T>*>(Item);
  if (!program) RaiseInvalidCast();
  return program;
}

// Flattens the individual when the scope ends, also when an operation raises midway, so the
// node list never holds a node that left the tree.
template <class T>
class TKvGPFlattenOnExit {
 public:
  explicit TKvGPFlattenOnExit(TKvGPIndividual<T>* Item) : FItem(Item) {}
  TKvGPFlattenOnExit(const TKvGPFlattenOnExit&) = delete;
  TKvGPFlattenOnExit& operator=(const TKvGPFlattenOnExit&) = delete;
  ~TKvGPFlattenOnExit() {
    try {
      FItem->FlattenDNA();
    } catch (...) {
      // Only memory can run out here; the list then holds a prefix of the tree's nodes.
    }
  }

 private:
  TKvGPIndividual<T>* FItem;
};

// Whether a subtree of depth SubtreeDepth put in Node's place keeps the program within
// GPMaxProgramDepth, the deepest program the engine runs: Node's ancestors and the subtree
// together. Walks up at most GPMaxProgramDepth levels.
template <class T>
bool GPFitsDepthBound(const TKvGPNode<T>* Node, Integer SubtreeDepth) {
  Int64 depth = SubtreeDepth;
  for (const TKvGPNode<T>* p = Node->GetParent(); p && depth <= GPMaxProgramDepth; p = p->GetParent()) ++depth;
  return depth <= GPMaxProgramDepth;
}

// Whether Item's program with a subtree of SubtreeNodes nodes in Node's place (a node of its
// tree) has at most Bound nodes. The measures are cached: a copied program brings its parent's.
template <class T>
bool GPFitsNodeBound(const TKvGPIndividual<T>* Item, const TKvGPNode<T>* Node, Int64 SubtreeNodes, Int64 Bound) {
  return Int64{Item->GetDNA()->Size()} - Node->Size() + SubtreeNodes <= Bound;
}

// The index at which a node put in Node's place must be inserted into Parent: Node's position
// among the children, or for a binary node the side Node takes (a lone right child is child 0
// but sits in slot 1).
template <class T>
Integer GPChildSlot(const TKvGPNode<T>* Parent, const TKvGPNode<T>* Node) {
  if (const auto* binary = dynamic_cast<const TKvGPBinaryNode<T>*>(Parent)) return Node == binary->GetRight() ? 1 : 0;
  return Parent->IndexOf(Node);
}

// Puts NewNode (without parent; taken over) where OldNode is in Item's tree and frees OldNode
// with its subtree. A multi-child parent takes NewNode at OldNode's position; a binary parent
// in OldNode's slot, handing OldNode back (it is then freed here, once). When OldNode is the
// root, NewNode becomes the program. Does not flatten. When inserting raises, NewNode is freed
// and the tree is unchanged.
template <class T>
void GPReplaceNode(TKvGPIndividual<T>* Item, TKvGPNode<T>* OldNode, TKvGPNode<T>* NewNode) {
  std::unique_ptr<TKvGPNode<T>> incoming(NewNode);
  TKvGPNode<T>* parent = OldNode->GetParent();
  if (!parent) {
    Item->AssignDNA(incoming.release());  // frees the old tree
    return;
  }
  parent->InsertChild(GPChildSlot(parent, OldNode), NewNode);
  incoming.release();
  // Still a child (a multi-child parent, or a binary slot that had room) or handed back by a
  // full binary node: either way its destructor leaves the parent and frees the subtree.
  std::unique_ptr<TKvGPNode<T>> outgoing(OldNode);
}

// Grafts Copy (a fresh subtree without parent; taken over) in place of Target in Item's tree
// (the individual's Graft: a multi-child parent appends it, a binary parent fills the side
// Target left) and frees Target with its subtree. Flattens. When the graft raises, Target is
// put back, Copy is freed and the tree is as it was.
template <class T>
void GPGraftCopy(TKvGPIndividual<T>* Item, TKvGPNode<T>* Target, TKvGPNode<T>* Copy) {
  std::unique_ptr<TKvGPNode<T>> copy(Copy);
  TKvGPFlattenOnExit<T> flatten(Item);
  TKvGPNode<T>* parent = Target->GetParent();
  if (!parent) {
    Item->Graft(Target, copy.release());
    std::unique_ptr<TKvGPNode<T>> old(Target);  // the graft handed the old root over
    return;
  }
  const Integer slot = GPChildSlot(parent, Target);
  try {
    Item->Graft(Target, Copy);
  } catch (...) {
    // The graft detaches Target before it attaches the copy.
    if (Copy->GetParent()) copy.release();
    if (!Target->GetParent()) parent->InsertChild(slot, Target);
    throw;
  }
  copy.release();
  std::unique_ptr<TKvGPNode<T>> old(Target);
}

}  // namespace kv
