/*
 * Checks that a menu item owns its children in order and gives them up on removal, and that a
 * click reaches the handler only while the item is enabled.
 */
#include "platform/vcl/controls/Menus.h"

#include <gtest/gtest.h>

namespace kv::vcl {
namespace {

TEST(MenusTest, ChildrenAreOwnedAndOrdered) {
  TMenuItem root(u"File");
  TMenuItem* open = root.Add(std::make_unique<TMenuItem>(u"Open"));
  TMenuItem* line = root.Add(std::make_unique<TMenuItem>(u"-"));
  // Inserting at 0 shifts the later children, so Open moves from index 0 to 1.
  root.Insert(0, std::make_unique<TMenuItem>(u"New"));
  EXPECT_EQ(root.GetCount(), 3);
  EXPECT_EQ(root.GetItem(0)->GetCaption(), u"New");
  EXPECT_EQ(root.IndexOf(open), 1);
  EXPECT_EQ(open->GetParent(), &root);
  EXPECT_TRUE(line->IsLine());
  EXPECT_FALSE(open->IsLine());
  EXPECT_THROW(root.GetItem(3), EMenuError);
  EXPECT_THROW(root.Insert(5, std::make_unique<TMenuItem>()), EMenuError);
  // Ownership passes to taken, which keeps open pointing at a live item for the second, refused
  // Remove.
  std::unique_ptr<TMenuItem> taken = root.Remove(open);
  EXPECT_EQ(taken->GetParent(), nullptr);
  EXPECT_EQ(root.GetCount(), 2);
  EXPECT_THROW(root.Remove(open), EMenuError);
}

TEST(MenusTest, ClickRunsTheHandlerWhenEnabled) {
  TMenuItem item(u"Go");
  int clicks = 0;
  item.SetOnClick([&](TObject* Sender) {
    EXPECT_EQ(Sender, &item);
    ++clicks;
  });
  item.Click();
  item.SetEnabled(false);
  item.Click();
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace kv::vcl
