#include "graphics/drawing/KvGraphicsGradients.h"

#include <algorithm>
#include <cmath>

#if defined(KV_GFX_VCL)
#include <vector>

#include "graphics/drawing/KvGraphicsRestore.h"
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

// The running colour of the band, ring and ellipse routines: blends from pair to pair, and
// moves to the next pair when the travelled distance reaches the pair's boundary.
class TColorStepper {
 public:
  TColorStepper(const TColor* Colors, Integer ColorsHigh, double SegLen, double BandWidth)
      : FColors(Colors), FLast(ColorsHigh), FSegLen(SegLen), FBandWidth(BandWidth), FBoundary(SegLen) {
    FIndex = ColorsHigh >= 1 ? 1 : 0;
    FC1 = ColorToRGB(Colors[0]);
    FC2 = ColorToRGB(Colors[FIndex]);
    FR = FC1.R;
    FG = FC1.G;
    FB = FC1.B;
  }
  TColor Color() const { return RGBToColor({DoubleToByte(FR), DoubleToByte(FG), DoubleToByte(FB)}); }
  void Step(double Travelled) {
    if (Travelled >= FBoundary) {
      FBoundary += FSegLen;
      FIndex = std::min(FIndex + 1, FLast);
      FC1 = FC2;
      FC2 = ColorToRGB(FColors[FIndex]);
    }
    FR += (static_cast<double>(FC2.R) - FC1.R) * FBandWidth / FSegLen;
    FG += (static_cast<double>(FC2.G) - FC1.G) * FBandWidth / FSegLen;
    FB += (static_cast<double>(FC2.B) - FC1.B) * FBandWidth / FSegLen;
  }

 private:
  const TColor* FColors;
  Integer FLast;
  double FSegLen;
  double FBandWidth;
  double FBoundary;
  Integer FIndex;
  TRGB FC1, FC2;
  double FR, FG, FB;
};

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
  // Each band is cut at the far edge: nothing is painted outside the rectangle.
  for (Int64 pos = start; pos < finish;) {
    const Integer lo = ToInt(pos), hi = ToInt(std::min(pos + band, finish));
    brush->SetColor(color.Color());
    Canvas->FillRect(horizontal ? TRect{lo, r.Top, hi, r.Bottom} : TRect{r.Left, lo, r.Right, hi});
    pos += band;
    color.Step(static_cast<double>(pos - start));
  }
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
  Single bl = static_cast<Single>(left), bt = static_cast<Single>(top), br = static_cast<Single>(right),
         bb = static_cast<Single>(bottom);
  TColorStepper color(Colors, ColorsHigh, static_cast<double>(segLen), band);
  TFillOnlyScope scope(Canvas);
  Single travelled = 0;
  while (cx > bl && cy > bt) {
    Canvas->GetBrush()->SetColor(color.Color());
    Canvas->Ellipse(RoundToInteger(bl), RoundToInteger(bt), RoundToInteger(br), RoundToInteger(bb));
    const Single nl = bl + dL, nt = bt + dT;
    // A step too small to move a side of this size in single precision would never end.
    if (nl == bl && nt == bt) break;
    bl = nl;
    bt = nt;
    br -= dR;
    bb -= dB;
    travelled += grow;
    color.Step(travelled);
  }
}

void EllipseGradient(TCanvas* Canvas, const TCanvasRect& Rect, const TColor* Colors, Integer ColorsHigh,
                     Integer BandWidth, Single /*Opacity*/) {
  if (NoColors(Colors, ColorsHigh) || Rect.Width() <= 0 || Rect.Height() <= 0) return;
  const Int64 band = std::max(1, BandWidth);
  const Int64 extent = Rect.Height() > Rect.Width() ? Rect.Height() : Rect.Width();
  const Int64 segLen = std::max<Int64>(1, (extent / Segments(ColorsHigh)) / 2);
  TColorStepper color(Colors, ColorsHigh, static_cast<double>(segLen), static_cast<double>(band));
  TFillOnlyScope scope(Canvas);
  const Int64 midX = Rect.Left + Rect.Width() / 2, midY = Rect.Top + Rect.Height() / 2;
  for (Int64 x = Rect.Left, y = Rect.Top; x < midX && y < midY; x += band, y += band) {
    Canvas->GetBrush()->SetColor(color.Color());
    Canvas->Ellipse(ToInt(x), ToInt(y), ToInt(Rect.Right - (x - Rect.Left)), ToInt(Rect.Bottom - (y - Rect.Top)));
    color.Step(static_cast<double>(x + band - Rect.Left));
  }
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
  bool drawn = false;
  TRect last;
  TColor lastColor = 0;
  // The pen colour comes back and the centre is filled also when a ring fails to draw.
  auto finish = [&] {
    pen->SetColor(penColor);
    TRestoreOnExit restoreBrush([&] { brush->SetColor(brushColor); });
    if (drawn) {
      brush->SetColor(lastColor);
      Canvas->FillRect(last);
    }
  };
  try {
    const Int64 midX = Rect.Left + Rect.Width() / 2, midY = Rect.Top + Rect.Height() / 2;
    for (Int64 x = Rect.Left, y = Rect.Top; x < midX && y < midY; x += band, y += band) {
      const TRect ring{ToInt(x), ToInt(y), ToInt(Rect.Right - (x - Rect.Left)), ToInt(Rect.Bottom - (y - Rect.Top))};
      lastColor = color.Color();
      pen->SetColor(lastColor);
      Canvas->Rectangle(ring);
      last = ring;
      drawn = true;
      color.Step(static_cast<double>(x + band - Rect.Left));
    }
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
