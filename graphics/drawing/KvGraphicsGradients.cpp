#include "graphics/drawing/KvGraphicsGradients.h"

#include <algorithm>
#include <cmath>

#if defined(KV_GFX_VCL)
#include <vector>

#include "graphics/drawing/KvGraphicsRestore.h"
#include "graphics/drawing/KvGraphicsVisibleSteps.h"
#include "graphics/vcl/KvVclColors.h"
#include "graphics/vcl/KvVclGradients.h"
#include "platform/vcl/Canvas.h"
#endif

namespace kv::gfx::KV_GFX_NS {

uint8_t DoubleToByte(double X) {
  if (std::isnan(X) || X <= 0) return 0;
  if (X >= 255) return 255;
  return static_cast<uint8_t>(kv::Round(X));
}

#if defined(KV_GFX_VCL)

namespace {

using kv::vcl::TBrushStyle;
using kv::vcl::TPenStyle;

using steps::StepBoxOf;
using steps::TStepBox;

// The running colour of the band, ring and ellipse routines (see TBandColours).
class TColorStepper : public steps::TBandColours<3> {
 public:
  TColorStepper(const TColor* Colors, Integer ColorsHigh, double SegLen, double BandWidth)
      : TBandColours(
            [Colors](Integer I) {
              const TRGB c = ColorToRGB(Colors[I]);
              return TChannels{c.R, c.G, c.B};
            },
            ColorsHigh, SegLen, BandWidth, false) {}
  TColor Color() const {
    const auto& v = Values();
    return RGBToColor({DoubleToByte(v[0]), DoubleToByte(v[1]), DoubleToByte(v[2])});
  }
};

// The canvas's drawable area, grown by a margin for the pixels an edge partly covers.
TStepBox Visible(const TCanvas* Canvas) {
  return steps::Inflated(steps::StepBoxOf(Canvas->GetClipRect()), 2);
}

Int64 Segments(Integer ColorsHigh) { return std::max<Int64>(1, ColorsHigh); }

Integer ToInt(Int64 V) { return static_cast<Integer>(std::clamp<Int64>(V, INT32_MIN, INT32_MAX)); }

// Saves the pen's width and style and the brush colour, clears the pen for a fill without
// outline, and puts all three back at the end of the scope.
class TFillOnlyScope {
 public:
  explicit TFillOnlyScope(TCanvas* Canvas)
      : FCanvas(Canvas),
        FWidth(Canvas->GetPen()->GetWidth()),
        FStyle(Canvas->GetPen()->GetStyle()),
        FBrushColor(Canvas->GetBrush()->GetColor()) {
    Canvas->GetPen()->SetWidth(0);
    Canvas->GetPen()->SetStyle(TPenStyle::psClear);
  }
  ~TFillOnlyScope() {
    FCanvas->GetPen()->SetWidth(FWidth);
    FCanvas->GetPen()->SetStyle(FStyle);
    FCanvas->GetBrush()->SetColor(FBrushColor);
  }
  TFillOnlyScope(const TFillOnlyScope&) = delete;
  TFillOnlyScope& operator=(const TFillOnlyScope&) = delete;

 private:
  TCanvas* FCanvas;
  Integer FWidth;
  TPenStyle FStyle;
  TColor FBrushColor;
};

bool NoColors(const TColor* Colors, Integer ColorsHigh) { return Colors == nullptr || ColorsHigh < 0; }

// The box of the centred gradients Inset in from each side of Rect.
TRect CentredBox(const TRect& Rect, Int64 Inset) {
  return {ToInt(Rect.Left + Inset), ToInt(Rect.Top + Inset), ToInt(Rect.Right - Inset), ToInt(Rect.Bottom - Inset)};
}

// The number of steps of Band the centred gradients take before a corner reaches the middle.
Int64 CentredSteps(const TRect& Rect, Int64 Band) {
  const Int64 half = std::min(Rect.Width() / 2, Rect.Height() / 2);
  return half > 0 ? (half + Band - 1) / Band : 0;
}

// Ellipses Box(0) .. Box(Count - 1) filled in the running colour, shrinking step by step: the
// ones painted over by a later ellipse across the whole canvas and those that miss the canvas
// are passed over. TravelledAt(i) is the distance the colour's i-th step is given.
template <class BoxFn, class TravelledFn>
void DrawNestedEllipses(TCanvas* Canvas, Int64 Count, BoxFn&& Box, TColorStepper& Color, TravelledFn&& TravelledAt) {
  const TStepBox visible = Visible(Canvas);
  const Int64 first = steps::LastCoveringStep(Count, [&](Int64 k) { return steps::EllipseCovers(StepBoxOf(Box(k)), visible); });
  steps::ForEachVisibleStep(
      first, Count, [&](Int64 k) { return StepBoxOf(Box(k)); },
      [&](const TStepBox& b, double slack) { return steps::EllipseMisses(b, visible, slack); },
      [&](Int64 k) {
        Color.SkipTo(k, TravelledAt);
        Canvas->GetBrush()->SetColor(Color.Color());
        Canvas->Ellipse(Box(k));
      });
}

}  // namespace

void LineGradient(TCanvas* Canvas, const TCanvasRect& Rect, const TColor* Colors, Integer ColorsHigh,
                  Integer BandWidth, TGradientOrientation Orientation, Single /*Opacity*/) {
  if (NoColors(Colors, ColorsHigh) || Rect.Right == Rect.Left || Rect.Bottom == Rect.Top) return;
  const Int64 band = std::max(1, BandWidth);
  const TRect r{std::min(Rect.Left, Rect.Right), std::min(Rect.Top, Rect.Bottom), std::max(Rect.Left, Rect.Right),
                std::max(Rect.Top, Rect.Bottom)};
  const bool horizontal = Orientation == TGradientOrientation::diHorizontal;
  const Int64 start = horizontal ? r.Left : r.Top;
  const Int64 finish = horizontal ? r.Right : r.Bottom;
  const Int64 segLen = std::max<Int64>(1, (finish - start) / Segments(ColorsHigh));
  TColorStepper color(Colors, ColorsHigh, static_cast<double>(segLen), static_cast<double>(band));
  kv::vcl::TBrush* brush = Canvas->GetBrush();
  const TColor saved = brush->GetColor();
  TRestoreOnExit restore([&] { brush->SetColor(saved); });
  // Band k covers start + k * band up to the next band or the far edge (nothing is painted
  // outside the rectangle); only the bands that reach the canvas are painted.
  auto band_rect = [&](Int64 k) {
    const Int64 pos = start + k * band;
    const Integer lo = ToInt(pos), hi = ToInt(std::min(pos + band, finish));
    return horizontal ? TRect{lo, r.Top, hi, r.Bottom} : TRect{r.Left, lo, r.Right, hi};
  };
  const TStepBox visible = Visible(Canvas);
  steps::ForEachVisibleStep(
      0, (finish - start + band - 1) / band,
      [&](Int64 k) { return steps::StepBoxOf(band_rect(k)); },
      [&](const TStepBox& b, double slack) { return steps::BoxMisses(b, visible, slack); },
      [&](Int64 k) {
        color.SkipTo(k, [band](Int64 i) { return static_cast<double>(i * band); });
        brush->SetColor(color.Color());
        Canvas->FillRect(band_rect(k));
      });
}

void EllipseGradient(TCanvas* Canvas, const TCanvasRect& Rect, Single CenterX, Single CenterY, const TColor* Colors,
                     Integer ColorsHigh, Single BandWidth, Single /*Opacity*/) {
  // The steps divide by the width and the height: a rectangle without area draws nothing.
  if (NoColors(Colors, ColorsHigh) || Rect.Width() <= 0 || Rect.Height() <= 0) return;
  const Single band = BandWidth <= 0 ? 1.0f : BandWidth;
  const double left = Rect.Left, top = Rect.Top, right = Rect.Right, bottom = Rect.Bottom;
  const double cx = static_cast<double>(kv::Round(left + std::fabs((right - left) * CenterX)));
  const double cy = static_cast<double>(kv::Round(top + std::fabs((bottom - top) * CenterY)));
  const double d = std::max({std::fabs(cx - left), std::fabs(cx - right), std::fabs(cy - bottom), std::fabs(cy - top)});
  const Int64 segLen = std::max<Int64>(1, static_cast<Int64>(d) / Segments(ColorsHigh));
  const Single dL = static_cast<Single>((cx - left) / ((right - left) / band));
  const Single dR = static_cast<Single>((right - cx) / ((right - left) / band));
  const Single dT = static_cast<Single>((cy - top) / ((bottom - top) / band));
  const Single dB = static_cast<Single>((bottom - cy) / ((bottom - top) / band));
  const Single grow = std::max({dL, dR, dT, dB});
  // Step k's box: each side moved k times by its step in single precision, as a running sum.
  auto side = [](Single From, Int64 k, Single By) {
    return steps::RepeatStep(From, k, [By](Single v) { return v + By; });
  };
  const Single l0 = static_cast<Single>(left), t0 = static_cast<Single>(top), r0 = static_cast<Single>(right),
               b0 = static_cast<Single>(bottom);
  auto box = [&](Int64 k) {
    // Rounded halves to even; a side of the full Integer range rounds past it and is held at its end.
    auto whole = [](Single v) { return ToInt(kv::Round(v)); };
    return TRect{whole(side(l0, k, dL)), whole(side(t0, k, dT)), whole(side(r0, k, -dR)), whole(side(b0, k, -dB))};
  };
  // The loop runs while the box's top-left is short of the centre and stops after a step too
  // small to move a side of this size in single precision.
  const Int64 count = steps::StepsUntil(Int64{1} << 40, [&](Int64 k) {
    const Single bl = side(l0, k, dL), bt = side(t0, k, dT);
    if (!(cx > bl && cy > bt)) return true;
    return k > 0 && side(l0, k - 1, dL) == bl && side(t0, k - 1, dT) == bt;
  });
  TColorStepper color(Colors, ColorsHigh, static_cast<double>(segLen), band);
  TFillOnlyScope scope(Canvas);
  DrawNestedEllipses(Canvas, count, box, color, [&](Int64 i) { return static_cast<double>(side(0, i, grow)); });
}

void EllipseGradient(TCanvas* Canvas, const TCanvasRect& Rect, const TColor* Colors, Integer ColorsHigh,
                     Integer BandWidth, Single /*Opacity*/) {
  if (NoColors(Colors, ColorsHigh) || Rect.Width() <= 0 || Rect.Height() <= 0) return;
  const Int64 band = std::max(1, BandWidth);
  const Int64 extent = Rect.Height() > Rect.Width() ? Rect.Height() : Rect.Width();
  const Int64 segLen = std::max<Int64>(1, (extent / Segments(ColorsHigh)) / 2);
  TColorStepper color(Colors, ColorsHigh, static_cast<double>(segLen), static_cast<double>(band));
  TFillOnlyScope scope(Canvas);
  DrawNestedEllipses(Canvas, CentredSteps(Rect, band), [&](Int64 k) { return CentredBox(Rect, k * band); }, color,
                     [band](Int64 i) { return static_cast<double>(i * band); });
}

void RectGradient(TCanvas* Canvas, const TCanvasRect& Rect, const TColor* Colors, Integer ColorsHigh,
                  Integer BandWidth, Single /*Opacity*/) {
  if (NoColors(Colors, ColorsHigh) || Rect.Width() <= 0 || Rect.Height() <= 0) return;
  const Integer band = std::max(1, BandWidth);
  const Int64 extent = Rect.Height() > Rect.Width() ? Rect.Height() : Rect.Width();
  const Int64 segLen = std::max<Int64>(1, (extent / Segments(ColorsHigh)) / 2);
  TColorStepper color(Colors, ColorsHigh, static_cast<double>(segLen), static_cast<double>(band));
  kv::vcl::TPen* pen = Canvas->GetPen();
  kv::vcl::TBrush* brush = Canvas->GetBrush();
  const TColor penColor = pen->GetColor(), brushColor = brush->GetColor();
  pen->SetWidth(band);
  const Int64 count = CentredSteps(Rect, band);
  auto travelled = [band](Int64 i) { return static_cast<double>(i * band); };
  Int64 last = -1;
  // The pen colour comes back and the centre is filled also when a ring fails to draw.
  auto finish = [&] {
    pen->SetColor(penColor);
    TRestoreOnExit restoreBrush([&] { brush->SetColor(brushColor); });
    if (last >= 0) {
      color.SkipTo(last, travelled);
      brush->SetColor(color.Color());
      Canvas->FillRect(CentredBox(Rect, last * band));
    }
  };
  try {
    // Rings whose stroke reaches the canvas; the last ring's rectangle is filled at the end.
    const TStepBox visible = Visible(Canvas);
    steps::ForEachVisibleStep(
        0, count, [&](Int64 k) { return StepBoxOf(CentredBox(Rect, k * band)); },
        [&](const TStepBox& b, double slack) { return steps::OutlineMisses(b, visible, band, slack); },
        [&](Int64 k) {
          color.SkipTo(k, travelled);
          pen->SetColor(color.Color());
          Canvas->Rectangle(CentredBox(Rect, k * band));
          last = k;
        });
    last = count - 1;
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void DirectionGradient(TCanvas* Canvas, const TCanvasRect& Rect, const TColor* Colors, Integer ColorsHigh,
                       TGradientDirection Direction, Integer BandWidth, Single /*Opacity*/) {
  DirectionGradient(Canvas, Rect, Colors, ColorsHigh, Direction, BandWidth);
}

#endif

}  // namespace kv::gfx::KV_GFX_NS
