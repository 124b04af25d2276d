/*
 * Checks adding and finding tree view items, and whether a submenu counts as visible. The tree
 * tests share a small sample tree in which two items have the same text, so a result shows which
 * one the search reached first. Searches run either through free functions or through helper
 * objects wrapped around a view or an item, and the helpers also accept a callback that is shown
 * one item at a time. Callbacks that delete items in mid-search are covered as well.
 */
#include "graphics/fmx/KvFmxHelperFunctions.h"

#include <gtest/gtest.h>

#include "graphics/fmx/KvFmxTreeViewHelper.h"

namespace kv::gfx::fmx {
namespace {

using kv::fmx::TMenuItem;

// A (with child B) and C at the top; D under C.
struct TSampleView {
  // Must come first, because the initialisers below add their items to it. The view owns those
  // items, so the other members are plain pointers.
  std::unique_ptr<TTreeView> FView = New<TTreeView>(nullptr);
  TObject FDataB, FDataD;
  TTreeViewItem* FA = AddChildTreeViewItem(FView.get(), nullptr, u"A");
  TTreeViewItem* FB = AddChildTreeViewItem(FView.get(), FA, u"abc", &FDataB);
  TTreeViewItem* FC = AddChildTreeViewItem(FView.get(), nullptr, u"abc", u"tag-c");
  TTreeViewItem* FD = AddChildTreeViewItem(FView.get(), FC, u"D", &FDataD);
};

class KvFmxHelperFunctionsTest : public ::testing::Test, protected TSampleView {};

TEST_F(KvFmxHelperFunctionsTest, AddingSetsOwnerParentAndTags) {
  EXPECT_EQ(FView->GetCount(), 2);
  EXPECT_EQ(FView->GetItem(0), FA);
  EXPECT_EQ(FA->GetItem(0), FB);
  EXPECT_EQ(FB->GetOwner(), FView.get());
  EXPECT_EQ(FB->GetTagObject(), &FDataB);
  EXPECT_EQ(FC->GetTagString(), u"tag-c");
}

TEST_F(KvFmxHelperFunctionsTest, SearchesArePreOrderAndStartBelowTheItem) {
  EXPECT_EQ(FindTreeViewItem(FView.get(), u"abc"), FB) << "B (under A) comes before C";
  // Without a compare function the text must match in letter case too.
  EXPECT_EQ(FindTreeViewItem(FView.get(), u"ABC"), nullptr);
  EXPECT_EQ(FindTreeViewItem(FView.get(), u"ABC", GetStrCompareFunction(false, TCompareStringsOption::csoEquals)), FB);
  EXPECT_EQ(FindTreeViewItem(FView.get(), &FDataD), FD);
  EXPECT_EQ(FindTreeViewChildItem(FC, u"abc"), nullptr) << "the item itself is not searched";
  EXPECT_EQ(FindTreeViewChildItem(FC, &FDataD), FD);
  EXPECT_EQ(FindTreeViewChildItem(FB, u"abc"), nullptr);
  EXPECT_EQ(FindTreeViewChildItem(FB, &FDataB), nullptr);
  // An item without children gives no result, whichever compare function is passed.
  EXPECT_EQ(FindTreeViewChildItem(FB, u"x", GetStrCompareFunction(true, TCompareStringsOption::csoContains)), nullptr);
}

TEST_F(KvFmxHelperFunctionsTest, HelpersAddAndSearchWithOneCompareCallPerVisitedItem) {
  TTreeViewHelper view(FView.get());
  TTreeViewItem* e = view.Add(u"E", u"tag-e");
  EXPECT_EQ(e->GetParent(), FView.get());
  EXPECT_EQ(view.ItemByTag(u"tag-e"), e);
  EXPECT_EQ(view.ItemByTag(u"TAG-E"), nullptr);
  EXPECT_EQ(view.ItemByTag(&FDataD), FD);

  std::vector<String> visited;
  TTreeViewItem* found = view.ItemBy([&](TTreeViewItem* i) {
    visited.push_back(i->GetText());
    return i->GetText() == u"D";
  });
  EXPECT_EQ(found, FD);
  // The search ends at the first match, so E, which was added after C, is never shown to the
  // callback.
  EXPECT_EQ(visited, (std::vector<String>{u"A", u"abc", u"abc", u"D"}));
  // An empty callback finds nothing instead of failing.
  EXPECT_EQ(view.ItemBy(nullptr), nullptr);

  TTreeViewItemHelper c(FC);
  TObject data;
  TTreeViewItem* f = c.AddObject(u"F", &data);
  // An item helper makes its item both owner and parent, whereas the items of the sample tree are
  // owned by the view.
  EXPECT_EQ(f->GetOwner(), FC);
  EXPECT_EQ(f->GetParent(), FC);
  EXPECT_EQ(c.ItemByTag(&data), f);
  // The callback accepts everything, yet nothing is found: FB has no children and is not offered
  // itself.
  EXPECT_EQ(TTreeViewItemHelper(FB).ItemBy([](TTreeViewItem*) { return true; }), nullptr);
}

// A Compare that frees the item it is shown, the item above it, or every item of the view:
// the search reads no freed item and stops with EInvalidOperation.
TEST(KvFmxTreeViewHelperTest, SearchCallbacksThatRemoveItems) {
  struct TCase {
    const char* Name;
    String At;  // the text of the item at which Compare acts
    std::function<void(TSampleView&, TTreeViewItem*)> Action;
    // The texts seen up to and including the item at which Compare acts; the search must show no
    // further item.
    std::vector<String> Visited;
  };
  const std::vector<TCase> cases = {
      {"frees the visited item", u"A", [](auto&, TTreeViewItem* I) { delete I; }, {u"A"}},
      {"frees the item above", u"abc", [](auto& T, TTreeViewItem*) { delete T.FA; }, {u"A", u"abc"}},
      {"frees every item of the view", u"abc", [](auto& T, TTreeViewItem*) { T.FView->DestroyComponents(); },
       {u"A", u"abc"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case needs its own tree, since the action destroys part or all of it.
    TSampleView fixture;
    std::vector<String> visited;
    try {
      TTreeViewHelper(fixture.FView.get()).ItemBy([&](TTreeViewItem* i) {
        // The text is copied before the action runs, because the action may free the item and it
        // must not be read after that.
        visited.push_back(i->GetText());
        if (i->GetText() == c.At) c.Action(fixture, i);
        // Never reports a match, so the search can end early only through the exception.
        return false;
      });
      ADD_FAILURE() << "the search went on";
    } catch (const EInvalidOperation& e) {
      EXPECT_EQ(e.Message(), u"Cannot continue the search: items were removed from the tree view during it");
    }
    EXPECT_EQ(visited, c.Visited);
  }
}

TEST(KvFmxMenuHelperTest, SubmenuVisibleWhenOneChildMenuItemIsVisible) {
  auto item = New<TMenuItem>(nullptr);
  EXPECT_FALSE(IsSubmenuVisible(item.get()));
  // A child that is not a menu item does not make the submenu visible, and neither does the hidden
  // menu item added next.
  auto other = New<kv::fmx::TFmxObject>(item.get());
  other->SetParent(item.get());
  auto hidden = New<TMenuItem>(item.get());
  hidden->SetParent(item.get());
  hidden->SetVisible(false);
  EXPECT_FALSE(IsSubmenuVisible(item.get()));
  auto shown = New<TMenuItem>(item.get());
  shown->SetParent(item.get());
  EXPECT_TRUE(IsSubmenuVisible(item.get()));
  EXPECT_FALSE(IsSubmenuVisible(nullptr));
}

}  // namespace
}  // namespace kv::gfx::fmx
