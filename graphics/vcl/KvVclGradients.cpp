/*
 * Fills a rectangle with a gradient in one of eight directions. The four straight ones go to
 * LineGradient, with the colours reversed for up and left, and may use the whole colour array. The
 * diagonal ones use the first two colours at most and are drawn as two triangles with a colour at
 * each corner.
 */
#include "graphics/vcl/KvVclGradients.h"

#include <vector>

#include "graphics/drawing/KvGraphicsGradients.h"
#include "graphics/vcl/KvVclColors.h"

namespace kv::gfx::vcl {

namespace {
// A vertex at (X, Y) whose 16-bit channels are the colour bytes times 256.
TTriVertex Vertex(Integer X, Integer Y, const TRGB& c) {
  // The largest byte, 255, becomes 65280 (0xFF00), so the product fits the 16-bit channel.
  TTriVertex v;
  v.x = X;
  v.y = Y;
  v.Red = static_cast<uint16_t>(c.R * 256);
  v.Green = static_cast<uint16_t>(c.G * 256);
  v.Blue = static_cast<uint16_t>(c.B * 256);
  v.Alpha = 0;
  return v;
}
}  // namespace

// Returns the corners in a fixed order, clockwise from the top left, whatever the direction; only
// the colours move. Colors must hold at least one entry, which DirectionGradient checks before it
// calls.
std::array<TTriVertex, 4> DiagonalGradientVertices(const TRect& Rect, const TColor* Colors, Integer ColorsHigh,
                                                   TGradientDirection Direction) {
  std::array<TTriVertex, 4> v{};
  const TPoint corners[4] = {{Rect.Left, Rect.Top}, {Rect.Right, Rect.Top}, {Rect.Right, Rect.Bottom},
                             {Rect.Left, Rect.Bottom}};
  // Start and finish are opposite corners, two apart in the clockwise order, and mid1 and mid2 are
  // the other pair. Down-left, for example, runs from corner 1 (top right) to corner 3 (bottom
  // left).
  size_t start = 0, finish = 2, mid1 = 1, mid2 = 3;
  switch (Direction) {
    case TGradientDirection::gdDownLeft: start = 1, finish = 3, mid1 = 0, mid2 = 2; break;
    case TGradientDirection::gdUpRight: start = 3, finish = 1, mid1 = 0, mid2 = 2; break;
    case TGradientDirection::gdUpLeft: start = 2, finish = 0, mid1 = 1, mid2 = 3; break;
    default: break;  // gdDownRight
  }
  const TColor first = Colors[0];
  // ColorsHigh is the last index, not a count; with a single colour both ends are the same and the
  // fill is plain.
  const TColor second = ColorsHigh >= 1 ? Colors[1] : Colors[0];
  const TRGB a = ColorToRGB(first), b = ColorToRGB(second);
  v[start] = Vertex(corners[start].X, corners[start].Y, a);
  v[finish] = Vertex(corners[finish].X, corners[finish].Y, b);
  // The two other corners take the average of the colour bytes (rounded down), widened to a
  // 16-bit channel like the ends: red and blue meet at $7F00, not at $7F80.
  const TRGB average{static_cast<uint8_t>((a.R + b.R) / 2), static_cast<uint8_t>((a.G + b.G) / 2),
                     static_cast<uint8_t>((a.B + b.B) / 2)};
  for (size_t m : {mid1, mid2}) v[m] = Vertex(corners[m].X, corners[m].Y, average);
  return v;
}

void DirectionGradient(TCanvas* Canvas, const TRect& Rect, const TColor* Colors, Integer ColorsHigh,
                       TGradientDirection Direction, Integer BandWidth) {
  if (Colors == nullptr || ColorsHigh < 0) return;
  switch (Direction) {
    case TGradientDirection::gdDown:
    case TGradientDirection::gdRight:
      LineGradient(Canvas, Rect, Colors, ColorsHigh, BandWidth,
                   Direction == TGradientDirection::gdDown ? TGradientOrientation::diVertical
                                                           : TGradientOrientation::diHorizontal,
                   1.0f);
      return;
    case TGradientDirection::gdUp:
    case TGradientDirection::gdLeft: {
      // A reversed copy leaves the caller's array untouched. The + 1 is needed because ColorsHigh
      // is the last index: for colours A, B, C it is 2, and the copy holds C, B, A.
      const std::vector<TColor> reversed(std::make_reverse_iterator(Colors + ColorsHigh + 1),
                                         std::make_reverse_iterator(Colors));
      LineGradient(Canvas, Rect, reversed.data(), ColorsHigh, BandWidth,
                   Direction == TGradientDirection::gdUp ? TGradientOrientation::diVertical
                                                         : TGradientOrientation::diHorizontal,
                   1.0f);
      return;
    }
    default: break;
  }
  // A rectangle without area has nothing to fill (a rectangle ending at 0 still has one).
  if (Rect.Width() == 0 || Rect.Height() == 0) return;
  const std::array<TTriVertex, 4> v = DiagonalGradientVertices(Rect, Colors, ColorsHigh, Direction);
  // The triangles share the edge from top right to bottom left and together cover the rectangle.
  // The indices suit every direction because the vertices are ordered by corner.
  const kv::vcl::TGradientTriangle triangles[2] = {{0, 1, 3}, {1, 2, 3}};
  Canvas->GradientFill(v, triangles);
}

}  // namespace kv::gfx::vcl
