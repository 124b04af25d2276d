// The FMX build's evaluator of the shared table (KvGraphicsFlavourTable.h).
#include <stdexcept>

#include "graphics/KvGraphics.h"
#include "graphics/model/KvGraphicsPathData.h"
#include "tests/graphics/KvGraphicsFlavourTable.h"

namespace kv::gfx::tests {

// Computes one row of the shared table with the FMX types. Every result is returned as a double,
// whatever its own type, and the case numbers must keep to the table's row order.
double EvaluateFmxRow(std::size_t I) {
  using namespace kv::gfx::fmx;
  switch (I) {
    case 0: return CanvasDiv(7, 2);
    case 1: return CanvasDiv(-7, 2);
    case 2: return CanvasRound(2.5);
    case 3: return CanvasTrunc(-2.7);
    case 4: return CanvasCenterPoint(TRectF{0, 0, 5, 5}).X;
    case 5: return CanvasRect(0.5, 1.5, 2.5, 3.5).Left;
    case 6: return KvPointsToPoints(TKvPoints{{0.5f, 1.5f}})[0].Y;
    case 7: return static_cast<double>(DefaultColorList[0]);
    case 8: {
      TKvPathData p;
      p.SetPathString(u"M0 0 L10.5 5");
      const TRectF b = p.GetBounds();
      return b.Right - b.Left;
    }
    // Two sides of 10 and no closing side, so the length is 20.
    case 9: {
      TKvPathData p;
      p.SetPathString(u"M0 0 L10 0 L10 10");
      return p.GetLength();
    }
  }
  // A row without a case ends in an exception, not in a number that could pass for a result.
  throw std::out_of_range("row");
}

}  // namespace kv::gfx::tests
