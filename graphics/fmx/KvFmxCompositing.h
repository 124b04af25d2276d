// Drawing several shapes as one image at an opacity: TKvCompositeLayer paints them at full
// opacity into an off-screen bitmap that is blended onto the target once, so where they
// overlap nothing is blended twice. The bitmap covers only the given rectangle and is drawn
// in that rectangle's own coordinates (its canvas takes the target's state but its own
// matrix); the target's matrix applies once, when the bitmap is drawn back. The bitmap's
// resolution follows the target matrix's scale, capped at MaxCompositePixels; a rectangle that
// would need more keeps only the part that reaches the target (see VisibleBounds), so a huge
// rectangle does not take a huge bitmap. CopyCanvasState copies one canvas's drawing state
// to another. Thread-safety: as the canvases; one thread at a time.
#pragma once

#include <memory>

#include "graphics/model/KvGraphicsFlavour.h"
#include "platform/fmx/Bitmap.h"
#include "platform/fmx/Canvas.h"

namespace kv::gfx::fmx {

// The largest off-screen bitmap (in pixels) a composited drawing takes.
inline constexpr Int64 MaxCompositePixels = Int64{1} << 22;

// Fill, stroke and font (in that order), then the matrix, stroke thickness, cap, join and dash.
void CopyCanvasState(TCanvas* Target, const TCanvas* Source);

class TKvCompositeLayer {
 public:
  // With Opacity below 1 and a rectangle with area, opens the off-screen bitmap; otherwise the
  // drawing goes straight to Target. A rectangle with no area gives no bitmap.
  TKvCompositeLayer(TCanvas& Target, const TRectF& Rect, Single Opacity);
  TKvCompositeLayer(TCanvas* Target, const TRectF& Rect, Single Opacity) : TKvCompositeLayer(*Target, Rect, Opacity) {}
  // Ends the scene and blends the bitmap onto the target from Rect to Rect at the opacity,
  // also when the scope is left by an exception.
  ~TKvCompositeLayer();
  TKvCompositeLayer(const TKvCompositeLayer&) = delete;
  TKvCompositeLayer& operator=(const TKvCompositeLayer&) = delete;

  // Where to draw, and at what opacity (1 into the bitmap, the given opacity straight).
  TCanvas& Canvas() const { return FBitmap ? *FBitmap->GetCanvas() : FTarget; }
  Single Opacity() const { return FBitmap ? 1.0f : FOpacity; }
  bool Layered() const { return FBitmap != nullptr; }

 private:
  TCanvas& FTarget;
  TRectF FRect;
  Single FOpacity;
  std::unique_ptr<kv::fmx::TBitmap> FBitmap;
};

}  // namespace kv::gfx::fmx
