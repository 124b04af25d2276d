// The FMX build's path outlines: hit tests along lines, closing sides and flattened curves, and
// the outline figures, on the FMX build's path.
#include "graphics/model/KvGraphicsPathData.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kv;
using namespace kv::gfx::fmx;

namespace {

TEST(KvFmxPathHitTest, OutlineHitTestFollowsLinesClosingSidesAndCurves) {
  const std::function<void(TKvPathData&)> Line = [](TKvPathData& P) {
    P.MoveTo({0, 0});
    P.LineTo({10, 0});
  };
  const std::function<void(TKvPathData&)> Triangle = [](TKvPathData& P) {
    P.AddPolygon(TKvPoints{{0, 0}, {10, 0}, {0, 10}, {0, 0}});
  };
  const std::function<void(TKvPathData&)> Circle = [](TKvPathData& P) { P.AddEllipse({0, 0, 100, 100}); };
  struct Case {
    const char* Name;
    const std::function<void(TKvPathData&)>* Build;
    TPointF At;
    Single Width;
    bool Hit;
  } const Cases[] = {
      {"on the line", &Line, {5, 1}, 4, true},      {"beside the line", &Line, {5, 3}, 4, false},
      {"past the end", &Line, {12, 0}, 4, false},   {"closing side", &Triangle, {0.5f, 5}, 2, true},
      {"inside", &Triangle, {3, 3}, 2, false},      {"on the curve", &Circle, {85.36f, 85.36f}, 2, true},
      {"circle centre", &Circle, {50, 50}, 2, false},
  };
  for (const Case& C : Cases) {
    TKvPathData P;
    (*C.Build)(P);
    const Integer Count = P.GetCount();
    EXPECT_EQ(P.PointInPathOutline(C.At, C.Width), C.Hit) << C.Name;
    EXPECT_EQ(P.PointInPathOutline(C.At.X, C.At.Y, C.Width), C.Hit) << C.Name;
    EXPECT_EQ(P.GetCount(), Count) << C.Name;  // the path is not changed
  }
  TKvPathData One;
  One.MoveTo({0, 0});
  EXPECT_FALSE(One.PointInPathOutline(0, 0, 4));  // fewer than 2 points
}

TEST(KvFmxPathHitTest, OutlineOfAClosedFigureIsOneRectanglePerSideInOneNotification) {
  TKvPathData Triangle;
  Triangle.AddPolygon(TKvPoints{{0, 0}, {10, 0}, {0, 10}, {0, 0}});
  TKvPathData Out;
  int Changes = 0;
  Out.SetOnChanged([&Changes](TObject*) { ++Changes; });
  Out.AddPathOutline(&Triangle, 2);
  EXPECT_EQ(Changes, 1);
  ASSERT_EQ(Out.GetCount(), 3 * 5);  // move, three lines, close per side
  for (Integer i = 0; i < Out.GetCount(); i += 5) {
    EXPECT_EQ(Out.GetPoint(i).Kind, TKvPathPointKind::ppMoveTo) << i;
    EXPECT_EQ(Out.GetPoint(i + 4).Kind, TKvPathPointKind::ppClose) << i;
  }
  EXPECT_TRUE(Out.PointInPath(5, 0.5f));   // the bottom side
  EXPECT_TRUE(Out.PointInPath(0.5f, 5));   // the closing side
  EXPECT_FALSE(Out.PointInPath(3, 3));     // the triangle's inside is no outline
}

}  // namespace
