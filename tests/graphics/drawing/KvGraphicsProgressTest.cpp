/*
 * Checks the progress painters, which turn a position within a range into a number of reached
 * segments and draw these as boxes round an ellipse, slices of a pie or pieces of a bar. The two
 * helpers behind them, one for the colour of a segment and one for the number reached, are tested
 * first, and later tests use the colour helper for their expected values. Drawing is compared as a
 * log of canvas calls, and one bar is rendered to pixels.
 */
#include "graphics/drawing/KvGraphicsProgress.h"

#include <gtest/gtest.h>

#include "platform/vcl/RecordingCanvas.h"
#include "tests/graphics/DrawingTestKit.h"

using namespace kv;
using namespace kv::gfx::vcl;
using kv::vcl::TCanvasCall;
using kv::vcl::TRecordingCanvas;
using Log = std::vector<std::string>;

namespace {
constexpr TColor Red = kv::vcl::clRed, Blue = kv::vcl::clBlue;
const TColors TwoColors{Red, Blue};

// Fixes a 100 by 100 ellipse, a range of 0 to 100 and four segments, so each 25 of Position
// reaches one more segment.
void Circle(TRecordingCanvas& C, Integer Position, TProgressDirection Direction,
            TProgressDisplayType Display = TProgressDisplayType::dtAllProgress, const TColors& Colors = TwoColors) {
  ProgressCircle(&C, {0, 0, 100, 100}, 0, Position, 0, 100, Colors, true, 4, TKvShapeType::sRect,
                 TKvShapeOrientation::soUp, false, 0, 0, Direction, Display);
}
}  // namespace

// The list is spread over Count items, each pair of neighbouring colours taking a stretch of d =
// Count / pairs. For item 4 of 10 and one pair, f = 5 and red is 255 * 5 / 10 = 127.5. For item 3
// with four colours, f / d = 0.67 / 3.33 = 0.2, so red falls to 204 (0xCC) and green rises to 51
// (0x33).
TEST(KvGraphicsProgress, IndexToColorSpreadsTheListAndNeverReadsPastIt) {
  const TColors blackRed{0x000000, 0x0000FF};
  const TColors three{0x000000, 0x0000FF, 0x00FF00, 0xFF0000};
  const TColors down{0xFFFFFF, 0x646464};
  const struct {
    Integer Index, Count;
    const TColors* Colors;
    TColor Expected;
  } cases[] = {
      {4, 10, &blackRed, 0x000080},  // 127.5 rounds to the even 128
      {9, 10, &blackRed, 0x0000FF},  // the last item of a stretch is the next colour
      {0, 10, &blackRed, 0x00001A},  // the first item is already one step on
      {10, 10, &blackRed, 0x0000FF},
      {1000, 10, &blackRed, 0x0000FF},
      {-5, 10, &blackRed, 0x000000},
      {10, 10, &down, 0x646464},     // past the last pair: the last colour, not an extrapolation
      {2, 10, &three, 0x0000E6},     // d = 3.33, pairs change every Round(d) = 3 items: f = 3 of 3.33
      {3, 10, &three, 0x0033CC},     // the second pair, f = 3 - 3.33 + 1
      {9, 10, &three, 0xFF0000},     // k = 3 would pass the last pair
      {8, 0, &blackRed, 0x0000FF},   // d = 0: no stretch to blend over
      {0, 0, &down, 0xFFFFFF},
      {3, -4, &blackRed, 0x0000FF},  // d < 0 takes Count
  };
  for (const auto& k : cases)
    EXPECT_EQ(IndexToColor(k.Index, k.Count, *k.Colors), k.Expected) << k.Index << " of " << k.Count;
  // An empty list gives 0, and a single colour is returned for any index, inside the range or not.
  EXPECT_EQ(IndexToColor(3, 10, {}), 0);
  for (const Integer i : {-1, 0, 5, 99}) EXPECT_EQ(IndexToColor(i, 10, {0x123456}), 0x123456);
}

// A segment counts once it is complete, so 99 of 100 reaches 9 of 10 and not 10. A range without
// length counts as finished. Minimum and maximum may be swapped: 30 in 100..0 has covered 70 of
// 100, which is 7 segments, and results stay between 0 and the segment count.
TEST(KvGraphicsProgress, ReachedSegments) {
  const struct {
    Integer Position, Min, Max, Segments, Reached;
  } cases[] = {{50, 0, 100, 10, 5}, {100, 0, 100, 10, 10}, {7, 5, 5, 10, 10}, {99, 0, 100, 10, 9},
               {-1, 0, 100, 10, 0}, {150, 0, 100, 10, 10}, {50, 0, 100, 0, 0},   {50, 0, 100, -3, 0},
               {30, 100, 0, 10, 7}, {-50, 100, 0, 10, 10}};
  for (const auto& k : cases)
    EXPECT_EQ(ProgressSegmentsReached(k.Position, k.Min, k.Max, k.Segments), k.Reached)
        << k.Position << " in " << k.Min << ".." << k.Max << " / " << k.Segments;
}

TEST(KvGraphicsProgress, CircleBoxesGoRoundTheEllipseInTheirColours) {
  TRecordingCanvas c;
  c.GetBrush()->SetColor(kv::vcl::clAqua);
  c.GetPen()->SetColor(kv::vcl::clGreen);
  Circle(c, 100, TProgressDirection::pdForward);
  // The boxes run anticlockwise: top, left, bottom, right. They are 79 wide, close to a quarter of
  // the circumference (314.2 / 4 = 78.5), and overlap as squares.
  EXPECT_EQ(c.Log(), (Log{"FillRect(10,0,89,79)", "FillRect(0,10,79,89)", "FillRect(10,21,89,100)",
                          "FillRect(21,10,100,89)"}));
  EXPECT_EQ(c.Calls()[0].Brush.Color, Red);
  EXPECT_EQ(c.Calls()[0].Pen.Color, Red);  // ColorOutline
  // The loop starts at 1 because the first box has the pure first colour. IndexToColor(0, 4) would
  // already be a quarter of the way to blue.
  for (Integer i = 1; i < 4; ++i) {
    EXPECT_EQ(c.Calls()[static_cast<size_t>(i)].Brush.Color, IndexToColor(i, 4, TwoColors)) << i;
    EXPECT_EQ(c.Calls()[static_cast<size_t>(i)].Pen.Color, IndexToColor(i, 4, TwoColors)) << i;
  }
  EXPECT_EQ(c.GetBrush()->GetColor(), kv::vcl::clAqua);
  EXPECT_EQ(c.GetPen()->GetColor(), kv::vcl::clGreen);

  c.Clear();
  Circle(c, 50, TProgressDirection::pdBackward);
  // Two segments are reached, and the backward direction goes from the bottom to the left, the
  // reverse of the order above.
  EXPECT_EQ(c.Log(), (Log{"FillRect(10,21,89,100)", "FillRect(0,10,79,89)"}));

  // Only the last reached segment, in the colour it has among all of them.
  c.Clear();
  Circle(c, 75, TProgressDirection::pdForward, TProgressDisplayType::dtCurrentProgress);
  ASSERT_EQ(c.Log(), (Log{"FillRect(10,21,89,100)"}));
  EXPECT_EQ(c.Calls()[0].Brush.Color, IndexToColor(2, 4, TwoColors));
}

TEST(KvGraphicsProgress, NothingToDrawLeavesTheCanvasAsItWas) {
  TRecordingCanvas c;
  c.GetBrush()->SetColor(kv::vcl::clAqua);
  // Each of these calls lacks something to draw: colours, a reached segment, or a positive segment
  // count (0 for pie and bar, -1 for the circle).
  Circle(c, 50, TProgressDirection::pdForward, TProgressDisplayType::dtAllProgress, {});
  Circle(c, -10, TProgressDirection::pdForward);
  ProgressPie(&c, {0, 0, 10, 10}, 0, 5, 0, 10, TwoColors, false, 0, 0, TProgressDirection::pdForward,
              TProgressDisplayType::dtAllProgress);
  ProgressRect(&c, {0, 0, 10, 10}, 0, 5, 0, 10, TwoColors, false, 0, TKvShapeType::sRect, TKvShapeOrientation::soUp,
               false, 0, 0, TProgressOrientation::poHorizontal, TProgressDirection::pdForward,
               TProgressDisplayType::dtAllProgress);
  ProgressCircle(&c, {0, 0, 10, 10}, 0, 5, 0, 10, TwoColors, false, -1, TKvShapeType::sRect,
                 TKvShapeOrientation::soUp, false, 0, 0, TProgressDirection::pdForward,
                 TProgressDisplayType::dtAllProgress);
  EXPECT_TRUE(c.Calls().empty());
  EXPECT_EQ(c.GetBrush()->GetColor(), kv::vcl::clAqua);
  // A position past the maximum draws the segments once, not a second lap.
  Circle(c, 250, TProgressDirection::pdForward);
  EXPECT_EQ(c.Calls().size(), 4u);
}

TEST(KvGraphicsProgress, PieSlicesLeaveTheSpacingAndSkipSlicesWithoutSweep) {
  TRecordingCanvas c;
  ProgressPie(&c, {0, 0, 100, 100}, 5, 50, 0, 100, TwoColors, false, 4, 10, TProgressDirection::pdForward,
              TProgressDisplayType::dtAllProgress);
  // Slices from 5 to 85 and from 95 to 175 degrees over the whole ellipse (the margin is not used).
  EXPECT_EQ(c.Log(), (Log{"Pie(0,0,100,100,100,46,54,0)", "Pie(0,0,100,100,46,0,0,46)"}));
  c.Clear();
  ProgressPie(&c, {0, 0, 100, 100}, 0, 25, 0, 100, TwoColors, false, 4, 0, TProgressDirection::pdBackward,
              TProgressDisplayType::dtAllProgress);
  EXPECT_EQ(c.Log(), (Log{"Pie(0,0,100,100,50,100,100,50)"}));  // 270 to 360
  // Four slices have 90 degrees each. A spacing of 90 leaves a sweep of zero and 120 a negative
  // one, and both are skipped.
  for (const Integer spacing : {90, 120}) {
    c.Clear();
    ProgressPie(&c, {0, 0, 100, 100}, 0, 100, 0, 100, TwoColors, false, 4, spacing, TProgressDirection::pdForward,
                TProgressDisplayType::dtAllProgress);
    EXPECT_TRUE(c.Calls().empty()) << spacing;
  }
}

// The length inside the margins is divided by the segment count, and the spacing is taken off each
// piece, the last one included. With margin 5 and spacing 2 on a width of 100, each piece gets 90
// / 3 = 30 and is drawn 28 wide, ending at 93. A margin of 5 also uses up the height of 10, and
// the flat boxes are still sent.
TEST(KvGraphicsProgress, BarBoxesBothDirectionsAndOrientations) {
  const struct {
    TProgressOrientation Orientation;
    TProgressDirection Direction;
    TRect Rect;
    Integer Margin, Spacing;
    Log Calls;
  } cases[] = {
      {TProgressOrientation::poHorizontal, TProgressDirection::pdForward, {0, 0, 90, 10}, 0, 0,
       {"FillRect(0,0,30,10)", "FillRect(30,0,60,10)", "FillRect(60,0,90,10)"}},
      {TProgressOrientation::poHorizontal, TProgressDirection::pdBackward, {0, 0, 90, 10}, 0, 0,
       {"FillRect(60,0,90,10)", "FillRect(30,0,60,10)", "FillRect(0,0,30,10)"}},
      {TProgressOrientation::poVertical, TProgressDirection::pdForward, {100, 200, 110, 290}, 0, 0,
       {"FillRect(100,200,110,230)", "FillRect(100,230,110,260)", "FillRect(100,260,110,290)"}},
      {TProgressOrientation::poVertical, TProgressDirection::pdBackward, {110, 290, 100, 200}, 2, 3,
       {"FillRect(102,262,108,288)", "FillRect(102,233,108,259)", "FillRect(102,205,108,230)"}},
      {TProgressOrientation::poHorizontal, TProgressDirection::pdForward, {0, 0, 100, 10}, 5, 2,
       {"FillRect(5,5,33,5)", "FillRect(35,5,63,5)", "FillRect(65,5,93,5)"}},
  };
  for (const auto& k : cases) {
    TRecordingCanvas c;
    ProgressRect(&c, k.Rect, k.Margin, 3, 0, 3, TwoColors, false, 3, TKvShapeType::sRect, TKvShapeOrientation::soUp,
                 false, 0, k.Spacing, k.Orientation, k.Direction, TProgressDisplayType::dtAllProgress);
    // In the backward vertical case the corners are swapped and the pieces are 86 / 3 = 28.67
    // long. Fractions are cut off rather than rounded: the second box starts at 233.67 and is
    // logged as 233.
    EXPECT_EQ(c.Log(), k.Calls);
  }
  // The position moves on past segments that are not drawn.
  TRecordingCanvas c;
  ProgressRect(&c, {0, 0, 90, 10}, 0, 2, 0, 3, TwoColors, false, 3, TKvShapeType::sRect, TKvShapeOrientation::soUp,
               false, 0, 0, TProgressOrientation::poHorizontal, TProgressDirection::pdForward,
               TProgressDisplayType::dtCurrentProgress);
  // Two of three segments are reached, and the second keeps its own place from 30 to 60 although
  // the first is not drawn.
  EXPECT_EQ(c.Log(), (Log{"FillRect(30,0,60,10)"}));
}

TEST(KvGraphicsProgress, RenderedBarShowsTheSegmentColours) {
  gfx::testkit::TRenderedBitmap b(100, 20);
  ProgressRect(b.Canvas(), {0, 0, 90, 20}, 0, 3, 0, 3, TwoColors, false, 3, TKvShapeType::sRect,
               TKvShapeOrientation::soUp, false, 0, 0, TProgressOrientation::poHorizontal,
               TProgressDirection::pdForward, TProgressDisplayType::dtAllProgress);
  b.Render();
  // Segments are 30 pixels wide, so x = 5, 45 and 85 fall in the first, second and third. The
  // first is compared with plain red, as the first segment does not take its colour from
  // IndexToColor.
  EXPECT_EQ(b.At(5, 10), Red);
  EXPECT_EQ(b.At(45, 10), IndexToColor(1, 3, TwoColors));
  EXPECT_EQ(b.At(85, 10), IndexToColor(2, 3, TwoColors));
  EXPECT_EQ(b.At(95, 10), kv::vcl::clWhite);
}
