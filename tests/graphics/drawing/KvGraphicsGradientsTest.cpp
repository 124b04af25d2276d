/*
 * Checks the gradient painters by counting the shapes they send to a recording canvas and
 * comparing box and colour of chosen ones with a blend worked out by hand. Linear gradients are
 * rows of filled bands, ellipse and rectangle gradients are shapes nested inwards, and diagonal
 * ones are a single GradientFill call over four coloured corners. The tests also give the canvas a
 * pen and brush of their own first, to see what a painter puts back. The last test renders to a
 * bitmap and reads real pixels.
 */
#include "graphics/drawing/KvGraphicsGradients.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "graphics/vcl/KvVclColors.h"
#include "graphics/vcl/KvVclGradients.h"
#include "platform/vcl/RecordingCanvas.h"
#include "tests/graphics/DrawingTestKit.h"

using namespace kv;
using namespace kv::gfx::vcl;
using kv::vcl::TCanvasCall;
using kv::vcl::TPenStyle;
using kv::vcl::TRecordingCanvas;

namespace {

// The first four arguments are left, top, right and bottom for the FillRect, Ellipse and Rectangle
// calls passed here. A GradientFill call starts with vertex channels instead, so it must not come
// through this function.
TRect BoxOf(const TCanvasCall& c) {
  return {static_cast<Integer>(c.Args[0]), static_cast<Integer>(c.Args[1]), static_cast<Integer>(c.Args[2]),
          static_cast<Integer>(c.Args[3])};
}

// Each channel of Color lies within one of the blend of A and B at fraction F.
void ExpectBlend(TColor Color, TColor A, TColor B, double F, const std::string& Where) {
  // The margin of one takes up the rounding of the channels. When A and B are the same colour the
  // fraction has no effect, and the check is against that plain colour.
  const TRGB c = ColorToRGB(Color), a = ColorToRGB(A), b = ColorToRGB(B);
  EXPECT_NEAR(c.R, a.R + (b.R - a.R) * F, 1.0) << Where;
  EXPECT_NEAR(c.G, a.G + (b.G - a.G) * F, 1.0) << Where;
  EXPECT_NEAR(c.B, a.B + (b.B - a.B) * F, 1.0) << Where;
}

constexpr TColor Red = kv::vcl::clRed, Blue = kv::vcl::clBlue, Lime = kv::vcl::clLime;

}  // namespace

TEST(KvGraphicsGradients, DoubleToByteRoundsHalvesToEvenAndClamps) {
  const struct {
    double X;
    uint8_t Byte;
  } cases[] = {{-1, 0}, {0.5, 0}, {1.5, 2}, {127.5, 128}, {254.5, 254}, {255.4, 255}, {300, 255},
               {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const auto& c : cases) EXPECT_EQ(DoubleToByte(c.X), c.Byte) << c.X;
}

TEST(KvGraphicsGradients, LineGradientBandsBlendTwoColoursAndStopAtTheFarEdge) {
  const TColor colors[] = {Red, Blue};
  for (const Integer band : {1, 4, 3}) {
    TRecordingCanvas c;
    c.GetBrush()->SetColor(kv::vcl::clYellow);
    // The number after the colours is the highest index in the array, not the count: 1 for two
    // colours.
    LineGradient(&c, {0, 0, 100, 20}, colors, 1, band, TGradientOrientation::diHorizontal, 1);
    const std::vector<TCanvasCall> fills = c.CallsNamed(u"FillRect");
    // This division rounds up, so a remainder gets a band of its own: for width 3 it is 102 / 3 =
    // 34, and the last band covers just 99 to 100.
    ASSERT_EQ(static_cast<Integer>(fills.size()), (100 + band - 1) / band) << band;
    for (size_t i = 0; i < fills.size(); ++i) {
      const Integer p = static_cast<Integer>(i) * band;
      EXPECT_EQ(BoxOf(fills[i]), (TRect{p, 0, std::min(p + band, 100), 20})) << band << " " << p;
      // A band has the colour that belongs to its near edge. The last band of width 4 starts at 96
      // and so shows 0.96 of the blend, not the pure end colour.
      ExpectBlend(fills[i].Brush.Color, Red, Blue, p / 100.0, "band at " + std::to_string(p));
    }
    EXPECT_EQ(c.GetBrush()->GetColor(), kv::vcl::clYellow);
  }
}

TEST(KvGraphicsGradients, ThreeColoursMoveToTheNextPairAndGoOnFromTheRunningColour) {
  const TColor colors[] = {Red, Lime, Blue};
  TRecordingCanvas c;
  // Three colours make two pairs, so the 100 rows split into stretches of 50, and row 49 is 49 /
  // 50 = 0.98 of the way to lime.
  LineGradient(&c, {0, 0, 20, 100}, colors, 2, 1, TGradientOrientation::diVertical, 1);
  const std::vector<TCanvasCall> fills = c.CallsNamed(u"FillRect");
  ASSERT_EQ(fills.size(), 100u);
  EXPECT_EQ(BoxOf(fills[49]), (TRect{0, 49, 20, 50}));
  ExpectBlend(fills[49].Brush.Color, Red, Lime, 0.98, "row 49");
  // Row 50 starts the lime-to-blue pair from where the running colour was (red 5, not 0).
  ExpectBlend(fills[50].Brush.Color, kv::vcl::RGB(5, 245, 5), kv::vcl::RGB(5, 245, 5), 0, "row 50");
  // Red is still 5 at the end, because lime and blue both have no red and the second pair leaves
  // that channel alone. Green and blue have reached 0 and 255 after 50 steps.
  ExpectBlend(fills[99].Brush.Color, kv::vcl::RGB(5, 0, 255), kv::vcl::RGB(5, 0, 255), 0, "row 99");
}

TEST(KvGraphicsGradients, LineGradientOfAReversedRectanglePaintsTheNormalisedOne) {
  const TColor colors[] = {Red, Blue};
  TRecordingCanvas a, b;
  LineGradient(&a, {0, 0, 50, 10}, colors, 1, 2, TGradientOrientation::diHorizontal, 1);
  LineGradient(&b, {50, 10, 0, 0}, colors, 1, 2, TGradientOrientation::diHorizontal, 1);
  EXPECT_EQ(a.Log(), b.Log());
  // A width of 50 in bands of 2 gives 25 calls. Without this count two empty logs would also pass
  // as equal.
  ASSERT_EQ(a.Calls().size(), 25u);
}

TEST(KvGraphicsGradients, OneColourPaintsOneSolidColourEverywhere) {
  const TColor colors[] = {Lime};
  TRecordingCanvas c;
  LineGradient(&c, {0, 0, 30, 30}, colors, 0, 1, TGradientOrientation::diHorizontal, 1);
  EllipseGradient(&c, {0, 0, 30, 30}, colors, 0, 1, 1);
  EllipseGradient(&c, {0, 0, 30, 30}, 0.5f, 0.5f, colors, 0, 1, 1);
  RectGradient(&c, {0, 0, 30, 30}, colors, 0, 2, 1);
  ASSERT_GT(c.Calls().size(), 60u);
  for (const TCanvasCall& call : c.Calls()) {
    // Rings are drawn with the pen and the other shapes are filled with the brush, so the visible
    // colour has to be read from a different tool.
    const TColor shown = call.Name == u"Rectangle" ? call.Pen.Color : call.Brush.Color;
    EXPECT_EQ(shown, Lime) << call.ToString();
  }
  // A vertex channel holds the colour byte in its upper half: 255 * 256 = 0xFF00.
  EXPECT_EQ(DiagonalGradientVertices({0, 0, 10, 10}, colors, 0, TGradientDirection::gdUpLeft)[1].Green, 0xFF00);
}

TEST(KvGraphicsGradients, EllipseGradientsFillWithoutOutlineAndRestoreThePen) {
  const TColor colors[] = {Red, Blue};
  TRecordingCanvas c;
  c.GetPen()->SetWidth(3);
  c.GetPen()->SetStyle(TPenStyle::psDot);
  c.GetBrush()->SetColor(kv::vcl::clAqua);
  EllipseGradient(&c, {0, 0, 200, 100}, colors, 1, 1, 1);
  const std::vector<TCanvasCall> ellipses = c.CallsNamed(u"Ellipse");
  // Each ellipse lies one pixel further in on all sides, so the shorter side sets the number: 100
  // div 2 = 50. The last box is still 102 wide and 2 high.
  ASSERT_EQ(ellipses.size(), 50u);
  EXPECT_EQ(BoxOf(ellipses[0]), (TRect{0, 0, 200, 100}));
  EXPECT_EQ(BoxOf(ellipses[49]), (TRect{49, 49, 151, 51}));
  for (const TCanvasCall& e : ellipses) EXPECT_EQ(e.Pen.Style, TPenStyle::psClear);
  // SegLen comes from the 200-pixel width: (200 div 1) div 2 = 100, so 49 steps go 49% of the way.
  ExpectBlend(ellipses[49].Brush.Color, Red, Blue, 0.49, "ellipse 49");
  EXPECT_EQ(c.GetPen()->GetWidth(), 3);
  EXPECT_EQ(c.GetPen()->GetStyle(), TPenStyle::psDot);
  EXPECT_EQ(c.GetBrush()->GetColor(), kv::vcl::clAqua);

  c.Clear();
  EllipseGradient(&c, {0, 0, 100, 100}, 0.25f, 0.5f, colors, 1, 10, 1);
  const std::vector<TCanvasCall> centred = c.CallsNamed(u"Ellipse");
  ASSERT_GE(centred.size(), 2u);
  // The box shrinks by the band width per step, towards the centre at (25, 50).
  EXPECT_EQ(BoxOf(centred[0]), (TRect{0, 0, 100, 100}));
  // Ten pixels come off each dimension, shared out by the position of the centre. A quarter of the
  // width loss is on the left (2.5, giving 2) and the rest on the right (100 - 7.5, giving 92),
  // while the height loses 5 at both ends.
  EXPECT_EQ(BoxOf(centred[1]), (TRect{2, 5, 92, 95}));
  EXPECT_EQ(c.GetPen()->GetStyle(), TPenStyle::psDot);
}

TEST(KvGraphicsGradients, RectGradientLeavesThePenWidthAndFillsTheCentre) {
  const TColor colors[] = {Red, Blue};
  TRecordingCanvas c;
  c.GetPen()->SetColor(kv::vcl::clGreen);
  c.GetBrush()->SetColor(kv::vcl::clAqua);
  RectGradient(&c, {0, 0, 40, 20}, colors, 1, 4, 1);
  const std::vector<TCanvasCall> rings = c.CallsNamed(u"Rectangle");
  // Rings start at insets 0, 4 and 8. A fourth at 12 would have its top below its bottom in a
  // height of 20.
  ASSERT_EQ(rings.size(), 3u);
  EXPECT_EQ(BoxOf(rings[2]), (TRect{8, 8, 32, 12}));
  EXPECT_EQ(rings[0].Pen.Width, 4);
  ASSERT_EQ(c.Calls().back().Name, u"FillRect");
  // The inside of the last ring is filled over the same box and in the same colour, which closes
  // the gap in the middle.
  EXPECT_EQ(BoxOf(c.Calls().back()), (TRect{8, 8, 32, 12}));
  EXPECT_EQ(c.Calls().back().Brush.Color, rings[2].Pen.Color);
  // The band width of 4 stays on the pen after the call, unlike the colours of pen and brush. Code
  // that draws next on this canvas has to set its own width.
  EXPECT_EQ(c.GetPen()->GetWidth(), 4);
  EXPECT_EQ(c.GetPen()->GetColor(), kv::vcl::clGreen);
  EXPECT_EQ(c.GetBrush()->GetColor(), kv::vcl::clAqua);

  c.Clear();
  // This rectangle has an area, but at one pixel wide it has no room for a ring, and the centre is
  // not filled either.
  RectGradient(&c, {0, 0, 1, 50}, colors, 1, 1, 1);
  EXPECT_TRUE(c.Calls().empty());
  EXPECT_EQ(c.GetBrush()->GetColor(), kv::vcl::clAqua);
}

// A valid rectangle whose right edge is 0 draws; one without area draws nothing (and the
// centred ellipse, which divides by the width and height, neither divides by zero nor hangs).
TEST(KvGraphicsGradients, AreaDecidesWhetherARectangleDrawsNotItsRightEdge) {
  const TColor colors[] = {Red, Blue};
  const TRect endsAtZero{-40, -40, 0, 0};
  // The canvas reaches round the rectangle: only what reaches the canvas is drawn.
  TRecordingCanvas c({-100, -100, 100, 100});
  EllipseGradient(&c, endsAtZero, colors, 1, 1, 1);
  EXPECT_FALSE(c.CallsNamed(u"Ellipse").empty());
  c.Clear();
  EllipseGradient(&c, endsAtZero, 0.5f, 0.5f, colors, 1, 1, 1);
  EXPECT_FALSE(c.CallsNamed(u"Ellipse").empty());
  c.Clear();
  RectGradient(&c, endsAtZero, colors, 1, 1, 1);
  EXPECT_FALSE(c.CallsNamed(u"Rectangle").empty());
  c.Clear();
  DirectionGradient(&c, endsAtZero, colors, 1, TGradientDirection::gdDownRight, 1, 1);
  EXPECT_EQ(c.CallsNamed(u"GradientFill").size(), 1u);

  for (const TRect& flat : {TRect{10, 10, 10, 50}, TRect{10, 10, 50, 10}}) {
    c.Clear();
    EllipseGradient(&c, flat, 0.5f, 0.5f, colors, 1, 1, 1);
    EllipseGradient(&c, flat, colors, 1, 1, 1);
    RectGradient(&c, flat, colors, 1, 1, 1);
    LineGradient(&c, flat, colors, 1, 1, TGradientOrientation::diHorizontal, 1);
    DirectionGradient(&c, flat, colors, 1, TGradientDirection::gdUpLeft, 1, 1);
    // The message after the check is evaluated only on failure, when the log has an entry. That is
    // why front() is not reached on an empty log.
    EXPECT_TRUE(c.Calls().empty()) << c.Log().front();
  }
  c.Clear();
  // A highest index of -1 describes an empty colour list, so a rectangle with an area still gives
  // no calls.
  LineGradient(&c, {0, 0, 10, 10}, colors, -1, 1, TGradientOrientation::diHorizontal, 1);
  EXPECT_TRUE(c.Calls().empty());
}

TEST(KvGraphicsGradients, DirectionGradientUpAndLeftReverseTheColours) {
  const TColor colors[] = {Red, Blue};
  TRecordingCanvas c;
  // Bands are laid from top to bottom for gdUp too; the colour list is turned round instead. The
  // top row is therefore pure blue, and the tenth is 0.9 of the way to red.
  DirectionGradient(&c, {0, 0, 10, 10}, colors, 1, TGradientDirection::gdUp, 1, 1);
  std::vector<TCanvasCall> fills = c.CallsNamed(u"FillRect");
  ASSERT_EQ(fills.size(), 10u);
  EXPECT_EQ(BoxOf(fills[0]), (TRect{0, 0, 10, 1}));
  EXPECT_EQ(fills[0].Brush.Color, Blue);
  ExpectBlend(fills[9].Brush.Color, Blue, Red, 0.9, "bottom row");
  c.Clear();
  DirectionGradient(&c, {0, 0, 10, 10}, colors, 1, TGradientDirection::gdRight, 1, 1);
  fills = c.CallsNamed(u"FillRect");
  EXPECT_EQ(BoxOf(fills[0]), (TRect{0, 0, 1, 10}));
  EXPECT_EQ(fills[0].Brush.Color, Red);
}

TEST(KvGraphicsGradients, DiagonalDirectionsColourTheirStartAndEndVertices) {
  const TColor colors[] = {Red, Blue};
  const struct {
    TGradientDirection Direction;
    // Vertices are numbered clockwise from the top left corner: 0 top left, 1 top right, 2 bottom
    // right, 3 bottom left. Start has the first colour, End is the opposite corner with the last
    // one, and the two Mid corners share the average.
    size_t Start, End, Mid1, Mid2;
  } cases[] = {{TGradientDirection::gdDownRight, 0, 2, 1, 3},
               {TGradientDirection::gdDownLeft, 1, 3, 0, 2},
               {TGradientDirection::gdUpRight, 3, 1, 0, 2},
               {TGradientDirection::gdUpLeft, 2, 0, 1, 3}};
  for (const auto& k : cases) {
    TRecordingCanvas c;
    DirectionGradient(&c, {1, 2, 11, 22}, colors, 1, k.Direction, 7, 1);
    // A band width of 7 is passed, yet a diagonal gradient is one call, since the blend is left to
    // GradientFill.
    ASSERT_EQ(c.Calls().size(), 1u);
    const TCanvasCall& g = c.Calls()[0];
    EXPECT_EQ(g.Points, (std::vector<TPoint>{{1, 2}, {11, 2}, {11, 22}, {1, 22}}));
    // The arguments hold red, green, blue and alpha for each of the four vertices, so vertex v
    // starts at 4 * v.
    auto channels = [&](size_t v) {
      return std::vector<Int64>(g.Args.begin() + static_cast<long>(4 * v), g.Args.begin() + static_cast<long>(4 * v + 4));
    };
    EXPECT_EQ(channels(k.Start), (std::vector<Int64>{0xFF00, 0, 0, 0}));
    EXPECT_EQ(channels(k.End), (std::vector<Int64>{0, 0, 0xFF00, 0}));
    // (255 + 0) div 2 = $7F of the colour bytes, then times 256.
    EXPECT_EQ(channels(k.Mid1), (std::vector<Int64>{0x7F00, 0, 0x7F00, 0}));
    EXPECT_EQ(channels(k.Mid2), channels(k.Mid1));
    // The six arguments at the end are vertex numbers of two triangles, 0-1-3 and 1-2-3, which
    // meet along the line from top right to bottom left.
    EXPECT_EQ(std::vector<Int64>(g.Args.end() - 6, g.Args.end()), (std::vector<Int64>{0, 1, 3, 1, 2, 3}));
  }
  // Each byte is averaged on its own: (1 + 2) div 2, (3 + 4) div 2, (200 + 101) div 2.
  const TColor odd[] = {static_cast<TColor>(0xC80301), static_cast<TColor>(0x650402)};
  // The odd bytes show up a carry between channels. Halving the sum of the whole colour values
  // would give 0x968381, with green 0x83 and red 0x81 instead of 3 and 1.
  const auto v = DiagonalGradientVertices({0, 0, 10, 10}, odd, 1, TGradientDirection::gdDownRight);
  for (size_t m : {1u, 3u}) {
    EXPECT_EQ(v[m].Red, 0x0100);
    EXPECT_EQ(v[m].Green, 0x0300);
    EXPECT_EQ(v[m].Blue, 0x9600);
    EXPECT_EQ(v[m].Alpha, 0);
  }
  EXPECT_EQ(v[0].Blue, 0xC800);
  EXPECT_EQ(v[2].Blue, 0x6500);
}

TEST(KvGraphicsGradients, RenderedBandsShowTheBlendAndNothingPastTheRectangle) {
  gfx::testkit::TRenderedBitmap b(120, 20);
  const TColor colors[] = {Red, Blue};
  LineGradient(b.Canvas(), {0, 0, 100, 20}, colors, 1, 4, TGradientOrientation::diHorizontal, 1);
  b.Render();
  // With bands of 4, x = 2 lies in the band from 0, x = 98 in the one from 96 and x = 50 in the
  // one from 48, hence the fractions 0, 0.96 and 0.48.
  ExpectBlend(b.At(2, 10), Red, Blue, 0.0, "left");
  ExpectBlend(b.At(98, 10), Red, Blue, 0.96, "right");
  ExpectBlend(b.At(50, 3), Red, Blue, 0.48, "middle");
  EXPECT_EQ(b.At(101, 10), kv::vcl::clWhite);
  EXPECT_EQ(b.At(110, 10), kv::vcl::clWhite);
}
