// The stand-in FMX canvas: Single coordinates through a 3x3 matrix, a fill brush, a stroke
// brush and a font that are the canvas's own objects (setting one copies it), a clip, and
// drawing calls that each take an opacity from 0 to 1 (values outside are clamped; NaN draws
// nothing). Lines, rectangles with shaped corners, ellipses, arcs, polygons (a polygon is
// drawn as given: an open polyline stays open; ClosePolygon points separate figures), paths,
// text in a rectangle and bitmaps. Fills follow the canvas's fill rule (even-odd unless set).
// A brush that paints nothing (kind None, a transparent colour, a gradient without stops) draws
// nothing and the call is still made.
// Descendants draw (TCairoCanvas on a TBitmap) or record (TRecordingCanvas); the base keeps the
// state. One thread at a time per canvas.
#pragma once

#include <memory>
#include <optional>

#include "platform/fmx/Brush.h"
#include "platform/fmx/Font.h"
#include "platform/fmx/PathData.h"
#include "platform/fmx/Types.h"
#include "platform/rtl/Persistent.h"

namespace kv::fmx {

class TBitmap;

// The clip: none (the whole canvas) or a rectangle in device pixels.
using TClipState = std::optional<TRectF>;

// The rule by which a fill decides what lies inside figures that cross or hold one another:
// EvenOdd (inside when a ray from the point crosses the outline an odd number of times, so a
// figure inside another leaves a hole) or NonZero (inside when the outline winds round the
// point, so a figure inside another drawn the same way round fills).
enum class TFillRule { EvenOdd, NonZero };

class TCanvas : public TPersistent {
  KV_CLASS(TCanvas, TPersistent)
 public:
  TCanvas();
  ~TCanvas() override;

  TBrush* GetFill() const { return FFill.get(); }
  // Copies Value into the canvas's fill.
  void SetFill(TBrush* Value) { FFill->Assign(Value); }
  TStrokeBrush* GetStroke() const { return FStroke.get(); }
  // Copies Value into the canvas's stroke: everything from a stroke brush, the brush part from
  // a plain brush.
  void SetStroke(TBrush* Value) { FStroke->Assign(Value); }
  TFont* GetFont() const { return FFont.get(); }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  Single GetStrokeThickness() const { return FStroke->GetThickness(); }
  void SetStrokeThickness(Single Value) { FStroke->SetThickness(Value); }
  void SetStrokeCap(TStrokeCap Value) { FStroke->SetCap(Value); }
  void SetStrokeJoin(TStrokeJoin Value) { FStroke->SetJoin(Value); }
  void SetStrokeDash(TStrokeDash Value) { FStroke->SetDash(Value); }
  // The rule of every fill call (paths, polygons and the shapes); EvenOdd until set.
  TFillRule GetFillRule() const { return FFillRule; }
  void SetFillRule(TFillRule Value) { FFillRule = Value; }

  // The transform from the drawing calls' coordinates to device pixels.
  const TMatrix& GetMatrix() const { return FMatrix; }
  void SetMatrix(const TMatrix& Value) { FMatrix = Value; }
  // The canvas's size in pixels.
  virtual Integer GetWidth() const = 0;
  virtual Integer GetHeight() const = 0;

  // Narrows the clip to R (in drawing coordinates: the device bounds of R under the matrix).
  void IntersectClipRect(const TRectF& R);
  const TClipState& GetClipState() const { return FClip; }
  void SetClipState(const TClipState& Value) { FClip = Value; }

  // A scene brackets drawing on a bitmap; scenes nest. Drawing outside a scene is allowed.
  bool BeginScene();
  void EndScene();
  Integer GetBeginSceneCount() const { return FSceneCount; }

  // Paints every pixel inside the clip with Color (no blending; the matrix does not apply).
  void Clear(TAlphaColor Color);

  void DrawLine(const TPointF& APt1, const TPointF& APt2, Single AOpacity);
  void FillRect(const TRectF& ARect, Single XRadius, Single YRadius, const TCorners& ACorners, Single AOpacity,
                TCornerType ACornerType = TCornerType::Round);
  void DrawRect(const TRectF& ARect, Single XRadius, Single YRadius, const TCorners& ACorners, Single AOpacity,
                TCornerType ACornerType = TCornerType::Round);
  void FillEllipse(const TRectF& ARect, Single AOpacity);
  void DrawEllipse(const TRectF& ARect, Single AOpacity);
  // The arc of the ellipse round Center with Radius, angles in degrees turning clockwise; the
  // fill is the pie from the centre.
  void DrawArc(const TPointF& Center, const TPointF& Radius, Single StartAngle, Single SweepAngle, Single AOpacity);
  void FillArc(const TPointF& Center, const TPointF& Radius, Single StartAngle, Single SweepAngle, Single AOpacity);
  void DrawPolygon(const TPolygon& Points, Single AOpacity);
  void FillPolygon(const TPolygon& Points, Single AOpacity);
  void DrawPath(const TPathData& APath, Single AOpacity);
  void FillPath(const TPathData& APath, Single AOpacity);
  // Text in ARect in the fill, laid out on one line or wrapped at spaces, aligned in both
  // directions.
  void FillText(const TRectF& ARect, const String& AText, bool WordWrap, Single AOpacity, const TFillTextFlags& Flags,
                TTextAlign ATextAlign, TTextAlign AVTextAlign = TTextAlign::Center);
  // The width of Text on one line and the line height of the canvas's font.
  virtual Single TextWidth(const String& Text) const = 0;
  virtual Single TextHeight(const String& Text) const = 0;
  // SrcRect of ABitmap stretched into DstRect; HighSpeed picks the nearest pixel instead of
  // interpolating.
  void DrawBitmap(const TBitmap& ABitmap, const TRectF& SrcRect, const TRectF& DstRect, Single AOpacity,
                  bool HighSpeed = false);

 protected:
  enum class TShape { Rect, Ellipse, Arc, Polygon, Path };
  virtual void DoClear(TAlphaColor Color) = 0;
  virtual void DoDrawLine(const TPointF& APt1, const TPointF& APt2, Single AOpacity) = 0;
  // Rectangles, ellipses, arcs and polygons arrive as paths with the call's name and
  // arguments, so a descendant draws one kind of thing; Name is the public call's name.
  virtual void DoShape(const char16_t* Name, const TPathData& Path, bool Fill, Single AOpacity,
                       std::initializer_list<double> Args, const TPolygon* Points) = 0;
  virtual void DoFillText(const TRectF& ARect, const String& AText, bool WordWrap, Single AOpacity,
                          const TFillTextFlags& Flags, TTextAlign ATextAlign, TTextAlign AVTextAlign) = 0;
  virtual void DoDrawBitmap(const TBitmap& ABitmap, const TRectF& SrcRect, const TRectF& DstRect, Single AOpacity,
                            bool HighSpeed) = 0;
  virtual void DoNote(const char16_t* /*Name*/) {}

 private:
  std::unique_ptr<TBrush> FFill;
  std::unique_ptr<TStrokeBrush> FStroke;
  std::unique_ptr<TFont> FFont;
  TMatrix FMatrix = MatrixIdentity();
  TClipState FClip;
  TFillRule FFillRule = TFillRule::EvenOdd;
  Integer FSceneCount = 0;
};

// Opacity clamped to 0..1; NaN gives 0.
Single ClampOpacity(Single AOpacity);

}  // namespace kv::fmx
