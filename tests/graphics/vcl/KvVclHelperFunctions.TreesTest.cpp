/*
 * Checks the menu and tree helpers: whether a submenu has anything to show, filling a menu from
 * captions, finding tree nodes by text or data, and building a class tree from name=parent lines.
 * The search tests share one small fixed tree and compare node pointers. The hierarchy tests turn
 * the finished tree into indented text, so that one string comparison covers nesting and order
 * together. Their expected trees hold IInterface, TObject and Exception even when no line names
 * them, and list siblings alphabetically.
 */
#include <gtest/gtest.h>

#include "graphics/vcl/KvVclHelperFunctions.h"
#include "platform/rtl/Objects.h"
#include "platform/rtl/SysUtils.h"
#include "tests/platform/SmallStackKit.h"

namespace kv::gfx::vcl {
namespace {

using kv::vcl::TMenuItem;
using kv::vcl::TTreeNode;
using kv::vcl::TTreeView;

TEST(MenuHelpersTest, SubmenuVisibility) {
  TMenuItem item;
  EXPECT_FALSE(IsSubmenuVisible(&item));  // no children
  item.Add(std::make_unique<TMenuItem>(u"-"));
  item.Add(std::make_unique<TMenuItem>(u"Hidden"))->SetVisible(false);
  EXPECT_FALSE(IsSubmenuVisible(&item));  // only a separator is visible
  // A hidden separator changes nothing: the answer turns true only once a visible item that is not
  // a separator exists.
  item.Add(std::make_unique<TMenuItem>(u"-"))->SetVisible(false);
  EXPECT_FALSE(IsSubmenuVisible(&item));
  item.Add(std::make_unique<TMenuItem>(u"Shown"));
  EXPECT_TRUE(IsSubmenuVisible(&item));
  EXPECT_FALSE(IsSubmenuVisible(nullptr));
}

TEST(MenuHelpersTest, CreateMenuItemChildrenAppendsWithOneHandler) {
  TStringList captions;
  captions.Add(u"A");
  captions.Add(u"B");
  TMenuItem item;
  item.Add(std::make_unique<TMenuItem>(u"Existing"));
  std::vector<TObject*> clicked;
  const TNotifyEvent onClick = [&](TObject* Sender) { clicked.push_back(Sender); };
  CreateMenuItemChildren(&item, &captions, onClick, true);
  ASSERT_EQ(item.GetCount(), 3);
  EXPECT_EQ(item.GetItem(0)->GetCaption(), u"Existing");
  // The number counts the captions from 0 and not the places in the menu: the item at index 1 is
  // "0 A", because one item was there before.
  EXPECT_EQ(item.GetItem(1)->GetCaption(), u"0 A");
  EXPECT_EQ(item.GetItem(2)->GetCaption(), u"1 B");
  // Clicking in reverse order shows that the handler receives the clicked item itself as Sender.
  item.GetItem(2)->Click();
  item.GetItem(1)->Click();
  EXPECT_EQ(clicked, (std::vector<TObject*>{item.GetItem(2), item.GetItem(1)}));
  EXPECT_EQ(item.GetItem(2)->GetOnClick(), item.GetItem(1)->GetOnClick());

  TMenuItem plain;
  CreateMenuItemChildren(&plain, &captions, onClick, false);
  EXPECT_EQ(plain.GetItem(0)->GetCaption(), u"A");
  CreateMenuItemChildren(nullptr, &captions, onClick, true);  // nothing happens
}

// Root
//   Alpha
//     xABy
//   Beta
// Other
//   Gamma
class TreeSearchTest : public testing::Test {
 protected:
  // FData1 hangs on both Alpha and Gamma, so a search of the whole tree has two matches to choose
  // from, while a search below Other has just one.
  TreeSearchTest() : FTree(nullptr) {
    auto& items = *FTree.GetItems();
    FRoot = items.Add(nullptr, u"Root");
    FAlpha = items.AddChildObject(FRoot, u"Alpha", &FData1);
    FXaby = items.AddChild(FAlpha, u"xABy");
    FBeta = items.AddChildObject(FRoot, u"Beta", &FData2);
    FOther = items.Add(nullptr, u"Other");
    FGamma = items.AddChildObject(FOther, u"Gamma", &FData1);
  }
  TTreeView FTree;
  TObject FData1, FData2;
  TTreeNode *FRoot, *FAlpha, *FXaby, *FBeta, *FOther, *FGamma;
};

TEST_F(TreeSearchTest, TextSearchesByMode) {
  using O = TCompareStringsOption;
  const struct {
    const char16_t* Text;
    bool CaseSensitive;
    O Option;
    // A null here means that no node may match.
    const char* Expected;
  } cases[] = {
      {u"ab", false, O::csoContains, "xABy"}, {u"ab", true, O::csoContains, nullptr},
      {u"AB", true, O::csoContains, "xABy"},  {u"be", false, O::csoStartsWith, "Beta"},
      {u"MMA", false, O::csoEndsWith, "Gamma"}, {u"mma", true, O::csoEndsWith, "Gamma"},
      {u"other", false, O::csoEquals, "Other"}, {u"other", true, O::csoEquals, nullptr},
      {u"t", false, O::csoContains, "Root"},  // the first in pre-order
  };
  for (const auto& c : cases) {
    const TTreeNode* n = FindTreeNode(&FTree, c.Text, c.CaseSensitive, c.Option);
    if (!c.Expected) {
      EXPECT_EQ(n, nullptr) << StringToUtf8(c.Text);
    } else {
      ASSERT_NE(n, nullptr) << StringToUtf8(c.Text);
      EXPECT_EQ(StringToUtf8(n->GetText()), c.Expected);
    }
  }
}

// In pre-order the nodes of Other follow directly after those of Root, so a search below a parent
// has to stop where that parent's subtree ends. Otherwise Gamma would turn up below Root, and Beta
// below Alpha.
TEST_F(TreeSearchTest, SearchBelowAParentCoversItsDescendantsOnly) {
  using O = TCompareStringsOption;
  EXPECT_EQ(FindTreeNode(&FTree, FRoot, u"xaby", false, O::csoEquals), FXaby);  // a grandchild
  EXPECT_EQ(FindTreeNode(&FTree, FRoot, u"Root", false, O::csoEquals), nullptr);  // not itself
  EXPECT_EQ(FindTreeNode(&FTree, FRoot, u"Gamma", false, O::csoEquals), nullptr);  // a later root's child
  EXPECT_EQ(FindTreeNode(&FTree, FBeta, u"Gamma", false, O::csoEquals), nullptr);  // no children
  EXPECT_EQ(FindTreeNode(&FTree, FXaby, u"a", false, O::csoContains), nullptr);
  EXPECT_EQ(FindTreeNode(&FTree, FAlpha, u"Beta", false, O::csoEquals), nullptr);  // a sibling
  // Without a parent the search covers the whole tree.
  EXPECT_EQ(FindTreeNode(&FTree, nullptr, u"Gamma", false, O::csoEquals), FGamma);
}

TEST_F(TreeSearchTest, DataSearchesByIdentity) {
  // Alpha and Gamma both carry this object; Alpha comes first in pre-order.
  EXPECT_EQ(FindTreeNode(&FTree, &FData1), FAlpha);
  EXPECT_EQ(FindTreeNode(&FTree, FOther, &FData1), FGamma);
  EXPECT_EQ(FindTreeNode(&FTree, FBeta, &FData2), nullptr);  // Beta itself is not searched
  EXPECT_EQ(FindTreeNode(&FTree, FRoot, &FData2), FBeta);
  TObject other;
  EXPECT_EQ(FindTreeNode(&FTree, &other), nullptr);
}

TEST_F(TreeSearchTest, FindTextIgnoresAsciiCase) {
  EXPECT_EQ(FindTextInTreeView(&FTree, u"XABY"), FXaby);
  // The whole text has to match, so a mere beginning of xABy finds nothing.
  EXPECT_EQ(FindTextInTreeView(&FTree, u"xAB"), nullptr);
}

// The tree as indented lines, in pre-order.
std::string Dump(const TTreeView& Tree) {
  std::string out;
  for (TTreeNode* n = Tree.GetItems()->GetFirstNode(); n; n = n->GetNext())
    out += std::string(static_cast<size_t>(n->GetLevel()) * 2, ' ') + StringToUtf8(n->GetText()) + "\n";
  return out;
}

std::unique_ptr<TStringList> Lines(std::initializer_list<const char16_t*> L) {
  auto list = std::make_unique<TStringList>();
  for (const char16_t* s : L) list->Add(s);
  return list;
}

TEST(CreateHierarchyTest, UnregisteredNamesHangBelowTheirParents) {
  TTreeView tree(nullptr);
  // TB is listed before its parent TA, so placing a name must first place the parent it needs,
  // whatever the order of the lines.
  const auto types = Lines({u"TB=TA", u"TA=TObject", u"TC=TB"});
  const auto parents = Lines({});
  CreateHierarchy(types.get(), &tree, parents.get());
  EXPECT_EQ(Dump(tree), "IInterface\nTObject\n  Exception\n  TA\n    TB\n      TC\n");
}

TEST(CreateHierarchyTest, ParentsComeFromTheParentListAndUnknownParentsBecomeRoots) {
  TTreeView tree(nullptr);
  // TLeaf has no parent on its own line, so the parent list supplies TMid and then TObject.
  // TNowhere has no entry anywhere and becomes a root. The second TLeaf line has no effect, as the
  // name is already placed.
  const auto types = Lines({u"TLeaf=", u"TOrphan=TNowhere", u"IMine=IInterface", u"TLeaf=TIgnored"});
  const auto parents = Lines({u"TLeaf=TMid", u"TMid=TObject"});
  CreateHierarchy(types.get(), &tree, parents.get());
  EXPECT_EQ(Dump(tree), "IInterface\n  IMine\nTNowhere\n  TOrphan\nTObject\n  Exception\n  TMid\n    TLeaf\n");
}

// These two classes exist only to be registered, so that a parent can come from the class itself
// and not from a list.
class TKvHierarchyBase : public TObject {
  KV_CLASS(TKvHierarchyBase, TObject)
};
class TKvHierarchyDerived : public TKvHierarchyBase {
  KV_CLASS(TKvHierarchyDerived, TKvHierarchyBase)
};

TEST(CreateHierarchyTest, RegisteredClassesFollowTheirClassParents) {
  // The derived class is registered before its base, and the base has no line of its own; it
  // enters the tree as the parent of the others. The lower-case name in the list still finds the
  // class, and the tree shows the class's own spelling.
  RegisterClass(TKvHierarchyDerived::StaticClass());
  RegisterClass(TKvHierarchyBase::StaticClass());
  TTreeView tree(nullptr);
  // The list's own parent for the derived class is ignored: the class knows its parent.
  const auto types = Lines({u"tkvhierarchyderived=TSomethingElse", u"TOther=TKvHierarchyBase"});
  CreateHierarchy(types.get(), &tree, nullptr);
  // Registration outlives the tree, so both classes are taken out again; otherwise later tests
  // would find them registered.
  UnRegisterClass(TKvHierarchyDerived::StaticClass());
  UnRegisterClass(TKvHierarchyBase::StaticClass());
  EXPECT_EQ(Dump(tree),
            "IInterface\nTObject\n  Exception\n  TKvHierarchyBase\n    TKvHierarchyDerived\n    TOther\n");
}

TEST(CreateHierarchyTest, CyclesEndWithTheirMembersAtTheRoot) {
  TTreeView tree(nullptr);
  // Following TA leads to TB, TC and back to TA, which is already waiting to be placed. TA
  // therefore becomes a root, TC goes below it and TB below TC. TSelf closes its cycle at once,
  // and TD simply hangs below TA.
  const auto types = Lines({u"TA=TB", u"TB=TC", u"TC=TA", u"TSelf=TSelf", u"TD=TA"});
  CreateHierarchy(types.get(), &tree, nullptr);
  EXPECT_EQ(Dump(tree), "IInterface\nTA\n  TC\n    TB\n  TD\nTObject\n  Exception\nTSelf\n");
  // A second run starts afresh.
  CreateHierarchy(types.get(), &tree, nullptr);
  // The same eight nodes as in the text above: the second run did not add to the first.
  EXPECT_EQ(tree.GetItems()->GetCount(), 8);
}

TEST(CreateHierarchyTest, CycleThroughTheParentList) {
  TTreeView tree(nullptr);
  // TX gets TY from the parent list, and TY leads back to TX, so the cycle is cut at the name that
  // started it: TX is the root and TY its child.
  const auto types = Lines({u"TX="});
  const auto parents = Lines({u"TX=TY", u"TY=TX"});
  CreateHierarchy(types.get(), &tree, parents.get());
  EXPECT_EQ(Dump(tree), "IInterface\nTObject\n  Exception\nTX\n  TY\n");
}

TEST(CreateHierarchyTest, UpdateIsBracketedOnce) {
  TTreeView tree(nullptr);
  int changes = 0;
  tree.GetItems()->SetOnChange([&](TObject*) { ++changes; });
  const auto types = Lines({u"TB=TA", u"TA=TObject"});
  CreateHierarchy(types.get(), &tree, nullptr);
  // Several nodes are added but one change is reported, and the count of 0 below shows that the
  // update was closed again.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(tree.GetItems()->GetUpdateCount(), 0);
}

// A chain of names, each the parent of the one before, listed deepest first: placing the
// first name places the whole chain. The names wait on the heap, so a chain far longer than a
// small stack could nest is placed; each row's chain comes from the type list or from the
// parent list.
TEST(CreateHierarchyTest, LongParentChainsOnASmallStack) {
  constexpr int kDepth = 1500;
  const auto name = [](int I) { return u"T" + IntToStr(I); };
  struct TCase {
    const char* Name;
    bool FromParentList;
  };
  for (const TCase c : {TCase{"type list", false}, TCase{"parent list", true}}) {
    SCOPED_TRACE(c.Name);
    TStringList chain;
    // Runs from T1500=T1499 down to T1=T0. T0 has no line of its own and ends up as a root at
    // level 0, which puts T1500 at level 1500.
    for (int i = kDepth; i > 0; --i) chain.Add(name(i) + u"=" + name(i - 1));
    TStringList first;
    first.Add(name(kDepth) + u"=");
    TTreeView tree(nullptr);
    // No node has level -1, so the check below fails if the body never sets it.
    Integer deepest = -1;
    stacktest::RunOnSmallStack(256 * 1024, [&] {
      // In the second case the type list holds only the deepest name, and every step up has to be
      // looked up in the parent list.
      CreateHierarchy(c.FromParentList ? &first : &chain, &tree, c.FromParentList ? &chain : nullptr);
      deepest = FindTextInTreeView(&tree, name(kDepth))->GetLevel();
    });
    EXPECT_EQ(deepest, kDepth);
    // T0 to T1500 make kDepth + 1 nodes, and the three built-in names bring that to kDepth + 4.
    EXPECT_EQ(tree.GetItems()->GetCount(), kDepth + 4);  // with TObject, Exception and IInterface
  }
}

}  // namespace
}  // namespace kv::gfx::vcl
