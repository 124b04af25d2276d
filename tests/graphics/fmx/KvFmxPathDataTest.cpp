/*
 * Checks the path model and its exchange with the framework's path and canvas: change events,
 * copying both ways, filling, drawing and endpoint arcs. Event counts show how often a listener is
 * told of a change, and recorded canvas calls show which points and fill rule reached the canvas.
 * The fill modes are also checked on the pixels of a real bitmap.
 */
#include "graphics/fmx/KvFmxPathData.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/fmx/Bitmap.h"
#include "platform/fmx/RecordingCanvas.h"
#include "platform/rtl/Exceptions.h"
#include "tests/graphics/FillRulePictures.h"

using namespace kv;
using namespace kv::gfx::fmx;
using kv::fmx::TPathPointKind;

namespace {

TEST(KvFmxPathData, NotifiesPerPointAndPerBatchButNotForTheFillMode) {
  TKvPathData p;
  int events = 0;
  p.SetOnChanged([&](TObject*) { ++events; });
  p.MoveTo({0, 0});
  p.LineTo({1, 0});
  p.LineTo({1, 1});
  EXPECT_EQ(events, 3);
  // The batch adds a line and a curve but raises a single event when it ends, so the count goes
  // from 3 to 4.
  p.BeginUpdate();
  p.LineTo({2, 2});
  p.CurveTo({3, 3}, {4, 4}, {5, 5});
  p.EndUpdate();
  EXPECT_EQ(events, 4);
  p.SetFillMode(TKvFillMode::fmNonZero);
  EXPECT_EQ(events, 4);
  EXPECT_EQ(p.GetFillMode(), TKvFillMode::fmNonZero);
}

TEST(KvFmxPathData, AppendCopiesByKindAndStopsAtAShortCurve) {
  kv::fmx::TPathData source;
  // Six entries can be copied. The last curve has one of the three points a curve needs, so the
  // copy fails there.
  source.SetPoints({{TPathPointKind::MoveTo, {0, 0}},
                    {TPathPointKind::LineTo, {5, 0}},
                    {TPathPointKind::CurveTo, {6, 1}},
                    {TPathPointKind::CurveTo, {7, 2}},
                    {TPathPointKind::CurveTo, {8, 3}},
                    {TPathPointKind::Close, {0, 0}},
                    {TPathPointKind::CurveTo, {9, 9}}});
  TKvPathData p;
  p.MoveTo({-1, -1});
  int events = 0;
  // Set after the first MoveTo, so that only the events of AppendPath are counted.
  p.SetOnChanged([&](TObject*) { ++events; });
  try {
    AppendPath(p, source);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Path Copying Error");
  }
  EXPECT_EQ(events, 1);  // the batch is still closed once
  // One point was there before, and a move, a line, three curve points and a close were added: 1 +
  // 6 = 7.
  EXPECT_EQ(p.GetCount(), 7);  // the points before the short curve stay
  EXPECT_EQ(p.GetPoint(6).Kind, TKvPathPointKind::ppClose);

  kv::fmx::TPathData dest;
  dest.MoveTo({100, 100});
  // The seven points go after the one already in dest. Indexes 0 to 2 are then the three moves, 3
  // is the line, and the curve starts at 4.
  AssignPathTo(p, dest);
  EXPECT_EQ(dest.GetCount(), 8);  // not cleared first
  EXPECT_EQ(dest.GetPoint(4).Kind, TPathPointKind::CurveTo);
  kv::fmx::TPathData viaAssign;
  viaAssign.Assign(&p);
  EXPECT_EQ(viaAssign.GetCount(), 7);
  // A brush cannot take its content from a path, so the assignment must raise an error and not
  // pass unnoticed.
  kv::fmx::TBrush notAPath;
  EXPECT_THROW(notAPath.Assign(&p), EConvertError);

  TKvPathData empty;
  kv::fmx::TPathData good;
  good.AddEllipse({0, 0, 10, 10});
  AppendPath(empty, good);
  EXPECT_EQ(empty.GetCount(), good.GetCount());
}

TEST(KvFmxPathData, FillPathClosesAnOpenFigureOnACopy) {
  TKvPathData tri;
  tri.MoveTo({0, 0});
  tri.LineTo({10, 0});
  tri.LineTo({5, 8});
  kv::fmx::TRecordingCanvas c;
  // The fill gets the three points and an added Close, four in all. The path itself keeps three,
  // so the outline drawn next does not gain a third side.
  FillPath(tri, &c, 0.5f);
  DrawPath(tri, &c, 1);
  const auto& fill = c.Calls()[0];
  ASSERT_EQ(fill.Kinds.size(), 4u);
  EXPECT_EQ(fill.Kinds.back(), TPathPointKind::Close);
  EXPECT_EQ(fill.Opacity, 0.5f);
  EXPECT_EQ(c.Calls()[1].Kinds.size(), 3u);  // the outline stays open
  EXPECT_EQ(tri.GetCount(), 3);

  // With no fill brush the path is recorded as it is, with three points and no Close added.
  c.GetFill()->SetKind(kv::fmx::TBrushKind::None);
  FillPath(tri, &c, 1);
  EXPECT_EQ(c.Calls()[2].Kinds.size(), 3u);
}

TEST(KvFmxPathData, FillsByThePathsFillMode) {
  constexpr int N = gfx::testkit::FillRulePictureSize;
  // Each case paints red on a white bitmap of its own, so no picture can be affected by the one
  // before.
  for (const auto& Case : gfx::testkit::FillRuleCases) {
    kv::fmx::TBitmap B(N, N);
    kv::fmx::TCanvas& C = *B.GetCanvas();
    C.BeginScene();
    C.Clear(kv::fmx::TAlphaColors::White);
    C.GetFill()->SetColor(kv::fmx::TAlphaColors::Red);
    TKvPathData P;
    P.SetPathString(Case.Text);
    P.SetFillMode(Case.NonZero ? TKvFillMode::fmNonZero : TKvFillMode::fmEvenOdd);
    FillPath(P, &C, 1);
    C.EndScene();
    EXPECT_EQ(C.GetFillRule(), kv::fmx::TFillRule::EvenOdd);  // the canvas's own rule is back
    gfx::testkit::ExpectFillRulePicture(
        Case, [&](int X, int Y) { return B.GetPixel(X, Y); }, kv::fmx::TAlphaColors::Red,
        kv::fmx::TAlphaColors::White);
  }
  // The canvas's own fill calls take its rule.
  kv::fmx::TRecordingCanvas R;
  // The canvas is given the rule that the path does not have, so each recorded call shows whose
  // rule it used.
  R.SetFillRule(kv::fmx::TFillRule::NonZero);
  TKvPathData P;
  P.SetPathString(u"M0 0H9V9Z");
  FillPath(P, &R, 1);
  R.FillPolygon({{0, 0}, {9, 0}, {9, 9}}, 1);
  ASSERT_EQ(R.Calls().size(), 2u);
  EXPECT_EQ(R.Calls()[0].FillRule, kv::fmx::TFillRule::EvenOdd);  // the path's
  EXPECT_EQ(R.Calls()[1].FillRule, kv::fmx::TFillRule::NonZero);  // the canvas's
  EXPECT_EQ(R.GetFillRule(), kv::fmx::TFillRule::NonZero);
}

TEST(KvFmxPathData, EndpointArcRulingsHoldInThisBuild) {
  TKvPathData p;
  p.MoveTo({0, 0});
  // An arc that ends where it starts adds nothing, so the count stays at 1. A zero radius, as in
  // the next call, gives a straight line to the end point. Both follow the SVG rules for arcs.
  p.AddArcSvg({0, 0}, {5, 5}, 0, false, true, {0, 0});
  EXPECT_EQ(p.GetCount(), 1);
  p.AddArcSvg({0, 0}, {0, 5}, 0, false, true, {10, 0});
  ASSERT_EQ(p.GetCount(), 2);
  EXPECT_EQ(p.GetPoint(1).Kind, TKvPathPointKind::ppLineTo);
}

TEST(KvFmxPathData, EndpointArcNotifiesOncePerCurveWithItsFinalPoints) {
  // A half circle is two quarter curves; the other arcs as many as their sweep needs.
  const struct {
    TPointF Radius;
    Single Rotation;
    bool LargeArc;
  } Cases[] = {{{5, 5}, 0, false}, {{10, 5}, 30, false}, {{10, 5}, 30, true}, {{8, 8}, 0, true}};
  for (const auto& C : Cases) {
    TKvPathData p;
    p.MoveTo({0, 0});
    std::vector<TPointF> seen;
    // Keeps the last point as it was at the moment of each event. A curve announced first and
    // adjusted later would differ from the stored points compared below.
    p.SetOnChanged([&](TObject*) { seen.push_back(p.LastPoint()); });
    p.AddArcSvg({0, 0}, C.Radius, C.Rotation, C.LargeArc, true, {10, 0});
    SCOPED_TRACE(testing::Message() << C.Rotation << " " << C.LargeArc);
    ASSERT_GE(seen.size(), C.LargeArc ? 2u : 1u);
    // The start point is followed by three points a curve. The half circle gives two events and 1
    // + 3 * 2 = 7 points, and its curves end at indexes 3 and 6.
    ASSERT_EQ(p.GetCount(), static_cast<Integer>(1 + 3 * seen.size()));
    if (C.Radius.X == 5) {
      EXPECT_EQ(seen.size(), 2u);
    }
    // Each event saw its curve's end where it stays: the points were never moved afterwards.
    for (size_t k = 0; k < seen.size(); ++k)
      EXPECT_EQ(seen[k], p.GetPoint(static_cast<Integer>(3 * k + 3)).Point) << k;
    // The arc's end point may differ from the requested one by a small rounding error.
    EXPECT_NEAR(seen.back().X, 10, 1e-4);
    EXPECT_NEAR(seen.back().Y, 0, 1e-4);
  }
  // Inside a batch the arc still notifies once.
  TKvPathData batched;
  int events = 0;
  batched.SetOnChanged([&](TObject*) { ++events; });
  batched.BeginUpdate();
  batched.AddArcSvg({0, 0}, {5, 5}, 0, false, true, {10, 0});
  batched.EndUpdate();
  EXPECT_EQ(events, 1);
}

TEST(KvFmxPathData, FrameworkPathAgreesWithTheModelsShapes) {
  TKvPathData model;
  kv::fmx::TPathData framework;
  model.AddEllipse({0, 0, 30, 20});
  framework.AddEllipse({0, 0, 30, 20});
  model.AddArc({50, 50}, {10, 20}, 30, 250);
  framework.AddArc({50, 50}, {10, 20}, 30, 250);
  // The counts must agree before the loop, which uses one index for both paths.
  ASSERT_EQ(model.GetCount(), framework.GetCount());
  for (Integer i = 0; i < model.GetCount(); ++i) {
    EXPECT_EQ(model.GetPoint(i).Point, framework.GetPoint(i).Point) << i;
    // The two kinds are separate enum types, so they are compared by number; this relies on both
    // listing their kinds in the same order.
    EXPECT_EQ(static_cast<int>(model.GetPoint(i).Kind), static_cast<int>(framework.GetPoint(i).Kind)) << i;
  }
}

}  // namespace
