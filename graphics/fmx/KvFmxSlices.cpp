/*
 * Builds one path per slice, then fills and outlines it. Angles are negated on the way in, because
 * y points down on the canvas and rising angles turn clockwise there. The donut is built at a
 * fixed size and mapped onto the rectangle by a matrix, while the pie takes its centre and radii
 * straight from the rectangle. The pie with a size ratio only scales the rectangle and leaves the
 * rest to the plain one.
 */
#include "graphics/fmx/KvFmxSlices.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "graphics/model/KvGraphicsGeometry.h"
#include "graphics/model/KvGraphicsMatrix.h"
#include "graphics/model/KvGraphicsPathData.h"
#include "graphics/drawing/KvGraphicsSlices.h"
#include "graphics/fmx/KvFmxPathData.h"
#include "platform/fmx/PathData.h"

namespace kv::gfx::fmx {

namespace {

TPointF Pt(double X, double Y) { return {static_cast<Single>(X), static_cast<Single>(Y)}; }

// Angles and radii that are not numbers or infinite describe no slice: it draws nothing.
bool Finite(std::initializer_list<double> Values) {
  return std::all_of(Values.begin(), Values.end(), [](double V) { return std::isfinite(V); });
}

}  // namespace

void DrawDonutSlice(TCanvas* Canvas, const TRectF& Rect, double StartAngle, double EndAngle, Integer Offset,
                    double Radius1, double Radius2, Single Opacity) {
  const TRectF R = FixRect(Rect);
  const Single W = R.Right - R.Left, H = R.Bottom - R.Top;
  if (!(W > 0 && H > 0) || StartAngle == EndAngle || !Finite({StartAngle, EndAngle, Radius1, Radius2})) return;
  TKvPathData path;
  Arc(&path, -StartAngle, -EndAngle, Radius1 * 100, Radius2 * 100, -static_cast<double>(Offset));
  // The ring is built around the origin with 100 as the half-size. On 10,20 to 110,70 its point
  // (100,0) is moved to (200,100), scaled to (100,25) and moved to (110,45), the middle of the
  // right edge.
  path.ApplyMatrix(KvMatrixMultiply(
      KvMatrixMultiply(CreateTranslateKvMatrix(100, 100), CreateScaleKvMatrix(W / 200, H / 200)),
      CreateTranslateKvMatrix(R.Left, R.Top)));
  FillPath(path, Canvas, Opacity);
  DrawPath(path, Canvas, Opacity);
}

void DrawPieSlice(TCanvas* Canvas, const TRectF& Rect, double StartAngle, double EndAngle, Integer Offset,
                  Single Opacity) {
  const TRectF R = FixRect(Rect);
  if (!(R.Right - R.Left > 0 && R.Bottom - R.Top > 0) || StartAngle == EndAngle || !Finite({StartAngle, EndAngle}))
    return;
  // Single holds neither a start nor a sweep past its range: a start less whole turns points the
  // same way, and a sweep past a full turn draws the full turn.
  double start = -(StartAngle + Offset);
  if (!(std::fabs(start) <= std::numeric_limits<Single>::max())) start = std::fmod(start, 360.0);
  // Only the start carries Offset, as it cancels out of the sweep: angles 30 and 120 with Offset
  // 10 give start -40 and sweep -90.
  const double sweep = std::clamp(-(EndAngle - StartAngle), -720.0, 720.0);
  kv::fmx::TPathData path;
  const TPointF c = Pt(R.Left + (double{R.Right} - R.Left) / 2, R.Top + (double{R.Bottom} - R.Top) / 2);
  path.MoveTo(c);
  path.AddArc(c, Pt((double{R.Right} - R.Left) / 2, (double{R.Bottom} - R.Top) / 2), static_cast<Single>(start),
              static_cast<Single>(sweep));
  path.LineTo(c);
  Canvas->FillPath(path, Opacity);
  Canvas->DrawPath(path, Opacity);
}

void DrawPieSlice(TCanvas* Canvas, const TRectF& Rect, double StartAngle, double EndAngle, double SizeRatio,
                  Integer Offset, Single Opacity) {
  if (!Finite({SizeRatio})) return;
  TRectF R = FixRect(Rect);
  if (SizeRatio != 1) {
    // A ratio of 0.5 on a width of 100 gives k -0.25 and takes 25 off each side, leaving 50. A
    // ratio of 0 leaves no width, and the call below draws nothing.
    const double k = -(1 - SizeRatio) / 2;
    KvInflateRect(R, static_cast<Single>(k * (double{R.Right} - R.Left)), static_cast<Single>(k * (double{R.Bottom} - R.Top)));
  }
  DrawPieSlice(Canvas, R, StartAngle, EndAngle, Offset, Opacity);
}

}  // namespace kv::gfx::fmx
