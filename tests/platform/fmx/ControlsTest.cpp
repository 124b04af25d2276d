/*
 * Tests the two separate relations between controls: the owner, given at construction, frees its
 * objects, while the parent, set later, merely shows them. Further tests cover canvas lookup,
 * defaults of a rectangle, and how a tree view picks its items from among its children.
 */
#include "platform/fmx/Controls.h"

#include <gtest/gtest.h>

#include "platform/fmx/Menus.h"
#include "platform/fmx/Objects.h"
#include "platform/fmx/TreeView.h"

namespace kv::fmx {
namespace {

TEST(FmxControlsTest, ParentAndOwnerAreApartAndFreeingCleansBoth) {
  auto owner = New<TControl>(nullptr);
  auto form = New<TControl>(nullptr);
  // Released from the smart pointer because the owner frees the control when it is reset below.
  TControl* a = New<TControl>(owner.get()).release();
  TControl* b = New<TControl>(owner.get()).release();
  a->SetParent(form.get());
  b->SetParent(form.get());
  EXPECT_EQ(form->GetChildrenCount(), 2);
  a->BringToFront();
  // Children were a, b; moving a to the front puts it last, at index 1.
  EXPECT_EQ(form->GetChild(1), a);
  EXPECT_THROW(form->SetParent(a), EInvalidOperation) << "no cycles";
  EXPECT_THROW(form->GetChild(2), EListError);

  // The owner frees its objects: they leave the form they are shown on.
  owner.reset();
  EXPECT_EQ(form->GetChildrenCount(), 0);

  // Freeing a parent takes its children off it; they stay with their owner.
  auto other = New<TControl>(nullptr);
  auto child = New<TControl>(other.get());
  TControl* c = child.release();
  c->SetParent(form.get());
  // The control is still owned by other, so it outlives the form and can be asked for its parent.
  form.reset();
  EXPECT_EQ(c->GetParent(), nullptr);
}

TEST(FmxControlsTest, CanvasComesFromTheNearestControlThatHasOne) {
  auto form = New<TControl>(nullptr);
  auto text = New<TText>(form.get());
  text->SetParent(form.get());
  // Neither the text nor its parent has a canvas, so the search ends in null.
  EXPECT_EQ(text->GetCanvas(), nullptr);
  auto rect = New<TRectangle>(nullptr);
  EXPECT_TRUE(rect->GetVisible());
  EXPECT_TRUE(rect->GetHitTest());
  EXPECT_EQ(rect->GetFill()->GetColor(), TAlphaColors::White);
}

TEST(FmxControlsTest, TreeItemsAreTheTreeViewItemChildrenInOrder) {
  auto view = New<TTreeView>(nullptr);
  auto first = New<TTreeViewItem>(view.get());
  auto stranger = New<TMenuItem>(view.get());
  auto second = New<TTreeViewItem>(view.get());
  first->SetParent(view.get());
  stranger->SetParent(view.get());
  second->SetParent(view.get());
  // The menu item is a child too but is not counted, so second has item index 1 although it was
  // added third.
  EXPECT_EQ(view->GetCount(), 2);
  EXPECT_EQ(view->GetItem(1), second.get());
  EXPECT_THROW(view->GetItem(2), EListError);
  EXPECT_EQ(first->GetCount(), 0);
  // All three belong to view, so the smart pointers give them up and leave the freeing to it.
  second.release();
  stranger.release();
  first.release();
}

}  // namespace
}  // namespace kv::fmx
