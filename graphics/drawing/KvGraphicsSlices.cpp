/*
 * Builds ring and pie sectors as SVG text or path figures, and draws them on a canvas. Both Arc
 * forms sort the radii, turn degrees into radians and trace the outer arc one way and the inner
 * arc back the other; a nearly full sweep becomes whole circles instead. DrawDonutSlice feeds the
 * path form with a ring in a 200 by 200 box and maps that onto the target rectangle. DrawPieSlice
 * uses the canvas's own pie operation, and its SizeRatio form rescales the rectangle before
 * passing it on.
 */
#include "graphics/drawing/KvGraphicsSlices.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

#include "graphics/model/KvGraphicsGeometry.h"
#include "graphics/model/KvGraphicsMatrix.h"

#if defined(KV_GFX_VCL)
#include "platform/vcl/Canvas.h"
#endif

namespace kv::gfx::KV_GFX_NS {

namespace {

double Radians(double Degrees) { return Degrees * std::numbers::pi / 180.0; }

// Commas separate coordinates in the path text, so a locale that writes 0,5 for a half would turn
// one number into two.
String Num(double X) { return FloatToStr(X, USFormatSettings()); }

// Angles and radii that are not numbers or infinite describe no slice: it draws nothing.
bool Finite(std::initializer_list<double> Values) {
  return std::all_of(Values.begin(), Values.end(), [](double V) { return std::isfinite(V); });
}

// "M0,ρ" then two half arcs round the circle, through (0, -ρ) and back; Sweep is "1" or "0".
String CircleText(const String& R, const char16_t* Sweep) {
  // Two halves are needed because SVG draws nothing for an arc whose start and end points are
  // equal.
  return u"M0," + R + u"A" + R + u"," + R + u" 0 1," + Sweep + u" 0,-" + R + u"A" + R + u"," + R + u" 0 1," + Sweep +
         u" 0," + R;
}

void AddCircle(TKvPathData* Path, Single Radius, bool Sweep) {
  const TPointF top{0, Radius}, bottom{0, -Radius};
  Path->MoveTo(top);
  Path->AddArcSvg(top, {Radius, Radius}, 0, true, Sweep, bottom);
  Path->AddArcSvg(bottom, {Radius, Radius}, 0, true, Sweep, top);
}

}  // namespace

String Arc(double StartAngle, double EndAngle, double Radius1, double Radius2, double Offset) {
  if (!Finite({StartAngle, EndAngle, Radius1, Radius2, Offset})) return String();
  const double r = std::min(Radius1, Radius2), R = std::max(Radius1, Radius2);
  double s = Radians(StartAngle + Offset), e = Radians(EndAngle + Offset);
  // Putting the smaller angle first lets the text below use fixed sweep flags, 1 for the outer arc
  // and 0 for the inner.
  if (e < s) std::swap(s, e);
  const double sweep = e - s;
  const String flag = sweep < std::numbers::pi ? u"0" : u"1";
  const String Rt = Num(R), rt = Num(r);
  // Close to a full turn the end points nearly coincide and the arc could vanish. The margin is
  // about 0.0057 degrees: a sweep of 359.995 counts as full, 359.99 does not. The inner circle
  // runs the opposite way, which leaves a hole under either fill rule.
  if (sweep >= KvFullRingSweep) {
    if (r != 0) return CircleText(Rt, u"1") + CircleText(rt, u"0") + u"Z";
    return CircleText(Rt, u"1") + u"Z";
  }
  const String x1 = Num(R * std::cos(s)), y1 = Num(R * std::sin(s));
  const String x2 = Num(R * std::cos(e)), y2 = Num(R * std::sin(e));
  // Angles 0 to 90 with radii 50 and 100 go, up to rounding, from (100,0) to (0,100), in to (0,50)
  // and back to (50,0).
  String text = u"M" + x1 + u"," + y1 + u"A" + Rt + u"," + Rt + u" 0 " + flag + u",1 " + x2 + u"," + y2;
  if (r != 0) {
    const String x3 = Num(r * std::cos(e)), y3 = Num(r * std::sin(e));
    const String x4 = Num(r * std::cos(s)), y4 = Num(r * std::sin(s));
    return text + u"L" + x3 + u"," + y3 + u"A" + rt + u"," + rt + u" 0 " + flag + u",0 " + x4 + u"," + y4 + u"Z";
  }
  return text + u"L0,0Z";
}

TKvPathData* Arc(TKvPathData* Path, double StartAngle, double EndAngle, double Radius1, double Radius2,
                 double Offset) {
  if (!Finite({StartAngle, EndAngle, Radius1, Radius2, Offset})) return Path;
  const double r = std::min(Radius1, Radius2), R = std::max(Radius1, Radius2);
  const double s = Radians(StartAngle + Offset), e = Radians(EndAngle + Offset);
  const double sweep = std::fabs(e - s);
  // Unlike the text form, this one keeps the caller's direction: d is the outer arc's sweep flag
  // and !d the inner one's.
  const bool d = e >= s;
  const Single Rs = static_cast<Single>(R), rs = static_cast<Single>(r);
  if (sweep >= KvFullRingSweep) {
    AddCircle(Path, Rs, d);
    if (r > 0) AddCircle(Path, rs, !d);
  } else {
    const bool large = sweep > std::numbers::pi;
    auto at = [](double radius, double angle) {
      return TPointF{static_cast<Single>(radius * std::cos(angle)), static_cast<Single>(radius * std::sin(angle))};
    };
    // With r = 0 both p3 and p4 are the origin, so the line to p3 ends at the centre and no inner
    // arc is needed.
    const TPointF p1 = at(R, s), p2 = at(R, e), p3 = at(r, e), p4 = at(r, s);
    Path->MoveTo(p1);
    Path->AddArcSvg(p1, {Rs, Rs}, 0, large, d, p2);
    Path->LineTo(p3);
    if (r > 0) Path->AddArcSvg(p3, {rs, rs}, 0, large, !d, p4);
  }
  Path->ClosePath();
  return Path;
}

#if defined(KV_GFX_VCL)

void DrawDonutSlice(TCanvas* Canvas, const TRect& Rect, double StartAngle, double EndAngle, Integer Offset,
                    double Radius1, double Radius2, Single Opacity) {
  if (StartAngle == EndAngle || !Finite({StartAngle, EndAngle, Radius1, Radius2})) return;
  const TRect r = FixRect(Rect);
  TKvPathData path;
  // Negating the angles turns the path form's clockwise sense into counter-clockwise. Offset
  // becomes a double before its sign changes, as the lowest Integer has no positive counterpart.
  Arc(&path, -StartAngle, -EndAngle, Radius1 * 100, Radius2 * 100, -static_cast<double>(Offset));
  // Applied from the inside out: shift the centre to (100,100), scale, then move to the corner. In
  // {10, 20, 110, 70} the point (100,0) goes to (200,100), (100,25) and finally (110,45), the
  // middle of the right edge.
  const TMatrix m = KvMatrixMultiply(
      KvMatrixMultiply(CreateTranslateKvMatrix(100, 100),
                       CreateScaleKvMatrix(static_cast<Single>(static_cast<double>(r.Width()) / 200),
                                           static_cast<Single>(static_cast<double>(r.Height()) / 200))),
      CreateTranslateKvMatrix(static_cast<Single>(r.Left), static_cast<Single>(r.Top)));
  path.ApplyMatrix(m);
  path.FillPath(Canvas, Opacity);
  path.DrawPath(Canvas, Opacity);
}

void DrawPieSlice(TCanvas* Canvas, const TRect& Rect, double StartAngle, double EndAngle, Integer Offset,
                  Single /*Opacity*/) {
  if (StartAngle == EndAngle || !Finite({StartAngle, EndAngle})) return;
  const TRect r = FixRect(Rect);
  const Int64 cx = (Int64{r.Left} + r.Right) / 2, cy = (Int64{r.Top} + r.Bottom) / 2;
  const double rx = static_cast<double>(r.Width() / 2), ry = static_cast<double>(r.Height() / 2);
  auto radial = [&](double angle) {
    const double a = Radians(Offset + angle);
    // The sine is subtracted for Y because screen Y grows downwards: in {0, 0, 100, 100} an angle
    // of 90 gives (50,0), the top.
    return TPoint{static_cast<Integer>(std::clamp<Int64>(cx + kv::Round(rx * std::cos(a)), INT32_MIN, INT32_MAX)),
                  static_cast<Integer>(std::clamp<Int64>(cy - kv::Round(ry * std::sin(a)), INT32_MIN, INT32_MAX))};
  };
  const TPoint start = radial(StartAngle), end = radial(EndAngle);
  Canvas->Pie(r.Left, r.Top, r.Right, r.Bottom, start.X, start.Y, end.X, end.Y);
}

void DrawPieSlice(TCanvas* Canvas, const TRect& Rect, double StartAngle, double EndAngle, double SizeRatio,
                  Integer Offset, Single Opacity) {
  if (!Finite({SizeRatio})) return;
  TRect r = FixRect(Rect);
  // A ratio of 1 skips the trip through Single, which can't hold every large integer coordinate
  // exactly.
  if (SizeRatio != 1) {
    TRectF f = RectToKvRect(r);
    // Half the change goes to each side: a ratio of 0.5 gives k = -0.25, so a width of 100 loses
    // 25 on both sides and becomes 50.
    const double k = -(1 - SizeRatio) / 2;
    KvInflateRect(f, static_cast<Single>(k * f.Width()), static_cast<Single>(k * f.Height()));
    r = KvRectToRect(f);
  }
  DrawPieSlice(Canvas, r, StartAngle, EndAngle, Offset, Opacity);
}

#endif

}  // namespace kv::gfx::KV_GFX_NS
