// The rectangle routines the platform gives its integer points and rectangles (the types are
// in Geometry.h). Plain functions of values: safe from any thread.
#pragma once

#include "platform/rtl/Geometry.h"

namespace kv {

constexpr TPoint Point(Integer X, Integer Y) { return TPoint{X, Y}; }
constexpr TRect Rect(Integer Left, Integer Top, Integer Right, Integer Bottom) {
  return TRect{Left, Top, Right, Bottom};
}

// True when the rectangle has no area: Right <= Left or Bottom <= Top.
bool IsRectEmpty(const TRect& R);
// The overlap of R1 and R2 in Dest and true; when they do not overlap (touching at an edge or
// a corner included), Dest becomes the all-zero rectangle and the result is false.
bool IntersectRect(TRect& Dest, const TRect& R1, const TRect& R2);

}  // namespace kv
