/*
 * Exercises the canvas helper that offers classic drawing calls on top of an FMX canvas. Most
 * tests share a fixture that pairs a recording canvas with a helper bound to it: the helper draws,
 * and the test inspects the recorded calls with the brush, matrix and clip that were in force.
 * State tests change the canvas after saving, so that a restore has something visible to undo. The
 * picture test at the end paints real bitmaps instead and compares their pixels.
 */
#include "graphics/fmx/KvFmxCanvasHelper.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "graphics/drawing/KvGraphicsSplines.h"
#include "platform/fmx/Bitmap.h"
#include "platform/fmx/RecordingCanvas.h"
#include "platform/rtl/Exceptions.h"

using namespace kv;
using namespace kv::gfx::fmx;
namespace TAlphaColors = kv::fmx::TAlphaColors;
using kv::fmx::TPathPointKind;
using kv::fmx::TRecordingCanvas;

namespace {

// H is built on Canvas, so Canvas has to be declared first: members are constructed in declaration
// order and destroyed in reverse.
struct Helper : ::testing::Test {
  TRecordingCanvas Canvas;
  TFMXCanvasHelper H{Canvas};
};

TEST_F(Helper, CallsWithoutCounterpartLeaveTheCanvasUntouched) {
  // Taken before the calls, because a helper could change a brush without drawing anything, and
  // the call log alone would not show that.
  const auto fill = kv::fmx::SnapshotOf(*Canvas.GetFill());
  const auto stroke = kv::fmx::SnapshotOf(*Canvas.GetStroke());
  H.Arc(0, 0, 10, 10, 0, 0, 10, 10, 1);
  H.Arc(0.f, 0.f, 10.f, 10.f, 0.f, 0.f, 10.f, 10.f, 1.f);
  H.ArcTo(0, 0, 10, 10, 0, 0, 10, 10, 1);
  H.Chord(0, 0, 10, 10, 0, 0, 10, 10, 1);
  H.Pie(0, 0, 10, 10, 0, 0, 10, 10, 1);
  H.MoveTo(1, 2);
  H.LineTo(3, 4);
  H.CopyRect(TRect{0, 0, 5, 5}, &Canvas, TRect{0, 0, 5, 5});
  H.CopyRect(TRectF{0, 0, 5, 5}, &Canvas, TRectF{0, 0, 5, 5});
  EXPECT_TRUE(Canvas.Calls().empty());
  EXPECT_EQ(kv::fmx::SnapshotOf(*Canvas.GetFill()), fill);
  EXPECT_EQ(kv::fmx::SnapshotOf(*Canvas.GetStroke()), stroke);
  EXPECT_EQ(Canvas.GetMatrix(), kv::fmx::MatrixIdentity());
}

TEST_F(Helper, ShapesOutlineThenFill) {
  H.Rectangle(0, 0, 10, 5, 0.5f);
  H.Ellipse(TRectF{0, 0, 10, 5}, 1);
  H.RoundRect(TRectF{0, 0, 0, 5}, 2, 2, 1);  // no width: nothing
  H.RoundRect(TRect{0, 0, 10, 5}, 2, 2, 1);
  H.Rectangle(TRectF{0, 0, 0, 5}, 1);  // a rectangle with no width still draws
  EXPECT_EQ(Canvas.Log(), (std::vector<std::string>{"DrawRect(0,0,10,5,0,0)@0.5", "FillRect(0,0,10,5,0,0)@0.5",
                                                   "DrawEllipse(0,0,10,5)", "FillEllipse(0,0,10,5)",
                                                   Canvas.Calls()[4].ToString(), Canvas.Calls()[5].ToString(),
                                                   "DrawRect(0,0,0,5,0,0)", "FillRect(0,0,0,5,0,0)"}));
  // Unlike the rectangle and the ellipse, the rounded rectangle fills first and outlines second.
  // Its calls start at index 4, after two calls each for the first two shapes and none for the
  // empty one.
  EXPECT_EQ(Canvas.Calls()[4].Name, u"FillPath");
  EXPECT_EQ(Canvas.Calls()[5].Name, u"DrawPath");
}

TEST_F(Helper, PolylineBelowFullOpacityIsOneCall) {
  const TPointF pts[] = {{0, 0}, {10, 0}, {10, 10}};
  // One point makes no segment, so nothing is drawn.
  H.Polyline(std::span<const TPointF>(pts, 1), 0.5f);
  EXPECT_TRUE(Canvas.Calls().empty());
  // Separate translucent lines would blend twice where they meet; a single call covers the whole
  // line at 0.5.
  H.Polyline(pts, 0.5f);
  ASSERT_EQ(Canvas.Calls().size(), 1u);
  EXPECT_EQ(Canvas.Calls()[0].ToString(), "DrawPolygon((0,0),(10,0),(10,10))@0.5");
  Canvas.Clear();
  // At full opacity an overlap cannot be seen, and each segment is its own line: three points give
  // two calls.
  H.Polyline(pts, 1);
  EXPECT_EQ(Canvas.Log(), (std::vector<std::string>{"DrawLine((0,0),(10,0))", "DrawLine((10,0),(10,10))"}));
  Canvas.Clear();
  const TPoint ipts[] = {{0, 0}, {10, 0}, {10, 10}};
  // The integer overload goes segment by segment even below full opacity, unlike the float one
  // above.
  H.Polyline(ipts, 0.5f);
  EXPECT_EQ(Canvas.Log(),
            (std::vector<std::string>{"DrawLine((0,0),(10,0))@0.5", "DrawLine((10,0),(10,10))@0.5"}));
}

// The kinds and points of PointsToPath for a number of points.
struct PathCase {
  // Number of input points to generate; they are numbered from 0, and Indexes refers to these
  // numbers.
  int Points;
  bool Closed;
  bool Bezier;
  std::vector<TPathPointKind> Kinds;
  std::vector<int> Indexes;  // which input point each path point is
};

TEST(PointsToPath, BuildsLinesAndCurves) {
  using K = TPathPointKind;
  // An open Bezier path takes one start point and three more per curve, so 4 points give one curve
  // and 7 give two. Closing adds a curve back to point 0 that uses the last curve's two control
  // points again: 1 and 2 for four points, 4 and 5 for seven. A single point gives an empty path.
  const std::vector<PathCase> cases = {
      {1, true, false, {}, {}},
      {3, false, false, {K::MoveTo, K::LineTo, K::LineTo}, {0, 1, 2}},
      {3, true, false, {K::MoveTo, K::LineTo, K::LineTo, K::LineTo}, {0, 1, 2, 0}},
      // Three points, Bezier, closed: no curve in the loop, then one back to the first point.
      {3, true, true, {K::MoveTo, K::CurveTo, K::CurveTo, K::CurveTo}, {0, 1, 2, 0}},
      {4, false, true, {K::MoveTo, K::CurveTo, K::CurveTo, K::CurveTo}, {0, 1, 2, 3}},
      {4, true, true, {K::MoveTo, K::CurveTo, K::CurveTo, K::CurveTo, K::CurveTo, K::CurveTo, K::CurveTo},
       {0, 1, 2, 3, 1, 2, 0}},
      // Five points: the fifth is ignored and no closing curve is added.
      {5, true, true, {K::MoveTo, K::CurveTo, K::CurveTo, K::CurveTo}, {0, 1, 2, 3}},
      {7, true, true,
       {K::MoveTo, K::CurveTo, K::CurveTo, K::CurveTo, K::CurveTo, K::CurveTo, K::CurveTo, K::CurveTo, K::CurveTo,
        K::CurveTo},
       {0, 1, 2, 3, 4, 5, 6, 4, 5, 0}},
  };
  for (const PathCase& c : cases) {
    std::vector<TPointF> pts;
    // Point i is (i, 10 * i), so its X alone tells which input point a path point came from.
    for (int i = 0; i < c.Points; ++i) pts.push_back({static_cast<Single>(i), static_cast<Single>(10 * i)});
    const auto path = PointsToPath(std::span<const TPointF>(pts), c.Closed, c.Bezier);
    std::vector<TPathPointKind> kinds;
    std::vector<int> idx;
    for (const auto& p : path->Points()) {
      kinds.push_back(p.Kind);
      idx.push_back(static_cast<int>(p.Point.X));
    }
    EXPECT_EQ(kinds, c.Kinds) << c.Points << " points";
    EXPECT_EQ(idx, c.Indexes) << c.Points << " points";
  }
}

TEST_F(Helper, SaveStateRestoresOnlyTheChosenPartsInOrder) {
  Canvas.GetFill()->SetColor(TAlphaColors::Red);
  Canvas.GetStroke()->SetColor(TAlphaColors::Blue);
  Canvas.SetStrokeThickness(3);
  // Only the fill is saved. The stroke colour, thickness and matrix set below must therefore
  // survive the restore, while the fill goes back to red.
  auto state = H.SaveState({TKvCanvasSavePart::cspFill});
  Canvas.GetFill()->SetColor(TAlphaColors::Lime);
  Canvas.GetStroke()->SetColor(TAlphaColors::Yellow);
  Canvas.SetStrokeThickness(7);
  Canvas.SetMatrix(kv::fmx::MatrixTranslation(1, 1));
  // The state is handed over by move here; the later restore passes a reference, which leaves the
  // caller holding the state.
  H.RestoreState(std::move(state));
  EXPECT_EQ(Canvas.GetFill()->GetColor(), TAlphaColors::Red);
  EXPECT_EQ(Canvas.GetStroke()->GetColor(), TAlphaColors::Yellow);
  EXPECT_EQ(Canvas.GetStrokeThickness(), 7);
  EXPECT_EQ(Canvas.GetMatrix(), kv::fmx::MatrixTranslation(1, 1));

  // The stroke brush part comes back before the stroke properties, and the brush part alone
  // does not carry them.
  auto all = H.SaveState();
  // The full state was taken with the values left by the first half: yellow stroke, thickness 7
  // and a translation by (1, 1). Every value changed here differs from what was saved, so a part
  // that is not restored shows up.
  Canvas.GetStroke()->SetColor(TAlphaColors::Black);
  Canvas.SetStrokeThickness(1);
  Canvas.SetStrokeDash(kv::fmx::TStrokeDash::Dot);
  Canvas.GetFont()->SetSize(30);
  Canvas.SetMatrix(kv::fmx::MatrixIdentity());
  H.RestoreState(*all);
  EXPECT_EQ(Canvas.GetStroke()->GetColor(), TAlphaColors::Yellow);
  EXPECT_EQ(Canvas.GetStrokeThickness(), 7);
  EXPECT_EQ(Canvas.GetStroke()->GetDash(), kv::fmx::TStrokeDash::Solid);
  EXPECT_EQ(Canvas.GetFont()->GetSize(), kv::fmx::DefaultFontSize);
  EXPECT_EQ(Canvas.GetMatrix(), kv::fmx::MatrixTranslation(1, 1));

  TKvCanvasSaveState s;
  kv::fmx::TBrush notACanvas;
  // Assigning between a saved state and an unrelated class fails in both directions, whichever
  // side is the target.
  EXPECT_THROW(s.Assign(&notACanvas), EConvertError);
  EXPECT_THROW(notACanvas.Assign(&s), EConvertError);
}

TEST_F(Helper, RestoreRunsMatrixFillStrokeFontThenStrokeProperties) {
  // Saved before the changes below, so that each part differs at restore time and raises a change
  // notice that can be put in order.
  auto state = H.SaveState();
  Canvas.GetFill()->SetColor(TAlphaColors::Red);
  Canvas.GetStroke()->SetColor(TAlphaColors::Blue);
  Canvas.GetFont()->SetSize(20);
  Canvas.SetStrokeThickness(5);
  Canvas.SetMatrix(kv::fmx::MatrixScaling(2, 2));
  std::vector<std::string> order;
  auto note = [&](const char* what) {
    return [&order, what, this](TObject*) {
      // The matrix is always put back first.
      EXPECT_EQ(Canvas.GetMatrix(), kv::fmx::MatrixIdentity()) << what;
      order.push_back(what);
    };
  };
  Canvas.GetFill()->SetOnChanged(note("fill"));
  // Both stroke steps report through this one handler. The thickness tells them apart: it is still
  // 5 while the brush is put back, and has its old value once the stroke properties follow.
  Canvas.GetStroke()->SetOnChanged([&](TObject*) {
    order.push_back(Canvas.GetStrokeThickness() == 5 ? "stroke brush" : "stroke props");
  });
  Canvas.GetFont()->SetOnChanged(note("font"));
  // The handlers are attached after the changes above, so the list holds only notices raised by
  // the restore.
  H.RestoreState(*state);
  EXPECT_EQ(order, (std::vector<std::string>{"fill", "stroke brush", "font", "stroke props"}));
}

TEST_F(Helper, GuardRestoresAlsoOnExceptions) {
  Canvas.GetFill()->SetColor(TAlphaColors::Red);
  // The guard is destroyed while the exception leaves the inner block, so the canvas is already
  // restored when the checks below run.
  EXPECT_THROW(
      {
        const TKvCanvasStateGuard guard(Canvas);
        Canvas.GetFill()->SetColor(TAlphaColors::Blue);
        Canvas.SetMatrix(kv::fmx::MatrixScaling(2, 2));
        throw std::runtime_error("drawing failed");
      },
      std::runtime_error);
  EXPECT_EQ(Canvas.GetFill()->GetColor(), TAlphaColors::Red);
  EXPECT_EQ(Canvas.GetMatrix(), kv::fmx::MatrixIdentity());
}

TEST_F(Helper, FocusRectIsDashedAndLeavesTheStroke) {
  // The starting stroke is thick and of kind None, so the dashed, solid, one-unit stroke in the
  // recorded call can only have been set by the helper, which must then put both values back.
  Canvas.SetStrokeThickness(4);
  Canvas.GetStroke()->SetKind(kv::fmx::TBrushKind::None);
  H.DrawFocusRect(TRect{1, 2, 3, 4}, 1);
  ASSERT_EQ(Canvas.Calls().size(), 1u);
  EXPECT_EQ(Canvas.Calls()[0].Stroke.Dash, kv::fmx::TStrokeDash::Dash);
  EXPECT_EQ(Canvas.Calls()[0].Stroke.Thickness, 1);
  EXPECT_EQ(Canvas.Calls()[0].Stroke.Brush.Kind, kv::fmx::TBrushKind::Solid);
  EXPECT_EQ(Canvas.GetStrokeThickness(), 4);
  EXPECT_EQ(Canvas.GetStroke()->GetKind(), kv::fmx::TBrushKind::None);
}

TEST_F(Helper, RotatedTextTurnsAboutItsCentreOnTheDevice) {
  // At angle 0 the text is drawn under the canvas matrix as it stands, here the identity.
  H.FillText({10, 10, 30, 20}, u"A", false, 1, {}, 0, kv::fmx::TTextAlign::Center);
  EXPECT_EQ(Canvas.Calls()[0].Matrix, kv::fmx::MatrixIdentity());
  // A scaled and moved canvas: the text's centre (20, 15) lands at (50, 45) on the device and
  // must stay there when the text turns.
  const TMatrix m = kv::fmx::MatrixMultiply(kv::fmx::MatrixScaling(2, 2), kv::fmx::MatrixTranslation(10, 15));
  // Scaling applies first and the move second: (20, 15) becomes (40, 30) and then (50, 45).
  Canvas.SetMatrix(m);
  H.FillText({30, 20, 10, 10}, u"A", false, 1, {}, 90, kv::fmx::TTextAlign::Center);  // reversed rectangle
  const kv::fmx::TCanvasCall& call = Canvas.Calls()[1];
  EXPECT_EQ(call.Args[0], 10);  // normalised
  const TPointF c = kv::fmx::MatrixTransform(call.Matrix, {20, 15});
  EXPECT_NEAR(c.X, 50, 1e-4);
  EXPECT_NEAR(c.Y, 45, 1e-4);
  // The right-hand middle of the text turns to above the centre (90 degrees counter-clockwise).
  const TPointF r = kv::fmx::MatrixTransform(call.Matrix, {30, 15});
  // The point (30, 15) is 10 units right of the centre, which the scale makes 20 on the device.
  // Turned upwards, it lands at y = 45 - 20 = 25.
  EXPECT_NEAR(r.X, 50, 1e-4);
  EXPECT_NEAR(r.Y, 25, 1e-4);
  // The rotation is applied for this one call only; the caller's own matrix is back afterwards.
  EXPECT_EQ(Canvas.GetMatrix(), m);
}

TEST_F(Helper, TextRectRestoresTheClipItNarrowed) {
  // An outer clip is set first, so the test can tell a restored clip from one that was merely
  // reset. Clear empties the call log and leaves this clip in place.
  Canvas.IntersectClipRect({0, 0, 500, 500});
  Canvas.Clear();
  H.TextRect(TRect{10, 10, 50, 30}, 12, 14, u"Hi");
  const auto texts = Canvas.CallsNamed(u"FillText");
  ASSERT_EQ(texts.size(), 1u);
  // A recorded call carries the clip in force when it was made, so the narrowed clip can be seen
  // here although it is gone by the end.
  EXPECT_EQ(texts[0].Clip, (TRectF{10, 10, 50, 30}));
  EXPECT_EQ(texts[0].Args[0], 12);
  EXPECT_EQ(texts[0].Args[1], 14);
  EXPECT_EQ(Canvas.GetClipState(), (TRectF{0, 0, 500, 500}));
}

TEST_F(Helper, TextExtentStrokeWidthAndBitmaps) {
  EXPECT_EQ(H.TextExtent(u""), (TSize{0, 0}));
  // The recording canvas measures 8 units per character here: 3 * 8 = 24 wide, and 16 high.
  EXPECT_EQ(H.TextExtent(u"abc"), (TSize{24, 16}));
  kv::fmx::TStrokeBrush s;
  s.SetThickness(2.5f);
  // Halves round to the even neighbour: 2.5 gives 2, while 3.5 gives 4.
  EXPECT_EQ(TKvStrokeHelper(s).GetWidth(), 2);
  s.SetThickness(3.5f);
  EXPECT_EQ(TKvStrokeHelper(s).GetWidth(), 4);
  TKvStrokeHelper(s).SetWidth(5);
  EXPECT_EQ(s.GetThickness(), 5);

  TBitmap b(4, 2);
  // Draw does not limit the target to the bitmap's 4 by 2. It reaches from (100, 50) to the canvas
  // corner (1000, 1000), and the source has the same size, 900 by 950, so the image is not scaled.
  H.Draw(100, 50, b, 0.5f);
  H.StretchDraw(TRect{0, 0, 8, 8}, b, 1);
  EXPECT_EQ(Canvas.Log(), (std::vector<std::string>{"DrawBitmap(0,0,900,950,100,50,1000,1000,0,4,2)@0.5",
                                                   "DrawBitmap(0,0,4,2,0,0,8,8,0,4,2)"}));
  EXPECT_EQ(H.ClipRect(), (TRect{0, 0, 1000, 1000}));
}

}  // namespace

namespace {
// The cast drops fractions, which loses nothing for the whole-numbered points used below. The
// separator passes through the same cast and must still be recognised as one afterwards.
std::vector<TPoint> ToInts(const std::vector<TPointF>& P) {
  std::vector<TPoint> Out;
  for (const TPointF& Q : P) Out.push_back({static_cast<Integer>(Q.X), static_cast<Integer>(Q.Y)});
  return Out;
}
}  // namespace

// A separator ends one polygon and starts the next on the float canvas too: each call draws
// exactly the picture of its polygons drawn one by one, never a line out to (65535, 65535).
TEST(KvFmxCanvasHelperPictures, SeparatorsEndOnePolygonAndStartTheNext) {
  using Draw = void (*)(kv::fmx::TCanvas&, const std::vector<TPointF>&);
  // Draw is a plain function pointer, so the lambdas in the table must not capture anything.
  struct Row {
    const char* Name;
    Draw D;
  };
  const Row Rows[] = {
      {"Polygon", [](kv::fmx::TCanvas& C, const std::vector<TPointF>& P) { TFMXCanvasHelper(C).Polygon(P, 1); }},
      {"integer Polygon",
       [](kv::fmx::TCanvas& C, const std::vector<TPointF>& P) {
         // Kept in a named variable because the span only refers to the points and does not own
         // them.
         const std::vector<TPoint> I = ToInts(P);
         TFMXCanvasHelper(C).Polygon(std::span<const TPoint>(I), 1);
       }},
      {"Polyline", [](kv::fmx::TCanvas& C, const std::vector<TPointF>& P) { TFMXCanvasHelper(C).Polyline(P, 1); }},
      {"Polyline at half opacity",
       [](kv::fmx::TCanvas& C, const std::vector<TPointF>& P) { TFMXCanvasHelper(C).Polyline(P, 0.5f); }},
      {"integer Polyline",
       [](kv::fmx::TCanvas& C, const std::vector<TPointF>& P) {
         const std::vector<TPoint> I = ToInts(P);
         TFMXCanvasHelper(C).Polyline(std::span<const TPoint>(I), 1);
       }},
      {"PolyBezier", [](kv::fmx::TCanvas& C, const std::vector<TPointF>& P) { TFMXCanvasHelper(C).PolyBezier(P, 1); }},
      {"filled spline",
       [](kv::fmx::TCanvas& C, const std::vector<TPointF>& P) { DrawBezierPolygon(&C, P, true, true, true, 2, 1); }},
  };
  // Two figures of four points each (a square, and a curve's start, controls and end).
  const std::vector<TPointF> First{{10, 10}, {30, 10}, {30, 30}, {10, 30}};
  // Four points suit every row: they are a polygon as well as one start point plus the three
  // points of a curve.
  const std::vector<TPointF> Second{{50, 10}, {70, 10}, {70, 30}, {50, 30}};
  std::vector<TPointF> Both = First;
  Both.push_back(KvClosePolygon);
  Both.insert(Both.end(), Second.begin(), Second.end());
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.Name);
    kv::fmx::TBitmap Separated(80, 40), OneByOne(80, 40);
    // Both bitmaps get the same background and brushes, so a differing pixel can only come from
    // how the figures were drawn.
    for (kv::fmx::TBitmap* B : {&Separated, &OneByOne}) {
      kv::fmx::TCanvas& C = *B->GetCanvas();
      C.Clear(0xFFFFFFFFu);
      C.GetFill()->SetColor(0xFFFF0000u);
      C.GetStroke()->SetColor(0xFF000000u);
    }
    R.D(*Separated.GetCanvas(), Both);
    R.D(*OneByOne.GetCanvas(), First);
    R.D(*OneByOne.GetCanvas(), Second);
    int Differ = 0, Drawn = 0;
    for (Integer y = 0; y < 40; ++y)
      for (Integer x = 0; x < 80; ++x) {
        Differ += Separated.GetPixel(x, y) != OneByOne.GetPixel(x, y);
        Drawn += OneByOne.GetPixel(x, y) != 0xFFFFFFFFu;
      }
    EXPECT_EQ(Differ, 0);
    // Two blank bitmaps would also match, so this makes sure that something was really painted.
    EXPECT_GT(Drawn, 40);
  }
}
