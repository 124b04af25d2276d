// The shared table of KvGraphicsVisibleStepsTable.h: the VCL build's evaluator and the test
// that runs every row against its build.
#include "graphics/drawing/KvGraphicsVisibleSteps.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <vector>

#include "graphics/drawing/KvGraphicsGradients.h"
#include "graphics/drawing/KvGraphicsProgress.h"
#include "graphics/drawing/KvGraphicsShapes.h"
#include "graphics/drawing/KvGraphicsSlices.h"
#include "graphics/drawing/KvGraphicsSplines.h"
#include "platform/vcl/RecordingCanvas.h"
#include "tests/graphics/DrawingTestKit.h"
#include "tests/graphics/KvGraphicsVisibleStepsTable.h"

namespace kv::gfx::tests {

namespace {

using namespace kv::gfx::vcl;

// VCL colours keep red in the low byte, so these are red, green and blue.
constexpr TColor Colors[] = {0x0000FF, 0x00FF00, 0xFF0000};

// The row's drawing on a 300 x 200 recording canvas and on bitmaps (see RunRow).
TVisibleStepsResult Run(const std::function<void(TCanvas*)>& Draw) {
  kv::vcl::TRecordingCanvas recording({0, 0, 300, 200});
  // The recording canvas serves for counting calls and points, the callback for comparing pixels.
  // Each callback draws again from the start on a bitmap of the requested size and returns its
  // top-left 300 by 200 pixels row by row, so W and H must be at least that large. Draw can
  // therefore run several times and must not change what it captured.
  return RunRow(recording, Draw, [&](Integer W, Integer H) {
    testkit::TRenderedBitmap b(W, H);
    Draw(b.Canvas());
    b.Render();
    std::vector<TColor> corner;
    for (Integer y = 0; y < 200; ++y)
      for (Integer x = 0; x < 300; ++x) corner.push_back(b.At(x, y));
    return corner;
  });
}

TVisibleStepsResult Bevel(TRect Rect, Integer Width, bool Rounded, Integer RadiusX, Integer RadiusY) {
  return Run([=](TCanvas* c) {
    // Frame3DExt shrinks the rectangle it is given, so every run works on a fresh copy.
    TRect r = Rect;
    Frame3DExt(c, r, 0x00FF00, 0xFF0000, Width, Rounded, RadiusX, RadiusY);
  });
}

}  // namespace

// The index is a row number of the shared table, so the case labels must stay in step with the
// order of its rows. Numbers without a case throw.
TVisibleStepsResult EvaluateVclStepsRow(std::size_t I) {
  // The sides are 2^32 - 1 long, which does not fit an Integer.
  constexpr TRect all{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
  switch (I) {
    case 0:
      return Run([](TCanvas* c) {
        LineGradient(c, {0, 0, 10000000, 200}, Colors, 2, 1, TGradientOrientation::diHorizontal, 1);
      });
    case 1:
      return Run([&](TCanvas* c) { LineGradient(c, all, Colors, 2, 1, TGradientOrientation::diVertical, 1); });
    case 2: return Run([&](TCanvas* c) { EllipseGradient(c, all, Colors, 2, 1, 1); });
    case 3:
      return Run([](TCanvas* c) {
        EllipseGradient(c, {-5000000, -5000000, 5000000, 5000000}, 0.3f, 0.6f, Colors, 2, 1, 1);
      });
    case 4: return Run([&](TCanvas* c) { RectGradient(c, all, Colors, 2, 1, 1); });
    // The height of 200 holds only 100 rings before top and bottom meet.
    case 5: return Bevel({0, 0, 300, 200}, INT_MAX, false, 0, 0);
    // Even the innermost of the 10,000,000 rings stays more than two billion pixels away from the
    // canvas.
    case 6: return Bevel(all, 10000000, false, 0, 0);
    // Negating INT_MIN does not fit an Integer.
    case 7: return Bevel({20, 20, 280, 180}, 5, true, 40, INT_MIN);
    case 8:
      return Run([](TCanvas* c) {
        std::vector<TPoint> points;
        // The points zigzag between x = 0 and 14,000,000. The largest y is 99 * 14,000,000 =
        // 1,386,000,000, so the product does not overflow. With a step of 1, one piece alone would
        // have about 14 million curve points.
        for (Integer i = 0; i < 200; ++i) points.push_back({i % 2 * 14000000, i / 2 * 14000000 % 2000000000});
        DrawBezierPolygon(c, points, true, false, false, 1, 1);
      });
    case 9:
      return Run([](TCanvas* c) {
        ProgressRect(c, {10, 10, 290, 190}, 3, 100, 0, 100, {0x0000FF, 0xFF0000}, false, INT_MAX, TKvShapeType::sRect,
                     TKvShapeOrientation::soUp, true, 2, 0, TProgressOrientation::poHorizontal,
                     TProgressDirection::pdForward, TProgressDisplayType::dtAllProgress);
      });
    case 10:
      return Run([](TCanvas* c) {
        // The circle is 10,000,000 wide, but its topmost point is (150,50), so a small part of the
        // ring crosses the canvas.
        ProgressCircle(c, {-4999850, 50, 5000150, 10000050}, 3, 100, 0, 100, {0x0000FF, 0xFF0000}, false, INT_MAX,
                       TKvShapeType::sCircle, TKvShapeOrientation::soUp, false, 0, -4, TProgressDirection::pdForward,
                       TProgressDisplayType::dtAllProgress);
      });
    case 21:
      return Run([](TCanvas* c) {
        ProgressPie(c, {10, 10, 290, 190}, 3, 100, 0, 100, {0x0000FF, 0xFF0000}, false, INT_MAX, 0,
                    TProgressDirection::pdForward, TProgressDisplayType::dtAllProgress);
      });
    case 22:
      return Run([](TCanvas* c) {
        ProgressPie(c, {-9999850, -4999950, 150, 5000050}, 3, 60, 0, 100, {0x0000FF, 0x00FF00, 0xFF0000}, true,
                    INT_MAX, -2, TProgressDirection::pdBackward, TProgressDisplayType::dtAllProgress);
      });
    case 23:
      // NaN compares unequal to everything, so a check for equal angles does not catch it.
      return Run([](TCanvas* c) { DrawPieSlice(c, {10, 10, 290, 190}, std::nan(""), 90, 0, 1.0f); });
    case 24:
      return Run([](TCanvas* c) {
        // An infinite angle and a NaN radius share one row, so its limits apply to both drawings
        // together.
        DrawDonutSlice(c, {10, 10, 290, 190}, 0, HUGE_VAL, 0, 0.5, 1, 1.0f);
        DrawDonutSlice(c, {10, 10, 290, 190}, 0, 90, 0, std::nan(""), 1, 1.0f);
      });
  }
  throw std::out_of_range("row");
}

namespace {

// Each row runs through the evaluator of its own build. The limits are upper bounds, so drawing
// less is fine as long as the compared pixels agree. EXPECT lets the remaining rows run after a
// failure, and the text in where tells which row failed.
TEST(KvGraphicsVisibleSteps, HugeDrawingsWorkOnlyForWhatReachesTheCanvas) {
  for (std::size_t i = 0; i < VisibleStepsRowCount; ++i) {
    const TVisibleStepsRow& row = VisibleStepsRows[i];
    const bool vcl = row.Build == TBuild::Vcl;
    const TVisibleStepsResult r = vcl ? EvaluateVclStepsRow(i) : EvaluateFmxStepsRow(i);
    const std::string where = std::string(vcl ? "VCL: " : "FMX: ") + row.Case;
    EXPECT_EQ(r.Error, "") << where;
    EXPECT_LE(r.Calls, row.MaxCalls) << where;
    EXPECT_LE(r.Points, row.MaxPoints) << where;
    EXPECT_TRUE(r.SameCorner) << where;
  }
}

}  // namespace
}  // namespace kv::gfx::tests
