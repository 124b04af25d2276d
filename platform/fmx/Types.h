// The value types of the stand-in FMX layer: alpha colours ($AARRGGBB, 32-bit unsigned), the
// common named colours, the 3x3 Single matrix operations (row vectors on the left, the
// translation in the third row) and the small enumerations the drawing calls take.
// Plain values and pure functions: safe from any thread.
#pragma once

#include <cstdint>

#include "platform/rtl/Geometry.h"
#include "platform/rtl/Types.h"

namespace kv::fmx {

// $AARRGGBB.
using TAlphaColor = uint32_t;

namespace TAlphaColors {
inline constexpr TAlphaColor Null = 0x00000000u;
inline constexpr TAlphaColor Black = 0xFF000000u;
inline constexpr TAlphaColor White = 0xFFFFFFFFu;
inline constexpr TAlphaColor Red = 0xFFFF0000u;
inline constexpr TAlphaColor Lime = 0xFF00FF00u;
inline constexpr TAlphaColor Blue = 0xFF0000FFu;
inline constexpr TAlphaColor Yellow = 0xFFFFFF00u;
inline constexpr TAlphaColor Lightgray = 0xFFD3D3D3u;
inline constexpr TAlphaColor Darkgray = 0xFFA9A9A9u;
inline constexpr TAlphaColor Gray = 0xFF808080u;
}  // namespace TAlphaColors

// The channels of an alpha colour.
struct TAlphaColorRec {
  uint8_t A = 0, R = 0, G = 0, B = 0;
  static constexpr TAlphaColorRec From(TAlphaColor C) {
    return {static_cast<uint8_t>(C >> 24), static_cast<uint8_t>(C >> 16), static_cast<uint8_t>(C >> 8),
            static_cast<uint8_t>(C)};
  }
  constexpr TAlphaColor Color() const {
    return (TAlphaColor{A} << 24) | (TAlphaColor{R} << 16) | (TAlphaColor{G} << 8) | TAlphaColor{B};
  }
};

// Matrices. Points are row vectors: P' = P x M.
TMatrix MatrixIdentity();
TMatrix MatrixTranslation(Single DX, Single DY);
TMatrix MatrixScaling(Single SX, Single SY);
// A rotation by Angle radians; positive angles turn clockwise on the screen (y grows down).
TMatrix MatrixRotation(Single Angle);
// A x B: A applies first.
TMatrix MatrixMultiply(const TMatrix& A, const TMatrix& B);
TPointF MatrixTransform(const TMatrix& M, const TPointF& P);
// Raises EInvalidOp for a singular matrix.
TMatrix MatrixInverse(const TMatrix& M);

// Corners of a rectangle and how they are shaped.
enum class TCorner { TopLeft, TopRight, BottomLeft, BottomRight };
using TCorners = TSet<TCorner>;
inline constexpr TCorners AllCorners{TCorner::TopLeft, TCorner::TopRight, TCorner::BottomLeft, TCorner::BottomRight};
enum class TCornerType { Round, Bevel, InnerRound, InnerLine };
enum class TSide { Top, Left, Bottom, Right };
using TSides = TSet<TSide>;

// Text placement in a rectangle.
enum class TTextAlign { Center, Leading, Trailing };
enum class TFillTextFlag { RightToLeft };
using TFillTextFlags = TSet<TFillTextFlag>;

}  // namespace kv::fmx
