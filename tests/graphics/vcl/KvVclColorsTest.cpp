/*
 * Checks colour conversions: splitting a colour into bytes and joining it again, blending two
 * colours, swapping between palette entries and colour quads, and translating colours to and from
 * text. System colours are the recurring special case, since the byte split leaves them as they
 * are while blending resolves them first.
 */
#include "graphics/vcl/KvVclColors.h"

#include <gtest/gtest.h>

#include "graphics/drawing/KvGraphicsColorNames.h"
#include "platform/rtl/Exceptions.h"

using namespace kv;
using namespace kv::gfx::vcl;

TEST(KvVclColors, BytesOfAColourAndBack) {
  // Red sits in the lowest byte, so 0x00332211 splits into red 0x11, green 0x22 and blue 0x33.
  const TColor c = 0x00332211;
  EXPECT_EQ(ColorToRGB(c), (TRGB{0x11, 0x22, 0x33}));
  EXPECT_EQ(RGBToColor(ColorToRGB(c)), c);
  EXPECT_EQ(sizeof(TRGB), 3u);
  // System colours are not resolved: their own bytes come back.
  EXPECT_EQ(ColorToRGB(kv::vcl::clBtnFace), (TRGB{15, 0, 0}));
}

TEST(KvVclColors, InterpolationResolvesSystemColoursAndRoundsHalvesToEven) {
  // Halfway from 0 to 255 is 127.5, which rounds to the even 128, or 0x80, in each channel.
  EXPECT_EQ(InterpolateColor(kv::vcl::clBlack, kv::vcl::clWhite, 0.5f), 0x00808080);
  EXPECT_EQ(InterpolateColor(kv::vcl::clRed, kv::vcl::clBlue, 0), kv::vcl::clRed);
  EXPECT_EQ(InterpolateColor(kv::vcl::clRed, kv::vcl::clBlue, 1), kv::vcl::clBlue);
  const TColor face = kv::vcl::ColorToRGB(kv::vcl::clBtnFace);
  EXPECT_EQ(InterpolateColor(kv::vcl::clBtnFace, kv::vcl::clBtnFace, 0.3f), face);
  EXPECT_EQ(InterpolateColor(kv::vcl::clBtnFace, kv::vcl::clBlack, 0), face);
}

TEST(KvVclColors, PaletteEntriesAndColourQuads) {
  const PALETTEENTRY e{1, 2, 3, 4};
  // A quad stores blue first, so the three colour bytes swap ends. The fourth byte is not carried
  // over in either direction: 4 and 9 both come back as 0.
  EXPECT_EQ(PaletteEntryToRGBQuad(e), (RGBQUAD{3, 2, 1, 0}));
  EXPECT_EQ(RGBQuadToPaletteEntry(RGBQUAD{3, 2, 1, 9}), (PALETTEENTRY{1, 2, 3, 0}));
  TPaletteEntries entries{};
  for (size_t i = 0; i < entries.size(); ++i)
    entries[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i / 2), 7};
  const TRGBQuads quads = PaletteEntriesToRGBQuads(entries);
  // Entry 200 was filled with red 200, green 255 - 200 = 55 and blue 200 / 2 = 100.
  EXPECT_EQ(quads[200], (RGBQUAD{100, 55, 200, 0}));
  const TPaletteEntries back = RGBQuadsToPaletteEntries(quads);
  EXPECT_EQ(back[200], (PALETTEENTRY{200, 55, 100, 0}));
}

TEST(KvGraphicsColorNames, IdentifiersAndHexadecimalText) {
  EXPECT_EQ(CanvasColorToString(kv::vcl::clRed), u"clRed");
  EXPECT_EQ(CanvasColorToString(kv::vcl::clBtnFace), u"clBtnFace");
  EXPECT_EQ(CanvasColorToString(0x00123456), u"$00123456");
  EXPECT_EQ(StringToCanvasColor(u"clblue"), kv::vcl::clBlue);
  EXPECT_EQ(StringToCanvasColor(u"$00123456"), 0x00123456);
  // Decimal 255 is 0x000000FF, a full lowest byte, which is pure red.
  EXPECT_EQ(StringToCanvasColor(u"255"), kv::vcl::clRed);
  EXPECT_THROW(StringToCanvasColor(u"no colour"), EConvertError);
  // A failed lookup must leave the caller's variable alone, so it starts with a value that would
  // show an overwrite.
  String ident = u"kept";
  EXPECT_FALSE(CanvasColorToIdent(0x00123456, ident));
  EXPECT_EQ(ident, u"kept");
  EXPECT_TRUE(CanvasColorToIdent(kv::vcl::clLime, ident));
  EXPECT_EQ(ident, u"clLime");
  Integer color = 7;
  EXPECT_FALSE(IdentToCanvasColor(u"clNothing", color));
  EXPECT_EQ(color, 7);
  EXPECT_TRUE(IdentToCanvasColor(u"clWhite", color));
  EXPECT_EQ(color, kv::vcl::clWhite);
}
