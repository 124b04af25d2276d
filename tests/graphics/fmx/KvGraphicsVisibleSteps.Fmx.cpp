// The FMX build's evaluator of the shared table (KvGraphicsVisibleStepsTable.h).
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <vector>

#include "graphics/drawing/KvGraphicsSplines.h"
#include "graphics/fmx/KvFmxGradients.h"
#include "graphics/fmx/KvFmxProgress.h"
#include "graphics/fmx/KvFmxShapes.h"
#include "graphics/fmx/KvFmxSlices.h"
#include "platform/fmx/Bitmap.h"
#include "platform/fmx/RecordingCanvas.h"
#include "tests/graphics/KvGraphicsVisibleStepsTable.h"

namespace kv::gfx::tests {

namespace {

using namespace kv::gfx::fmx;

constexpr TAlphaColor Colors[] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u};
constexpr Single Inf = std::numeric_limits<Single>::infinity();

// The row's drawing on a 300 x 200 recording canvas and on bitmaps (see RunRow).
TVisibleStepsResult Run(const std::function<void(TCanvas*)>& Draw) {
  // Draw can be run more than once, on this canvas and on bitmaps whose size the callback
  // receives, so it must not change what it captures.
  kv::fmx::TRecordingCanvas recording(300, 200);
  return RunRow(recording, Draw, [&](Integer W, Integer H) {
    kv::fmx::TBitmap b(W, H);
    // Opaque white gives pixels that the drawing leaves alone a known value.
    b.Clear(0xFFFFFFFFu);
    Draw(b.GetCanvas());
    std::vector<TAlphaColor> corner;
    // Whatever W and H are, only the top left 300 x 200 pixels are read, row by row. Pixel (5, 2)
    // lands at index 2 * 300 + 5 = 605, so results from bitmaps of different sizes line up.
    for (Integer y = 0; y < 200; ++y)
      for (Integer x = 0; x < 300; ++x) corner.push_back(b.GetPixel(x, y));
    return corner;
  });
}

TVisibleStepsResult Bevel(TRectF Rect, Single Width) {
  return Run([=](TCanvas* c) {
    // The captured rectangle is const inside the lambda, and a fresh copy gives each run the same
    // starting rectangle.
    TRectF r = Rect;
    Frame3DExt(c, r, 0xFF00FF00u, 0xFFFF0000u, Width, false, 0, 0);
  });
}

}  // namespace

// The case numbers are the row numbers of the shared table, so they must change together with it.
// Each row feeds one drawing routine extreme or unusual geometry through Run.
TVisibleStepsResult EvaluateFmxStepsRow(std::size_t I) {
  switch (I) {
    case 11:
      return Run([](TCanvas* c) {
        LineGradient(c, {0, 0, Inf, 200}, Colors, 2, 2, TGradientOrientation::diHorizontal, 1);
      });
    case 12: return Run([](TCanvas* c) { EllipseGradient(c, {0, 0, Inf, Inf}, Colors, 2, 2, 0.5f); });
    case 13:
      // The rectangle is 10,000,000 units wide and high, centred on the origin, so the canvas sees
      // only a tiny part of it.
      return Run([](TCanvas* c) { EllipseGradient(c, {-5e6f, -5e6f, 5e6f, 5e6f}, 0.3f, 0.6f, Colors, 2, 2, 1); });
    case 14: return Run([](TCanvas* c) { RectGradient(c, {-1e30f, -1e30f, 1e30f, 1e30f}, Colors, 2, 2, 1); });
    case 15: return Bevel({-1e30f, -1e30f, 1e30f, 1e30f}, 1e30f);
    case 16: return Bevel({-5e6f, -5e6f, 5e6f, 5e6f}, 1e30f);
    case 17: return Bevel({std::nanf(""), 0, 300, 200}, 1e30f);
    // Only the left edge is NaN; the other three match the canvas.
    case 18:
      return Run([](TCanvas* c) {
        TKvPoints points;
        // The points zigzag between two columns: i = 0, 1, 2, 3 give (0, 0), (1.4e7, 0), (0,
        // 1.4e7), (1.4e7, 1.4e7). The division i / 2 is done on integers, so two successive points
        // share a height.
        for (Integer i = 0; i < 200; ++i) points.push_back({i % 2 * 1.4e7f, i / 2 * 1.4e7f});
        DrawBezierPolygon(c, points, false, true, true, 1, 1);
      });
    case 19:
      return Run([](TCanvas* c) {
        ProgressRect(c, {-1e7f, 10, 1e7f, 190}, 3, 100, 0, 100, {0xFF0000FFu, 0xFFFF0000u}, false, INT_MAX,
                     TKvShapeType::sRect, TKvShapeOrientation::soUp, true, 2, 0, TProgressOrientation::poHorizontal,
                     TProgressDirection::pdBackward, TProgressDisplayType::dtCurrentProgress);
      });
    case 20:
      return Run([](TCanvas* c) {
        // The square is about 1e8 units wide with its middle near x = 150 and its top at y = 50,
        // so just the top of the circle reaches the canvas.
        ProgressCircle(c, {-49999850.f, 50, 50000150.f, 100000050.f}, 3, 100, 0, 100, {0xFF0000FFu, 0xFFFF0000u}, false,
                       INT_MAX, TKvShapeType::sCircle, TKvShapeOrientation::soUp, false, 0, -4,
                       TProgressDirection::pdForward, TProgressDisplayType::dtAllProgress);
      });
    case 25:
      return Run([](TCanvas* c) {
        ProgressPie(c, {10, 10, 290, 190}, 3, 100, 0, 100, {0xFF0000FFu, 0xFFFF0000u}, false, INT_MAX, 0,
                    TProgressDirection::pdForward, TProgressDisplayType::dtAllProgress);
      });
    case 26:
      return Run([](TCanvas* c) {
        // The right edge is at x = 150 and the vertical middle at y = 50, which leaves the
        // rightmost part of a 1e7 wide pie on the canvas.
        ProgressPie(c, {-9999850, -4999950, 150, 5000050}, 3, 60, 0, 100, {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u},
                    true, INT_MAX, -2, TProgressDirection::pdBackward, TProgressDisplayType::dtAllProgress);
      });
    case 27:
      return Run([](TCanvas* c) {
        ProgressCircle(c, {20, 20, 180, 120}, 3, 100, 0, 100, {0xFF0000FFu, 0xFFFF0000u}, false, INT_MAX,
                       TKvShapeType::sCircle, TKvShapeOrientation::soUp, false, 0, -6, TProgressDirection::pdForward,
                       TProgressDisplayType::dtAllProgress);
      });
    case 28:
      return Run([](TCanvas* c) {
        ProgressRect(c, {10, 10, 290, 190}, 3, 100, 0, 100, {0xFF0000FFu, 0xFFFF0000u}, false, INT_MAX,
                     TKvShapeType::sRect, TKvShapeOrientation::soUp, false, 0, 0, TProgressOrientation::poVertical,
                     TProgressDirection::pdBackward, TProgressDisplayType::dtAllProgress);
      });
    case 29:
      return Run([](TCanvas* c) {
        // Both calls belong to one row, so their output is judged together. The first passes a
        // NaN; the second passes 1e300, finite as a double but far beyond the range of a single.
        DrawPieSlice(c, {10, 10, 290, 190}, std::nan(""), 90, 0, 1.0f);
        DrawPieSlice(c, {10, 10, 290, 190}, 0, 1e300, 0, 1.0f);
      });
  }
  // A row without a case here ends in an exception, so it cannot pass for an empty drawing.
  throw std::out_of_range("row");
}

}  // namespace kv::gfx::tests
