#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <random>

#include "graphics/model/KvGraphicsGeometry.h"
#include "graphics/model/KvGraphicsPathData.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/RecordingCanvas.h"
#include "tests/graphics/FillRulePictures.h"
#include "tests/graphics/GeometryPrinters.h"

using namespace kv;
using namespace kv::gfx::vcl;

namespace {

using K = TKvPathPointKind;

void AddSquare(TKvPathData& P, Single L, Single T, Single Size) {
  P.AddPolygon(TKvPoints{{L, T}, {L + Size, T}, {L + Size, T + Size}, {L, T + Size}, {L, T}});
}

TEST(KvGraphicsPathHitTest, FiguresAreTestedOnTheirOwnAndUnited) {
  TKvPathData P;
  EXPECT_FALSE(P.PointInPath(0, 0));  // empty
  AddSquare(P, 0, 0, 10);
  EXPECT_TRUE(P.PointInPath(5, 5));
  EXPECT_FALSE(P.PointInPath(15, 5));
  // A square inside the first: no hole (union of the figures, not even-odd across them).
  AddSquare(P, 3, 3, 4);
  EXPECT_TRUE(P.PointInPath({5, 5}));
  // Within one figure the rule is even-odd: the middle of a self-crossing star is outside.
  TKvPathData Star;
  Star.AddPolygon(TKvPoints{{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}, {50, 0}});
  EXPECT_FALSE(Star.PointInPath(50, 50));
  EXPECT_TRUE(Star.PointInPath(50, 20));
  // An unclosed figure is closed implicitly, and a later figure is tested too.
  TKvPathData Open;
  Open.MoveTo({0, 0});
  Open.LineTo({10, 0});
  Open.LineTo({10, 10});
  Open.MoveTo({20, 0});
  Open.LineTo({30, 0});
  Open.LineTo({30, 10});
  EXPECT_TRUE(Open.PointInPath(8, 2));
  EXPECT_TRUE(Open.PointInPath(28, 2));
  EXPECT_FALSE(Open.PointInPath(2, 8));
}

TEST(KvGraphicsPathHitTest, CurvesFollowTheTrueCubic) {
  TKvPathData Circle;
  Circle.AddEllipse({0, 0, 100, 100});  // centre (50, 50), radius 50
  const double d = 1 / std::sqrt(2.0);
  auto At = [&](double R) { return TPointF{static_cast<Single>(50 + R * d), static_cast<Single>(50 + R * d)}; };
  EXPECT_TRUE(Circle.PointInPath(At(49.5)));
  EXPECT_FALSE(Circle.PointInPath(At(50.5)));
  EXPECT_FALSE(Circle.PointInPath(At(58)));  // 8 px outside
  // A curve that begins the path starts at (0, 0).
  TKvPathData Lens;
  Lens.CurveTo({0, -40}, {40, -40}, {40, 0});
  Lens.ClosePath();
  EXPECT_TRUE(Lens.PointInPath(20, -20));
  EXPECT_FALSE(Lens.PointInPath(20, 5));
}

TEST(KvGraphicsPathHitTest, CachedFiguresFollowChanges) {
  TKvPathData P;
  AddSquare(P, 0, 0, 10);
  EXPECT_FALSE(P.PointInPath(25, 5));
  EXPECT_FLOAT_EQ(P.GetLength(), 40);
  P.BeginUpdate();
  AddSquare(P, 20, 0, 10);
  EXPECT_TRUE(P.PointInPath(25, 5));  // inside a batch as well
  EXPECT_FLOAT_EQ(P.GetLength(), 80);
  EXPECT_FLOAT_EQ(P.GetBounds().Right, 30);
  P.EndUpdate();
  P.Translate(100, 0);
  EXPECT_FALSE(P.PointInPath(25, 5));
  EXPECT_TRUE(P.PointInPath(125, 5));
  // A copy keeps valid figures; a length computed first does not disturb them.
  TKvPathData Q;
  EXPECT_GT(P.GetLength(), 0);
  Q.Assign(&P);
  EXPECT_TRUE(Q.PointInPath(105, 5));
  Q.Clear();
  EXPECT_FALSE(Q.PointInPath(105, 5));
}

TEST(KvGraphicsPathHitTest, OutlineHitTest) {
  TKvPathData Line;
  Line.MoveTo({0, 0});
  EXPECT_FALSE(Line.PointInPathOutline(0, 0, 4));  // fewer than 2 points
  Line.LineTo({10, 0});
  const std::vector<TKvPathPoint> Before = Line.Points();
  EXPECT_TRUE(Line.PointInPathOutline(5, 1, 4));
  EXPECT_FALSE(Line.PointInPathOutline({5, 3}, 4));
  EXPECT_FALSE(Line.PointInPathOutline(12, 0, 4));  // no caps
  EXPECT_EQ(Line.GetCount(), static_cast<Integer>(Before.size()));  // not changed
  // The closing side of a figure counts; a curve is followed through its flattening.
  TKvPathData Tri;
  Tri.AddPolygon(TKvPoints{{0, 0}, {10, 0}, {0, 10}, {0, 0}});
  EXPECT_TRUE(Tri.PointInPathOutline(0.5f, 5, 2));
  EXPECT_FALSE(Tri.PointInPathOutline(3, 3, 2));
  TKvPathData Arc;
  Arc.AddEllipse({0, 0, 100, 100});
  EXPECT_TRUE(Arc.PointInPathOutline(50 + 35.36f, 50 + 35.36f, 2));
  EXPECT_FALSE(Arc.PointInPathOutline(50, 50, 2));
}

TEST(KvGraphicsPathHitTest, OutlinesAddOneRectanglePerSegment) {
  TKvPathData Line;
  Line.MoveTo({0, 0});
  Line.LineTo({10, 0});
  TKvPathData Out;
  int Changes = 0;
  Out.SetOnChanged([&Changes](TObject*) { ++Changes; });
  Out.AddPathOutline(&Line, 2);
  EXPECT_EQ(Changes, 1);
  const std::vector<std::pair<K, TPointF>> Expected = {
      {K::ppMoveTo, {0, -1}}, {K::ppLineTo, {0, 1}}, {K::ppLineTo, {10, 1}}, {K::ppLineTo, {10, -1}}, {K::ppClose, {0, -1}}};
  ASSERT_EQ(Out.GetCount(), 5);
  for (Integer i = 0; i < 5; ++i) {
    EXPECT_EQ(Out.GetPoint(i).Kind, Expected[static_cast<std::size_t>(i)].first) << i;
    EXPECT_EQ(PointOf(Out.GetPoint(i)), Expected[static_cast<std::size_t>(i)].second) << i;
  }
  EXPECT_TRUE(Out.PointInPath(5, 0.5f));

  // Two closed triangles: three rectangles each, the closing sides included.
  TKvPathData Two;
  Two.AddPolygon(TKvPoints{{0, 0}, {10, 0}, {0, 10}, {0, 0}});
  Two.AddPolygon(TKvPoints{{20, 0}, {30, 0}, {20, 10}, {20, 0}});
  TKvPathData Rects;
  Rects.AddPathOutline(&Two, 2);
  EXPECT_EQ(Rects.GetCount(), 6 * 5);
  EXPECT_FALSE(Rects.PointInPath(15, 0));  // nothing between the triangles
  // Fewer than 2 points add nothing; a path may outline itself.
  TKvPathData One;
  One.MoveTo({1, 1});
  Rects.AddPathOutline(&One, 2);
  EXPECT_EQ(Rects.GetCount(), 30);
  Line.AddPathOutline(&Line, 2);
  EXPECT_EQ(Line.GetCount(), 2 + 5);
}

// Large figures are tested through an index of their edges by height; the answers are
// exactly those of the plain even-odd polygon test, also with long edges, level edges and
// test points at vertex heights.
TEST(KvGraphicsPathHitTest, IndexedFiguresAnswerAsThePolygonTest) {
  std::mt19937 Rng(5);
  std::uniform_int_distribution<int> Grid(0, 400);
  for (int Round = 0; Round < 4; ++Round) {
    TKvPoints Poly;
    for (int i = 0; i < 300; ++i) {
      // Round 1 zig-zags from top to bottom (every edge spans the height); round 2 has
      // many level edges.
      const float X = static_cast<float>(Grid(Rng));
      const float Y = Round == 1 ? (i % 2 ? 400.0f : 0.0f)
                                 : (Round == 2 ? static_cast<float>(Grid(Rng) / 50 * 50) : static_cast<float>(Grid(Rng)));
      Poly.push_back({X, Y});
    }
    TKvPathData P;
    P.AddPolygon(Poly);
    if (Round == 3) P.Translate(0.25f, 1e-3f);  // fractional heights
    const TKvPoints Figure = P.ToPolygons().front();
    for (int k = 0; k < 3000; ++k) {
      const float X = static_cast<float>(Grid(Rng)) - 0.5f;
      const float Y = k % 3 == 0 ? Figure[static_cast<std::size_t>(k) % Figure.size()].Y : static_cast<float>(Grid(Rng)) * 1.01f;
      ASSERT_EQ(P.PointInPath(X, Y), PointInPath(Figure, X, Y)) << Round << " (" << X << ", " << Y << ")";
    }
  }
}

// Cairo as the oracle: random single-figure paths of lines and curves, tested with the
// even-odd rule at random points at least 1 unit away from every edge of the figure.
TEST(KvGraphicsPathHitTest, AgreesWithCairoAwayFromEdges) {
  cairo_surface_t* Surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* Cr = cairo_create(Surface);
  cairo_set_fill_rule(Cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_set_tolerance(Cr, 0.01);
  std::mt19937 Rng(20261217);
  std::uniform_real_distribution<float> Coord(0, 200);
  int Compared = 0, Inside = 0;
  for (int Path = 0; Path < 150; ++Path) {
    TKvPathData P;
    cairo_new_path(Cr);
    const TPointF Start{Coord(Rng), Coord(Rng)};
    P.MoveTo(Start);
    cairo_move_to(Cr, Start.X, Start.Y);
    const int Segments = 2 + static_cast<int>(Rng() % 5);
    for (int s = 0; s < Segments; ++s) {
      if (Rng() % 2 == 0) {
        const TPointF E{Coord(Rng), Coord(Rng)};
        P.LineTo(E);
        cairo_line_to(Cr, E.X, E.Y);
      } else {
        const TPointF C1{Coord(Rng), Coord(Rng)}, C2{Coord(Rng), Coord(Rng)}, E{Coord(Rng), Coord(Rng)};
        P.CurveTo(C1, C2, E);
        cairo_curve_to(Cr, C1.X, C1.Y, C2.X, C2.Y, E.X, E.Y);
      }
    }
    P.ClosePath();
    cairo_close_path(Cr);
    const TKvPolygons Figures = P.ToPolygons();
    ASSERT_EQ(Figures.size(), 1u);
    const TKvPoints& F = Figures[0];
    for (int k = 0; k < 60; ++k) {
      const TPointF Q{Coord(Rng), Coord(Rng)};
      double Nearest = 1e9;
      for (std::size_t i = 0; i < F.size(); ++i) {
        const TPointF A = F[i], B = F[(i + 1) % F.size()];
        const double dx = B.X - A.X, dy = B.Y - A.Y, L2 = dx * dx + dy * dy;
        double t = L2 == 0 ? 0 : ((Q.X - A.X) * dx + (Q.Y - A.Y) * dy) / L2;
        t = std::clamp(t, 0.0, 1.0);
        Nearest = std::min(Nearest, std::hypot(A.X + t * dx - Q.X, A.Y + t * dy - Q.Y));
      }
      if (Nearest < 1) continue;
      const bool Ours = P.PointInPath(Q);
      const bool Theirs = cairo_in_fill(Cr, Q.X, Q.Y) != 0;
      EXPECT_EQ(Ours, Theirs) << "path " << Path << " point (" << Q.X << ", " << Q.Y << ")";
      ++Compared;
      Inside += Ours;
    }
  }
  cairo_destroy(Cr);
  cairo_surface_destroy(Surface);
  EXPECT_GT(Compared, 5000);
  EXPECT_GT(Inside, 500);  // both answers well represented
  EXPECT_LT(Inside, Compared - 500);
}

TEST(KvGraphicsPathDraw, DrawsThroughThePathBracket) {
  TKvPathData P;
  P.MoveTo({0.5f, 1.5f});  // halves to even: (0, 2)
  P.LineTo({10, 0});
  P.CurveTo({12, 3}, {12, 7}, {10, 10});
  P.ClosePath();
  P.SetFillMode(TKvFillMode::fmNonZero);
  kv::vcl::TRecordingCanvas C;
  C.SetPolyFillMode(kv::vcl::TPolyFillMode::pfAlternate);
  P.FillPath(&C, 0.5f);
  const std::vector<std::string> Expected = {
      "BeginPath()", "MoveTo(0,2)", "CloseFigure()", "EndPath()",
      "StrokeAndFillPath(0,1,2,3,(0,2),(10,0),(12,3),(12,7),(10,10))"};
  EXPECT_EQ(C.Log(), Expected);
  EXPECT_EQ(C.Calls().back().PolyFillMode, kv::vcl::TPolyFillMode::pfWinding);  // the path's rule
  EXPECT_EQ(C.GetPolyFillMode(), kv::vcl::TPolyFillMode::pfAlternate);          // and restored
  C.Clear();
  P.DrawPath(&C, 1);
  EXPECT_EQ(C.Calls().back().Name, u"StrokePath");
  C.Clear();
  P.DrawPath(&C, true, 0);  // opacity 0
  TKvPathData One;
  One.MoveTo({1, 1});
  One.FillPath(&C, 1);  // fewer than 2 points
  EXPECT_TRUE(C.Calls().empty());
  EXPECT_FALSE(C.InPath());
  // A coordinate the canvas cannot hold raises before the bracket opens.
  TKvPathData Far;
  Far.MoveTo({0, 0});
  Far.LineTo({3e9f, 0});
  EXPECT_THROW(Far.DrawPath(&C, 1), EIntOverflow);
  EXPECT_FALSE(C.InPath());
  EXPECT_TRUE(C.Calls().empty());
}

TEST(KvGraphicsPathDraw, FillsOnABitmap) {
  kv::vcl::TBitmap B(40, 40);
  kv::vcl::TCanvas* C = B.GetCanvas();
  C->GetBrush()->SetColor(kv::vcl::clWhite);
  C->FillRect({0, 0, 40, 40});
  C->GetBrush()->SetColor(kv::vcl::clRed);
  C->GetPen()->SetColor(kv::vcl::clRed);
  TKvPathData P;
  P.AddEllipse({5, 5, 35, 35});
  P.FillPath(C, 1);
  EXPECT_EQ(B.GetPixel(20, 20), kv::vcl::clRed);
  EXPECT_EQ(B.GetPixel(2, 2), kv::vcl::clWhite);
  EXPECT_EQ(B.GetPixel(8, 8), kv::vcl::clWhite);  // outside the circle, inside its box
}

TEST(KvGraphicsPathDraw, FillsByThePathsFillMode) {
  constexpr int N = gfx::testkit::FillRulePictureSize;
  for (const auto& Case : gfx::testkit::FillRuleCases) {
    kv::vcl::TBitmap B(N, N);
    kv::vcl::TCanvas* C = B.GetCanvas();
    C->GetBrush()->SetColor(kv::vcl::clWhite);
    C->FillRect({0, 0, N, N});
    C->GetBrush()->SetColor(kv::vcl::clRed);
    C->GetPen()->SetStyle(kv::vcl::TPenStyle::psClear);
    TKvPathData P;
    P.SetPathString(Case.Text);
    P.SetFillMode(Case.NonZero ? TKvFillMode::fmNonZero : TKvFillMode::fmEvenOdd);
    P.FillPath(C, 1);
    gfx::testkit::ExpectFillRulePicture(
        Case, [&](int X, int Y) { return B.GetPixel(X, Y); }, kv::vcl::clRed, kv::vcl::clWhite);
  }
}

}  // namespace
