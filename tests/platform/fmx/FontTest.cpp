/*
 * Counts change events to verify that a font reports real changes of family, size and style, and
 * reports them once. The helper struct ties a font to a counter, and the tests compare the counter
 * after each group of setters or an Assign.
 */
#include "platform/fmx/Font.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/rtl/Exceptions.h"

namespace kv::fmx {
namespace {

struct FontEvents {
  TFont Font;
  int Count = 0;
  FontEvents() {
    // The handler captures this, so the struct must stay where it was built; a copy's handler
    // would still count in the original.
    Font.SetOnChanged([this](TObject* Sender) {
      EXPECT_EQ(Sender, &Font);
      ++Count;
    });
  }
};

TEST(FmxFont, OneEventPerAttributeChange) {
  FontEvents f;
  f.Font.SetFamily(u"Serif");
  EXPECT_EQ(f.Count, 1);
  f.Font.SetSize(10.5f);
  EXPECT_EQ(f.Count, 2);
  f.Font.SetStyle({TFontStyle::fsBold, TFontStyle::fsItalic});
  EXPECT_EQ(f.Count, 3);
  // Storing the value already held is no change.
  f.Font.SetFamily(u"Serif");
  f.Font.SetSize(10.5f);
  // Style is a set, so listing the same members in another order is no change.
  f.Font.SetStyle({TFontStyle::fsItalic, TFontStyle::fsBold});
  EXPECT_EQ(f.Count, 3);
  EXPECT_EQ(f.Font.GetFamily(), u"Serif");
  EXPECT_EQ(f.Font.GetSize(), 10.5f);
}

TEST(FmxFont, NaNSizeAlwaysCountsAsAChange) {
  FontEvents f;
  // NaN is unequal even to itself, so comparing with the stored size can never find them the same.
  f.Font.SetSize(std::nanf(""));
  f.Font.SetSize(std::nanf(""));
  EXPECT_EQ(f.Count, 2);
}

TEST(FmxFont, AssignCopiesEverythingWithOneEvent) {
  TFont source;
  source.SetFamily(u"Mono");
  source.SetSize(20);
  source.SetStyle({TFontStyle::fsUnderline});
  FontEvents f;
  f.Font.Assign(&source);
  // Three attributes were replaced, but the handler ran once.
  EXPECT_EQ(f.Count, 1);
  EXPECT_TRUE(f.Font.Equals(source));
  EXPECT_THROW(f.Font.Assign(nullptr), EConvertError);
}

TEST(FmxFont, Defaults) {
  TFont f;
  EXPECT_EQ(f.GetFamily(), DefaultFontFamily());
  EXPECT_EQ(f.GetSize(), DefaultFontSize);
  EXPECT_TRUE(f.GetStyle().Empty());
}

}  // namespace
}  // namespace kv::fmx
