// The shared table of KvGraphicsFlavourTable.h: the VCL build's evaluator and the test that
// runs every row against both builds.
#include <gtest/gtest.h>

#include <stdexcept>

#include "graphics/KvGraphics.h"
#include "graphics/model/KvGraphicsPathData.h"
#include "tests/graphics/KvGraphicsFlavourTable.h"

namespace kv::gfx::tests {

// The case numbers are indices into FlavourRows, so the order here must match the table, and a new
// row needs a case in both evaluators.
double EvaluateVclRow(std::size_t I) {
  using namespace kv::gfx::vcl;
  switch (I) {
    case 0: return static_cast<double>(CanvasDiv(7, 2));
    case 1: return static_cast<double>(CanvasDiv(-7, 2));
    case 2: return static_cast<double>(CanvasRound(2.5));
    case 3: return static_cast<double>(CanvasTrunc(-2.7));
    case 4: return CanvasCenterPoint(TRect{0, 0, 5, 5}).X;
    case 5: return CanvasRect(0.5, 1.5, 2.5, 3.5).Left;
    case 6: return KvPointsToPoints(TKvPoints{{0.5f, 1.5f}})[0].Y;
    // Going through uint32_t first keeps a colour with its top bit set from turning into a
    // negative double.
    case 7: return static_cast<double>(static_cast<uint32_t>(DefaultColorList[0]));
    case 8: {
      TKvPathData p;
      p.SetPathString(u"M0 0 L10.5 5");
      const TRectF b = p.GetBounds();
      return b.Right - b.Left;
    }
    case 9: {
      TKvPathData p;
      p.SetPathString(u"M0 0 L10 0 L10 10");
      return p.GetLength();
    }
  }
  // An index without a case throws instead of returning a number that might happen to match.
  throw std::out_of_range("row");
}

namespace {

TEST(KvGraphicsFlavourTable, EachBuildGivesItsColumn) {
  for (std::size_t i = 0; i < FlavourRowCount; ++i) {
    const TFlavourRow& row = FlavourRows[i];
    // The tolerance absorbs single-precision rounding, yet still tells the builds apart where they
    // differ, such as 3 from 3.5.
    EXPECT_NEAR(EvaluateVclRow(i), row.Vcl, 1e-5) << "VCL: " << row.Case;
    EXPECT_NEAR(EvaluateFmxRow(i), row.Fmx, 1e-5) << "FMX: " << row.Case;
  }
}

}  // namespace
}  // namespace kv::gfx::tests
