// Arrows on the FMX canvas: a line or polyline with heads at its ends, a body of a given width
// and a caption, with float coordinates (nothing is rounded). Opacity applies to the
// one-pixel line only; a wider body and the heads are drawn at opacity 1. The caption is
// written in TextColor, which the fill takes for the caption and gives back afterwards.
// Thread-safety: as the canvas; one thread at a time.
#pragma once

#include <vector>

#include "graphics/model/KvGraphicsTypes.h"
#include "platform/fmx/Canvas.h"

namespace kv::gfx::fmx {

void DrawArrow(TCanvas* Canvas, Single X1, Single Y1, Single X2, Single Y2, Single HeadSize, const String& Caption,
               const TArrowOptions& Options, Single LineWidth, Single Opacity, TAlphaColor TextColor);
// Along a polyline: the first segment carries the start head, the last the end head, and
// segment CaptionSegment the caption (-1, or a value of at least n - 1, means the middle one).
void DrawArrow(TCanvas* Canvas, const std::vector<TPointF>& Points, Single HeadSize, const String& Caption,
               const TArrowOptions& Options, Single LineWidth, Single CaptionSegment, Single Opacity,
               TAlphaColor TextColor);
void DrawArrow(TCanvas* Canvas, const std::vector<TPoint>& Points, Single HeadSize, const String& Caption,
               const TArrowOptions& Options, Single LineWidth, Single CaptionSegment, Single Opacity,
               TAlphaColor TextColor);

}  // namespace kv::gfx::fmx
