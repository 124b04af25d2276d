#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "graphics/model/KvGraphicsGeometry.h"
#include "graphics/model/KvGraphicsPathData.h"
#include "platform/rtl/SysUtils.h"
#include "tests/graphics/GeometryPrinters.h"

using namespace kv;
using namespace kv::gfx::vcl;

namespace {

using K = TKvPathPointKind;

TEST(KvGraphicsPathMeasure, BoundsSeededFromFirstPoint) {
  TKvPathData P;
  EXPECT_EQ(P.GetBounds().Right, 0.0f);
  P.MoveTo({5, 5});
  const TRectF B = P.GetBounds();
  EXPECT_EQ(B.Left, 5.0f);
  EXPECT_FLOAT_EQ(B.Right, 5.001f);
  EXPECT_FLOAT_EQ(B.Bottom, 5.001f);
  TKvPathData Far;
  Far.MoveTo({100000, -200000});
  Far.LineTo({300000, 70000});
  const TRectF F = Far.GetBounds();
  EXPECT_EQ(F.Left, 100000.0f);
  EXPECT_EQ(F.Top, -200000.0f);
  EXPECT_EQ(F.Right, 300000.0f);
  EXPECT_FALSE(Far.IsEmpty());
  // The cache is dropped on change.
  Far.LineTo({0, 0});
  EXPECT_EQ(Far.GetBounds().Left, 0.0f);
}

TEST(KvGraphicsPathMeasure, TransformsMoveClosePointsAndStart) {
  TKvPathData P;
  P.MoveTo({0, 0});
  P.LineTo({1, 0});
  P.ClosePath();
  P.Translate(1, 1);
  EXPECT_EQ(PointOf(P.GetPoint(2)), (TPointF{1, 1}));
  P.LineTo({5, 5});
  P.ClosePath();
  EXPECT_EQ(PointOf(P.GetPoint(4)), (TPointF{1, 1}));
  P.Scale(2, 3);
  EXPECT_EQ(PointOf(P.GetPoint(1)), (TPointF{4, 3}));
  TKvPathData F;
  F.MoveTo({0, 0});
  F.LineTo({100, 0});
  F.FitToRect({0, 0, 10, 10});
  EXPECT_EQ(PointOf(F.GetPoint(1)), (TPointF{10, 0}));
  EXPECT_EQ(PointOf(F.GetPoint(0)), (TPointF{0, 0}));
}

TEST(KvGraphicsPathMeasure, FlattenCounts) {
  TKvPathData Tiny;
  Tiny.MoveTo({0, 0});
  Tiny.CurveTo({0, 0}, {1, 0}, {1, 0});
  Tiny.CurveTo({1, 1}, {2, 1}, {2, 0});
  Tiny.Flatten(1);
  ASSERT_GE(Tiny.GetCount(), 3);
  EXPECT_EQ(Tiny.GetPoint(1).Kind, K::ppLineTo);
  EXPECT_EQ(PointOf(Tiny.GetPoint(1)), (TPointF{1, 0}));
  EXPECT_EQ(PointOf(Tiny.GetPoint(2)), (TPointF{1, 0}));  // the next curve starts at (1, 0)
  // A small flatness is raised to 0.05.
  TKvPathData A, B;
  for (TKvPathData* P : {&A, &B}) {
    P->MoveTo({0, 0});
    P->CurveTo({0, 10}, {10, 10}, {10, 0});
  }
  A.Flatten(0.01f);
  B.Flatten(0.05f);
  EXPECT_EQ(A.GetCount(), B.GetCount());
  EXPECT_GT(A.GetCount(), 100);
  for (const TKvPathPoint& Q : A.Points()) EXPECT_NE(Q.Kind, K::ppCurveTo);
}

TEST(KvGraphicsPathMeasure, HugeCurvesStayBounded) {
  TKvPathData P;
  P.MoveTo({0, 0});
  P.CurveTo({1e30f, 0}, {0, 1e30f}, {1e30f, 1e30f});
  EXPECT_GT(P.GetLength(), 0);
  EXPECT_LE(P.ToPolygons()[0].size(), (1u << 18) + 1);
  P.Flatten(0.05f);
  EXPECT_LE(P.GetCount(), (1 << 18) + 1);
  // Many huge curves share one budget for the whole path; the rest become their chords.
  TKvPathData Many;
  Many.MoveTo({0, 0});
  for (int i = 0; i < 6; ++i) Many.CurveTo({1e30f, 0}, {0, 1e30f}, {1e30f, 1e30f});
  std::size_t Total = 0;
  for (const TKvPoints& F : Many.ToPolygons()) Total += F.size();
  EXPECT_LE(Total, (1u << 20) + 6 * 2 + 1);
  EXPECT_GE(Total, 6u * 2);
}

TEST(KvGraphicsPathMeasure, FlattenToPolygonSeparatesFigures) {
  TKvPathData P;
  P.AddPolygon(TKvPoints{{0, 0}, {1, 0}, {1, 1}, {0, 0}});
  P.AddPolygon(TKvPoints{{5, 5}, {6, 5}, {6, 6}, {5, 5}});
  TKvPoints Poly;
  const TPointF Size = P.FlattenToPolygon(Poly, 1);
  const TKvPoints Expected = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, KvClosePolygon,
                              {5, 5}, {6, 5}, {6, 6}, {5, 5}, KvClosePolygon};
  EXPECT_EQ(Poly, Expected);
  EXPECT_EQ(Size, (TPointF{6, 6}));
}

// What FlattenToPolygon writes, AddPolygon reads back: one figure per polygon between
// separators, never a line out to the separator.
TEST(KvGraphicsPathMeasure, FlattenedPolygonsAddBackAsTheirFigures) {
  TKvPathData P;
  P.SetPathString(u"M0,0 L10,0 L10,10 Z M20,0 L30,0 L30,10 Z M40,0 L50,0");
  TKvPoints Flat;
  P.FlattenToPolygon(Flat, 1);
  TKvPathData Back;
  Back.AddPolygon(Flat);
  EXPECT_EQ(Back.GetPathString(), P.GetPathString());
#if defined(KV_GFX_VCL)
  TKvPathData Ints;
  Ints.AddPolygon(KvPointsToPoints(Flat));
  EXPECT_EQ(Ints.GetPathString(), u"M0,0 L10,0 L10,10 L0,0 Z M20,0 L30,0 L30,10 L20,0 Z M40,0 L50,0 ");
#endif
}

TEST(KvGraphicsPathMeasure, LengthsAcrossFiguresAndCacheDropped) {
  TKvPathData P;
  P.MoveTo({0, 0});
  P.LineTo({3, 4});
  P.MoveTo({10, 10});
  P.LineTo({10, 20});
  EXPECT_DOUBLE_EQ(P.GetLength(), 15);
  const TKvPathData::TDistances D = P.GetDistances();
  ASSERT_EQ(D.size(), 2u);
  EXPECT_EQ(D[0], (std::vector<Single>{0, 5}));
  EXPECT_EQ(D[1], (std::vector<Single>{5, 15}));
  P.LineTo({10, 30});
  EXPECT_DOUBLE_EQ(P.GetLength(), 25);
}

// A line or curve after a close begins the next figure at the closed figure's start, where
// the canvases' pen is after closing: every measure takes that first segment.
TEST(KvGraphicsPathMeasure, AFigureAfterACloseStartsAtTheClosedFiguresStart) {
  const TPointF Sep = KvClosePolygon;
  struct Row {
    const char16_t* Text;
    TKvPolygons Polygons;
    double Length;
    TKvPoints Flat;  // FlattenToPolygon at flatness 1
    TPointF Inside;  // PointInPath holds here (the second figure's area), or (-1, -1)
  };
  const double r200 = std::sqrt(200.0), r1800 = std::sqrt(1800.0);
  const Row Rows[] = {
      {u"M10,10 L40,40 L10,40 Z L90,10",
       {{{10, 10}, {40, 40}, {10, 40}, {10, 10}}, {{10, 10}, {90, 10}}},
       r1800 + 30 + 30 + 80,
       {{10, 10}, {40, 40}, {10, 40}, {10, 10}, Sep, {10, 10}, {90, 10}},
       {-1, -1}},
      {u"M10,10 L20,20 Z L30,10",
       {{{10, 10}, {20, 20}, {10, 10}}, {{10, 10}, {30, 10}}},
       2 * r200 + 20,
       {{10, 10}, {20, 20}, {10, 10}, Sep, {10, 10}, {30, 10}},
       {-1, -1}},
      // The second figure is a triangle with an area: filled, and hit, where it is drawn.
      {u"M0,0 L10,0 L10,10 Z L-10,10 L-10,0 Z",
       {{{0, 0}, {10, 0}, {10, 10}, {0, 0}}, {{0, 0}, {-10, 10}, {-10, 0}, {0, 0}}},
       20 + r200 + r200 + 10 + 10,
       {{0, 0}, {10, 0}, {10, 10}, {0, 0}, Sep, {0, 0}, {-10, 10}, {-10, 0}, {0, 0}, Sep},
       {-7, 5}},
  };
  for (const Row& R : Rows) {
    SCOPED_TRACE(StringToUtf8(R.Text));
    TKvPathData P;
    P.SetPathString(R.Text);
    EXPECT_EQ(P.ToPolygons(), R.Polygons);
    EXPECT_NEAR(P.GetLength(), R.Length, 1e-4);
    const TKvPathData::TDistances D = P.GetDistances();
    ASSERT_EQ(D.size(), R.Polygons.size());
    EXPECT_NEAR(D.back().back(), R.Length, 1e-4);
    EXPECT_EQ(D.back().front(), D.front().back());  // the second figure runs on from the first
    TKvPoints Flat;
    P.FlattenToPolygon(Flat, 1);
    EXPECT_EQ(Flat, R.Flat);
    if (R.Inside.X != -1) {
      EXPECT_TRUE(P.PointInPath(R.Inside));
    }
  }
  // A curve after a close starts at the figure's start too, also once flattened in place.
  TKvPathData C;
  C.SetPathString(u"M0,0 L10,0 Z C0,10 10,10 10,0");
  TKvPoints Flat;
  C.FlattenToPolygon(Flat, 1);
  ASSERT_GT(Flat.size(), 5u);
  EXPECT_EQ(Flat[4], (TPointF{0, 0}));
  EXPECT_GT(Flat[5].Y, 0.0f);  // then on along the curve, which bulges downwards
  C.Flatten(1);
  ASSERT_EQ(C.GetPoint(2).Kind, K::ppClose);
  EXPECT_EQ(PointOf(C.GetPoint(3)), (TPointF{0, 0}));
}

TEST(KvGraphicsPathMeasure, CircleLengthFollowsTheCubic) {
  TKvPathData P;
  P.AddEllipse({0, 0, 200, 200});
  EXPECT_NEAR(P.GetLength(), 2 * std::numbers::pi * 100, 2 * std::numbers::pi * 100 * 1e-3);
}

TEST(KvGraphicsPathShapes, EllipseAndArcPieces) {
  TKvPathData E;
  E.AddEllipse({0, 0, 20, 10});
  ASSERT_EQ(E.GetCount(), 13);
  EXPECT_EQ(PointOf(E.GetPoint(0)), (TPointF{0, 5}));
  EXPECT_FLOAT_EQ(E.GetPoint(1).Point.Y, 2.2385762f);
  EXPECT_FLOAT_EQ(E.GetPoint(2).Point.X, 4.4771523f);
  EXPECT_EQ(PointOf(E.GetPoint(12)), (TPointF{0, 5}));
  const std::pair<Single, int> Sweeps[] = {{90, 1}, {90.5f, 1}, {91, 2}, {360, 4}, {720, 4}};
  for (const auto& [Sweep, Pieces] : Sweeps) {
    TKvPathData A;
    A.AddArc({0, 0}, {10, 10}, 0, Sweep);
    EXPECT_EQ(A.GetCount(), 1 + 3 * Pieces) << Sweep;
    EXPECT_EQ(A.GetPoint(0).Kind, K::ppMoveTo);
  }
  // A sweep that is not a number is no arc (it used to split into pieces without end).
  TKvPathData NoArc;
  NoArc.AddArc({0, 0}, {10, 10}, 0, std::numeric_limits<Single>::quiet_NaN());
  EXPECT_EQ(NoArc.GetCount(), 0);
}

TEST(KvGraphicsPathShapes, EndpointArcs) {
  auto Arc = [](TPointF R, bool Sweep, TPointF End = {10, 0}) {
    TKvPathData P;
    P.MoveTo({0, 0});
    P.AddArcSvg({0, 0}, R, 0, false, Sweep, End);
    return P.Points();
  };
  const auto Up = Arc({5, 5}, true);
  ASSERT_EQ(Up.size(), 7u);
  EXPECT_NEAR(Up[3].Point.X, 5, 1e-4);
  EXPECT_NEAR(Up[3].Point.Y, -5, 1e-4);
  EXPECT_NEAR(Up[6].Point.X, 10, 1e-4);
  const auto Down = Arc({5, 5}, false);
  EXPECT_NEAR(Down[3].Point.Y, 5, 1e-4);
  EXPECT_NEAR(Arc({1, 1}, true)[3].Point.Y, -5, 1e-4);   // radii grown to 5
  EXPECT_NEAR(Arc({5, -5}, true)[3].Point.Y, -5, 1e-4);  // negative radius as its absolute value
  const auto Zero = Arc({0, 5}, true);                   // zero radius: a line
  ASSERT_EQ(Zero.size(), 2u);
  EXPECT_EQ(Zero[1].Kind, K::ppLineTo);
  EXPECT_EQ(Arc({5, 5}, true, {0, 0}).size(), 1u);  // equal end points add nothing

  TKvPathData N;
  int Changes = 0;
  N.MoveTo({0, 0});
  N.SetOnChanged([&](TObject*) {
    ++Changes;
    EXPECT_NEAR(N.LastPoint().X, 10, 1e-4);  // notified with the points in place
  });
  N.AddArcSvg({0, 0}, {5, 5}, 0, false, true, {10, 0});
  EXPECT_EQ(Changes, 1);
}

TEST(KvGraphicsPathShapes, CornerRectangles) {
  TKvPathData P;
  P.AddRectangle({0, 0, 100, 50}, 40, 40, {TKvCorner::crTopLeft, TKvCorner::crTopRight, TKvCorner::crBottomLeft,
                                           TKvCorner::crBottomRight},
                 TKvCornerType::ctRound);
  EXPECT_EQ(PointOf(P.GetPoint(0)), (TPointF{0, 25}));
  EXPECT_EQ(PointOf(P.GetPoint(3)), (TPointF{40, 0}));
  TKvPathData Plain;
  Plain.AddRectangle({0, 0, 10, 10}, 2, 2, {}, TKvCornerType::ctRound);
  EXPECT_EQ(Plain.GetCount(), 13);
}

}  // namespace
