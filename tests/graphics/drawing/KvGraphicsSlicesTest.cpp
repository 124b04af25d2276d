#include "graphics/drawing/KvGraphicsSlices.h"

// The shared include brings the drawing routines too.
#include "graphics/KvGraphics.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/vcl/RecordingCanvas.h"
#include "tests/graphics/DrawingTestKit.h"

using namespace kv;
using namespace kv::gfx::vcl;
using kv::gfx::testkit::Names;
using kv::vcl::TRecordingCanvas;
using Log = std::vector<std::string>;

namespace {
std::string Text(double S, double E, double R1, double R2, double O) { return StringToUtf8(Arc(S, E, R1, R2, O)); }

std::vector<TKvPathPointKind> Kinds(const TKvPathData& P) {
  std::vector<TKvPathPointKind> out;
  for (const TKvPathPoint& p : P.Points()) out.push_back(p.Kind);
  return out;
}
}  // namespace

TEST(KvGraphicsSlices, FullRingsAsText) {
  EXPECT_EQ(Text(0, 360, 0, 10, 0), "M0,10A10,10 0 1,1 0,-10A10,10 0 1,1 0,10Z");
  const std::string ring = "M0,10A10,10 0 1,1 0,-10A10,10 0 1,1 0,10M0,5A5,5 0 1,0 0,-5A5,5 0 1,0 0,5Z";
  EXPECT_EQ(Text(0, 360, 5, 10, 0), ring);
  EXPECT_EQ(Text(0, 360, 10, 5, 0), ring);
  EXPECT_EQ(Text(0, 359.995, 10, 5, 0), ring);  // past the threshold
  EXPECT_NE(Text(0, 359.99, 10, 5, 0), ring);
  EXPECT_EQ(Text(-100, 260, 2.5, 0, 45), "M0,2.5A2.5,2.5 0 1,1 0,-2.5A2.5,2.5 0 1,1 0,2.5Z");
}

TEST(KvGraphicsSlices, SectorsAsText) {
  EXPECT_EQ(Text(0, 90, 5, 10, 0), Text(90, 0, 10, 5, 0));
  EXPECT_EQ(Text(0, 90, 5, 10, 0), "M10,0A10,10 0 0,1 6.12323399573677E-16,10L3.06161699786838E-16,5A5,5 0 0,0 5,0Z");
  EXPECT_EQ(Text(-90, 0, 0, 4, 90), "M4,0A4,4 0 0,1 2.44929359829471E-16,4L0,0Z");
  // A sweep of exactly pi sets the large-arc flag in the text.
  EXPECT_EQ(Text(0, 180, 0, 1, 0), "M1,0A1,1 0 1,1 -1,1.22464679914735E-16L0,0Z");
}

TEST(KvGraphicsSlices, SlicesIntoPaths) {
  TKvPathData pie;
  EXPECT_EQ(Arc(&pie, 0, 90, 0, 10, 0), &pie);
  // MoveTo, one arc (one quarter-turn curve), a line to the centre and a close.
  EXPECT_EQ(Kinds(pie), (std::vector<TKvPathPointKind>{TKvPathPointKind::ppMoveTo, TKvPathPointKind::ppCurveTo,
                                                        TKvPathPointKind::ppCurveTo, TKvPathPointKind::ppCurveTo,
                                                        TKvPathPointKind::ppLineTo, TKvPathPointKind::ppClose}));
  EXPECT_EQ(PointOf(pie.Points()[0]), (TPointF{10, 0}));
  EXPECT_NEAR(pie.Points()[3].Point.X, 0, 1e-5);
  EXPECT_NEAR(pie.Points()[3].Point.Y, 10, 1e-5);
  EXPECT_EQ(PointOf(pie.Points()[4]), (TPointF{0, 0}));

  TKvPathData ring;
  Arc(&ring, 0, 360, 10, 5, 0);
  const TRectF b = ring.GetBounds();
  EXPECT_NEAR(b.Left, -10, 1e-4);
  EXPECT_NEAR(b.Bottom, 10, 1e-4);
  Integer moves = 0;
  for (const TKvPathPoint& p : ring.Points()) moves += p.Kind == TKvPathPointKind::ppMoveTo;
  EXPECT_EQ(moves, 2);
  EXPECT_EQ(ring.Points().back().Kind, TKvPathPointKind::ppClose);

  // Half circles: large-arc false in the path form, the same half circle as the text.
  TKvPathData half, fromText;
  Arc(&half, 0, 180, 0, 1, 0);
  fromText.SetPathString(Arc(0, 180, 0, 1, 0));
  ASSERT_EQ(half.GetCount(), fromText.GetCount());
  for (Integer i = 0; i < half.GetCount(); ++i) {
    EXPECT_NEAR(half.GetPoint(i).Point.X, fromText.GetPoint(i).Point.X, 1e-4) << i;
    EXPECT_NEAR(half.GetPoint(i).Point.Y, fromText.GetPoint(i).Point.Y, 1e-4) << i;
  }
}

TEST(KvGraphicsSlices, PieSlicesUseRadialPointsCounterClockwise) {
  TRecordingCanvas c;
  DrawPieSlice(&c, {0, 0, 100, 50}, 0, 90, 0, 1);
  DrawPieSlice(&c, {100, 50, 0, 0}, 45, 180, 45, 1);
  DrawPieSlice(&c, {0, 0, 100, 100}, 0, 90, 0.5, 0, 1);
  DrawPieSlice(&c, {0, 0, 100, 100}, 0, 90, 1.0, 0, 1);
  EXPECT_EQ(c.Log(), (Log{"Pie(0,0,100,50,100,25,50,0)", "Pie(0,0,100,50,50,0,15,43)", "Pie(25,25,75,75,75,50,50,25)",
                          "Pie(0,0,100,100,100,50,50,0)"}));
  c.Clear();
  // Equal angles draw nothing (the pie operation would fill the whole ellipse).
  DrawPieSlice(&c, {0, 0, 100, 100}, 30, 30, 0, 1);
  DrawDonutSlice(&c, {0, 0, 100, 100}, 30, 30, 0, 0.5, 1, 1);
  EXPECT_TRUE(c.Calls().empty());
}

TEST(KvGraphicsSlices, DonutSlicesMapTheModelSquareOntoTheRectangle) {
  TRecordingCanvas c;
  DrawDonutSlice(&c, {100, 200, 0, 0}, 0, 90, 0, 1, 0.5, 1);
  EXPECT_EQ(Names(c), (Log{"BeginPath", "MoveTo", "CloseFigure", "EndPath", "StrokeAndFillPath", "BeginPath", "MoveTo",
                           "CloseFigure", "EndPath", "StrokePath"}));
  const kv::vcl::TCanvasCall fill = c.CallsNamed(u"StrokeAndFillPath")[0];
  ASSERT_FALSE(fill.Points.empty());
  // The outer radius 1 reaches the right edge at 0 degrees: model (100, 0) is (100, 100).
  EXPECT_EQ(fill.Points.front(), (TPoint{100, 100}));
  // Counter-clockwise on the screen: 90 degrees is the top middle, (0, -100) in the model.
  bool reachesTop = false;
  for (const TPoint& p : fill.Points) reachesTop = reachesTop || (p == TPoint{50, 0});
  EXPECT_TRUE(reachesTop);
  EXPECT_EQ(c.CallsNamed(u"StrokePath")[0].Points, fill.Points);
}

TEST(KvGraphicsSlices, RenderedSlicesFillTheirSectorOnly) {
  gfx::testkit::TRenderedBitmap b(100, 100);
  kv::vcl::TCanvas* c = b.Canvas();
  c->GetBrush()->SetColor(kv::vcl::clRed);
  c->GetPen()->SetColor(kv::vcl::clRed);
  DrawPieSlice(c, {0, 0, 100, 100}, 0, 90, 0, 1);
  c->GetBrush()->SetColor(kv::vcl::clBlue);
  c->GetPen()->SetColor(kv::vcl::clBlue);
  DrawDonutSlice(c, {0, 0, 100, 100}, 180, 270, 0, 0.5, 1, 1);
  b.Render();
  EXPECT_EQ(b.At(70, 30), kv::vcl::clRed);     // upper right quarter
  EXPECT_EQ(b.At(30, 30), kv::vcl::clWhite);   // upper left stays white
  EXPECT_EQ(b.At(20, 70), kv::vcl::clBlue);    // lower left, inside the ring
  EXPECT_EQ(b.At(45, 55), kv::vcl::clWhite);   // inside the inner radius
  EXPECT_EQ(b.At(70, 70), kv::vcl::clWhite);
}
