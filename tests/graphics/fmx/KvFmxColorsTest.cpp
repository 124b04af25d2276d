/*
 * Checks the conversions between alpha colours, their names and their number forms. Text is tried
 * as a name with or without the prefix and as a hexadecimal or decimal number; what fits none of
 * these raises an error.
 */
#include "graphics/fmx/KvFmxColors.h"

#include <gtest/gtest.h>

#include "graphics/model/KvGraphicsTypes.h"
#include "platform/rtl/Exceptions.h"

using namespace kv;
using namespace kv::gfx::fmx;

namespace {

TEST(KvFmxColors, NamesAndNumbers) {
  EXPECT_EQ(CanvasColorToString(0xFFFF0000u), u"Red");
  // The same red with alpha 80 no longer matches a named colour, so it is written as hex digits.
  EXPECT_EQ(CanvasColorToString(0x80FF0000u), u"#80FF0000");
  EXPECT_EQ(StringToCanvasColor(u"red"), 0xFFFF0000u);
  EXPECT_EQ(StringToCanvasColor(u"claBlue"), 0xFF0000FFu);
  EXPECT_EQ(StringToCanvasColor(u"#80FF0000"), 0x80FF0000u);
  EXPECT_EQ(StringToCanvasColor(u"$FF00FF00"), 0xFF00FF00u);
  EXPECT_EQ(StringToCanvasColor(u"16"), 16u);
  EXPECT_THROW(StringToCanvasColor(u"NoSuchColour"), EConvertError);
  // Nine hex digits do not fit into 32 bits.
  EXPECT_THROW(StringToCanvasColor(u"#1FFFFFFFF"), EConvertError);
  String ident;
  EXPECT_TRUE(CanvasColorToIdent(static_cast<Integer>(0xFF000000u), ident));
  EXPECT_EQ(ident, u"claBlack");
  EXPECT_FALSE(CanvasColorToIdent(0x12345678, ident));
  Integer c = 0;
  // Letter case is ignored, but the prefix must be the alpha colour one: clWhite fails below.
  EXPECT_TRUE(IdentToCanvasColor(u"CLAWHITE", c));
  EXPECT_EQ(static_cast<TAlphaColor>(c), 0xFFFFFFFFu);
  EXPECT_FALSE(IdentToCanvasColor(u"clWhite", c));
  // The exported colour lists hold opaque alpha colours.
  EXPECT_EQ(DefaultColorList[0], 0xFFFF0000u);
}

}  // namespace
