// The VCL-style drawing vocabulary on the FMX canvas, so that drawing code written for both
// builds runs on it: TFMXCanvasHelper wraps a canvas (it holds nothing but the reference) and
// adds Rectangle, Ellipse, Polygon, TextOut and the rest, each with an opacity. Calls the FMX
// canvas has no counterpart for (Arc, ArcTo, Chord, Pie, MoveTo, LineTo, CopyRect) are offered
// and draw nothing. PointsToPath builds a framework path from points; TKvCanvasSaveState
// snapshots chosen parts of a canvas's state (fill, stroke brush, font, stroke properties,
// matrix) and puts them back, and TKvCanvasStateGuard does both around a scope, also when
// drawing raises. TKvStrokeHelper gives the stroke an integer width.
// Thread-safety: as the canvas; one thread at a time.
#pragma once

#include <memory>
#include <span>

#include "graphics/drawing/KvGraphicsVisibleSteps.h"
#include "graphics/model/KvGraphicsFlavour.h"
#include "platform/fmx/Bitmap.h"
#include "platform/fmx/Canvas.h"
#include "platform/fmx/PathData.h"
#include "platform/rtl/Geometry.h"
#include "platform/rtl/Persistent.h"

namespace kv::gfx::fmx {

using kv::fmx::TBitmap;
using kv::fmx::TBrush;
using kv::fmx::TFillTextFlags;
using kv::fmx::TPathData;
using kv::fmx::TStrokeBrush;
using kv::fmx::TTextAlign;

enum class TKvCanvasSavePart { cspFill, cspStrokeFill, cspFont, cspStrokeProps, cspMatrix };
using TKvCanvasSaveParts = TSet<TKvCanvasSavePart>;
inline constexpr TKvCanvasSaveParts AllCanvasSaveParts{TKvCanvasSavePart::cspFill, TKvCanvasSavePart::cspStrokeFill,
                                                       TKvCanvasSavePart::cspFont, TKvCanvasSavePart::cspStrokeProps,
                                                       TKvCanvasSavePart::cspMatrix};

// A snapshot of the chosen parts of a canvas's state. Assign(canvas) takes it; the canvas's
// Assign(snapshot) (or RestoreState) puts it back: the matrix first, then fill, stroke brush,
// font and last the stroke properties. Parts not chosen are neither taken nor put back.
class TKvCanvasSaveState : public TPersistent {
  KV_CLASS(TKvCanvasSaveState, TPersistent)
 public:
  explicit TKvCanvasSaveState(TKvCanvasSaveParts Parts = AllCanvasSaveParts);
  ~TKvCanvasSaveState() override;
  TKvCanvasSaveParts GetParts() const { return FParts; }

 protected:
  void DoAssign(TPersistent* Source) override;
  void AssignTo(TPersistent* Dest) override;

 private:
  TMatrix FMatrix;
  std::unique_ptr<TBrush> FFill;
  std::unique_ptr<TBrush> FStroke;
  Single FStrokeThickness = 0;
  kv::fmx::TStrokeCap FStrokeCap = kv::fmx::TStrokeCap::Flat;
  kv::fmx::TStrokeJoin FStrokeJoin = kv::fmx::TStrokeJoin::Miter;
  kv::fmx::TStrokeDash FStrokeDash = kv::fmx::TStrokeDash::Solid;
  std::unique_ptr<kv::fmx::TFont> FFont;
  TKvCanvasSaveParts FParts;
};

// A new path through Points: a move to the first, then lines (or cubic curves from each
// following triple, left-over points ignored); Closed adds a line (or a curve through the last
// triple's first two points) back to the first point. Fewer than two points give an empty
// path. A separator (KvClosePolygon; (65535, 65535) among integer points) ends one figure and
// starts the next, each built as above; it is never a point of the path.
std::unique_ptr<TPathData> PointsToPath(std::span<const TPointF> Points, bool Closed, bool Bezier);
std::unique_ptr<TPathData> PointsToPath(std::span<const TPoint> Points, bool Closed, bool Bezier);

class TFMXCanvasHelper {
 public:
  explicit TFMXCanvasHelper(TCanvas& Canvas) : FCanvas(Canvas) {}
  explicit TFMXCanvasHelper(TCanvas* Canvas) : FCanvas(*Canvas) {}
  TCanvas& Canvas() const { return FCanvas; }

  // Outline of the arc round (X, Y) with both radii Radius, from StartAngle + 90 degrees.
  void AngleArc(Integer X, Integer Y, uint32_t Radius, Single StartAngle, Single SweepAngle, Single Opacity) const;
  void AngleArc(Single X, Single Y, Single Radius, Single StartAngle, Single SweepAngle, Single Opacity) const;
  // No FMX counterpart: nothing is drawn.
  void Arc(Integer, Integer, Integer, Integer, Integer, Integer, Integer, Integer, Single) const {}
  void Arc(Single, Single, Single, Single, Single, Single, Single, Single, Single) const {}
  void ArcTo(Integer, Integer, Integer, Integer, Integer, Integer, Integer, Integer, Single) const {}
  void ArcTo(Single, Single, Single, Single, Single, Single, Single, Single, Single) const {}
  void Chord(Integer, Integer, Integer, Integer, Integer, Integer, Integer, Integer, Single) const {}
  void Chord(Single, Single, Single, Single, Single, Single, Single, Single, Single) const {}
  void Pie(Integer, Integer, Integer, Integer, Integer, Integer, Integer, Integer, Single) const {}
  void Pie(Single, Single, Single, Single, Single, Single, Single, Single, Single) const {}
  void MoveTo(Integer, Integer) const {}
  void LineTo(Integer, Integer) const {}
  void CopyRect(const TRect&, TCanvas*, const TRect&) const {}
  void CopyRect(const TRectF&, TCanvas*, const TRectF&) const {}

  // Source of Bitmap into Dest (Color is not used).
  void BrushCopy(const TRect& Dest, const TBitmap& Bitmap, const TRect& Source, TAlphaColor Color, Single Opacity) const;
  void BrushCopy(const TRectF& Dest, const TBitmap& Bitmap, const TRectF& Source, TAlphaColor Color,
                 Single Opacity) const;
  // The bitmap unscaled with its top-left corner at (X, Y).
  void Draw(Integer X, Integer Y, const TBitmap& Bitmap, Single Opacity) const;
  void Draw(Single X, Single Y, const TBitmap& Bitmap, Single Opacity) const;
  void StretchDraw(const TRect& Rect, const TBitmap& Bitmap, Single Opacity) const;
  void StretchDraw(const TRectF& Rect, const TBitmap& Bitmap, Single Opacity) const;
  void DrawLine(const TPointF& Pt1, const TPointF& Pt2) const;
  void DrawLine(const TPoint& Pt1, const TPoint& Pt2, Single Opacity) const;
  // A one-pixel dashed frame in the stroke colour; the state comes back afterwards.
  void DrawFocusRect(const TRect& Rect, Single Opacity) const;
  void DrawFocusRect(const TRectF& Rect, Single Opacity) const;
  // Outline, then fill.
  void Ellipse(const TRectF& Rect, Single Opacity) const;
  void Ellipse(const TRect& Rect, Single Opacity) const;
  void Ellipse(Integer X1, Integer Y1, Integer X2, Integer Y2, Single Opacity) const;
  void Ellipse(Single X1, Single Y1, Single X2, Single Y2, Single Opacity) const;
  void Rectangle(const TRectF& Rect, Single Opacity) const;
  void Rectangle(const TRect& Rect, Single Opacity) const;
  void Rectangle(Integer X1, Integer Y1, Integer X2, Integer Y2, Single Opacity) const;
  void Rectangle(Single X1, Single Y1, Single X2, Single Y2, Single Opacity) const;
  // Corner radii (CX, CY) on all four corners; filled, then outlined. Nothing when the
  // rectangle has no width or no height.
  void RoundRect(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Single Opacity) const;
  void RoundRect(const TRect& Rect, Integer CX, Integer CY, Single Opacity) const;
  void RoundRect(const TRectF& Rect, Single CX, Single CY, Single Opacity) const;
  void FillRect(const TRectF& Rect, Single Opacity) const;
  void FillRect(const TRect& Rect, Single Opacity) const;
  void FrameRect(const TRectF& Rect, Single Opacity) const;
  void FrameRect(const TRect& Rect, Single Opacity) const;
  // Lines through all points closed back to the first; outline, then fill. Here and in the
  // Polyline and PolyBezier calls a separator ends one polygon and starts the next.
  void Polygon(std::span<const TPoint> Points, Single Opacity) const;
  void Polygon(std::span<const TPointF> Points, Single Opacity) const;
  // One line per consecutive pair (at least two points).
  void Polyline(std::span<const TPoint> Points, Single Opacity) const;
  // Below opacity 1 the points go to the canvas in one polygon outline, so the joints are not
  // blended twice; at opacity 1 one line per consecutive pair.
  void Polyline(std::span<const TPointF> Points, Single Opacity) const;
  void PolyBezier(std::span<const TPointF> Points, Single Opacity) const;
  void PolyBezier(std::span<const TPoint> Points, Single Opacity) const;
  void PolyBezierTo(std::span<const TPointF> Points, Single Opacity) const;
  void PolyBezierTo(std::span<const TPoint> Points, Single Opacity) const;
  // Text in ARect (normalised), turned by Angle degrees about the rectangle's centre as it
  // appears on the device, whatever the canvas matrix; the matrix comes back afterwards, also
  // when drawing raises.
  void FillText(const TRectF& ARect, const String& AText, bool WordWrap, Single AOpacity, const TFillTextFlags& Flags,
                Single Angle, TTextAlign ATextAlign, TTextAlign AVTextAlign = TTextAlign::Center) const;
  // (Round(width), Round(height)); (0, 0) for an empty text.
  TSize TextExtent(const String& Text) const;
  Integer TextWidth(const String& Text) const { return TextExtent(Text).cx; }
  Integer TextHeight(const String& Text) const { return TextExtent(Text).cy; }
  void TextOut(Integer X, Integer Y, const String& Text, Single Opacity) const;
  void TextOut(Single X, Single Y, const String& Text, Single Opacity) const;
  // Text from (X, Y) clipped to Rect; the state and the clip come back afterwards.
  void TextRect(const TRect& Rect, Integer X, Integer Y, const String& Text) const;
  void TextRect(const TRectF& Rect, Single X, Single Y, const String& Text) const;

  std::unique_ptr<TKvCanvasSaveState> SaveState(TKvCanvasSaveParts Parts = AllCanvasSaveParts) const;
  // Puts State back; the second form also frees it.
  void RestoreState(const TKvCanvasSaveState& State) const;
  void RestoreState(std::unique_ptr<TKvCanvasSaveState> State) const;

  TBrush* GetBrush() const { return FCanvas.GetFill(); }
  void SetBrush(TBrush* Value) const { FCanvas.SetFill(Value); }
  TStrokeBrush* GetPen() const { return FCanvas.GetStroke(); }
  void SetPen(TBrush* Value) const { FCanvas.SetStroke(Value); }
  Single GetPenWidth() const { return FCanvas.GetStrokeThickness(); }
  void SetPenWidth(Single Value) const { FCanvas.SetStrokeThickness(Value); }
  // The whole canvas (not the current clip).
  TRect ClipRect() const { return {0, 0, FCanvas.GetWidth(), FCanvas.GetHeight()}; }
  TRectF ClipRectF() const {
    return {0, 0, static_cast<Single>(FCanvas.GetWidth()), static_cast<Single>(FCanvas.GetHeight())};
  }

 private:
  TCanvas& FCanvas;
};

// Saves the chosen parts on construction and puts them back on destruction, also when the
// scope is left by an exception.
class TKvCanvasStateGuard {
 public:
  explicit TKvCanvasStateGuard(TCanvas& Canvas, TKvCanvasSaveParts Parts = AllCanvasSaveParts);
  explicit TKvCanvasStateGuard(TCanvas* Canvas, TKvCanvasSaveParts Parts = AllCanvasSaveParts)
      : TKvCanvasStateGuard(*Canvas, Parts) {}
  ~TKvCanvasStateGuard();
  TKvCanvasStateGuard(const TKvCanvasStateGuard&) = delete;
  TKvCanvasStateGuard& operator=(const TKvCanvasStateGuard&) = delete;

 private:
  TCanvas& FCanvas;
  std::unique_ptr<TKvCanvasSaveState> FState;
};

// The integer Width of a stroke: Round(thickness), halves to even; setting stores it.
class TKvStrokeHelper {
 public:
  explicit TKvStrokeHelper(TStrokeBrush& Stroke) : FStroke(Stroke) {}
  Integer GetWidth() const;
  void SetWidth(Integer Value) const;

 private:
  TStrokeBrush& FStroke;
};

// The part of the drawing coordinates that reaches the canvas's pixels: the clip (or the whole
// canvas) grown by two pixels for the ones an edge partly covers, mapped back through the
// matrix. A matrix that cannot be undone gives the whole plane.
steps::TStepBox VisibleBounds(const TCanvas& Canvas);

// The most device pixels one unit of the drawing coordinates may span under the canvas's
// matrix; infinite when the matrix is not affine or not finite.
double PixelsPerUnit(const TCanvas& Canvas);

}  // namespace kv::gfx::fmx
