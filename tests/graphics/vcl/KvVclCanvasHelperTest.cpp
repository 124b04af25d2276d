/*
 * Checks that the canvas helper turns floating-point shapes into integer canvas calls, and that
 * separator points inside one array split it into several polygons. The first tests compare the
 * call log of a recording canvas. The last one renders real bitmaps and compares them pixel by
 * pixel, for the helper as well as for the spline drawing routines.
 */
#include "graphics/vcl/KvVclCanvasHelper.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "graphics/drawing/KvGraphicsSplines.h"
#include "graphics/model/KvGraphicsGeometry.h"
#include "graphics/model/KvGraphicsPathData.h"
#include "platform/vcl/RecordingCanvas.h"
#include "tests/graphics/DrawingTestKit.h"

using namespace kv;
using namespace kv::gfx::vcl;
using kv::vcl::TRecordingCanvas;

TEST(KvVclCanvasHelper, LinesRoundFloatPointsHalfToEven) {
  TRecordingCanvas c;
  const TVclCanvasHelper h(&c);
  // Halves go to the even neighbour: 0.5 becomes 0, while 1.5 and 2.5 both become 2.
  h.DrawLine(TPointF{0.5f, 0.5f}, TPointF{1.5f, 2.5f});
  h.DrawLine(TPoint{3, 4}, TPoint{-5, 6});
  EXPECT_EQ(c.Log(), (std::vector<std::string>{"MoveTo(0,0)", "LineTo(2,2)", "MoveTo(3,4)", "LineTo(-5,6)"}));
}

TEST(KvVclCanvasHelper, PolygonsAndPolylinesOfFloatPoints) {
  TRecordingCanvas c;
  const TVclCanvasHelper h(&c);
  h.Polygon({{0.4f, 1.6f}, {2.5f, 3.5f}, {-1.5f, 0}});
  h.Polyline({{1, 1}, {2.6f, 2}});
  // An empty array is still passed on to the canvas as a call without points.
  h.Polygon({});
  h.Polyline({});
  EXPECT_EQ(c.Log(), (std::vector<std::string>{"Polygon((0,2),(2,4),(-2,0))", "Polyline((1,1),(3,2))", "Polygon()",
                                               "Polyline()"}));
}

TEST(KvVclCanvasHelper, PenWidthReadsAndWritesThePen) {
  TRecordingCanvas c;
  const TVclCanvasHelper h(&c);
  // The helper is const yet can set the width, because the value lives in the canvas's pen and not
  // in the helper.
  h.SetPenWidth(3);
  EXPECT_EQ(h.GetPenWidth(), 3);
  EXPECT_EQ(c.GetPen()->GetWidth(), 3);
}

namespace {

// Two squares as a path flattens them: each closed, a separator after each.
TKvPoints TwoSquares() {
  TKvPathData P;
  P.AddRectangle(TRectF{10, 10, 30, 30});
  P.AddRectangle(TRectF{50, 10, 70, 30});
  TKvPoints Flat;
  P.FlattenToPolygon(Flat, 1);
  return Flat;
}

}  // namespace

// A separator ends one polygon and starts the next: the separated array draws exactly the
// picture of its polygons drawn one by one, never a line out to (65535, 65535).
TEST(KvVclCanvasHelper, SeparatorsEndOnePolygonAndStartTheNext) {
  using Draw = void (*)(kv::vcl::TCanvas*, const TKvPoints&);
  struct Row {
    const char* Name;
    Draw D;
  };
  // Lambdas without captures convert to the plain function pointer, so four different drawing
  // routines run through the same comparison.
  const Row Rows[] = {
      {"Polygon", [](kv::vcl::TCanvas* C, const TKvPoints& P) { TVclCanvasHelper(C).Polygon(P); }},
      {"Polyline", [](kv::vcl::TCanvas* C, const TKvPoints& P) { TVclCanvasHelper(C).Polyline(P); }},
      {"filled spline", [](kv::vcl::TCanvas* C, const TKvPoints& P) { DrawBezierPolygon(C, P, true, true, true, 2, 1); }},
      {"integer spline line",
       [](kv::vcl::TCanvas* C, const TKvPoints& P) { DrawBezierPolygon(C, KvPointsToPoints(P), false, false, false, 2, 1); }},
  };
  const TKvPoints Both = TwoSquares();
  ASSERT_EQ(std::count(Both.begin(), Both.end(), KvClosePolygon), 2);
  const auto Mid = std::find(Both.begin(), Both.end(), KvClosePolygon);
  // Neither part contains a separator: First stops before the first one, and Second skips it and
  // drops the last element. This relies on the array ending with a separator, as the count of two
  // for two squares suggests.
  const TKvPoints First(Both.begin(), Mid), Second(Mid + 1, Both.end() - 1);
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.Name);
    gfx::testkit::TRenderedBitmap Separated(80, 40), OneByOne(80, 40);
    for (kv::vcl::TCanvas* C : {Separated.Canvas(), OneByOne.Canvas()}) {
      // Both colours differ from white, so outline and fill pixels alike count as drawn below.
      C->GetBrush()->SetColor(kv::vcl::clRed);
      C->GetPen()->SetColor(kv::vcl::clBlack);
    }
    R.D(Separated.Canvas(), Both);
    R.D(OneByOne.Canvas(), First);
    R.D(OneByOne.Canvas(), Second);
    Separated.Render();
    OneByOne.Render();
    int Differ = 0, Drawn = 0;
    for (Integer y = 0; y < 40; ++y)
      for (Integer x = 0; x < 80; ++x) {
        Differ += Separated.At(x, y) != OneByOne.At(x, y);
        Drawn += OneByOne.At(x, y) != kv::vcl::clWhite;
      }
    EXPECT_EQ(Differ, 0);
    // Two blank pictures would also be equal; this makes sure that something was drawn.
    EXPECT_GT(Drawn, 40);
  }
}
