/*
 * Paints a group of shapes into an off-screen bitmap and blends it back once. The constructor
 * normalises the rectangle, derives a resolution from the target's matrix, limits it and opens the
 * bitmap's scene. Drawing then goes through Canvas(), and the destructor closes the scene before
 * drawing the bitmap back. The target must outlive the layer, which keeps only a reference to it.
 */
#include "graphics/fmx/KvFmxCompositing.h"

#include <algorithm>
#include <cmath>

#include "graphics/fmx/KvFmxCanvasHelper.h"

namespace kv::gfx::fmx {

using kv::fmx::MatrixMultiply;
using kv::fmx::MatrixScaling;
using kv::fmx::MatrixTranslation;

void CopyCanvasState(TCanvas* Target, const TCanvas* Source) {
  Target->SetFill(Source->GetFill());
  Target->SetStroke(Source->GetStroke());
  Target->SetFont(Source->GetFont());
  Target->SetMatrix(Source->GetMatrix());
  Target->SetStrokeThickness(Source->GetStroke()->GetThickness());
  Target->SetStrokeCap(Source->GetStroke()->GetCap());
  Target->SetStrokeJoin(Source->GetStroke()->GetJoin());
  Target->SetStrokeDash(Source->GetStroke()->GetDash());
}

TKvCompositeLayer::TKvCompositeLayer(TCanvas& Target, const TRectF& Rect, Single Opacity)
    : FTarget(Target), FRect(Rect), FOpacity(Opacity) {
  // Written as a negation so that a NaN opacity also draws straight to the target.
  if (!(Opacity < 1)) return;
  if (FRect.Left > FRect.Right) std::swap(FRect.Left, FRect.Right);
  if (FRect.Top > FRect.Bottom) std::swap(FRect.Top, FRect.Bottom);
  // Device pixels per unit along each axis under the target's matrix.
  const TMatrix& M = Target.GetMatrix();
  double sx = std::hypot(double{M.m11}, double{M.m12}), sy = std::hypot(double{M.m21}, double{M.m22});
  if (!(sx > 0) || !std::isfinite(sx)) sx = 1;
  if (!(sy > 0) || !std::isfinite(sy)) sy = 1;
  auto pixelsOf = [&] { return (double{FRect.Right} - FRect.Left) * sx * (double{FRect.Bottom} - FRect.Top) * sy; };
  // A rectangle too large for the bitmap keeps only the part that reaches the target.
  if (!(pixelsOf() <= static_cast<double>(MaxCompositePixels))) {
    // A rectangle wholly outside the visible bounds collapses to zero width or height here, so the
    // area test below leaves it without a bitmap.
    const steps::TStepBox v = VisibleBounds(Target);
    auto clamp = [](double x, Single lo, Single hi) { return static_cast<Single>(std::clamp<double>(x, lo, hi)); };
    FRect = {clamp(v.Left, FRect.Left, FRect.Right), clamp(v.Top, FRect.Top, FRect.Bottom),
             clamp(v.Right, FRect.Left, FRect.Right), clamp(v.Bottom, FRect.Top, FRect.Bottom)};
  }
  const double W = double{FRect.Right} - FRect.Left, H = double{FRect.Bottom} - FRect.Top;
  if (!(W > 0 && H > 0) || !std::isfinite(W) || !std::isfinite(H)) return;
  const double pixels = pixelsOf();
  if (pixels > static_cast<double>(MaxCompositePixels)) {
    // The square root shares the reduction between both axes: at four times the limit, k is 0.5
    // and each side halves.
    const double k = std::sqrt(static_cast<double>(MaxCompositePixels) / pixels);
    sx *= k;
    sy *= k;
  }
  // Each side also within what a bitmap may have.
  constexpr double side = kv::fmx::TBitmap::MaxSide;
  if (W * sx > side) sx = side / W;
  if (H * sy > side) sy = side / H;
  const Integer bw = std::max<Integer>(1, static_cast<Integer>(std::ceil(W * sx)));
  const Integer bh = std::max<Integer>(1, static_cast<Integer>(std::ceil(H * sy)));
  auto bitmap = std::make_unique<kv::fmx::TBitmap>(bw, bh);
  TCanvas& c = *bitmap->GetCanvas();
  CopyCanvasState(&c, &Target);
  // The scale uses the rounded-up size, not sx and sy, so the rectangle fills the bitmap exactly:
  // a width of 10.5 at scale 1 gives 11 pixels and a factor of 11 / 10.5.
  c.SetMatrix(MatrixMultiply(MatrixTranslation(-FRect.Left, -FRect.Top),
                             MatrixScaling(static_cast<Single>(bw / W), static_cast<Single>(bh / H))));
  c.BeginScene();
  FBitmap = std::move(bitmap);
}

TKvCompositeLayer::~TKvCompositeLayer() {
  if (!FBitmap) return;
  // Blending back cannot sensibly fail; a failure must not replace an exception in flight.
  try {
    FBitmap->GetCanvas()->EndScene();
    FTarget.DrawBitmap(*FBitmap, FBitmap->BoundsF(), FRect, FOpacity, false);
  } catch (...) {
  }
}

}  // namespace kv::gfx::fmx
