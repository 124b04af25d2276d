/*
 * Checks how text labels and rotated fonts are set up for the canvas. The label test draws one
 * text through a recording canvas and compares the logged rectangle and format flags, along with
 * the brush at the time of the call and afterwards. The font test needs no canvas: it reads the
 * font record built for an angle, then turns the same font in place and reads its properties back.
 */
#include "graphics/vcl/KvVclText.h"

#include <gtest/gtest.h>

#include "platform/vcl/RecordingCanvas.h"

using namespace kv;
using namespace kv::gfx::vcl;
using kv::vcl::DT_BOTTOM;
using kv::vcl::DT_CENTER;
using kv::vcl::DT_SINGLELINE;
using kv::vcl::DT_VCENTER;
using kv::vcl::DT_WORDBREAK;
using kv::vcl::TBrushStyle;
using kv::vcl::TRecordingCanvas;

TEST(KvVclText, LabelsAreAlignedWithAClearBrushThatComesBack) {
  const TRect r{0, 0, 80, 100};
  const struct {
    Cardinal Format;
    // The logged call holds the rectangle, then the flags as a number: 36 is DT_SINGLELINE (32)
    // plus DT_VCENTER (4), so the single-line flag was added. For the wrapped block of 32 pixels
    // the top becomes (100 - 32) / 2 = 34 when centred and 100 - 32 = 68 at the bottom.
    const char* Drawn;
  } cases[] = {
      // Without word breaks the platform centres or bottom-aligns single lines only.
      {DT_VCENTER, "DrawText(0,0,80,100,36,\"aaaa bbbb cccc\")"},
      {DT_BOTTOM | DT_CENTER, "DrawText(0,0,80,100,41,\"aaaa bbbb cccc\")"},
      // With them the wrapped block's height moves the top: two lines of 16 pixels.
      {DT_VCENTER | DT_WORDBREAK, "DrawText(0,34,80,100,20,\"aaaa bbbb cccc\")"},
      {DT_BOTTOM | DT_WORDBREAK, "DrawText(0,68,80,100,24,\"aaaa bbbb cccc\")"},
      // A single line asked for stays as it is; plain top alignment passes through.
      {DT_SINGLELINE | DT_VCENTER, "DrawText(0,0,80,100,36,\"aaaa bbbb cccc\")"},
      {DT_WORDBREAK, "DrawText(0,0,80,100,16,\"aaaa bbbb cccc\")"},
  };
  for (const auto& k : cases) {
    TRecordingCanvas c;
    DrawTextLabel(&c, u"aaaa bbbb cccc", k.Format, r);
    // Stops here if nothing was recorded, since the lines below index the first call.
    ASSERT_EQ(c.Calls().size(), 1u);
    EXPECT_EQ(c.Log()[0], k.Drawn) << k.Format;
    EXPECT_EQ(c.Calls()[0].Brush.Style, TBrushStyle::bsClear);
    EXPECT_EQ(c.GetBrush()->GetStyle(), TBrushStyle::bsSolid);
  }
}

TEST(KvVclText, RotatedFontRecordAndTheFontItGives) {
  kv::vcl::TFont f;
  f.SetName(u"Default");
  f.SetHeight(-15);
  f.SetStyle({kv::vcl::TFontStyle::fsBold, kv::vcl::TFontStyle::fsUnderline});
  f.SetPitch(kv::vcl::TFontPitch::fpVariable);
  const TLogFont lf = RotatedLogFont(&f, 45.25f);
  // The placeholder name "Default" is resolved to a real face name.
  EXPECT_EQ(lf.lfFaceName, kv::vcl::DefaultFontName());
  EXPECT_EQ(lf.lfHeight, -15);
  EXPECT_EQ(lf.lfWidth, 0);
  EXPECT_EQ(lf.lfEscapement, 452);  // 452.5 to even
  EXPECT_EQ(lf.lfOrientation, 452);
  EXPECT_EQ(lf.lfWeight, 700);
  EXPECT_EQ(lf.lfItalic, 0);
  EXPECT_EQ(lf.lfUnderline, 1);
  EXPECT_EQ(lf.lfStrikeOut, 0);
  EXPECT_EQ(lf.lfCharSet, f.GetCharset());
  EXPECT_EQ(lf.lfPitchAndFamily, 2);
  EXPECT_EQ(lf.lfOutPrecision + lf.lfClipPrecision + lf.lfQuality, 0);

  // Angles are stored in tenths of a degree, so 90 gives 900.
  RotateFont(&f, 90);
  EXPECT_EQ(f.GetName(), kv::vcl::DefaultFontName());
  EXPECT_EQ(f.GetOrientation(), 900);
  EXPECT_EQ(f.GetHeight(), -15);
  EXPECT_TRUE(f.GetStyle().Contains(kv::vcl::TFontStyle::fsBold));
  EXPECT_TRUE(f.GetStyle().Contains(kv::vcl::TFontStyle::fsUnderline));
  EXPECT_EQ(f.GetPitch(), kv::vcl::TFontPitch::fpVariable);

  kv::vcl::TFont fixed;
  fixed.SetName(u"DejaVu Sans Mono");
  fixed.SetPitch(kv::vcl::TFontPitch::fpFixed);
  fixed.SetStyle({kv::vcl::TFontStyle::fsItalic, kv::vcl::TFontStyle::fsStrikeOut});
  const TLogFont mono = RotatedLogFont(&fixed, -30);
  EXPECT_EQ(mono.lfEscapement, -300);
  EXPECT_EQ(mono.lfWeight, 400);
  // Both flags are 1, so the sum is 2.
  EXPECT_EQ(mono.lfItalic + mono.lfStrikeOut, 2);
  EXPECT_EQ(mono.lfPitchAndFamily, 1);
  EXPECT_EQ(mono.lfFaceName, u"DejaVu Sans Mono");
}
