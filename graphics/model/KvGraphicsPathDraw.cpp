// TKvPathData's drawing on the VCL canvas through its path bracket. (The FMX build draws on
// its own canvas.)
#include "graphics/model/KvGraphicsPathData.h"

#if defined(KV_GFX_VCL)

#include "graphics/model/KvGraphicsGeometry.h"
#include "platform/vcl/Canvas.h"

namespace kv::gfx::KV_GFX_NS {

namespace {
// Puts the canvas's fill rule back when the drawing ends, also when it fails.
class TFillModeGuard {
 public:
  explicit TFillModeGuard(TCanvas* Canvas) : FCanvas(Canvas), FOld(Canvas->GetPolyFillMode()) {}
  ~TFillModeGuard() { FCanvas->SetPolyFillMode(FOld); }
  TFillModeGuard(const TFillModeGuard&) = delete;
  TFillModeGuard& operator=(const TFillModeGuard&) = delete;

 private:
  TCanvas* FCanvas;
  kv::vcl::TPolyFillMode FOld;
};
}  // namespace

void TKvPathData::DrawPath(TCanvas* Canvas, bool Fill, Single Opacity) {
  if (Canvas == nullptr || Opacity == 0 || FPathData.size() < 2) return;
  // Every coordinate is converted before the bracket opens, so a coordinate the canvas
  // cannot hold raises with the canvas untouched.
  std::vector<TPoint> Pts;
  Pts.reserve(FPathData.size());
  for (const TKvPathPoint& P : FPathData) Pts.push_back(KvPointToPoint(PointOf(P)));

  Canvas->BeginPath();
  for (std::size_t i = 0; i < FPathData.size(); ++i) {
    switch (FPathData[i].Kind) {
      case TKvPathPointKind::ppMoveTo:
        Canvas->MoveTo(Pts[i].X, Pts[i].Y);
        break;
      case TKvPathPointKind::ppLineTo:
        Canvas->LineTo(Pts[i].X, Pts[i].Y);
        break;
      case TKvPathPointKind::ppCurveTo:
        if (i + 2 < Pts.size()) {
          Canvas->PolyBezierTo(std::span<const TPoint>(&Pts[i], 3));
          i += 2;
        } else {  // a broken curve (never built or read by this class): a line to its end
          Canvas->LineTo(Pts.back().X, Pts.back().Y);
          i = Pts.size();
        }
        break;
      case TKvPathPointKind::ppClose:
        Canvas->CloseFigure();
        break;
    }
  }
  Canvas->EndPath();
  if (Fill) {
    TFillModeGuard Guard(Canvas);
    Canvas->SetPolyFillMode(FFillMode == TKvFillMode::fmNonZero ? kv::vcl::TPolyFillMode::pfWinding
                                                                : kv::vcl::TPolyFillMode::pfAlternate);
    Canvas->StrokeAndFillPath();
  } else {
    Canvas->StrokePath();
  }
}

}  // namespace kv::gfx::KV_GFX_NS

#endif
