// Point and rectangle geometry of the graphics model: conversions between integer and float
// points, polygons and rectangles, tolerant comparison, measures, moving, scaling, centring
// and fitting rectangles, intersections of rectangles and segments, border points, the
// incentre of a triangle, point-in-polygon tests and the text form of a float point.
//
// Conventions: a rectangle's width is Right - Left and its height Bottom - Top, and nothing is
// normalised unless a routine says so. Round is half to even and div truncates towards zero.
// Float results are computed in double precision and narrowed to Single when stored. Integer
// results that leave the Integer range raise EIntOverflow, and products of integers are taken
// in 64 bits. Float equality uses |a - b| <= max(min(|a|, |b|) * 0.0001, 0.0001). Arrays
// returned are new and owned by the caller. The integer polygon forms take std::vector<TPoint>
// (the VCL build's TCanvasPoints) in both builds. Stateless: safe from any thread.
#pragma once

#include <vector>

#include "graphics/model/KvGraphicsConversions.h"
#include "graphics/model/KvGraphicsTypes.h"
#include "platform/rtl/Geometry.h"

namespace kv::gfx::KV_GFX_NS {

using TIntegerPoints = std::vector<TPoint>;

namespace detail {
// The platform's tolerant float comparison: Epsilon 0 means max(min(|A|, |B|) * 0.0001, 0.0001).
bool SameValue(double A, double B, double Epsilon = 0);
}  // namespace detail

// Construction and conversion.
inline TPointF KvPoint(Single X, Single Y) { return {X, Y}; }
TPointF KvPoint(const TPoint& P);
TPointF PointToKvPoint(const TPoint& P);
TPoint KvPointToPoint(const TPointF& P);
TKvPoints PointsToKvPoints(const TIntegerPoints& Points);
// Each point through KvPointToCanvasPoint (rounded in the VCL build).
TCanvasPoints KvPointsToPoints(const TKvPoints& Points);
inline TRectF KvRect(Single Left, Single Top, Single Right, Single Bottom) { return {Left, Top, Right, Bottom}; }
TRectF KvRect(const TPointF& TopLeft, const TPointF& BottomRight);
TRectF KvRect(const TRect& R);
TRectF RectToKvRect(const TRect& R);
TRectF KvRect(const TRectF& R);
TRect KvRectToRect(const TRectF& R);

// Comparison and measure.
bool PointsEqual(const TPointF& P1, const TPointF& P2);
bool EqualsRect(const TRectF& R1, const TRectF& R2);
bool EqualsRect(const TRect& R1, const TRect& R2);
Integer KvRectWidth(const TRect& R);
Integer KvRectHeight(const TRect& R);
Single KvRectWidth(const TRectF& R);
Single KvRectHeight(const TRectF& R);
Single KvDistance(const TPointF& P1, const TPointF& P2);
// Per coordinate P1 + (P2 - P1) * Fraction; a coordinate in which both are equal is kept.
TPointF KvCenterPoint(const TPointF& P1, const TPointF& P2, Single Fraction);
// The mean of the points (sums in Single); (0, 0) for an empty array.
TPointF KvCenterPoint(const TKvPoints& Points);
TPointF KvCenterPoint(const TIntegerPoints& Points);
TPointF KvCenterPoint(const TRectF& R);
TPointF KvCenterPoint(const TRect& R);

// Changing rectangles and points.
void KvInflateRect(TRect& R, Integer DX, Integer DY);
void KvInflateRect(TRectF& R, Single DX, Single DY);
bool OffsetKvRect(TRectF& R, Single DX, Single DY);
// Grows each side by Round(DX / 2) and Round(DY / 2).
TRect ScaleRect(const TRect& R, Single DX, Single DY);
TRectF ScaleRect(const TRectF& R, Single DX, Single DY);
// Each point scaled about the points' mean.
TKvPoints ScalePoints(const TKvPoints& Points, Single SX, Single SY);
TIntegerPoints ScalePoints(const TIntegerPoints& Points, Single SX, Single SY);
TRect FixRect(const TRect& R);
TRectF FixRect(const TRectF& R);
// A rectangle of the given size centred on a point: integer arguments give a TRect with
// halves by div, any float argument a TRectF with exact halves.
TRect CenterRect(const TPoint& P, Integer Width, Integer Height);
TRectF CenterRect(const TPointF& P, Single Width, Single Height);
namespace detail {
TRect CenterRectInt(Int64 X, Int64 Y, Int64 Width, Int64 Height);
TRectF CenterRectFloat(double X, double Y, double Width, double Height);
}  // namespace detail
template <CanvasNumber A, CanvasNumber B, CanvasNumber C, CanvasNumber D>
auto CenterRect(A X, B Y, C Width, D Height) {
  if constexpr (AllIntegral<A, B, C, D>)
    return detail::CenterRectInt(X, Y, Width, Height);
  else
    return detail::CenterRectFloat(static_cast<Single>(X), static_cast<Single>(Y), static_cast<Single>(Width),
                                   static_cast<Single>(Height));
}
// Moves R, keeping its size, so that its top-left is Bounds' top-left plus the rounded halves
// of the size differences; R is changed and returned.
TRectF CenterRect(TRectF& R, const TRectF& Bounds);
TRect CenterRect(TRect& R, const TRect& Bounds);
// Moves P and returns it as it was before.
TPoint OffsetPoint(TPoint& P, Integer DX, Integer DY);
TPointF OffsetPoint(TPointF& P, Single DX, Single DY);
// Moves P Distance towards Target (a negative Distance moves it away); a P on Target stays.
TPoint OffsetPoint(TPoint& P, const TPoint& Target, Single Distance);
TPointF OffsetPoint(TPointF& P, const TPointF& Target, Single Distance);

// Fits R into Bounds keeping its aspect and centres it there; returns the ratio of R's size to
// the fitted size. R is left as it is and 1 returned when Bounds has no area, and also when
// Grow is asked for a rectangle whose ratio is 0 (no width and no height), which would
// otherwise divide 0 by 0.
Single FitRect(TRect& R, const TRect& Bounds, bool Grow);
Single FitRect(TRectF& R, const TRectF& Bounds, bool Grow);

// Intersections and containment.
// R = (max Left, max Top, min Right, min Bottom) is always written; true when Right >= Left and
// Bottom >= Top (rectangles that only touch intersect).
bool KvIntersectRect(const TRect& R1, const TRect& R2, TRect& R);
bool KvIntersectRect(const TRectF& R1, const TRectF& R2, TRectF& R);
bool KvIntersectRect(const TRect& R1, const TRect& R2);
bool KvIntersectRect(const TRectF& R1, const TRectF& R2);
// Whether segment P1-P2 crosses segment P3-P4 (an end on the other segment counts), and where;
// parallel and collinear segments give false. Computed in doubles and narrowed once, so the
// crossing of segments with integer ends within 0 .. 65535 is the Single nearest the exact one.
bool KvIntersectLine(const TPointF& P1, const TPointF& P2, const TPointF& P3, const TPointF& P4, TPointF& P);
// The crossings of segment P1-P2 with R's sides (top, left, right, bottom, in this order; a
// corner counts twice); true when there is one or when both ends lie in R (bounds inclusive).
bool KvIntersectRect(const TPointF& P1, const TPointF& P2, const TRectF& R, TKvPoints& Points);
// Left <= X < Right and Top <= Y < Bottom.
bool PtInKvRect(const TPoint& P, const TRectF& R);
bool PtInKvRect(const TPointF& P, const TRectF& R);
TPoint GetPointOnRect(const TRect& R, TConnectionPoint Point);
TPoint GetCanvasPointOnRect(const TRect& R, TConnectionPoint Point);
TPointF GetKvPointOnKvRect(const TRectF& R, TConnectionPoint Point);
// The incentre (a A + b B + c C) / (a + b + c) with a = |BC|, b = |AC|, c = |AB|; three equal
// points (no sides) give A.
TPoint InCenterPoint(const TPoint& A, const TPoint& B, const TPoint& C);
TPointF InCenterPoint(const TPointF& A, const TPointF& B, const TPointF& C);
// Even-odd test of (X, Y) against the polygon; false for an empty array. In these two tests and
// the location forms a separator (KvClosePolygon, or (65535, 65535) among integer points) ends
// one polygon and starts the next: each is tested on its own, and a point is inside (or on the
// border) when it is so for one of them, as the path's hit test unites its figures.
bool PointInPath(const TIntegerPoints& Points, Integer X, Integer Y);
bool PointInPath(const TKvPoints& Points, Single X, Single Y);
namespace detail {
// The even-odd test of one polygon, every point a vertex (no separators): what the path's own
// hit tests use on its figure polygons, whose points may lie anywhere.
bool EvenOddInside(const TIntegerPoints& Points, Integer X, Integer Y);
bool EvenOddInside(const TKvPoints& Points, Single X, Single Y);
}  // namespace detail
// Inside, outside or on the border (exact comparisons); fewer than 3 points are outside.
TPathClickLocation PointInPath(const TPoint& P, const TIntegerPoints& Points);
TPathClickLocation PointInPath(const TPointF& P, const TKvPoints& Points);

// Point text: "(" X "," Y ")" with each number through KvSingleToText(Format) (FormatFloat
// and USFormatSettings), and back. KvPointToString raises EConvertError for a point that is
// not finite and for a number whose text holds a separator (a pattern grouping thousands),
// which would read back as other numbers. StringToKvPoint ignores the text before the first
// separator ("," "(" or ")"), reads X up to the second and Y up to the next one or the end, and
// raises EConvertError when a number cannot be read or lies beyond the Single range (the text
// of the largest single, rounded, counts as it).
String KvPointToString(const TPointF& P, StringView Format);
TPointF StringToKvPoint(StringView S);

}  // namespace kv::gfx::KV_GFX_NS
