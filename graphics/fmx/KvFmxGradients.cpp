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

using steps::TStepBox;

// The running colour of the band, ring and ellipse routines (see TBandColours), alpha first.
class TColorStepper : public steps::TBandColours<4> {
 public:
  TColorStepper(const TAlphaColor* Colors, Integer ColorsHigh, double SegLen, double BandWidth)
      : TBandColours(
            [Colors](Integer I) {
              const auto c = TAlphaColorRec::From(Colors[I]);
              return TChannels{c.A, c.R, c.G, c.B};
            },
            ColorsHigh, SegLen, BandWidth, true) {}
  TAlphaColor Color() const {
    const auto& v = Values();
    return TAlphaColorRec{DoubleToByte(v[0]), DoubleToByte(v[1]), DoubleToByte(v[2]), DoubleToByte(v[3])}.Color();
  }
};

// Whether every colour of the list is opaque, so that a shape drawn at full opacity hides what
// lies below it.
bool AllOpaque(const TAlphaColor* Colors, Integer ColorsHigh) {
  for (Integer i = 0; i <= ColorsHigh; ++i)
    if (TAlphaColorRec::From(Colors[i]).A != 255) return false;
  return true;
}

// Step k of a running sum in single precision that adds By (in double) at every step.
Single SumAfter(Single From, Int64 k, double By) {
  return steps::RepeatStep(From, k, [By](Single v) { return static_cast<Single>(double{v} + By); });
}

// Step k of a running sum of Singles.
Single SingleSumAfter(Single From, Int64 k, Single By) {
  return steps::RepeatStep(From, k, [By](Single v) { return v + By; });
}

// Ellipses Box(0) .. Box(Count - 1) filled in the running colour on C at Opacity: those that
// miss the visible part of C are passed over, and when Opaque those painted over everywhere
// visible by a later ellipse too. TravelledAt(i) is the distance the colour's i-th step is given.
template <class BoxFn, class TravelledFn>
void DrawNestedEllipses(TCanvas& C, Int64 Count, bool Opaque, Single Opacity, BoxFn&& Box, TColorStepper& Colour,
                        TravelledFn&& TravelledAt) {
  const TStepBox visible = VisibleBounds(C);
  const Int64 first =
      Opaque ? steps::LastCoveringStep(Count, [&](Int64 k) { return steps::EllipseCovers(Box(k), visible); }) : 0;
  const TFMXCanvasHelper h(C);
  steps::ForEachVisibleStep(
      first, Count, Box, [&](const TStepBox& b, double slack) { return steps::EllipseMisses(b, visible, slack); },
      [&](Int64 k) {
        Colour.SkipTo(k, TravelledAt);
        C.GetFill()->SetColor(Colour.Color());
        const TStepBox b = Box(k);
        h.Ellipse(static_cast<Single>(b.Left), static_cast<Single>(b.Top), static_cast<Single>(b.Right),
                  static_cast<Single>(b.Bottom), Opacity);
      });
}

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

// The centred band gradients' inset (X, Y) walks from the normalised rectangle's top-left
// corner towards its centre, BandWidth at a time, each band painted from (X, Y) to its mirror
// image before the colour steps on. The walk stops at the centre, when single precision makes
// no progress, or after kMaxSteps bands.
struct TCentredBands {
  Single L, T, R, B;
  Integer BandWidth;
  Single X(Int64 k) const { return SumAfter(L, k, BandWidth); }
  Single Y(Int64 k) const { return SumAfter(T, k, BandWidth); }
  TStepBox Box(Int64 k) const {
    const Single x = X(k), y = Y(k);
    return steps::StepBoxOf(TRectF{x, y, L + (R - x), T + (B - y)});
  }
  double TravelledAt(Int64 i) const { return double{X(i)} - L; }
  Int64 Count() const {
    return steps::StepsUntil(kMaxSteps, [&](Int64 k) {
      const Single x = X(k), y = Y(k);
      if (!(x < L + (R - L) / 2 && y < T + (B - T) / 2)) return true;
      return k > 0 && X(k - 1) == x && Y(k - 1) == y;
    });
  }
};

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
  // Band k runs from the k-th running position (a sum in single precision) to the next one or
  // the far edge; the bands stop at the far edge, when a band makes no progress, or after
  // kMaxSteps. Only the bands that reach the canvas are painted.
  auto pos = [&](Int64 k) { return SumAfter(start, k, BandWidth); };
  auto band = [&](Int64 k) {
    const Single p = pos(k), end = std::min(static_cast<Single>(double{p} + BandWidth), farEdge);
    return horizontal ? TRectF{p, R.Top, end, R.Bottom} : TRectF{R.Left, p, R.Right, end};
  };
  const Int64 count = steps::StepsUntil(kMaxSteps, [&](Int64 k) {
    const Single p = pos(k);
    return !(p < farEdge) || (k > 0 && pos(k - 1) == p);
  });
  const TStepBox visible = VisibleBounds(*Canvas);
  steps::ForEachVisibleStep(
      0, count,
      [&](Int64 k) { return steps::StepBoxOf(band(k)); },
      [&](const TStepBox& b, double slack) { return steps::BoxMisses(b, visible, slack); },
      [&](Int64 k) {
        colour.SkipTo(k, [&](Int64 i) { return double{pos(i)} - start; });
        Canvas->GetFill()->SetColor(colour.Color());
        Canvas->FillRect(band(k), 0, 0, AllCorners, Opacity);
      });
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
  // Step k's box: each side moved k times in single precision, drawn at whole coordinates. The
  // ellipses stop once the box's top-left passes the centre, when a step leaves the box as it
  // was, or after kMaxSteps.
  auto box = [&](Int64 k) {
    return TRectF{SingleSumAfter(N.Left, k, dL), SingleSumAfter(N.Top, k, dT), SingleSumAfter(N.Right, k, -dR),
                  SingleSumAfter(N.Bottom, k, -dB)};
  };
  const Int64 count = steps::StepsUntil(kMaxSteps, [&](Int64 k) {
    const TRectF b = box(k);
    return !(CX > b.Left && CY > b.Top) || (k > 0 && box(k - 1) == b);
  });
  auto drawn = [&](Int64 k) {
    const TRectF b = box(k);
    return TStepBox{std::nearbyint(b.Left), std::nearbyint(b.Top), std::nearbyint(b.Right), std::nearbyint(b.Bottom)};
  };
  DrawNestedEllipses(layer.Canvas(), count, layer.Opacity() >= 1 && AllOpaque(Colors, ColorsHigh), layer.Opacity(),
                     drawn, colour, [&](Int64 i) { return double{SingleSumAfter(0, i, dMax)}; });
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
  const TCentredBands bands{N.Left, N.Top, N.Right, N.Bottom, BandWidth};
  TColorStepper colour = CentredColours(N, Colors, ColorsHigh, BandWidth);
  const TKvCanvasStateGuard guard(Canvas);
  Canvas->GetStroke()->SetKind(TBrushKind::None);
  Canvas->GetFill()->SetKind(TBrushKind::Solid);
  const TKvCompositeLayer layer(Canvas, N, Opacity);
  DrawNestedEllipses(layer.Canvas(), bands.Count(), layer.Opacity() >= 1 && AllOpaque(Colors, ColorsHigh),
                     layer.Opacity(), [&](Int64 k) { return bands.Box(k); }, colour,
                     [&](Int64 i) { return bands.TravelledAt(i); });
}

void RectGradient(TCanvas* Canvas, const TRectF& Rect, const TAlphaColor* Colors, Integer ColorsHigh,
                  Integer BandWidth, Single Opacity) {
  if (NoArea(Rect) || NoColors(Colors, ColorsHigh)) return;
  if (BandWidth <= 1) {
    DrawGradient(Canvas, Rect, Colors, ColorsHigh, TGradientStyle::Radial, {0.5f, 0.5f}, {0.5f, 0.5f}, true, Opacity);
    return;
  }
  const TRectF N = Normalised(Rect);
  const TCentredBands bands{N.Left, N.Top, N.Right, N.Bottom, BandWidth};
  TColorStepper colour = CentredColours(N, Colors, ColorsHigh, BandWidth);
  const TKvCanvasStateGuard guard(Canvas);
  Canvas->GetStroke()->SetKind(TBrushKind::Solid);
  Canvas->SetStrokeThickness(static_cast<Single>(BandWidth));
  Canvas->SetStrokeJoin(TStrokeJoin::Miter);
  // Only the rings whose stroke reaches the canvas.
  const TStepBox visible = VisibleBounds(*Canvas);
  steps::ForEachVisibleStep(
      0, bands.Count(), [&](Int64 k) { return bands.Box(k); },
      [&](const TStepBox& b, double slack) { return steps::OutlineMisses(b, visible, BandWidth, slack); },
      [&](Int64 k) {
        colour.SkipTo(k, [&](Int64 i) { return bands.TravelledAt(i); });
        Canvas->GetStroke()->SetColor(colour.Color());
        const TStepBox b = bands.Box(k);
        Canvas->DrawRect({static_cast<Single>(b.Left), static_cast<Single>(b.Top), static_cast<Single>(b.Right),
                          static_cast<Single>(b.Bottom)},
                         0, 0, AllCorners, Opacity);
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
