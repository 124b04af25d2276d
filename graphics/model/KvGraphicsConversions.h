// The canvas conversion routines of the graphics model. Shared drawing code computes no
// canvas coordinate directly: it goes through these, which round half to even to Integers in
// the VCL build and pass Singles through in the FMX build (KvCanvasFlavours.h holds both).
// Rounding raises EIntOverflow for NaN, infinities and values outside the Integer range;
// CanvasDiv raises EDivByZero (two integers in the VCL build) or EZeroDivide (otherwise) for
// a zero divisor. Stateless: safe from any thread.
#pragma once

#include <initializer_list>

#include "graphics/model/KvGraphicsTypes.h"

namespace kv::gfx::KV_GFX_NS {

using TCanvasConv = TCanvasConversion<TFlavour>;

// VCL: the float rectangle rounded; FMX: unchanged.
inline TCanvasRect CanvasRect(const TRectF& R) { return TCanvasConv::Rect(R); }
// VCL: unchanged; FMX: as floats.
inline TCanvasRect CanvasRect(const TRect& R) { return TCanvasConv::Rect(R); }
// Built from four numbers: integers as they are (VCL: checked against the Integer range),
// floats taken as Singles and, in the VCL build, rounded.
template <CanvasNumber A, CanvasNumber B, CanvasNumber C, CanvasNumber D>
TCanvasRect CanvasRect(A Left, B Top, C Right, D Bottom) {
  return TCanvasConv::Rect(Left, Top, Right, Bottom);
}
template <CanvasNumber A, CanvasNumber B>
TCanvasPoint CanvasPoint(A X, B Y) {
  return TCanvasConv::Point(X, Y);
}
// VCL: Round (half to even) and Trunc into 64-bit integers; FMX: X unchanged.
inline TCanvasRounded CanvasRound(double X) { return TCanvasConv::Round(X); }
inline TCanvasRounded CanvasTrunc(double X) { return TCanvasConv::Trunc(X); }
// VCL: two integers divide truncating towards zero, otherwise Round(A / B); FMX: A / B.
template <CanvasNumber A, CanvasNumber B>
TCanvasRounded CanvasDiv(A X, B Y) {
  return TCanvasConv::Div(X, Y);
}
// The largest and the smallest value (0 for an empty list).
inline TCanvasCoord CanvasMax(std::initializer_list<TCanvasCoord> Values) { return TCanvasConv::Max(Values); }
inline TCanvasCoord CanvasMin(std::initializer_list<TCanvasCoord> Values) { return TCanvasConv::Min(Values); }
// ((Right - Left) div 2 + Left, (Bottom - Top) div 2 + Top); exact halves in the FMX build.
inline TCanvasPoint CanvasCenterPoint(const TCanvasRect& R) { return TCanvasConv::CenterPoint(R); }
// VCL: X and Y rounded; FMX: P unchanged.
inline TCanvasPoint KvPointToCanvasPoint(const TPointF& P) { return TCanvasConv::FromKvPoint(P); }

}  // namespace kv::gfx::KV_GFX_NS
