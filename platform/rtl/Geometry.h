// The platform's geometric value types: integer and single-precision points, sizes and
// rectangles, the homogeneous 2-D vector and the 3x3 matrix. Plain values with the field
// order and widths of the platform: safe to copy and share between threads like any value.
#pragma once

#include <array>

#include "platform/rtl/Types.h"

namespace kv {

struct TPoint {
  Integer X = 0;
  Integer Y = 0;
  constexpr bool operator==(const TPoint&) const = default;
};

struct TPointF {
  Single X = 0;
  Single Y = 0;
  constexpr bool operator==(const TPointF&) const = default;
};

struct TSize {
  Integer cx = 0;
  Integer cy = 0;
  constexpr bool operator==(const TSize&) const = default;
};

struct TSizeF {
  Single cx = 0;
  Single cy = 0;
  constexpr bool operator==(const TSizeF&) const = default;
};

// Width is Right - Left, height Bottom - Top; the right and bottom edges are exclusive when a
// rectangle stands for pixels.
struct TRect {
  Integer Left = 0;
  Integer Top = 0;
  Integer Right = 0;
  Integer Bottom = 0;
  constexpr TPoint TopLeft() const { return {Left, Top}; }
  constexpr TPoint BottomRight() const { return {Right, Bottom}; }
  // In 64 bits: the difference of two Integers does not always fit one.
  constexpr Int64 Width() const { return Int64{Right} - Left; }
  constexpr Int64 Height() const { return Int64{Bottom} - Top; }
  constexpr bool operator==(const TRect&) const = default;
};

struct TRectF {
  Single Left = 0;
  Single Top = 0;
  Single Right = 0;
  Single Bottom = 0;
  constexpr TPointF TopLeft() const { return {Left, Top}; }
  constexpr TPointF BottomRight() const { return {Right, Bottom}; }
  constexpr Single Width() const { return Right - Left; }
  constexpr Single Height() const { return Bottom - Top; }
  constexpr bool operator==(const TRectF&) const = default;
};

// A homogeneous 2-D vector (X, Y, W); a point is (X, Y, 1). V[i] addresses the components.
struct TVector {
  Single X = 0;
  Single Y = 0;
  Single W = 0;
  constexpr Single& operator[](int i) { return i == 0 ? X : (i == 1 ? Y : W); }
  constexpr Single operator[](int i) const { return i == 0 ? X : (i == 1 ? Y : W); }
  constexpr bool operator==(const TVector&) const = default;
};

// A 3x3 matrix stored row by row (mij is row i, column j); M[i] is row i as a vector. Points
// are row vectors multiplied on the left, so a translation sits in the third row.
struct TMatrix {
  Single m11 = 0, m12 = 0, m13 = 0;
  Single m21 = 0, m22 = 0, m23 = 0;
  Single m31 = 0, m32 = 0, m33 = 0;

  constexpr TVector operator[](int i) const {
    return i == 0 ? TVector{m11, m12, m13} : (i == 1 ? TVector{m21, m22, m23} : TVector{m31, m32, m33});
  }
  constexpr Single& At(int row, int col) {
    Single* rows[3][3] = {{&m11, &m12, &m13}, {&m21, &m22, &m23}, {&m31, &m32, &m33}};
    return *rows[row][col];
  }
  constexpr Single At(int row, int col) const {
    const Single rows[3][3] = {{m11, m12, m13}, {m21, m22, m23}, {m31, m32, m33}};
    return rows[row][col];
  }
  constexpr bool operator==(const TMatrix&) const = default;
};

}  // namespace kv
