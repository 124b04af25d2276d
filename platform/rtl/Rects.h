// Integer points and rectangles (32-bit signed coordinates) and the rectangle routines the
// platform gives them.
#pragma once

#include "platform/rtl/Types.h"

namespace kv {

// A value type; safe to share between threads for reading.
struct TPoint {
  Integer X = 0;
  Integer Y = 0;
  constexpr bool operator==(const TPoint&) const = default;
};

// Left and Top are inside the rectangle, Right and Bottom just outside it. A value type; safe
// to share between threads for reading.
struct TRect {
  Integer Left = 0;
  Integer Top = 0;
  Integer Right = 0;
  Integer Bottom = 0;
  constexpr bool operator==(const TRect&) const = default;
};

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
