/*
 * Draws rectangles, ellipses, triangles, diamonds and bitmaps; a bevelled shape is built in two
 * layers, first the light and dark bevel pieces, then the face over them. The order matters
 * because, apart from the square frame's rings, the pieces extend under the face and only the band
 * outside it stays visible. Frame3DExt and Frame3DEllipse draw the bevel layer and shrink the
 * rectangle passed to them, which DrawShape then uses for the face. The caller's brush colour is
 * back in place before the face is drawn, while the pen changes made by those two routines carry
 * over into it.
 */
#include "graphics/drawing/KvGraphicsShapes.h"

#if defined(KV_GFX_VCL)
#include <algorithm>
#include <array>

#include "graphics/model/KvGraphicsGeometry.h"
#include "graphics/drawing/KvGraphicsRestore.h"
#include "graphics/drawing/KvGraphicsVisibleSteps.h"
#include "graphics/vcl/KvVclCanvasHelper.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#endif

namespace kv::gfx::KV_GFX_NS {

#if defined(KV_GFX_VCL)

namespace {

using kv::vcl::TPenStyle;

// Saturates instead of wrapping: 2147483650 becomes 2147483647, not a negative number, so the
// edges of a huge rectangle keep their order.
Integer ToInt(Int64 V) { return static_cast<Integer>(std::clamp<Int64>(V, INT32_MIN, INT32_MAX)); }

// Moves each edge inward by W; a negative W grows the rectangle. Edges may cross: {0, 0, 10, 10}
// with W = 6 gives {6, 6, 4, 4}. W is 64-bit so that the sums are formed in 64 bits before ToInt
// clamps them.
void Shrink(TRect& R, Int64 W) {
  R = {ToInt(R.Left + W), ToInt(R.Top + W), ToInt(R.Right - W), ToInt(R.Bottom - W)};
}

// Remembers the brush colour and the pen style, clears the pen, and puts both back at the end
// of the scope: the bevels of DrawShape by shape type.
class TBevelScope {
 public:
  // The old values are read in the initialisers, before the body clears the pen; a style read
  // after that would be psClear, and the destructor would restore that.
  explicit TBevelScope(TCanvas* Canvas)
      : FCanvas(Canvas), FBrushColor(Canvas->GetBrush()->GetColor()), FPenStyle(Canvas->GetPen()->GetStyle()) {
    Canvas->GetPen()->SetStyle(TPenStyle::psClear);
  }
  ~TBevelScope() {
    FCanvas->GetPen()->SetStyle(FPenStyle);
    FCanvas->GetBrush()->SetColor(FBrushColor);
  }
  // A copy would write the saved values back a second time, at the end of its own scope.
  TBevelScope(const TBevelScope&) = delete;
  TBevelScope& operator=(const TBevelScope&) = delete;

 private:
  TCanvas* FCanvas;
  TColor FBrushColor;
  TPenStyle FPenStyle;
};

// Leaves Color in the brush, so each caller holds a TBevelScope or TRestoreOnExit around it. The
// span points into the temporary point list, which lives until the call ends.
void FillPolygon(TCanvas* Canvas, TColor Color, std::initializer_list<TPoint> Points) {
  Canvas->GetBrush()->SetColor(Color);
  Canvas->Polygon(std::span<const TPoint>(Points.begin(), Points.size()));
}

void Polygon(TCanvas* Canvas, std::initializer_list<TPoint> Points) {
  Canvas->Polygon(std::span<const TPoint>(Points.begin(), Points.size()));
}

struct TCorners {
  // The centre is the left or top edge plus half the size, rounded down for a normal box: Left =
  // 10 and Right = 15 give cx = 10 + 2 = 12.
  Integer L, T, R, B, cx, cy;
  explicit TCorners(const TRect& r)
      : L(r.Left), T(r.Top), R(r.Right), B(r.Bottom), cx(ToInt(r.Left + r.Width() / 2)),
        cy(ToInt(r.Top + r.Height() / 2)) {}
};

// The face of an isosceles triangle in the box, apex first.
std::array<TPoint, 3> IsoscelesFace(const TCorners& c, TKvShapeOrientation o) {
  // The order of the points is a contract with the bevel code in DrawShape: f[0] is the apex, f[1]
  // the left or upper end of the base and f[2] the right or lower end. The default case is
  // soRight.
  switch (o) {
    case TKvShapeOrientation::soUp: return {{{c.cx, c.T}, {c.L, c.B}, {c.R, c.B}}};
    case TKvShapeOrientation::soDown: return {{{c.cx, c.B}, {c.L, c.T}, {c.R, c.T}}};
    case TKvShapeOrientation::soLeft: return {{{c.L, c.cy}, {c.R, c.T}, {c.R, c.B}}};
    default: return {{{c.R, c.cy}, {c.L, c.T}, {c.L, c.B}}};
  }
}

// The face of a right triangle in the box; the right angle is at the last point but one for
// soUp (bottom right) and as the orientation says for the others.
std::array<TPoint, 3> RightFace(const TCorners& c, TKvShapeOrientation o) {
  // The right angle is at f[2] for soUp and for the default case, soRight, and at f[1] for soDown
  // and soLeft. DrawShape picks facet colours by these indexes, so reordering the points recolours
  // the bevel.
  switch (o) {
    case TKvShapeOrientation::soUp: return {{{c.R, c.T}, {c.L, c.B}, {c.R, c.B}}};
    case TKvShapeOrientation::soDown: return {{{c.L, c.B}, {c.L, c.T}, {c.R, c.T}}};
    case TKvShapeOrientation::soLeft: return {{{c.L, c.T}, {c.R, c.T}, {c.R, c.B}}};
    default: return {{{c.R, c.B}, {c.L, c.T}, {c.L, c.B}}};
  }
}

}  // namespace

void Frame3DExt(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, Integer Width, bool Rounded,
                Integer RadiusX, Integer RadiusY) {
  // Each ring of the square form is one pixel thick; a wider pen would make neighbouring rings
  // overlap and spill outside Rect.
  TVclCanvasHelper(Canvas).SetPenWidth(1);
  if (Rounded) {
    kv::vcl::TBrush* brush = Canvas->GetBrush();
    const TColor saved = brush->GetColor();
    {
      TRestoreOnExit restore([&] { brush->SetColor(saved); });
      // In 64 bits, held to the Integer range: no radius or corner overflows.
      const Int64 L = Rect.Left, T = Rect.Top, R = Rect.Right, B = Rect.Bottom;
      const Int64 rx = RadiusX, ry = RadiusY;
      brush->SetColor(TopColor);
      // The whole rounded shape is laid down in TopColor first, outlined with the pen still in
      // force; the patches below then cover its lower right side.
      Canvas->RoundRect(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom, RadiusX, RadiusY);
      brush->SetColor(BottomColor);
      // Without this the patches would each get an outline, visible as seams between them. The pen
      // stays clear for the face that the caller draws next.
      Canvas->GetPen()->SetStyle(TPenStyle::psClear);
      // The top right and bottom left corners are split along their rising diagonal, and only the
      // lower right half of each corner ellipse takes BottomColor, so light passes into dark
      // halfway round the corner.
      Canvas->Chord(ToInt(R - rx), ToInt(T), ToInt(R), ToInt(T + ry), ToInt(R - rx), ToInt(T + ry), ToInt(R), ToInt(T));
      Canvas->Chord(ToInt(L), ToInt(B - ry), ToInt(L + rx), ToInt(B), ToInt(L), ToInt(B), ToInt(L + rx), ToInt(B - ry));
      Canvas->Ellipse(ToInt(R - rx), ToInt(B - ry), ToInt(R), ToInt(B));
      // These strips join the corner patches and are half a radius wide: for {0, 0, 100, 60} with
      // radii of 15 the right one spans x 93 to 100 and y 7 to 53.
      Canvas->Rectangle(ToInt(R - rx / 2), ToInt(T + ry / 2), ToInt(R), ToInt(B - ry / 2));
      Canvas->Rectangle(ToInt(L + rx / 2), ToInt(B - ry / 2), ToInt(R - rx / 2), ToInt(B));
    }
    Shrink(Rect, Width);
    return;
  }
  // Ring i is the outline of the rectangle shrunk by i with its right and bottom edges one pixel
  // in: the top and left in TopColor, the bottom and right in BottomColor. Only the rings that
  // reach the canvas are drawn; the rectangle shrinks by the whole width.
  kv::vcl::TPen* pen = Canvas->GetPen();
  // Right and Bottom lie just outside the rectangle, so the last pixel column and row are one
  // less.
  const Int64 L = Rect.Left, T = Rect.Top, R = Int64{Rect.Right} - 1, B = Int64{Rect.Bottom} - 1;
  auto ring = [&](Int64 i) { return TRect{ToInt(L + i), ToInt(T + i), ToInt(R - i), ToInt(B - i)}; };
  const steps::TStepBox visible = steps::StepBoxOf(Canvas->GetClipRect());
  steps::ForEachVisibleStep(
      0, std::max(Width, 0), [&](Int64 i) { return steps::StepBoxOf(ring(i)); },
      [&](const steps::TStepBox& b, double slack) { return steps::OutlineMisses(b, visible, 2, slack); },
      [&](Int64 i) {
        const TRect r = ring(i);
        // This line passes through the top right and bottom left corners, which the second line
        // then shares; as BottomColor is drawn later, it wins there.
        const TPoint top[3] = {{r.Left, r.Bottom}, {r.Left, r.Top}, {r.Right, r.Top}};
        pen->SetColor(TopColor);
        Canvas->Polyline(top);
        // A polyline leaves out its final pixel, so the line runs on to Left - 1; ending at Left
        // would leave the bottom left corner in TopColor.
        const TPoint bottom[3] = {{r.Right, r.Top}, {r.Right, r.Bottom}, {ToInt(Int64{r.Left} - 1), r.Bottom}};
        pen->SetColor(BottomColor);
        Canvas->Polyline(bottom);
      });
  // With no width, Rect stays as it came and the pen colour is not set here. Past this line Width
  // is at least 1, which also keeps the + 1 below from overflowing.
  if (Width <= 0) return;
  // Set again because a ring outside the clip is skipped: the pen ends up the same whether or not
  // any ring was drawn.
  pen->SetColor(BottomColor);
  // The + 1 undoes the - 1 taken from R and B above: {0, 0, 10, 10} with Width = 2 has R = 9 and
  // comes back as {2, 2, 8, 8}.
  Rect = {ToInt(L + Width), ToInt(T + Width), ToInt(R - Width) + 1, ToInt(B - Width) + 1};
}

void Frame3DEllipse(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, Integer Width) {
  kv::vcl::TBrush* brush = Canvas->GetBrush();
  const TColor saved = brush->GetColor();
  Canvas->GetPen()->SetStyle(TPenStyle::psClear);
  {
    TRestoreOnExit restore([&] { brush->SetColor(saved); });
    const Integer L = Rect.Left, T = Rect.Top, R = Rect.Right, B = Rect.Bottom;
    brush->SetColor(TopColor);
    // The two chords cut the ellipse along the line from top right to bottom left. Arcs run
    // counter-clockwise from the first point to the second, so this one is the upper left half and
    // swapping the points below gives the lower right half.
    Canvas->Chord(L, T, R, B, R, T, L, B);
    brush->SetColor(BottomColor);
    Canvas->Chord(L, T, R, B, L, B, R, T);
  }
  Shrink(Rect, Width);
}

void CopyCanvasState(TCanvas* Target, const TCanvas* Source) {
  Target->SetBrush(Source->GetBrush());
  Target->SetPen(Source->GetPen());
  Target->SetFont(Source->GetFont());
}

TRect DrawShape(TCanvas* Canvas, const TRect& Rect, TKvShapeType ShapeType, TKvShapeOrientation Orientation,
                bool Bevel, Integer BevelWidth) {
  const TColor light = KvBevelLight, dark = KvBevelDark;
  // The rectangle uses the pair c2 and c4, the circle and right triangle the pair c1 and c3;
  // within a pair one is light and the other dark. So soLeft gives a rectangle a dark top left
  // side but a circle a light one. The isosceles triangle picks its greys itself.
  TColor c1 = light, c2 = light, c3 = dark, c4 = dark;
  switch (Orientation) {
    case TKvShapeOrientation::soUp: break;
    case TKvShapeOrientation::soDown: c1 = dark, c2 = dark, c3 = light, c4 = light; break;
    case TKvShapeOrientation::soLeft: c1 = light, c2 = dark, c3 = dark, c4 = light; break;
    case TKvShapeOrientation::soRight: c1 = dark, c2 = light, c3 = light, c4 = dark; break;
  }
  TRect r = Rect;
  switch (ShapeType) {
    case TKvShapeType::sRect:
      if (Bevel) Frame3DExt(Canvas, r, c2, c4, BevelWidth, false, 0, 0);
      // FillRect uses the brush alone, so the pen colour and width left by the frame don't show in
      // the face.
      Canvas->FillRect(r);
      break;
    case TKvShapeType::sCircle:
      if (Bevel) {
        // The scope must close before the Ellipse call below, so that the face gets the caller's
        // brush colour and pen style rather than c3 and a clear pen.
        TBevelScope scope(Canvas);
        Canvas->GetBrush()->SetColor(c1);
        Canvas->Chord(r.Left, r.Top, r.Right, r.Bottom, r.Right, r.Top, r.Left, r.Bottom);
        Canvas->GetBrush()->SetColor(c3);
        Canvas->Chord(r.Left, r.Top, r.Right, r.Bottom, r.Left, r.Bottom, r.Right, r.Top);
        Shrink(r, BevelWidth);
      }
      Canvas->Ellipse(r);
      break;
    case TKvShapeType::sIsoscelesTriangle: {
      if (Bevel) {
        TBevelScope scope(Canvas);
        const TCorners k(r);
        const TPoint c{k.cx, k.cy};
        // Taken from the full box, before Shrink. The facets meet at the box's centre and together
        // cover the whole triangle; edges facing up or left are light and the others dark, in all
        // four orientations.
        const std::array<TPoint, 3> f = IsoscelesFace(k, Orientation);
        // Facets in the table's order: each an edge of the face and the box's centre.
        switch (Orientation) {
          case TKvShapeOrientation::soUp:
            FillPolygon(Canvas, light, {f[0], f[1], c});
            FillPolygon(Canvas, dark, {f[2], f[0], c});
            FillPolygon(Canvas, dark, {f[1], f[2], c});
            break;
          case TKvShapeOrientation::soDown:
            FillPolygon(Canvas, light, {f[0], f[1], c});
            FillPolygon(Canvas, light, {f[1], f[2], c});
            FillPolygon(Canvas, dark, {f[2], f[0], c});
            break;
          case TKvShapeOrientation::soLeft:
            FillPolygon(Canvas, light, {f[0], f[1], c});
            FillPolygon(Canvas, dark, {f[1], f[2], c});
            FillPolygon(Canvas, dark, {f[2], f[0], c});
            break;
          case TKvShapeOrientation::soRight:
            FillPolygon(Canvas, light, {f[0], f[1], c});
            FillPolygon(Canvas, light, {f[2], f[1], c});
            FillPolygon(Canvas, dark, {f[2], f[0], c});
            break;
        }
        Shrink(r, BevelWidth);
      }
      // Computed afresh from the shrunk box. For {0, 0, 20, 20}, soUp and BevelWidth = 2 the
      // facets span (10,0), (0,20), (20,20) and the face (10,2), (2,18), (18,18).
      const std::array<TPoint, 3> face = IsoscelesFace(TCorners(r), Orientation);
      Canvas->Polygon(face);
      break;
    }
    case TKvShapeType::sRightTriangle: {
      if (Bevel) {
        // The band round the face: the hypotenuse's facet in the lit colour C1, the two legs'
        // facets in the shaded colour C3, each closed at the triangle's incentre.
        TBevelScope scope(Canvas);
        const std::array<TPoint, 3> f = RightFace(TCorners(r), Orientation);
        // The incentre is equally far from all three edges. A box 30 wide and 40 high with soUp
        // gives (30,0), (0,40), (30,40) and the point (20,30), 10 away from each edge.
        const TPoint i = InCenterPoint(f[0], f[1], f[2]);
        FillPolygon(Canvas, c1, {f[0], f[1], i});
        FillPolygon(Canvas, c3, {f[1], f[2], i});
        FillPolygon(Canvas, c3, {f[2], f[0], i});
        Shrink(r, BevelWidth);
      }
      const std::array<TPoint, 3> face = RightFace(TCorners(r), Orientation);
      Canvas->Polygon(face);
      break;
    }
  }
  return r;
}

TRect DrawShape(TCanvas* Canvas, const TRect& Rect, const kv::vcl::TBitmap* Bitmap, TKvShapeStyle Style,
                bool Stretch, TColor HighlightColor, TColor ShadowColor, Integer BevelWidth, Single /*Opacity*/) {
  using S = TKvShapeStyle;
  // Normalised first, so w, h and the smaller side m below are not negative for a rectangle given
  // with its corners swapped.
  TRect r = FixRect(Rect);
  const Int64 w = r.Width(), h = r.Height();
  const Int64 m = w < h ? w : h;
  switch (Style) {
    case S::ssRectangle: Canvas->Rectangle(r); return r;
    case S::ss3DRectangle:
      Frame3DExt(Canvas, r, HighlightColor, ShadowColor, BevelWidth, false, 0, 0);
      // With a positive BevelWidth the frame leaves its pen in ShadowColor, so the face is
      // outlined in that colour. The elliptical and rounded bevels leave a clear pen, and their
      // faces get no outline.
      Canvas->Rectangle(r);
      return r;
    case S::ssEllipse: Canvas->Ellipse(r); return r;
    case S::ss3DEllipse:
      Frame3DEllipse(Canvas, r, HighlightColor, ShadowColor, BevelWidth);
      Canvas->Ellipse(r);
      return r;
    case S::ssImage:
      if (Bitmap) {
        if (Stretch) Canvas->StretchDraw(r, *Bitmap);
        else Canvas->Draw(r.Left, r.Top, *Bitmap);
      }
      return r;
    case S::ss3DImage: return r;
    case S::ssRoundRect:
    case S::ssSquare:
    case S::ssCircle:
    case S::ssRoundSquare:
    case S::ss3DRoundRect:
    case S::ss3DSquare:
    case S::ss3DCircle:
    case S::ss3DRoundSquare: {
      // All but the two round-rectangle styles here are squared and centred: {0, 0, 100, 60} has m
      // = 60 and becomes {20, 0, 80, 60}. The corner size is then 60 / 4 = 15.
      if (Style != S::ssRoundRect && Style != S::ss3DRoundRect) {
        const Int64 l = r.Left + (w - m) / 2, t = r.Top + (h - m) / 2;
        r = {ToInt(l), ToInt(t), ToInt(l + m), ToInt(t + m)};
      }
      const Integer corner = ToInt(m / 4);
      switch (Style) {
        case S::ssRoundRect:
        case S::ssRoundSquare: Canvas->RoundRect(r, corner, corner); break;
        case S::ss3DRoundRect:
        case S::ss3DRoundSquare:
          Frame3DExt(Canvas, r, HighlightColor, ShadowColor, BevelWidth, true, corner, corner);
          Canvas->RoundRect(r, corner, corner);
          break;
        case S::ssSquare: Canvas->Rectangle(r); break;
        case S::ss3DSquare:
          Frame3DExt(Canvas, r, HighlightColor, ShadowColor, BevelWidth, false, 0, 0);
          Canvas->Rectangle(r);
          break;
        case S::ssCircle: Canvas->Ellipse(r); break;
        default:  // ss3DCircle
          Frame3DEllipse(Canvas, r, HighlightColor, ShadowColor, BevelWidth);
          Canvas->Ellipse(r);
          break;
      }
      return r;
    }
    default: break;
  }
  // The diamond and the four triangles.
  const Integer cx = ToInt((Int64{r.Left} + r.Right) / 2), cy = ToInt((Int64{r.Top} + r.Bottom) / 2);
  TPoint leftMid{r.Left, cy}, topMid{cx, r.Top}, rightMid{r.Right, cy}, bottomMid{cx, r.Bottom};
  TPoint topLeft{r.Left, r.Top}, topRight{r.Right, r.Top}, bottomLeft{r.Left, r.Bottom},
      bottomRight{r.Right, r.Bottom};
  // Pointers, not copies: the bevel code moves corners through tri, and the named points move with
  // them. The entries stay null for the diamond, which is how it is recognised below.
  std::array<TPoint*, 3> tri{};
  switch (Style) {
    case S::ssLeftTriangle:
    case S::ss3DLeftTriangle: tri = {&leftMid, &topRight, &bottomRight}; break;
    case S::ssRightTriangle:
    case S::ss3DRightTriangle: tri = {&topLeft, &rightMid, &bottomLeft}; break;
    case S::ssUpTriangle:
    case S::ss3DUpTriangle: tri = {&bottomLeft, &topMid, &bottomRight}; break;
    case S::ssDownTriangle:
    case S::ss3DDownTriangle: tri = {&topLeft, &topRight, &bottomMid}; break;
    default: break;  // the diamond
  }
  const bool diamond = tri[0] == nullptr;
  if (ShapeStyles3D.Contains(Style)) {
    kv::vcl::TBrush* brush = Canvas->GetBrush();
    const TColor saved = brush->GetColor();
    // Runs at the end of this block, before the face is drawn at the bottom. The pen is not put
    // back, so a 3-D face has no outline while a flat one has.
    TRestoreOnExit restore([&] { brush->SetColor(saved); });
    Canvas->GetPen()->SetStyle(TPenStyle::psClear);
    if (diamond) {
      // Split down the vertical axis: left half lit, right half shaded. The corners then move
      // inward along the axes, so with BevelWidth = 5 a diamond in {0, 0, 40, 40} keeps a face
      // from (5,20) to (35,20).
      FillPolygon(Canvas, HighlightColor, {leftMid, topMid, bottomMid});
      FillPolygon(Canvas, ShadowColor, {rightMid, topMid, bottomMid});
      leftMid.X = ToInt(Int64{leftMid.X} + BevelWidth);
      rightMid.X = ToInt(Int64{rightMid.X} - BevelWidth);
      topMid.Y = ToInt(Int64{topMid.Y} + BevelWidth);
      bottomMid.Y = ToInt(Int64{bottomMid.Y} - BevelWidth);
    } else {
      const TPoint i = InCenterPoint(*tri[0], *tri[1], *tri[2]);
      switch (Style) {
        case S::ss3DLeftTriangle:
          // The whole triangle is lit first and the shaded facets, each an edge joined to the
          // incentre, are painted over it. Reversing the order would hide the shading.
          FillPolygon(Canvas, HighlightColor, {leftMid, topRight, bottomRight});
          FillPolygon(Canvas, ShadowColor, {i, topRight, bottomRight});
          break;
        case S::ss3DRightTriangle:
          FillPolygon(Canvas, HighlightColor, {rightMid, topLeft, bottomLeft});
          FillPolygon(Canvas, ShadowColor, {i, topLeft, rightMid});
          FillPolygon(Canvas, ShadowColor, {i, rightMid, bottomLeft});
          break;
        case S::ss3DUpTriangle:
          FillPolygon(Canvas, HighlightColor, {bottomLeft, topMid, bottomRight});
          FillPolygon(Canvas, ShadowColor, {topMid, i, bottomRight});
          FillPolygon(Canvas, ShadowColor, {bottomLeft, i, bottomRight});
          break;
        default:  // ss3DDownTriangle
          FillPolygon(Canvas, HighlightColor, {topLeft, bottomMid, topRight});
          FillPolygon(Canvas, ShadowColor, {bottomMid, i, topRight});
          break;
      }
      // The incentre was found before any corner moved, so all three are shifted relative to the
      // same point.
      for (TPoint* p : tri) OffsetPoint(*p, i, static_cast<Single>(BevelWidth));
    }
  }
  // Bevelled corners have moved by now, but r has not: the returned rectangle is the full
  // normalised box for these styles.
  if (diamond) Polygon(Canvas, {leftMid, topMid, rightMid, bottomMid});
  else Polygon(Canvas, {*tri[0], *tri[1], *tri[2]});
  return r;
}

#endif

}  // namespace kv::gfx::KV_GFX_NS
