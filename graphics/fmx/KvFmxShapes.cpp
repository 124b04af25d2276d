/*
 * Paints shapes with optional bevels and blends colours from a list. Both DrawShape functions work
 * on a copy of the rectangle: a bevel comes first and shrinks the copy, the face is drawn into
 * what is left, and that rectangle is returned. Facets with their own fill colour and no stroke
 * are painted while a TKvCanvasStateGuard is held, so the face after them gets the caller's
 * colours. The square frame instead works with the stroke alone and leaves it changed.
 */
#include "graphics/fmx/KvFmxShapes.h"

#include <algorithm>
#include <cmath>

#include "graphics/model/KvGraphicsGeometry.h"
#include "graphics/drawing/KvGraphicsGradients.h"
#include "graphics/fmx/KvFmxCanvasHelper.h"
#include "graphics/fmx/KvFmxCompositing.h"

namespace kv::gfx::fmx {

using kv::fmx::TAlphaColorRec;
using kv::fmx::TBrushKind;

namespace {

// Nothing stops the sides from crossing: 0 to 4 shrunk by 5 becomes 5 to -1, so callers can be
// handed an inverted rectangle.
void Shrink(TRectF& R, double By) {
  R = {static_cast<Single>(R.Left + By), static_cast<Single>(R.Top + By), static_cast<Single>(R.Right - By),
       static_cast<Single>(R.Bottom - By)};
}

// Leaves Color on the canvas fill, so it is called only while a state guard is held and after the
// stroke has been turned off.
void FillPolygon(const TFMXCanvasHelper& H, TAlphaColor Color, std::initializer_list<TPointF> Points) {
  H.Canvas().GetFill()->SetColor(Color);
  const std::vector<TPointF> p(Points);
  H.Polygon(std::span<const TPointF>(p), 1);
}

}  // namespace

void Frame3DExt(TCanvas* Canvas, TRectF& Rect, TAlphaColor TopColor, TAlphaColor BottomColor, Single Width,
                bool Rounded, Single RadiusX, Single RadiusY) {
  const TFMXCanvasHelper h(Canvas);
  h.SetPenWidth(1);
  if (Rounded) {
    {
      const TKvCanvasStateGuard guard(Canvas);
      const Single L = Rect.Left, T = Rect.Top, R = Rect.Right, B = Rect.Bottom;
      // The whole shape goes down in TopColor and BottomColor pieces then cover the right and
      // bottom edges. For 0,0 to 100,40 with radii of 10, the right strip is x 95 to 100, y 5 to
      // 35, and the bottom strip x 5 to 95, y 35 to 40; the ellipse rounds the corner between
      // them.
      Canvas->GetFill()->SetColor(TopColor);
      h.RoundRect(Rect, RadiusX, RadiusY, 1);
      Canvas->GetFill()->SetColor(BottomColor);
      Canvas->GetStroke()->SetKind(TBrushKind::None);
      h.Chord(R - RadiusX, T, R, T + RadiusY, R - RadiusX, T + RadiusY, R, T, 1);
      h.Chord(L, B - RadiusY, L + RadiusX, B, L, B, L + RadiusX, B - RadiusY, 1);
      h.Ellipse(R - RadiusX, B - RadiusY, R, B, 1);
      h.Rectangle(R - RadiusX / 2, T + RadiusY / 2, R, B - RadiusY / 2, 1);
      h.Rectangle(L + RadiusX / 2, B - RadiusY / 2, R - RadiusX / 2, B, 1);
    }
    Shrink(Rect, Width);
    return;
  }
  // One ring per started unit of Width, counted once: subtracting 1 from a large Single can
  // leave it unchanged, so the count is not taken from the shrinking width itself. Rings stop
  // once the rectangle has no room left or stops shrinking in single precision (NaN and the
  // infinities included); the rectangle still shrinks by the whole count. Only the rings that
  // reach the canvas are drawn.
  const double rings = Width > 0 ? std::ceil(double{Width}) : 0;
  // Right and bottom come in by 1 for the rings and go back out at the end. For 0,0 to 20,20 and
  // Width 2.5 the rings run 0 to 19, 1 to 18 and 2 to 17; ring(3) is 3 to 16, and the result is
  // 3,3 to 17,17.
  Rect.Bottom -= 1;
  Rect.Right -= 1;
  const TRectF first = Rect;
  auto ring = [&](Int64 k) {
    auto moved = [k](Single From, double By) {
      return steps::RepeatStep(From, k, [By](Single v) { return static_cast<Single>(v + By); });
    };
    return TRectF{moved(first.Left, 1), moved(first.Top, 1), moved(first.Right, -1), moved(first.Bottom, -1)};
  };
  // The cap of 2 to the power 62 keeps the cast to Int64 in range for a huge or infinite Width.
  // The comparison is negated so that a NaN side ends the count as well.
  const Int64 count = steps::StepsUntil(static_cast<Int64>(std::min(rings, 0x1p62)), [&](Int64 k) {
    const TRectF r = ring(k);
    return !(r.Left <= r.Right && r.Top <= r.Bottom) || (k > 0 && ring(k - 1) == r);
  });
  const steps::TStepBox visible = VisibleBounds(*Canvas);
  steps::ForEachVisibleStep(
      0, count,
      [&](Int64 k) { return steps::StepBoxOf(ring(k)); },
      [&](const steps::TStepBox& b, double slack) { return steps::OutlineMisses(b, visible, 2, slack); },
      [&](Int64 k) {
        const TRectF r = ring(k);
        const Single L = r.Left, T = r.Top, R = r.Right, B = r.Bottom;
        Canvas->GetStroke()->SetColor(TopColor);
        const TPointF top[] = {{L, B}, {L, T}, {R, T}};
        h.Polyline(top, 1);
        Canvas->GetStroke()->SetColor(BottomColor);
        const TPointF bottom[] = {{R, T}, {R, B}, {L - 1, B}};
        h.Polyline(bottom, 1);
      });
  if (count > 0) {
    // The loop may have skipped rings as outside the canvas, so the colour is set once more to
    // make the stroke left behind independent of what was visible.
    Canvas->GetStroke()->SetColor(BottomColor);
    Rect = ring(count);
  }
  // Takes off the width that had no room for rings. With 0 to 4 and Width 5, two rings fit (0 to
  // 3, 1 to 2); ring(2) is 2 to 1, the other three make it 5 to -2, and the 1 put back gives 5 to
  // -1.
  if (rings > static_cast<double>(count)) Shrink(Rect, rings - static_cast<double>(count));
  Rect.Bottom += 1;
  Rect.Right += 1;
}

void Frame3DEllipse(TCanvas* Canvas, TRectF& Rect, TAlphaColor TopColor, TAlphaColor BottomColor, Single Width) {
  {
    const TKvCanvasStateGuard guard(Canvas);
    const TFMXCanvasHelper h(Canvas);
    const Single L = Rect.Left, T = Rect.Top, R = Rect.Right, B = Rect.Bottom;
    Canvas->GetStroke()->SetKind(TBrushKind::None);
    Canvas->GetFill()->SetColor(TopColor);
    h.Chord(L, T, R, B, R, T, L, B, 1);
    Canvas->GetFill()->SetColor(BottomColor);
    h.Chord(L, T, R, B, L, B, R, T, 1);
  }
  Shrink(Rect, Width);
}

TRectF DrawShape(TCanvas* Canvas, const TRectF& Rect, TKvShapeType ShapeType, TKvShapeOrientation Orientation,
                 bool Bevel, Single BevelWidth) {
  const TAlphaColor light = BevelLightGrey, dark = BevelDarkGrey;
  // The rectangle takes C2 for top and left and C4 for bottom and right; the circle takes C1 and
  // C3. So soLeft colours the rectangle like soDown but the circle like soUp, and soRight does the
  // reverse. The isosceles triangle reads light and dark directly.
  TAlphaColor C1 = light, C2 = light, C3 = dark, C4 = dark;
  switch (Orientation) {
    case TKvShapeOrientation::soUp:
      break;
    case TKvShapeOrientation::soDown:
      C1 = dark, C2 = dark, C3 = light, C4 = light;
      break;
    case TKvShapeOrientation::soLeft:
      C1 = light, C2 = dark, C3 = dark, C4 = light;
      break;
    case TKvShapeOrientation::soRight:
      C1 = dark, C2 = light, C3 = light, C4 = dark;
      break;
  }
  const TFMXCanvasHelper h(Canvas);
  TRectF r = Rect;
  switch (ShapeType) {
    case TKvShapeType::sRect:
      if (Bevel) Frame3DExt(Canvas, r, C2, C4, BevelWidth, false, 0, 0);
      h.FillRect(r, 1);
      break;
    case TKvShapeType::sCircle:
      if (Bevel) {
        const TKvCanvasStateGuard guard(Canvas);
        Canvas->GetStroke()->SetKind(TBrushKind::None);
        Canvas->GetFill()->SetColor(C1);
        h.Chord(r.Left, r.Top, r.Right, r.Bottom, r.Right, r.Top, r.Left, r.Bottom, 1);
        Canvas->GetFill()->SetColor(C3);
        h.Chord(r.Left, r.Top, r.Right, r.Bottom, r.Left, r.Bottom, r.Right, r.Top, 1);
        Shrink(r, BevelWidth);
      }
      h.Ellipse(r, 1);
      break;
    case TKvShapeType::sIsoscelesTriangle: {
      if (Bevel) {
        const TKvCanvasStateGuard guard(Canvas);
        Canvas->GetStroke()->SetKind(TBrushKind::None);
        const Single L = r.Left, T = r.Top, R = r.Right, B = r.Bottom;
        const Single cx = L + (R - L) / 2, cy = T + (B - T) / 2;
        // One facet per edge, all meeting at the centre of the bounding box. Left and top edges
        // and slopes are light, right and bottom ones dark, whichever way the triangle points.
        const TPointF c{cx, cy};
        switch (Orientation) {
          case TKvShapeOrientation::soUp:
            FillPolygon(h, light, {{cx, T}, {L, B}, c});
            FillPolygon(h, dark, {{R, B}, {cx, T}, c});
            FillPolygon(h, dark, {{L, B}, {R, B}, c});
            break;
          case TKvShapeOrientation::soDown:
            FillPolygon(h, light, {{cx, B}, {L, T}, c});
            FillPolygon(h, light, {{L, T}, {R, T}, c});
            FillPolygon(h, dark, {{R, T}, {cx, B}, c});
            break;
          case TKvShapeOrientation::soLeft:
            FillPolygon(h, light, {{L, cy}, {R, T}, c});
            FillPolygon(h, dark, {{R, T}, {R, B}, c});
            FillPolygon(h, dark, {{R, B}, {L, cy}, c});
            break;
          case TKvShapeOrientation::soRight:
            FillPolygon(h, light, {{R, cy}, {L, T}, c});
            FillPolygon(h, light, {{L, B}, {L, T}, c});
            FillPolygon(h, dark, {{L, B}, {R, cy}, c});
            break;
        }
        Shrink(r, BevelWidth);
      }
      const Single L = r.Left, T = r.Top, R = r.Right, B = r.Bottom;
      const Single cx = L + (R - L) / 2, cy = T + (B - T) / 2;
      std::vector<TPointF> face;
      switch (Orientation) {
        case TKvShapeOrientation::soUp:
          face = {{cx, T}, {L, B}, {R, B}};
          break;
        case TKvShapeOrientation::soDown:
          face = {{cx, B}, {L, T}, {R, T}};
          break;
        case TKvShapeOrientation::soLeft:
          face = {{L, cy}, {R, T}, {R, B}};
          break;
        case TKvShapeOrientation::soRight:
          face = {{R, cy}, {L, T}, {L, B}};
          break;
      }
      h.Polygon(std::span<const TPointF>(face), 1);
      break;
    }
    case TKvShapeType::sRightTriangle: {
      if (Bevel) {
        const TKvCanvasStateGuard guard(Canvas);
        Canvas->GetStroke()->SetKind(TBrushKind::None);
        Shrink(r, BevelWidth);
      }
      const Single L = r.Left, T = r.Top, R = r.Right, B = r.Bottom;
      // The right angle sits at the bottom right for soUp, top left for soDown, top right for
      // soLeft and bottom left for soRight.
      std::vector<TPointF> face;
      switch (Orientation) {
        case TKvShapeOrientation::soUp:
          face = {{R, T}, {L, B}, {R, B}};
          break;
        case TKvShapeOrientation::soDown:
          face = {{L, B}, {L, T}, {R, T}};
          break;
        case TKvShapeOrientation::soLeft:
          face = {{L, T}, {R, T}, {R, B}};
          break;
        case TKvShapeOrientation::soRight:
          face = {{R, B}, {L, T}, {L, B}};
          break;
      }
      h.Polygon(std::span<const TPointF>(face), 1);
      break;
    }
  }
  return r;
}

namespace {

// The diamond and the four triangles, plain or with their lit and shaded bevel facets.
void DrawPointedShape(TCanvas* Canvas, const TRectF& R, TKvShapeStyle Style, bool Is3D, TAlphaColor Highlight,
                      TAlphaColor Shadow, Single W, Single Opacity) {
  const TFMXCanvasHelper h(Canvas);
  const Single cx = (R.Left + R.Right) / 2, cy = (R.Top + R.Bottom) / 2;
  TPointF LeftMid{R.Left, cy}, TopMid{cx, R.Top}, RightMid{R.Right, cy}, BottomMid{cx, R.Bottom};
  TPointF TopLeft{R.Left, R.Top}, TopRight{R.Right, R.Top}, BottomLeft{R.Left, R.Bottom},
      BottomRight{R.Right, R.Bottom};
  // Pointers, not copies: the bevel below moves the corner points in place, and the final polygon
  // must pick up the moved ones.
  std::vector<TPointF*> face;
  switch (Style) {
    case TKvShapeStyle::ssDiamond:
    case TKvShapeStyle::ss3DDiamond:
      face = {&LeftMid, &TopMid, &RightMid, &BottomMid};
      break;
    case TKvShapeStyle::ssLeftTriangle:
    case TKvShapeStyle::ss3DLeftTriangle:
      face = {&LeftMid, &TopRight, &BottomRight};
      break;
    case TKvShapeStyle::ssRightTriangle:
    case TKvShapeStyle::ss3DRightTriangle:
      face = {&TopLeft, &RightMid, &BottomLeft};
      break;
    case TKvShapeStyle::ssUpTriangle:
    case TKvShapeStyle::ss3DUpTriangle:
      face = {&BottomLeft, &TopMid, &BottomRight};
      break;
    default:
      face = {&TopLeft, &TopRight, &BottomMid};
      break;
  }
  if (Is3D) {
    const TKvCanvasStateGuard guard(Canvas);
    Canvas->GetStroke()->SetKind(TBrushKind::None);
    const bool diamond = face.size() == 4;
    // The incentre lies at equal distance from the three edges, so the joins between a triangle's
    // facets run along the bisectors of its corners.
    const TPointF I = diamond ? TPointF{cx, cy} : InCenterPoint(*face[0], *face[1], *face[2]);
    // For the triangles Highlight fills the whole outline and Shadow then covers the facets on the
    // dark side; in the other order the shadows would be painted over. The diamond's two halves
    // only meet along its vertical axis.
    switch (Style) {
      case TKvShapeStyle::ss3DDiamond:
        FillPolygon(h, Highlight, {LeftMid, TopMid, BottomMid});
        FillPolygon(h, Shadow, {RightMid, TopMid, BottomMid});
        break;
      case TKvShapeStyle::ss3DLeftTriangle:
        FillPolygon(h, Highlight, {LeftMid, TopRight, BottomRight});
        FillPolygon(h, Shadow, {I, TopRight, BottomRight});
        break;
      case TKvShapeStyle::ss3DRightTriangle:
        FillPolygon(h, Highlight, {RightMid, TopLeft, BottomLeft});
        FillPolygon(h, Shadow, {I, TopLeft, RightMid});
        FillPolygon(h, Shadow, {I, RightMid, BottomLeft});
        break;
      case TKvShapeStyle::ss3DUpTriangle:
        FillPolygon(h, Highlight, {BottomLeft, TopMid, BottomRight});
        FillPolygon(h, Shadow, {TopMid, I, BottomRight});
        FillPolygon(h, Shadow, {BottomLeft, I, BottomRight});
        break;
      default:
        FillPolygon(h, Highlight, {TopLeft, BottomMid, TopRight});
        FillPolygon(h, Shadow, {BottomMid, I, TopRight});
        break;
    }
    // The points move only now, because the facets needed the full outline. Diamond tips slide W
    // along the axes: at 40 by 40 with W 4 they become (4,20), (20,4), (36,20) and (20,36), so the
    // band measured square to an edge is about 2.8 wide.
    if (diamond) {
      LeftMid.X += W;
      RightMid.X -= W;
      TopMid.Y += W;
      BottomMid.Y -= W;
    } else {
      for (TPointF* p : face) OffsetPoint(*p, I, W);
    }
  }
  std::vector<TPointF> pts;
  for (const TPointF* p : face) pts.push_back(*p);
  h.Polygon(std::span<const TPointF>(pts), Opacity);
}

}  // namespace

TRectF DrawShape(TCanvas* Canvas, const TRectF& Rect, const kv::fmx::TBitmap* Bitmap, TKvShapeStyle Style,
                 bool Stretch, TAlphaColor HighlightColor, TAlphaColor ShadowColor, Single BevelWidth,
                 Single Opacity) {
  TRectF R = FixRect(Rect);
  const bool is3D = ShapeStyles3D.Contains(Style);
  // 3-D styles below opacity 1 go through one off-screen image; the rest draw straight.
  const TKvCompositeLayer layer(Canvas, R, is3D ? Opacity : 1.0f);
  TCanvas& c = layer.Canvas();
  // Drawing below goes through c, which may be the layer's bitmap rather than Canvas. For 3-D
  // styles the face takes the layer's own opacity figure, so that Opacity is not applied both to
  // the face and to the blended image.
  const Single op = is3D ? layer.Opacity() : Opacity;
  const TFMXCanvasHelper h(c);
  const Single W = R.Right - R.Left, H = R.Bottom - R.Top;
  // W, H and M are fixed before any bevel, so frame and face share the corner radius M / 4. Square
  // centres the result: 0,0 to 100,60 gives M 60, x 20 to 80 and a radius of 15.
  const Single M = W < H ? W : H;
  auto Square = [&] {
    R.Left += (W - M) / 2;
    R.Top += (H - M) / 2;
    R.Right = R.Left + M;
    R.Bottom = R.Top + M;
  };
  switch (Style) {
    case TKvShapeStyle::ss3DRectangle:
      // R is already shrunk when the case falls through, so the face lands inside the frame. If a
      // ring was counted, the stroke is now ShadowColor, not the caller's colour.
      Frame3DExt(&c, R, HighlightColor, ShadowColor, BevelWidth, false, 0, 0);
      [[fallthrough]];
    case TKvShapeStyle::ssRectangle:
      h.Rectangle(R, op);
      break;
    case TKvShapeStyle::ss3DEllipse:
      Frame3DEllipse(&c, R, HighlightColor, ShadowColor, BevelWidth);
      [[fallthrough]];
    case TKvShapeStyle::ssEllipse:
      h.Ellipse(R, op);
      break;
    case TKvShapeStyle::ssImage:
      if (Bitmap) {
        if (Stretch) h.StretchDraw(R, *Bitmap, op);
        else h.Draw(R.Left, R.Top, *Bitmap, op);
      }
      break;
    case TKvShapeStyle::ss3DImage:
      break;
    case TKvShapeStyle::ssRoundRect:
      h.RoundRect(R, M / 4, M / 4, op);
      break;
    case TKvShapeStyle::ssRoundSquare:
      Square();
      h.RoundRect(R, M / 4, M / 4, op);
      break;
    case TKvShapeStyle::ss3DRoundRect:
      Frame3DExt(&c, R, HighlightColor, ShadowColor, BevelWidth, true, M / 4, M / 4);
      h.RoundRect(R, M / 4, M / 4, op);
      break;
    case TKvShapeStyle::ss3DRoundSquare:
      Square();
      Frame3DExt(&c, R, HighlightColor, ShadowColor, BevelWidth, true, M / 4, M / 4);
      h.RoundRect(R, M / 4, M / 4, op);
      break;
    case TKvShapeStyle::ssSquare:
      Square();
      h.Rectangle(R, op);
      break;
    case TKvShapeStyle::ss3DSquare:
      Square();
      Frame3DExt(&c, R, HighlightColor, ShadowColor, BevelWidth, false, 0, 0);
      h.Rectangle(R, op);
      break;
    case TKvShapeStyle::ssCircle:
      Square();
      h.Ellipse(R, op);
      break;
    case TKvShapeStyle::ss3DCircle:
      Square();
      Frame3DEllipse(&c, R, HighlightColor, ShadowColor, BevelWidth);
      h.Ellipse(R, op);
      break;
    default:
      DrawPointedShape(&c, R, Style, is3D, HighlightColor, ShadowColor, BevelWidth, op);
      break;
  }
  return R;
}

// Each neighbouring pair of colours covers a stretch of d indexes. With 10 items and 3 colours d
// is 5: indexes 0 to 4 blend the first pair, 5 to 9 the second. f counts from 1, so index 0 is
// already a fifth of the way, index 4 is the second colour and index 9 the third.
TAlphaColor IndexToColor(Integer Index, Integer Count, const std::vector<TAlphaColor>& Colors) {
  const size_t m = Colors.size();
  if (m == 0) return 0xFF000000u;
  if (m == 1) return Colors[0];
  double d = static_cast<double>(Count) / static_cast<double>(m - 1);
  if (d <= 0 || !std::isfinite(d)) d = Count;
  // The pair is chosen with a whole step while the blend uses the exact d. With 10 items and 4
  // colours d is 3.33 and step 3, so index 9 gives kd 3 and takes the end colour. The lower limit
  // of 1 avoids a division by 0.
  const double step = std::max(1.0, std::nearbyint(d));
  const double kd = std::floor(static_cast<double>(Index) / step);
  // Past the last pair (or before the first): the end colours.
  if (Index < 0) return Colors.front();
  // A Count of 0 or less ends here, as d is then not positive. The kd test also keeps Colors[k +
  // 1] inside the list, so it must stay ahead of the blend.
  if (!(d > 0) || kd >= static_cast<double>(m - 1)) return Colors.back();
  const size_t k = static_cast<size_t>(kd);
  const double f = Index - d * kd + 1;
  const auto c1 = TAlphaColorRec::From(Colors[k]), c2 = TAlphaColorRec::From(Colors[k + 1]);
  auto mix = [&](uint8_t a, uint8_t b) { return DoubleToByte(a - (double{static_cast<double>(a)} - b) / d * f); };
  return TAlphaColorRec{mix(c1.A, c2.A), mix(c1.R, c2.R), mix(c1.G, c2.G), mix(c1.B, c2.B)}.Color();
}

}  // namespace kv::gfx::fmx
