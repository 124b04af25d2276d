// Compiled in the FMX flavour: the shared graphics source, built a second time into the
// namespace kv::gfx::fmx, next to the VCL build in the same process.
#include <gtest/gtest.h>

#include <type_traits>

#include "graphics/model/KvGraphicsGeometry.h"
#include "graphics/model/KvGraphicsMatrix.h"
#include "graphics/model/KvGraphicsRects.h"
#include "tests/graphics/GeometryPrinters.h"

using namespace kv;
using namespace kv::gfx::fmx;

namespace {

// Stops the build if the shared source was compiled with other canvas types; the fractions
// expected below need floating-point coordinates.
static_assert(std::is_same_v<TCanvasRect, TRectF>);
static_assert(std::is_same_v<TCanvasCoord, Single>);

TEST(KvFmxFlavour, CanvasConversionsKeepFractions) {
  EXPECT_EQ(CanvasRect(0.5f, 1.5f, 2.5f, 3.5f), (TRectF{0.5f, 1.5f, 2.5f, 3.5f}));
  EXPECT_EQ(CanvasRect(TRect{1, 2, 3, 4}), (TRectF{1, 2, 3, 4}));
  // Nothing is cut to whole numbers here: 7 / 2 stays 3.5, and rounding leaves 2.5 unchanged.
  EXPECT_DOUBLE_EQ(CanvasDiv(7, 2), 3.5);
  EXPECT_DOUBLE_EQ(CanvasRound(2.5), 2.5);
  EXPECT_FLOAT_EQ(CanvasMax({1.0f, 0.25f}), 1.0f);
  EXPECT_EQ(CanvasCenterPoint(TRectF{0, 0, 5, 5}), (TPointF{2.5f, 2.5f}));
  EXPECT_EQ(KvPointToCanvasPoint({0.5f, 1.5f}), (TPointF{0.5f, 1.5f}));
  EXPECT_EQ(KvPointsToPoints(TKvPoints{{0.5f, 1.5f}}), (TCanvasPoints{{0.5f, 1.5f}}));
}

TEST(KvFmxFlavour, ColoursAreOpaqueAlphaColours) {
  // The top byte is the alpha value, and FF there means opaque.
  EXPECT_EQ(DefaultColorList[0], 0xFFFF0000u);
  EXPECT_EQ(PastelsColorList[0], 0xFFADD8E6u);
  EXPECT_EQ(BWColorList[1], 0xFFFFFFFFu);
}

TEST(KvFmxFlavour, SharedRoutinesBehaveAsInTheVclBuild) {
  TRect r{0, 0, 200, 100};
  // The width decides: 200 / 100 = 2. The result is 100 by 50, centred in the height with (100 -
  // 50) / 2 = 25 above it.
  EXPECT_FLOAT_EQ(FitRect(r, TRect{0, 0, 100, 100}, false), 2.0f);
  EXPECT_EQ(r, (TRect{0, 25, 100, 75}));
  // The odd size loses a unit: 3 by 3 about (5, 5) spans 4 to 6.
  EXPECT_EQ(CenterRect(5, 5, 3, 3), (TRect{4, 4, 6, 6}));
  TMatrix t = CreateTranslateKvMatrix(5, 7);
  InvertKvMatrix(t);
  EXPECT_EQ(t, CreateTranslateKvMatrix(-5, -7));
  TKvObjectKvRect rect;
  rect.SetBoundsRect({10, 10, 20, 20});
  // Scale adds to the size instead of multiplying it: 3 moves the left and right sides out by 1.5
  // each, 4 the top and bottom by 2.
  rect.Scale(3, 4);
  EXPECT_EQ(rect.GetBoundsRect(), (TRectF{8.5f, 8, 21.5f, 22}));
}

}  // namespace
