#include "graphics/fmx/KvFmxSlices.h"

#include <cmath>
#include <numbers>

#include "graphics/KvGraphicsGeometry.h"
#include "graphics/KvGraphicsMatrix.h"
#include "graphics/KvGraphicsPathData.h"
#include "graphics/fmx/KvFmxPathData.h"
#include "platform/fmx/PathData.h"

namespace kv::gfx::fmx {

namespace {

constexpr double kFullRing = 6.2830853071795865;  // 2 pi - 0.0001

TPointF Pt(double X, double Y) { return {static_cast<Single>(X), static_cast<Single>(Y)}; }

// The slice round the origin as figures of Path (angles in degrees, turning clockwise on the
// screen; radii in either order).
void AddSlice(TKvPathData& Path, double StartAngle, double EndAngle, double Radius1, double Radius2, double Offset) {
  const double r = std::min(Radius1, Radius2), R = std::max(Radius1, Radius2);
  const double s = (StartAngle + Offset) * std::numbers::pi / 180, e = (EndAngle + Offset) * std::numbers::pi / 180;
  const double sweep = std::fabs(e - s);
  const bool d = e >= s;
  auto circle = [&Path](double rho, bool f) {
    Path.MoveTo(Pt(0, rho));
    Path.AddArcSvg(Pt(0, rho), Pt(rho, rho), 0, true, f, Pt(0, -rho));
    Path.AddArcSvg(Pt(0, -rho), Pt(rho, rho), 0, true, f, Pt(0, rho));
  };
  if (sweep >= kFullRing) {
    circle(R, d);
    if (r > 0) circle(r, !d);
  } else {
    const TPointF P1 = Pt(R * std::cos(s), R * std::sin(s)), P2 = Pt(R * std::cos(e), R * std::sin(e));
    const TPointF P3 = Pt(r * std::cos(e), r * std::sin(e)), P4 = Pt(r * std::cos(s), r * std::sin(s));
    const bool large = sweep > std::numbers::pi;
    Path.MoveTo(P1);
    Path.AddArcSvg(P1, Pt(R, R), 0, large, d, P2);
    Path.LineTo(P3);
    if (r > 0) Path.AddArcSvg(P3, Pt(r, r), 0, large, !d, P4);
  }
  Path.ClosePath();
}

}  // namespace

void DrawDonutSlice(TCanvas* Canvas, const TRectF& Rect, double StartAngle, double EndAngle, Integer Offset,
                    double Radius1, double Radius2, Single Opacity) {
  const TRectF R = FixRect(Rect);
  const Single W = R.Right - R.Left, H = R.Bottom - R.Top;
  if (!(W > 0 && H > 0) || StartAngle == EndAngle) return;
  TKvPathData path;
  AddSlice(path, -StartAngle, -EndAngle, Radius1 * 100, Radius2 * 100, -static_cast<double>(Offset));
  path.ApplyMatrix(KvMatrixMultiply(
      KvMatrixMultiply(CreateTranslateKvMatrix(100, 100), CreateScaleKvMatrix(W / 200, H / 200)),
      CreateTranslateKvMatrix(R.Left, R.Top)));
  FillPath(path, Canvas, Opacity);
  DrawPath(path, Canvas, Opacity);
}

void DrawPieSlice(TCanvas* Canvas, const TRectF& Rect, double StartAngle, double EndAngle, Integer Offset,
                  Single Opacity) {
  const TRectF R = FixRect(Rect);
  if (!(R.Right - R.Left > 0 && R.Bottom - R.Top > 0) || StartAngle == EndAngle) return;
  kv::fmx::TPathData path;
  const TPointF c = Pt(R.Left + (double{R.Right} - R.Left) / 2, R.Top + (double{R.Bottom} - R.Top) / 2);
  path.MoveTo(c);
  path.AddArc(c, Pt((double{R.Right} - R.Left) / 2, (double{R.Bottom} - R.Top) / 2),
              static_cast<Single>(-(StartAngle + Offset)), static_cast<Single>(-(EndAngle - StartAngle)));
  path.LineTo(c);
  Canvas->FillPath(path, Opacity);
  Canvas->DrawPath(path, Opacity);
}

void DrawPieSlice(TCanvas* Canvas, const TRectF& Rect, double StartAngle, double EndAngle, double SizeRatio,
                  Integer Offset, Single Opacity) {
  TRectF R = FixRect(Rect);
  if (SizeRatio != 1) {
    const double k = -(1 - SizeRatio) / 2;
    KvInflateRect(R, static_cast<Single>(k * (double{R.Right} - R.Left)), static_cast<Single>(k * (double{R.Bottom} - R.Top)));
  }
  DrawPieSlice(Canvas, R, StartAngle, EndAngle, Offset, Opacity);
}

}  // namespace kv::gfx::fmx
