/*
 * Checks how brushes copy, report changes and decide that they have nothing to paint, and how
 * gradients mix colours. A brush holds a gradient and a bitmap of its own, so the tests change
 * those inner objects and watch the outer brush. Stroke brushes add line settings, which survive
 * the assignment of a plain brush.
 */
#include "platform/fmx/Brush.h"

#include <gtest/gtest.h>

#include "platform/fmx/Bitmap.h"

namespace kv::fmx {
namespace {

TEST(FmxBrush, AssignCopiesGradientAndBitmapDeeply) {
  TBrush source(TBrushKind::Gradient, TAlphaColors::Red);
  source.GetGradient()->AddPoint(TAlphaColors::Red, 0);
  source.GetGradient()->AddPoint(TAlphaColors::Blue, 1);
  source.GetGradient()->SetStyle(TGradientStyle::Radial);
  source.GetBitmap()->SetSize(4, 3);

  TBrush copy;
  int events = 0;
  copy.SetOnChanged([&](TObject*) { ++events; });
  copy.Assign(&source);
  // Kind, gradient stops, gradient style and bitmap all change, yet the listener hears of one
  // change for the whole Assign.
  EXPECT_EQ(events, 1);
  EXPECT_EQ(copy.GetKind(), TBrushKind::Gradient);
  EXPECT_EQ(copy.GetGradient()->GetPoints(), source.GetGradient()->GetPoints());
  EXPECT_EQ(copy.GetGradient()->GetStyle(), TGradientStyle::Radial);
  // Different pointers mean the copy has its own bitmap; were they equal, the later checks on
  // independence would mean nothing, so the test stops here.
  ASSERT_NE(copy.GetBitmap(), source.GetBitmap());
  EXPECT_EQ(copy.GetBitmap()->GetWidth(), 4);

  // Changing the source afterwards leaves the copy alone.
  source.GetGradient()->ClearPoints();
  source.GetBitmap()->SetSize(0, 0);
  EXPECT_EQ(copy.GetGradient()->GetCount(), 2);
  EXPECT_EQ(copy.GetBitmap()->GetHeight(), 3);

  // A change of the brush's own gradient is a change of the brush.
  copy.GetGradient()->AddPoint(TAlphaColors::White, 0.5f);
  EXPECT_EQ(events, 2);
}

TEST(FmxBrush, StrokeTakesOnlyTheBrushPartOfAPlainBrush) {
  TStrokeBrush stroke;
  stroke.SetThickness(4);
  stroke.SetDash(TStrokeDash::Dot);
  stroke.SetCap(TStrokeCap::Round);
  TBrush plain(TBrushKind::Solid, TAlphaColors::Lime);
  stroke.Assign(&plain);
  EXPECT_EQ(stroke.GetColor(), TAlphaColors::Lime);
  EXPECT_EQ(stroke.GetThickness(), 4);
  EXPECT_EQ(stroke.GetDash(), TStrokeDash::Dot);
  EXPECT_EQ(stroke.GetCap(), TStrokeCap::Round);

  // From another stroke brush, Assign takes the line settings as well as the colour.
  TStrokeBrush other;
  other.Assign(&stroke);
  EXPECT_EQ(other.GetThickness(), 4);
  EXPECT_EQ(other.GetDash(), TStrokeDash::Dot);
  EXPECT_EQ(other.GetColor(), TAlphaColors::Lime);
}

TEST(FmxBrush, PaintsNothing) {
  EXPECT_TRUE(TBrush(TBrushKind::None, TAlphaColors::Red).PaintsNothing());
  // The top byte is alpha: at 0x00 a solid colour is invisible, and at 0x01 it already counts as
  // painting.
  EXPECT_TRUE(TBrush(TBrushKind::Solid, 0x00FF0000u).PaintsNothing());
  EXPECT_FALSE(TBrush(TBrushKind::Solid, 0x01FF0000u).PaintsNothing());
  TBrush g(TBrushKind::Gradient);
  // A gradient without stops has no colour to paint; one stop is enough to change that.
  EXPECT_TRUE(g.PaintsNothing());
  g.GetGradient()->AddPoint(TAlphaColors::Red, 0);
  EXPECT_FALSE(g.PaintsNothing());
  // The kind alone is not enough: this brush's bitmap was never given a size.
  EXPECT_TRUE(TBrush(TBrushKind::Bitmap).PaintsNothing());
}

TEST(FmxGradient, InterpolatesAllFourChannels) {
  TGradient g;
  EXPECT_EQ(g.InterpolateColor(0.5f), TAlphaColors::Null);
  g.AddPoint(0x00000000u, 1);
  g.AddPoint(0xFFFF0080u, 0);  // stops are used in offset order
  // Offsets outside the stops take the colour of the nearest end, so -1 gives the stop at 0 and 2
  // gives the stop at 1.
  EXPECT_EQ(g.InterpolateColor(-1), 0xFFFF0080u);
  EXPECT_EQ(g.InterpolateColor(2), 0x00000000u);
  // Halfway, 0xFF becomes 127.5 and rounds to 0x80, and 0x80 becomes 0x40. Alpha is mixed like the
  // colour channels.
  EXPECT_EQ(g.InterpolateColor(0.5f), 0x80800040u);
}

}  // namespace
}  // namespace kv::fmx
