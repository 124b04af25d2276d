#include "graphics/fmx/KvFmxGradients.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/drawing/KvGraphicsGradients.h"
#include "graphics/fmx/KvFmxCanvasHelper.h"
#include "graphics/fmx/KvFmxCompositing.h"

namespace kv::gfx::fmx {

using kv::fmx::AllCorners;
using kv::fmx::TAlphaColorRec;
using kv::fmx::TBrushKind;
using kv::fmx::TGradientStyle;
using kv::fmx::TStrokeJoin;

namespace {

// At most this many bands, rings or ellipses per call: a band width tiny against the
// rectangle's coordinates cannot keep a loop going for ever.
constexpr Int64 kMaxSteps = Int64{1} << 20;

bool NoColors(const TAlphaColor* Colors, Integer ColorsHigh) { return Colors == nullptr || ColorsHigh < 0; }

// The running colour of the band, ring and ellipse routines: four channels stepping through the
// list one pair after the other.
class TColorStepper {
 public:
  TColorStepper(const TAlphaColor* Colors, Integer ColorsHigh, double SegLen, double BandWidth)
      : FColors(Colors), FHigh(ColorsHigh), FSegLen(SegLen), FBandWidth(BandWidth), FBoundary(SegLen) {
    FIndex = ColorsHigh >= 1 ? 1 : 0;
    FC1 = Colors[0];
    FC2 = Colors[FIndex];
    const auto c = TAlphaColorRec::From(FC1);
    FA = c.A;
    FR = c.R;
    FG = c.G;
    FB = c.B;
  }
  TAlphaColor Color() const {
    return TAlphaColorRec{DoubleToByte(FA), DoubleToByte(FR), DoubleToByte(FG), DoubleToByte(FB)}.Color();
  }
  void Step(double Travelled) {
    if (Travelled >= FBoundary) {
      FBoundary += FSegLen;
      FIndex = std::min(FIndex + 1, FHigh);
      FC1 = FC2;
      FC2 = FColors[FIndex];
    }
    const auto a = TAlphaColorRec::From(FC1), b = TAlphaColorRec::From(FC2);
    const double k = FBandWidth / FSegLen;
    FA += (double{static_cast<double>(b.A)} - a.A) * k;
    FR += (double{static_cast<double>(b.R)} - a.R) * k;
    FG += (double{static_cast<double>(b.G)} - a.G) * k;
    FB += (double{static_cast<double>(b.B)} - a.B) * k;
  }

 private:
  const TAlphaColor* FColors;
  Integer FHigh;
  double FSegLen, FBandWidth, FBoundary;
  Integer FIndex;
  TAlphaColor FC1, FC2;
  double FA, FR, FG, FB;
};

TRectF Normalised(TRectF R) {
  if (R.Left > R.Right) std::swap(R.Left, R.Right);
  if (R.Top > R.Bottom) std::swap(R.Top, R.Bottom);
  return R;
}

bool NoArea(const TRectF& R) { return !(R.Right != R.Left && R.Bottom != R.Top); }

// The colours of the centred band gradients (EllipseGradient and RectGradient with a band
// width): one segment per colour pair over half the normalised rectangle's longer side.
TColorStepper CentredColours(const TRectF& N, const TAlphaColor* Colors, Integer ColorsHigh, Integer BandWidth) {
  const Single L = N.Left, T = N.Top, R = N.Right, B = N.Bottom;
  const double extent = B - T > R - L ? double{B} - T : double{R} - L;
  const double segLen = std::max(1.0, extent / std::max(1, ColorsHigh) / 2);
  return TColorStepper(Colors, ColorsHigh, segLen, BandWidth);
}

// Walks the centred band gradients' inset (X, Y) from the normalised rectangle's top-left
// corner towards its centre, BandWidth at a time: Draw(X, Y, Color) paints each band (the
// shape from (X, Y) to its mirror image), then the colour steps on. Stops at the centre, when
// single precision makes no progress, or after kMaxSteps bands.
template <class DrawFn>
void ForEachCentredBand(const TRectF& N, Integer BandWidth, TColorStepper& Colour, DrawFn&& Draw) {
  const Single L = N.Left, T = N.Top, R = N.Right, B = N.Bottom;
  Single X = L, Y = T;
  for (Int64 n = 0; X < L + (R - L) / 2 && Y < T + (B - T) / 2 && n < kMaxSteps; ++n) {
    Draw(X, Y, Colour.Color());
    const Single nx = static_cast<Single>(double{X} + BandWidth), ny = static_cast<Single>(double{Y} + BandWidth);
    if (nx == X && ny == Y) break;
    X = nx;
    Y = ny;
    Colour.Step(double{X} - L);
  }
}

}  // namespace

void SetGradientColors(kv::fmx::TGradient& Gradient, const TAlphaColor* Colors, Integer ColorsHigh) {
  Gradient.ClearPoints();
  if (NoColors(Colors, ColorsHigh)) return;
  const double step = 1.0 / std::max(ColorsHigh, 1);
  for (Integer i = 0; i <= ColorsHigh; ++i) Gradient.AddPoint(Colors[i], static_cast<Single>(step * i));
}

void DrawGradient(TCanvas* Canvas, const TRectF& Rect, const TAlphaColor* Colors, Integer ColorsHigh,
                  TGradientStyle Style, const TPointF& StartPoint, const TPointF& StopPoint, bool IsRect,
                  Single Opacity) {
  if (NoColors(Colors, ColorsHigh)) return;
  const TKvCanvasStateGuard guard(Canvas);
  kv::fmx::TBrush& fill = *Canvas->GetFill();
  kv::fmx::TGradient& g = *fill.GetGradient();
  SetGradientColors(g, Colors, ColorsHigh);
  if (Style == TGradientStyle::Radial) {
    g.SetRadialCenter(StartPoint);
  } else {
    g.SetStartPosition(StartPoint);
    g.SetStopPosition(StopPoint);
  }
  g.SetStyle(Style);
  fill.SetKind(TBrushKind::Gradient);
  if (IsRect) TFMXCanvasHelper(Canvas).FillRect(Rect, Opacity);
  else Canvas->FillEllipse(Rect, Opacity);
}

void LineGradient(TCanvas* Canvas, const TRectF& Rect, const TAlphaColor* Colors, Integer ColorsHigh,
                  Integer BandWidth, TGradientOrientation Orientation, Single Opacity) {
  if (NoArea(Rect) || NoColors(Colors, ColorsHigh)) return;
  const bool horizontal = Orientation == TGradientOrientation::diHorizontal;
  if (BandWidth <= 1) {
    DrawGradient(Canvas, Rect, Colors, ColorsHigh, TGradientStyle::Linear, {0, 0},
                 horizontal ? TPointF{1, 0} : TPointF{0, 1}, true, Opacity);
    return;
  }
  const TRectF R = Normalised(Rect);
  const Single start = horizontal ? R.Left : R.Top;
  const Single farEdge = horizontal ? R.Right : R.Bottom;
  const Integer segments = std::max(1, ColorsHigh);
  const double segLen = std::max(1.0, (double{farEdge} - start) / segments);
  TColorStepper colour(Colors, ColorsHigh, segLen, BandWidth);
  const TKvCanvasStateGuard guard(Canvas, {TKvCanvasSavePart::cspFill});
  Canvas->GetFill()->SetKind(TBrushKind::Solid);
  Single pos = start;
  for (Int64 n = 0; pos < farEdge && n < kMaxSteps; ++n) {
    const Single end = std::min(static_cast<Single>(double{pos} + BandWidth), farEdge);
    const TRectF band = horizontal ? TRectF{pos, R.Top, end, R.Bottom} : TRectF{R.Left, pos, R.Right, end};
    Canvas->GetFill()->SetColor(colour.Color());
    Canvas->FillRect(band, 0, 0, AllCorners, Opacity);
    if (!(end > pos)) break;  // no progress in single precision
    pos = static_cast<Single>(double{pos} + BandWidth);
    colour.Step(double{pos} - start);
  }
}

void EllipseGradient(TCanvas* Canvas, const TRectF& Rect, Single CenterX, Single CenterY, const TAlphaColor* Colors,
                     Integer ColorsHigh, Single BandWidth, Single Opacity) {
  if (NoArea(Rect) || NoColors(Colors, ColorsHigh)) return;
  if (!(BandWidth > 1)) {
    DrawGradient(Canvas, Rect, Colors, ColorsHigh, TGradientStyle::Radial, {CenterX, CenterY}, {CenterX, CenterY},
                 false, Opacity);
    return;
  }
  // Normalised: a reversed rectangle paints as the normal one (its sides would move outwards).
  const TRectF N = Normalised(Rect);
  const double L = N.Left, T = N.Top, R = N.Right, B = N.Bottom;
  const double CX = std::nearbyint(L + std::fabs((R - L) * CenterX));
  const double CY = std::nearbyint(T + std::fabs((B - T) * CenterY));
  const double D = std::max({std::fabs(CX - L), std::fabs(CX - R), std::fabs(CY - B), std::fabs(CY - T)});
  const double segLen = std::max(1.0, D / std::max(1, ColorsHigh));
  const Single dL = static_cast<Single>((CX - L) / ((R - L) / BandWidth));
  const Single dR = static_cast<Single>((R - CX) / ((R - L) / BandWidth));
  const Single dT = static_cast<Single>((CY - T) / ((B - T) / BandWidth));
  const Single dB = static_cast<Single>((B - CY) / ((B - T) / BandWidth));
  const Single dMax = std::max({dL, dR, dT, dB});
  TColorStepper colour(Colors, ColorsHigh, segLen, BandWidth);
  const TKvCanvasStateGuard guard(Canvas);
  Canvas->GetStroke()->SetKind(TBrushKind::None);
  Canvas->GetFill()->SetKind(TBrushKind::Solid);
  const TKvCompositeLayer layer(Canvas, N, Opacity);
  TCanvas& c = layer.Canvas();
  const TFMXCanvasHelper h(c);
  TRectF box = N;
  Single travelled = 0;
  for (Int64 n = 0; CX > box.Left && CY > box.Top && n < kMaxSteps; ++n) {
    c.GetFill()->SetColor(colour.Color());
    h.Ellipse(static_cast<Single>(std::nearbyint(box.Left)), static_cast<Single>(std::nearbyint(box.Top)),
              static_cast<Single>(std::nearbyint(box.Right)), static_cast<Single>(std::nearbyint(box.Bottom)),
              layer.Opacity());
    const TRectF before = box;
    box = {box.Left + dL, box.Top + dT, box.Right - dR, box.Bottom - dB};
    if (box == before) break;  // no progress in single precision
    travelled += dMax;
    colour.Step(travelled);
  }
}

void EllipseGradient(TCanvas* Canvas, const TRectF& Rect, const TAlphaColor* Colors, Integer ColorsHigh,
                     Integer BandWidth, Single Opacity) {
  if (NoArea(Rect) || NoColors(Colors, ColorsHigh)) return;
  if (BandWidth <= 1) {
    DrawGradient(Canvas, Rect, Colors, ColorsHigh, TGradientStyle::Radial, {0.5f, 0.5f}, {0.5f, 0.5f}, false,
                 Opacity);
    return;
  }
  const TRectF N = Normalised(Rect);
  const Single L = N.Left, T = N.Top, R = N.Right, B = N.Bottom;
  TColorStepper colour = CentredColours(N, Colors, ColorsHigh, BandWidth);
  const TKvCanvasStateGuard guard(Canvas);
  Canvas->GetStroke()->SetKind(TBrushKind::None);
  Canvas->GetFill()->SetKind(TBrushKind::Solid);
  const TKvCompositeLayer layer(Canvas, N, Opacity);
  TCanvas& c = layer.Canvas();
  const TFMXCanvasHelper h(c);
  ForEachCentredBand(N, BandWidth, colour, [&](Single X, Single Y, TAlphaColor Color) {
    c.GetFill()->SetColor(Color);
    h.Ellipse(X, Y, L + (R - X), T + (B - Y), layer.Opacity());
  });
}

void RectGradient(TCanvas* Canvas, const TRectF& Rect, const TAlphaColor* Colors, Integer ColorsHigh,
                  Integer BandWidth, Single Opacity) {
  if (NoArea(Rect) || NoColors(Colors, ColorsHigh)) return;
  if (BandWidth <= 1) {
    DrawGradient(Canvas, Rect, Colors, ColorsHigh, TGradientStyle::Radial, {0.5f, 0.5f}, {0.5f, 0.5f}, true, Opacity);
    return;
  }
  const TRectF N = Normalised(Rect);
  const Single L = N.Left, T = N.Top, R = N.Right, B = N.Bottom;
  TColorStepper colour = CentredColours(N, Colors, ColorsHigh, BandWidth);
  const TKvCanvasStateGuard guard(Canvas);
  Canvas->GetStroke()->SetKind(TBrushKind::Solid);
  Canvas->SetStrokeThickness(static_cast<Single>(BandWidth));
  Canvas->SetStrokeJoin(TStrokeJoin::Miter);
  ForEachCentredBand(N, BandWidth, colour, [&](Single X, Single Y, TAlphaColor Color) {
    Canvas->GetStroke()->SetColor(Color);
    Canvas->DrawRect({X, Y, L + (R - X), T + (B - Y)}, 0, 0, AllCorners, Opacity);
  });
}

void DirectionGradient(TCanvas* Canvas, const TRectF& Rect, const TAlphaColor* Colors, Integer ColorsHigh,
                       TGradientDirection Direction, Integer BandWidth, Single Opacity) {
  auto reversed = [&] {
    std::vector<TAlphaColor> r;
    if (!NoColors(Colors, ColorsHigh)) r.assign(Colors, Colors + ColorsHigh + 1);
    std::reverse(r.begin(), r.end());
    return r;
  };
  auto diagonal = [&](TPointF From, TPointF To) {
    if (NoArea(Rect)) return;
    DrawGradient(Canvas, Rect, Colors, ColorsHigh, TGradientStyle::Linear, From, To, true, Opacity);
  };
  switch (Direction) {
    case TGradientDirection::gdDownRight:
      diagonal({0, 0}, {1, 1});
      break;
    case TGradientDirection::gdDown:
      LineGradient(Canvas, Rect, Colors, ColorsHigh, BandWidth, TGradientOrientation::diVertical, Opacity);
      break;
    case TGradientDirection::gdDownLeft:
      diagonal({1, 0}, {0, 1});
      break;
    case TGradientDirection::gdRight:
      LineGradient(Canvas, Rect, Colors, ColorsHigh, BandWidth, TGradientOrientation::diHorizontal, Opacity);
      break;
    case TGradientDirection::gdLeft: {
      const std::vector<TAlphaColor> r = reversed();
      LineGradient(Canvas, Rect, r.data(), ColorsHigh, BandWidth, TGradientOrientation::diHorizontal, Opacity);
      break;
    }
    case TGradientDirection::gdUpRight:
      diagonal({0, 1}, {1, 0});
      break;
    case TGradientDirection::gdUp: {
      const std::vector<TAlphaColor> r = reversed();
      LineGradient(Canvas, Rect, r.data(), ColorsHigh, BandWidth, TGradientOrientation::diVertical, Opacity);
      break;
    }
    case TGradientDirection::gdUpLeft:
      diagonal({1, 1}, {0, 0});
      break;
  }
}

}  // namespace kv::gfx::fmx
