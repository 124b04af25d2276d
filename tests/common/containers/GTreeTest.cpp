#include "common/containers/GTree.h"

#include <gtest/gtest.h>

#include "platform/rtl/Exceptions.h"
#include "tests/common/StreamTestKit.h"
#include "tests/platform/SmallStackKit.h"

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace kv {
namespace {

// Items are small integers stored as pointers; the walks record them.
void* ItemOf(intptr_t I) { return reinterpret_cast<void*>(I); }
intptr_t IdOf(const TGCustomTreeNode* N) { return reinterpret_cast<intptr_t>(N->GetItem()); }

std::string Walk(TGCustomTree& Tree, TTraversalOrder Order) {
  std::string out;
  Tree.Traverse(Tree.GetRoot(), TTreeIterator([&](TGCustomTreeNode* N, Integer) {
                  out += std::to_string(IdOf(N));
                  out += ' ';
                }),
                Order, 0);
  return out;
}

// root(1) with children A(2) and B(4); A has child A1(3).
struct TSampleTree {
  TGTree Tree;
  TGCustomTreeNode *Root, *A, *A1, *B;
  TSampleTree() {
    Tree.SetRoot(Tree.NewNode());
    Root = Tree.GetRoot();
    Root->SetItem(ItemOf(1));
    A = Root->NewChild();
    A->SetItem(ItemOf(2));
    A1 = A->NewChild();
    A1->SetItem(ItemOf(3));
    B = Root->NewChild();
    B->SetItem(ItemOf(4));
  }
};

TEST(GTreeTest, WalksOfAnNaryTree) {
  TSampleTree t;
  EXPECT_EQ(Walk(t.Tree, TTraversalOrder::toPreOrder), "1 2 3 4 ");
  EXPECT_EQ(Walk(t.Tree, TTraversalOrder::toPostOrder), "3 2 4 1 ");
  EXPECT_EQ(Walk(t.Tree, TTraversalOrder::toInOrder), "3 2 1 4 ");
  TPointerList items;
  items.Add(ItemOf(99));
  t.Tree.AssignTo(&items);
  ASSERT_EQ(items.GetCount(), 4);
  for (Integer i = 0; i < 4; ++i) EXPECT_EQ(items[i], ItemOf(i + 1));
}

TEST(GTreeTest, CountsAndFinds) {
  TSampleTree t;
  EXPECT_EQ(t.Tree.GetCount(), 3);
  t.Root->NewChild()->NewChild();
  EXPECT_EQ(t.Tree.GetCount(), 4);  // the root and its direct children only
  EXPECT_EQ(t.Tree.FindNode(t.Root, t.A1, TTraversalOrder::toPreOrder), t.A);
  EXPECT_EQ(t.Tree.FindNode(t.Root, t.Root, TTraversalOrder::toPostOrder), nullptr);
  EXPECT_EQ(t.A1->GetParent(), t.A);
  EXPECT_EQ(t.Root->GetParent(), nullptr);
  EXPECT_EQ(t.Tree.FindItemNode(t.Root, ItemOf(4), TTraversalOrder::toInOrder), t.B);
  EXPECT_EQ(t.Tree.FindItemNode(t.Root, ItemOf(42), TTraversalOrder::toPreOrder), nullptr);
  EXPECT_TRUE(t.Tree.IsLeaf(t.A1));
  EXPECT_TRUE(t.Tree.IsRoot(t.Root));
  TGTree other;
  other.SetRoot(other.NewNode());
  try {
    t.Tree.GetParentNode(other.GetRoot());
    FAIL();
  } catch (const ETreeException& e) {
    EXPECT_EQ(e.Message(), u"Owner of Node does not match Self");
  }
  try {
    t.Tree.SetNodeType(TGBinaryTreeNode::StaticClass());
    FAIL();
  } catch (const ETreeException& e) {
    EXPECT_EQ(e.Message(), u"Cannot change node types while any nodes exist");
  }
}

TEST(GTreeTest, SearchLetsTheCallersAbortPass) {
  TSampleTree t;
  struct TCallerAbort {};
  EXPECT_THROW(t.Tree.Traverse(t.Root, TTreeIterator([](TGCustomTreeNode*, Integer) { throw TCallerAbort{}; }),
                               TTraversalOrder::toPreOrder, 0),
               TCallerAbort);
  // A search run from inside a caller's walk returns normally; the walk goes on.
  int visited = 0;
  t.Tree.Traverse(t.Root, TTreeIterator([&](TGCustomTreeNode* N, Integer) {
                    ++visited;
                    EXPECT_EQ(t.Tree.FindNode(t.Root, N, TTraversalOrder::toPreOrder), N == t.Root ? nullptr : N->GetParent());
                  }),
                  TTraversalOrder::toPostOrder, 0);
  EXPECT_EQ(visited, 4);
}

// The sample tree as binary nodes: root(1) with Left A(2) and Right B(4); A has Left A1(3).
struct TBinarySampleTree {
  TGBinaryTree Tree;
  TBinarySampleTree() {
    Tree.SetRoot(Tree.NewNode());
    TGBinaryTreeNode* root = Tree.GetBinaryRoot();
    root->SetItem(ItemOf(1));
    TGBinaryTreeNode* a = root->AddLeftChild();
    a->SetItem(ItemOf(2));
    a->AddLeftChild()->SetItem(ItemOf(3));
    root->AddRightChild()->SetItem(ItemOf(4));
  }
};

// Iterators (and change handlers) that free, delete or clear nodes while a walk or a copy runs:
// the walk never reads a freed node. A post-order iterator may free the node it visits and the
// walk goes on with the next sibling; every other removal stops the walk with ETreeException.
TEST(GTreeTest, WalkCallbacksThatChangeTheTree) {
  enum class TAction { FreeVisited, DeleteSubtree, ClearTree };
  constexpr intptr_t kEvery = 0;
  // Runs a walk whose iterator records each node and, at the node with item At (every node
  // for kEvery), does Action: frees that node, deletes the root's child holding it, or clears
  // the tree.
  const auto walk = [](TTraversalOrder Order, intptr_t At, TAction Action) {
    return [=](TGCustomTree& Tree, std::string& Visits) {
      Tree.Traverse(Tree.GetRoot(), TTreeIterator([&](TGCustomTreeNode* N, Integer) {
                      Visits += std::to_string(IdOf(N)) + ' ';
                      if (At != kEvery && IdOf(N) != At) return;
                      if (Action == TAction::ClearTree) return Tree.Clear();
                      TGCustomTreeNode* target = N;
                      if (Action == TAction::DeleteSubtree)
                        while (target->GetParent() != Tree.GetRoot()) target = target->GetParent();
                      Tree.Delete(target);
                    }),
                    Order, 0);
    };
  };
  using O = TTraversalOrder;
  using A = TAction;
  struct TCase {
    const char* Name;
    bool Binary;
    std::function<void(TGCustomTree&, std::string&)> Run;
    std::string Visits;
    bool Stopped;  // ETreeException ended the walk
    std::string After;  // the pre-order walk of what is left
  };
  const std::vector<TCase> cases = {
      {"pre-order frees the visited node", false, walk(O::toPreOrder, 2, A::FreeVisited), "1 2 ", true, "1 4 "},
      {"pre-order deletes the subtree above", false, walk(O::toPreOrder, 3, A::DeleteSubtree), "1 2 3 ", true, "1 4 "},
      {"pre-order clears the tree", false, walk(O::toPreOrder, 1, A::ClearTree), "1 ", true, ""},
      {"in-order frees the visited node", false, walk(O::toInOrder, 2, A::FreeVisited), "3 2 ", true, "1 4 "},
      {"in-order clears the tree", false, walk(O::toInOrder, 3, A::ClearTree), "3 ", true, ""},
      {"post-order frees every node", false, walk(O::toPostOrder, kEvery, A::FreeVisited), "3 2 4 1 ", false, ""},
      {"post-order deletes the subtree above", false, walk(O::toPostOrder, 3, A::DeleteSubtree), "3 ", true, "1 4 "},
      {"post-order clears the tree", false, walk(O::toPostOrder, 4, A::ClearTree), "3 2 4 ", true, ""},
      {"binary in-order frees the visited node", true, walk(O::toInOrder, 2, A::FreeVisited), "3 2 ", true, "1 4 "},
      {"binary in-order clears the tree", true, walk(O::toInOrder, 3, A::ClearTree), "3 ", true, ""},
      {"binary post-order frees every node", true, walk(O::toPostOrder, kEvery, A::FreeVisited), "3 2 4 1 ", false, ""},
      {"node copy whose change handler deletes what it copied", false,
       [](TGCustomTree& Tree, std::string& Visits) {
         TSampleTree source;
         TGCustomTreeNode* b = Tree.GetRoot()->GetChild(1);
         Tree.SetOnChange(TNotifyEvent([&](TObject*) {
           Visits += std::to_string(b->GetChildCount()) + ' ';
           if (b->GetChildCount() > 0) b->DeleteChild(b->GetChild(0));
         }));
         b->Assign(source.A);  // B takes A's item and a copy of A's child
       },
       "0 1 0 ", true, "1 2 3 2 "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSampleTree nary;
    TBinarySampleTree binary;
    TGCustomTree& tree = c.Binary ? static_cast<TGCustomTree&>(binary.Tree) : nary.Tree;
    std::string visits;
    bool stopped = false;
    try {
      c.Run(tree, visits);
    } catch (const ETreeException& e) {
      stopped = true;
      // The copy stops in the new child's own change, before the copy reads the path again.
      EXPECT_EQ(e.Message(), std::strncmp(c.Name, "node copy", 9) == 0
                                 ? u"Cannot complete the change: a change handler removed nodes from the tree"
                                 : u"Cannot continue the walk: nodes were removed from the tree during it");
    }
    EXPECT_EQ(visits, c.Visits);
    EXPECT_EQ(stopped, c.Stopped);
    tree.SetOnChange(nullptr);
    EXPECT_EQ(Walk(tree, TTraversalOrder::toPreOrder), c.After);
  }
}

TEST(GTreeTest, ChangeHandlersThatRemoveTheNodeBeingChanged) {
  // The handler acts once, at the change numbered At of those the call tells of; the call then
  // raises without touching the nodes the handler may have freed.
  struct TCase {
    const char* Name;
    int At;
    void (*Act)(TSampleTree& T);     // what the handler does
    void (*Change)(TSampleTree& T);  // the call that tells of the change
    std::string After;               // the pre-order walk of what is left
  };
  const auto insertParentOfA = [](TSampleTree& T) {
    std::unique_ptr<TGCustomTreeNode> p = T.Tree.NewNode();  // the caller's when the call fails
    T.A->InsertParent(p.get());
    p.release();
  };
  const TCase cases[] = {
      {"a new child's handler deletes its parent", 1, [](TSampleTree& T) { T.Tree.Delete(T.A); },
       [](TSampleTree& T) { T.A->NewChild(); }, "1 4 "},
      {"a new child's handler clears the tree", 1, [](TSampleTree& T) { T.Tree.Clear(); },
       [](TSampleTree& T) { T.B->NewChild(); }, ""},
      {"a new parent's handler deletes the node it takes", 1, [](TSampleTree& T) { T.Tree.Delete(T.A); },
       insertParentOfA, "1 4 "},
      {"a node being cleared is deleted by the handler", 1, [](TSampleTree& T) { T.Tree.Delete(T.A); },
       [](TSampleTree& T) { T.A->Clear(); }, "1 4 "},
      {"a node being assigned is deleted by the handler", 1, [](TSampleTree& T) { T.Tree.Delete(T.B); },
       [](TSampleTree& T) { T.B->Assign(T.A); }, "1 2 3 "},
      {"a copied child's clearing, the handler deletes the copy's parent", 3,
       [](TSampleTree& T) { T.Tree.Delete(T.B); }, [](TSampleTree& T) { T.B->AddChildren(T.A); }, "1 2 3 "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSampleTree t;
    int changes = 0;
    t.Tree.SetOnChange(TNotifyEvent([&](TObject*) {
      if (++changes == c.At) c.Act(t);
    }));
    try {
      c.Change(t);
      ADD_FAILURE() << "no exception";
    } catch (const ETreeException& e) {
      EXPECT_EQ(e.Message(), u"Cannot complete the change: a change handler removed nodes from the tree");
    }
    EXPECT_GE(changes, c.At);
    t.Tree.SetOnChange(nullptr);
    EXPECT_EQ(Walk(t.Tree, TTraversalOrder::toPreOrder), c.After);
  }
}

TEST(GTreeTest, BinaryChildrenAndErrors) {
  TGBinaryTree tree;
  tree.SetRoot(tree.NewNode());
  auto* root = tree.GetBinaryRoot();
  root->SetItem(ItemOf(1));
  TGBinaryTreeNode* r = root->AddRightChild();
  r->SetItem(ItemOf(2));
  EXPECT_EQ(Walk(tree, TTraversalOrder::toInOrder), "1 2 ");  // no left child: root first
  EXPECT_EQ(root->GetChild(0), r);
  try {
    root->GetChild(1);
    FAIL();
  } catch (const ETreeException& e) {
    EXPECT_EQ(e.Message(), u"Invalid Index");
  }
  TGCustomTreeNode* l = root->InsertChild(0);
  EXPECT_EQ(root->GetLeft(), l);
  EXPECT_EQ(root->GetRight(), r);
  try {
    root->NewChild();
    FAIL();
  } catch (const ETreeException& e) {
    EXPECT_EQ(e.Message(), u"Cannot add any more children to node");
  }
  EXPECT_THROW(root->InsertChild(1), ETreeException);
  EXPECT_THROW(root->InsertChild(2), ETreeException);
  try {
    root->DeleteChild(root);
    FAIL();
  } catch (const ETreeException& e) {
    EXPECT_EQ(e.Message(), u"Unknown Tree Node");
  }
  root->DeleteChild(l);
  EXPECT_EQ(root->GetChildCount(), 1);
  TGCustomTreeNode* moved = root->InsertChild(0);  // only Right: a new Left
  EXPECT_EQ(root->GetLeft(), moved);
  TGBinaryTreeNode* only = r->AddLeftChild();
  TGCustomTreeNode* fresh = r->InsertChild(0);  // only Left: it moves to Right
  EXPECT_EQ(r->GetLeft(), fresh);
  EXPECT_EQ(r->GetRight(), only);
  EXPECT_EQ(r->GetBinaryParent(), root);

  TGTree nary;
  nary.SetRoot(nary.NewNode());
  EXPECT_THROW(nary.GetRoot()->GetChild(0), EListError);
  EXPECT_THROW(nary.GetRoot()->DeleteChild(root), ETreeException);
  EXPECT_THROW(As<TGBinaryTreeNode>(nary.GetRoot()), EInvalidCast);

  // No node is no child and no parent: refused before anything changes.
  const std::string before = Walk(tree, TTraversalOrder::toPreOrder);
  for (TGCustomTreeNode* node : {static_cast<TGCustomTreeNode*>(root), nary.GetRoot()}) {
    const Integer children = node->GetChildCount();
    for (const auto& call : std::vector<std::function<void()>>{[node] { node->AddChild(nullptr); },
                                                              [node] { node->InsertParent(nullptr); }}) {
      try {
        call();
        FAIL() << "no exception";
      } catch (const ETreeException& e) {
        EXPECT_EQ(e.Message(), u"Unknown Tree Node");
      }
      EXPECT_EQ(node->GetChildCount(), children);
    }
  }
  EXPECT_EQ(Walk(tree, TTraversalOrder::toPreOrder), before);
}

TEST(GTreeTest, ChangeEventsAndUpdateBracket) {
  TGTree tree;
  int changes = 0, changings = 0;
  tree.SetOnChange([&](TObject* Sender) {
    EXPECT_EQ(Sender, &tree);
    ++changes;
  });
  tree.SetOnChanging([&](TObject*) { ++changings; });
  tree.BeginUpdate();
  tree.SetRoot(tree.NewNode());
  tree.GetRoot()->NewChild();
  tree.GetRoot()->NewChild();
  EXPECT_EQ(changes, 0);
  tree.EndUpdate();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(changings, 1);
  tree.GetRoot()->NewChild();  // AddChild and NewChild both tell
  EXPECT_EQ(changes, 3);
  tree.GetRoot()->InsertChild(0);  // InsertChild does not
  EXPECT_EQ(changes, 3);
}

TEST(GTreeTest, RootReplacementAndDeepCopy) {
  TSampleTree t;
  t.Tree.SetRoot(t.Root);  // the current root: nothing happens
  EXPECT_EQ(Walk(t.Tree, TTraversalOrder::toPreOrder), "1 2 3 4 ");

  TGTree copy;
  copy.Assign(&t.Tree);
  EXPECT_EQ(Walk(copy, TTraversalOrder::toPreOrder), "1 2 3 4 ");
  EXPECT_NE(copy.GetRoot(), t.Root);
  EXPECT_EQ(copy.GetRoot()->GetOwner(), &copy);
  // Seen as a persistent object, a node names its tree as its owner too.
  EXPECT_EQ(static_cast<TPersistent*>(copy.GetRoot())->GetOwner(), &copy);
  copy.Assign(&copy);  // self-assignment changes nothing
  EXPECT_EQ(Walk(copy, TTraversalOrder::toPreOrder), "1 2 3 4 ");

  // A node from inside the old tree becomes the root; the rest is freed.
  t.Tree.SetRoot(t.A);
  EXPECT_EQ(Walk(t.Tree, TTraversalOrder::toPreOrder), "2 3 ");
  EXPECT_EQ(t.A->GetParent(), nullptr);

  TGTree empty;
  copy.Assign(&empty);  // from a tree without a root: the target is emptied
  EXPECT_EQ(copy.GetRoot(), nullptr);
  EXPECT_THROW(copy.SetRoot(t.A1), ETreeException);  // another tree's node

  // A node assigned from its own descendant keeps a sound copy.
  t.A->Assign(t.A1);
  EXPECT_EQ(Walk(t.Tree, TTraversalOrder::toPreOrder), "3 ");

  // A binary source with only a Right child copies as a Left child.
  TGBinaryTree b;
  b.SetRoot(b.NewNode());
  b.GetBinaryRoot()->AddRightChild()->SetItem(ItemOf(7));
  TGBinaryTree b2;
  b2.Assign(&b);
  ASSERT_NE(b2.GetBinaryRoot()->GetLeft(), nullptr);
  EXPECT_EQ(IdOf(b2.GetBinaryRoot()->GetLeft()), 7);
  EXPECT_EQ(b2.GetBinaryRoot()->GetRight(), nullptr);
}

TEST(GTreeTest, InsertParentAndDelete) {
  TSampleTree t;
  auto node = t.Tree.NewNode();
  node->SetItem(ItemOf(9));
  TGCustomTreeNode* p = node.release();
  EXPECT_EQ(t.A->InsertParent(p), t.A);
  EXPECT_EQ(Walk(t.Tree, TTraversalOrder::toPreOrder), "1 9 2 3 4 ");
  t.Tree.Delete(p);
  EXPECT_EQ(Walk(t.Tree, TTraversalOrder::toPreOrder), "1 4 ");
  t.Tree.Delete(t.Root);
  EXPECT_EQ(t.Tree.GetRoot(), nullptr);
}

// ---- height-balanced tree ---------------------------------------------------------------

// Checks order and balance factors below N; returns the height.
int CheckAvl(const TGHeightBalancedTreeNode* N, int64_t Low, int64_t High) {
  if (!N) return 0;
  EXPECT_GE(N->GetPriority(), Low);
  EXPECT_LE(N->GetPriority(), High);
  const int l = CheckAvl(N->GetHBLeft(), Low, N->GetPriority());
  const int r = CheckAvl(N->GetHBRight(), N->GetPriority(), High);
  EXPECT_EQ(N->GetBalanceFactor(), l - r) << "at priority " << N->GetPriority();
  return std::max(l, r) + 1;
}

std::string Shape(const TGHeightBalancedTreeNode* N) {
  if (!N) return "-";
  if (!N->GetLeft() && !N->GetRight()) return std::to_string(N->GetPriority());
  return std::to_string(N->GetPriority()) + "(" + Shape(N->GetHBLeft()) + "," + Shape(N->GetHBRight()) + ")";
}

TEST(GHeightBalancedTreeTest, ShapesAfterRotations) {
  struct Case {
    std::vector<int> keys;
    const char* shape;
  };
  const Case cases[] = {
      {{1, 2, 3}, "2(1,3)"},
      {{3, 1, 2}, "2(1,3)"},
      {{3, 2, 1}, "2(1,3)"},
      {{1, 3, 2}, "2(1,3)"},
      {{10, 5, 20, 15, 25, 12}, "15(10(5,12),20(-,25))"},
  };
  for (const Case& c : cases) {
    TGHeightBalancedTree tree;
    for (int k : c.keys) tree.Add(ItemOf(k), k);
    EXPECT_EQ(Shape(tree.GetHBRoot()), c.shape);
    CheckAvl(tree.GetHBRoot(), INT32_MIN, INT32_MAX);
  }
  TGHeightBalancedTree tree;
  for (int k : {10, 5, 20, 15, 25, 12}) tree.Add(ItemOf(k), k);
  EXPECT_EQ(tree.GetHBRoot()->GetHBRight()->GetBalanceFactor(), -1);
}

TEST(GHeightBalancedTreeTest, DuplicatesAndFind) {
  TGHeightBalancedTree tree;
  TGHeightBalancedTreeNode* first = tree.Add(ItemOf(1), 5);
  EXPECT_EQ(tree.Add(ItemOf(2), 5), first);  // dupIgnore
  EXPECT_EQ(first->GetItem(), ItemOf(1));
  tree.Add(ItemOf(3), 7);
  TGHeightBalancedTreeNode* parent = nullptr;
  EXPECT_EQ(tree.FindNode(parent, 7, ItemOf(3))->GetPriority(), 7);
  EXPECT_EQ(parent, first);
  EXPECT_EQ(tree.FindNode(parent, 7, ItemOf(4)), nullptr);
  EXPECT_EQ(tree.FindNode(parent, 5, ItemOf(1)), first);
  EXPECT_EQ(parent, nullptr);
  tree.SetDuplicates(TDuplicates::dupError);
  try {
    tree.Add(ItemOf(9), 7);
    FAIL();
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message(), u"Duplicate priorities in tree");
  }
  EXPECT_EQ(Shape(tree.GetHBRoot()), "5(-,7)");

  TGHeightBalancedTree dups;
  dups.SetDuplicates(TDuplicates::dupAccept);
  for (intptr_t i = 1; i <= 20; ++i) dups.Add(ItemOf(i), static_cast<Integer>(i % 3));
  CheckAvl(dups.GetHBRoot(), INT32_MIN, INT32_MAX);
  std::string order;
  int count = 0;
  int last = -1;
  dups.Traverse(dups.GetRoot(), TTreeIterator([&](TGCustomTreeNode* N, Integer) {
                  const int p = static_cast<TGHeightBalancedTreeNode*>(N)->GetPriority();
                  EXPECT_LE(last, p);
                  last = p;
                  ++count;
                }),
                TTraversalOrder::toInOrder, 0);
  EXPECT_EQ(count, 20);  // no child was overwritten
  for (intptr_t i = 1; i <= 20; ++i) {
    ASSERT_NE(dups.FindNode(parent, static_cast<Integer>(i % 3), ItemOf(i)), nullptr) << i;
  }
  for (intptr_t i = 1; i <= 20; i += 2) EXPECT_TRUE(dups.Delete(ItemOf(i), static_cast<Integer>(i % 3)));
  CheckAvl(dups.GetHBRoot(), INT32_MIN, INT32_MAX);
  for (intptr_t i = 2; i <= 20; i += 2) EXPECT_NE(dups.FindNode(parent, static_cast<Integer>(i % 3), ItemOf(i)), nullptr);
}

TEST(GHeightBalancedTreeTest, RandomInsertsAndDeletesKeepOrderAndBalance) {
  std::mt19937 rng(20261217);
  TGHeightBalancedTree tree;
  std::map<int, intptr_t> model;
  for (int step = 0; step < 4000; ++step) {
    const int key = static_cast<int>(rng() % 500);
    if (rng() % 3 == 0) {
      auto it = model.find(key);
      const bool present = it != model.end();
      EXPECT_EQ(tree.Delete(ItemOf(present ? it->second : -1), key), present);
      if (present) model.erase(it);
    } else if (!model.count(key)) {
      model[key] = step;
      tree.Add(ItemOf(step), key);
    }
    if (step % 100 == 0) CheckAvl(tree.GetHBRoot(), INT32_MIN, INT32_MAX);
  }
  CheckAvl(tree.GetHBRoot(), INT32_MIN, INT32_MAX);
  std::vector<int> walked;
  tree.Traverse(tree.GetRoot(), TTreeIterator([&](TGCustomTreeNode* N, Integer) {
                  walked.push_back(static_cast<TGHeightBalancedTreeNode*>(N)->GetPriority());
                }),
                TTraversalOrder::toInOrder, 0);
  std::vector<int> expected;
  for (const auto& kv : model) expected.push_back(kv.first);
  EXPECT_EQ(walked, expected);
  // Deleting with the right priority but another item, or another node, takes nothing.
  if (!model.empty()) {
    const auto& [key, id] = *model.begin();
    EXPECT_FALSE(tree.Delete(ItemOf(id + 100000), key));
    EXPECT_FALSE(tree.Delete(ItemOf(id), key, tree.GetHBRoot()->GetPriority() == key ? nullptr : tree.GetHBRoot()));
    EXPECT_TRUE(tree.Delete(ItemOf(id), key));
  }
}

TEST(GHeightBalancedTreeTest, CopyKeepsPrioritiesAndBalance) {
  TGHeightBalancedTree tree;
  for (int k : {4, 2, 6, 1}) tree.Add(ItemOf(k), k);
  TGHeightBalancedTree copy;
  copy.Assign(&tree);
  EXPECT_EQ(Shape(copy.GetHBRoot()), "4(2(1,-),6)");
  CheckAvl(copy.GetHBRoot(), INT32_MIN, INT32_MAX);
}


// A tree streams no property of its own: a stream that names one fails and leaves the tree as
// it was, and one without any reads and keeps the very nodes.
TEST(GTreeTest, TreeStreamsChangeNothing) {
  TSampleTree t;
  const TBytes written = streamtest::RootForm(&t.Tree);
  streamtest::ReadRoot(written, &t.Tree);
  TBytes named(written.begin(), written.end() - 2);
  named.insert(named.end(), {4, 'R', 'o', 'o', 't', 2, 7, 0, 0});
  EXPECT_THROW(streamtest::ReadRoot(named, &t.Tree), EReadError);
  EXPECT_EQ(t.Tree.GetRoot(), t.Root);
  EXPECT_EQ(Walk(t.Tree, TTraversalOrder::toPreOrder), "1 2 3 4 ");
}

// A chain of Depth nodes with items 1..Depth, each node the only child of the one before: an
// n-ary chain, or a binary one that leans left as keys sorted downwards make an unbalanced
// search tree.
TGCustomTreeNode* BuildChain(TGCustomTree& Tree, intptr_t Depth) {
  Tree.BeginUpdate();
  Tree.SetRoot(Tree.NewNode());
  TGCustomTreeNode* node = Tree.GetRoot();
  node->SetItem(ItemOf(1));
  for (intptr_t i = 2; i <= Depth; ++i) {
    auto* binary = dynamic_cast<TGBinaryTreeNode*>(node);
    node = binary ? binary->AddLeftChild() : node->NewChild();
    node->SetItem(ItemOf(i));
  }
  Tree.EndUpdate();
  return node;
}

// How many nodes a walk visits, and the first and last item, as "count first..last".
std::string WalkSummary(TGCustomTree& Tree, TTraversalOrder Order) {
  intptr_t count = 0, first = 0, last = 0;
  Tree.Traverse(Tree.GetRoot(), TTreeIterator([&](TGCustomTreeNode* N, Integer) {
                  if (count++ == 0) first = IdOf(N);
                  last = IdOf(N);
                }),
                Order, 0);
  return std::to_string(count) + " " + std::to_string(first) + ".." + std::to_string(last);
}

// The pre-order walk of a copy of Source.
template <class TTree>
std::string CopySummary(TGCustomTree& Source) {
  TTree copy;
  copy.Assign(&Source);
  return WalkSummary(copy, TTraversalOrder::toPreOrder);
}

// Every walk, search, copy and teardown of a degenerate tree far deeper than a small stack
// could follow; each row also frees its chain when its tree goes.
TEST(GTreeTest, DeepChainsWalkCopyAndFreeWithoutRecursion) {
  constexpr intptr_t kDepth = 200000;
  const std::string all = std::to_string(kDepth) + " ";
  struct TCase {
    const char* Name;
    bool Binary;
    std::function<std::string(TGCustomTree&, TGCustomTreeNode*)> Run;
    std::string Expected;
  };
  const std::vector<TCase> cases = {
      {"pre-order", false, [](TGCustomTree& t, TGCustomTreeNode*) { return WalkSummary(t, TTraversalOrder::toPreOrder); },
       all + "1..200000"},
      {"post-order", false, [](TGCustomTree& t, TGCustomTreeNode*) { return WalkSummary(t, TTraversalOrder::toPostOrder); },
       all + "200000..1"},
      {"in-order", false, [](TGCustomTree& t, TGCustomTreeNode*) { return WalkSummary(t, TTraversalOrder::toInOrder); },
       all + "200000..1"},
      {"binary in-order", true, [](TGCustomTree& t, TGCustomTreeNode*) { return WalkSummary(t, TTraversalOrder::toInOrder); },
       all + "200000..1"},
      {"binary post-order", true,
       [](TGCustomTree& t, TGCustomTreeNode*) { return WalkSummary(t, TTraversalOrder::toPostOrder); }, all + "200000..1"},
      {"find the deepest item", false,
       [](TGCustomTree& t, TGCustomTreeNode*) {
         return std::to_string(IdOf(t.FindItemNode(t.GetRoot(), ItemOf(kDepth), TTraversalOrder::toPostOrder)));
       },
       "200000"},
      {"parent of the deepest node", true,
       [](TGCustomTree&, TGCustomTreeNode* deepest) { return std::to_string(IdOf(deepest->GetParent())); }, "199999"},
      {"copy", false, [](TGCustomTree& t, TGCustomTreeNode*) { return CopySummary<TGTree>(t); }, all + "1..200000"},
      {"binary copy", true, [](TGCustomTree& t, TGCustomTreeNode*) { return CopySummary<TGBinaryTree>(t); },
       all + "1..200000"},
      {"delete below the root", false,
       [](TGCustomTree& t, TGCustomTreeNode*) {
         t.Delete(t.GetRoot()->GetChild(0));
         return WalkSummary(t, TTraversalOrder::toPreOrder);
       },
       "1 1..1"},
      {"binary clear", true,
       [](TGCustomTree& t, TGCustomTreeNode*) {
         t.Clear();
         return std::to_string(t.GetCount());
       },
       "0"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<TGCustomTree> tree;
    if (c.Binary) tree = std::make_unique<TGBinaryTree>();
    else tree = std::make_unique<TGTree>();
    std::string result;
    stacktest::RunOnSmallStack(256 * 1024, [&] {
      result = c.Run(*tree, BuildChain(*tree, kDepth));
      tree.reset();
    });
    EXPECT_EQ(result, c.Expected);
  }
}

// A height-balanced tree assembled by hand as one long left chain (priorities Depth down to 1,
// or all equal with accepted duplicates) is as deep as it is large: deleting and finding in it
// run in flat stack space.
TEST(GHeightBalancedTreeTest, HandBuiltChainsDeleteAndFindWithoutRecursion) {
  constexpr Integer kDepth = 200000;
  struct TCase {
    const char* Name;
    bool Equal;  // every priority 7 with accepted duplicates, else kDepth..1
    std::function<std::string(TGHeightBalancedTree&)> Run;
    std::string Expected;
  };
  const auto count = [](TGHeightBalancedTree& Tree) { return WalkSummary(Tree, TTraversalOrder::toInOrder); };
  const std::vector<TCase> cases = {
      {"delete the deepest", false,
       [&](TGHeightBalancedTree& t) {
         const bool deleted = t.Delete(ItemOf(1), 1);
         return std::to_string(deleted) + " " + count(t);
       },
       "1 199999 2..200000"},
      {"find the deepest duplicate", true,
       [](TGHeightBalancedTree& t) {
         TGHeightBalancedTreeNode* parent = nullptr;
         TGHeightBalancedTreeNode* found = t.FindNode(parent, 7, ItemOf(1));
         return std::to_string(IdOf(found)) + " " + std::to_string(IdOf(parent));
       },
       "1 2"},
      {"delete the deepest duplicate", true,
       [&](TGHeightBalancedTree& t) {
         const bool deleted = t.Delete(ItemOf(1), 7);
         return std::to_string(deleted) + " " + count(t);
       },
       "1 199999 2..200000"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto tree = std::make_unique<TGHeightBalancedTree>();
    if (c.Equal) tree->SetDuplicates(TDuplicates::dupAccept);
    std::string result;
    stacktest::RunOnSmallStack(256 * 1024, [&] {
      tree->BeginUpdate();
      TGHeightBalancedTreeNode* node = nullptr;
      for (Integer i = kDepth; i >= 1; --i) {
        std::unique_ptr<TGHeightBalancedTreeNode> next = tree->NewNode(c.Equal ? 7 : i);
        next->SetItem(ItemOf(i));
        if (!node) tree->SetRoot(std::move(next));
        else node->SetLeft(next.release());
        node = node ? node->GetHBLeft() : tree->GetHBRoot();
      }
      tree->EndUpdate();
      result = c.Run(*tree);
      tree.reset();
    });
    EXPECT_EQ(result, c.Expected);
  }
}

}  // namespace
}  // namespace kv
