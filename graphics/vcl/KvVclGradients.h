// The gradient by compass direction of the VCL build: down and right are straight bands, up
// and left the same over the colours in reverse order, and the four diagonals a four-vertex
// gradient fill of two triangles between the first two colours (BandWidth unused there).
// Stateless; the canvas is used by one thread at a time.
#pragma once

#include <array>

#include "graphics/model/KvGraphicsTypes.h"
#include "graphics/vcl/KvVclColors.h"
#include "platform/vcl/Canvas.h"

namespace kv::gfx::vcl {

void DirectionGradient(TCanvas* Canvas, const TRect& Rect, const TColor* Colors, Integer ColorsHigh,
                       TGradientDirection Direction, Integer BandWidth);

// The four vertices the diagonal directions fill with: (Left, Top), (Right, Top),
// (Right, Bottom), (Left, Bottom), the start and end vertices in the first two colours and the
// other two in their per-channel average; colours as 16-bit channels (byte x 256), alpha 0.
std::array<TTriVertex, 4> DiagonalGradientVertices(const TRect& Rect, const TColor* Colors, Integer ColorsHigh,
                                                   TGradientDirection Direction);

}  // namespace kv::gfx::vcl
