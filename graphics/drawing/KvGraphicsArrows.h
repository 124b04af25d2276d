// Arrows: a line or a polyline with heads at its start and end, a body of a given width and
// an optional multi-line caption, drawn with the canvas's current pen, brush and font in the
// order caption, body, start head, end head. Opacity is accepted so that both builds share
// the signatures; the integer canvas ignores it. Stateless; one thread at a time per canvas.
#pragma once

#include "graphics/model/KvGraphicsTypes.h"

namespace kv::gfx::KV_GFX_NS {

#if defined(KV_GFX_VCL)
// One arrow from (X1, Y1) to (X2, Y2); a zero-length arrow draws nothing, caption included.
// The caption's lines (separated by CR LF) start at the midpoint, one text height of "A"
// apart, with a clear brush; the brush is put back afterwards.
void DrawArrow(TCanvas* Canvas, Integer X1, Integer Y1, Integer X2, Integer Y2, Integer HeadSize,
               const String& Caption, TArrowOptions Options, Integer LineWidth, Single Opacity);
// An arrow along a polyline: the first segment carries the start head, the last the end head
// and segment CaptionSegment the caption (-1, or past the last segment: the middle one).
// Fewer than two points draw nothing; float points are rounded.
void DrawArrow(TCanvas* Canvas, const TCanvasPoints& Points, Integer HeadSize, const String& Caption,
               TArrowOptions Options, Integer LineWidth, Integer CaptionSegment, Single Opacity);
void DrawArrow(TCanvas* Canvas, const TKvPoints& Points, Integer HeadSize, const String& Caption,
               TArrowOptions Options, Integer LineWidth, Integer CaptionSegment, Single Opacity);
#endif

}  // namespace kv::gfx::KV_GFX_NS
