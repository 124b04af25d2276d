/*
 * Tests a tree view's node list, which numbers all nodes in pre-order: each parent comes before
 * its children, and a whole subtree before the next sibling. Dump turns that order and the levels
 * into one string, which the tests compare after adding, deleting and sorting. The last test
 * counts change notices inside and outside update brackets.
 */
#include "platform/vcl/controls/TreeView.h"

#include <gtest/gtest.h>

namespace kv::vcl {
namespace {

// Writes one dot per level before each text, so "..a1x" is a grandchild of the top level, and
// checks on the way that each node's own index matches its place in the list.
std::string Dump(const TTreeNodes& Items) {
  std::string out;
  for (Integer i = 0; i < Items.GetCount(); ++i) {
    const TTreeNode* n = Items.GetItem(i);
    EXPECT_EQ(n->GetAbsoluteIndex(), i);
    out += std::string(static_cast<size_t>(n->GetLevel()), '.') + StringToUtf8(n->GetText()) + " ";
  }
  return out;
}

TEST(TreeViewTest, NodesInPreOrder) {
  TTreeView tree(nullptr);
  auto& items = *tree.GetItems();
  TTreeNode* a = items.Add(nullptr, u"a");
  TTreeNode* b = items.Add(a, u"b");  // a sibling of a
  TTreeNode* a1 = items.AddChild(a, u"a1");
  TTreeNode* a2 = items.AddChild(a, u"a2");
  items.AddChild(a1, u"a1x");
  items.Insert(a2, u"a15");
  items.AddChild(b, u"b1");
  EXPECT_EQ(Dump(items), "a .a1 ..a1x .a15 .a2 b .b1 ");
  EXPECT_EQ(a2->GetNext(), b);
  EXPECT_EQ(a1->GetNextSibling()->GetText(), u"a15");
  EXPECT_EQ(a2->GetPrevSibling()->GetText(), u"a15");
  EXPECT_EQ(b->GetLastChild()->GetNext(), nullptr);
  EXPECT_TRUE(a1->GetFirstChild()->HasAsParent(a));
  // Seven nodes exist and a has three children, so 8 and 3 both lie past the end.
  EXPECT_THROW(items.GetItem(8), ETreeViewError);
  EXPECT_THROW(a->GetItem(3), ETreeViewError);
  // The selected node a1x lies below a1 and is deleted with it, so the selection must be cleared
  // too.
  tree.SetSelected(a1->GetFirstChild());
  items.Delete(a1);
  EXPECT_EQ(tree.GetSelected(), nullptr);
  EXPECT_EQ(Dump(items), "a .a15 .a2 b .b1 ");
  TTreeView other(nullptr);
  EXPECT_THROW(other.GetItems()->AddChild(a, u"x"), ETreeViewError);
  // Seen as persistent objects, a node names the view's nodes as its owner, and they the view.
  EXPECT_EQ(static_cast<TPersistent*>(a)->GetOwner(), &items);
  EXPECT_EQ(static_cast<TPersistent*>(&items)->GetOwner(), &tree);
}

TEST(TreeViewTest, AlphaSortIgnoresCaseRecursesAndKeepsEqualTextsInOrder) {
  TTreeView tree(nullptr);
  auto& items = *tree.GetItems();
  TObject first, second;
  TTreeNode* z = items.Add(nullptr, u"zeta");
  items.AddChild(z, u"b");
  items.AddChild(z, u"A");
  items.AddObject(nullptr, u"Beta", &first);
  items.AddObject(nullptr, u"beta", &second);
  items.Add(nullptr, u"alpha");
  // Passing false sorts the top level alone, leaving b before A under zeta. Beta and beta compare
  // equal, and the data pointer shows that the one added first stays first.
  tree.AlphaSort(false);
  EXPECT_EQ(Dump(items), "alpha Beta beta zeta .b .A ");
  EXPECT_EQ(items.GetItem(1)->GetData(), &first);
  tree.AlphaSort();
  EXPECT_EQ(Dump(items), "alpha Beta beta zeta .A .b ");
}

TEST(TreeViewTest, ChangesInsideABracketAreAnnouncedOnce) {
  TTreeView tree(nullptr);
  auto& items = *tree.GetItems();
  int changes = 0;
  items.SetOnChange([&](TObject*) { ++changes; });
  items.Add(nullptr, u"x");
  EXPECT_EQ(changes, 1);
  items.BeginUpdate();
  items.BeginUpdate();
  items.Add(nullptr, u"y");
  items.GetItem(0)->SetText(u"z");
  // This only brings the bracket count from 2 to 1; the outer EndUpdate reaches 0 and sends one
  // notice for both changes.
  items.EndUpdate();
  EXPECT_EQ(changes, 1);
  items.EndUpdate();
  EXPECT_EQ(changes, 2);
  items.EndUpdate();  // unpaired: stays at 0
  EXPECT_EQ(items.GetUpdateCount(), 0);
  items.BeginUpdate();
  items.EndUpdate();  // nothing changed
  EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace kv::vcl
