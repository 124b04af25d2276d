// A canvas that draws nothing and records every call: its name, its arguments, its points
// (a polygon's points, or the points of a path) and a snapshot of the fill, the stroke, the
// font, the matrix, the clip and the fill rule at that moment. Tests of drawing routines compare the recorded
// sequence with the one they expect. Text is measured with fixed metrics: every character
// advances 8 pixels and a line is 16 pixels high. IntersectClipRect is recorded; measuring is
// not. One thread at a time.
#pragma once

#include <string>
#include <vector>

#include "platform/fmx/Canvas.h"

namespace kv::fmx {

struct TBrushSnapshot {
  TBrushKind Kind = TBrushKind::Solid;
  TAlphaColor Color = 0;
  TGradientStyle GradientStyle = TGradientStyle::Linear;
  std::vector<TGradientPoint> Stops;
  TPointF StartPosition, StopPosition, RadialCenter;
  bool operator==(const TBrushSnapshot&) const = default;
};
struct TStrokeSnapshot {
  TBrushSnapshot Brush;
  Single Thickness = 1;
  TStrokeCap Cap = TStrokeCap::Flat;
  TStrokeJoin Join = TStrokeJoin::Miter;
  TStrokeDash Dash = TStrokeDash::Solid;
  bool operator==(const TStrokeSnapshot&) const = default;
};

TBrushSnapshot SnapshotOf(const TBrush& Brush);
TStrokeSnapshot SnapshotOf(const TStrokeBrush& Stroke);

struct TCanvasCall {
  String Name;
  std::vector<double> Args;
  std::vector<TPointF> Points;
  std::vector<TPathPointKind> Kinds;  // for paths: the kind of each of Points
  String Text;
  Single Opacity = 1;
  TBrushSnapshot Fill;
  TStrokeSnapshot Stroke;
  String FontFamily;
  Single FontSize = 0;
  TMatrix Matrix;
  TClipState Clip;
  TFillRule FillRule = TFillRule::EvenOdd;
  // "Name(a,b,...)" with the arguments (shortest round-trip form), then the points as
  // "(x,y)", the text in quotes and "@opacity" when below 1: DrawLine((0,0),(5,5))@0.5.
  std::string ToString() const;
};

class TRecordingCanvas : public TCanvas {
  KV_CLASS(TRecordingCanvas, TCanvas)
 public:
  explicit TRecordingCanvas(Integer AWidth = 1000, Integer AHeight = 1000);

  Integer GetWidth() const override { return FWidth; }
  Integer GetHeight() const override { return FHeight; }
  Single TextWidth(const String& Text) const override { return 8.0f * static_cast<Single>(Text.size()); }
  Single TextHeight(const String& /*Text*/) const override { return 16.0f; }

  const std::vector<TCanvasCall>& Calls() const { return FCalls; }
  std::vector<std::string> Log() const;
  std::vector<TCanvasCall> CallsNamed(StringView Name) const;
  void Clear() { FCalls.clear(); }

 protected:
  void DoClear(TAlphaColor Color) override;
  void DoDrawLine(const TPointF& APt1, const TPointF& APt2, Single AOpacity) override;
  void DoShape(const char16_t* Name, const TPathData& Path, bool Fill, Single AOpacity,
               std::initializer_list<double> Args, const TPolygon* Points) override;
  void DoFillText(const TRectF& ARect, const String& AText, bool WordWrap, Single AOpacity,
                  const TFillTextFlags& Flags, TTextAlign ATextAlign, TTextAlign AVTextAlign) override;
  void DoDrawBitmap(const TBitmap& ABitmap, const TRectF& SrcRect, const TRectF& DstRect, Single AOpacity,
                    bool HighSpeed) override;
  void DoNote(const char16_t* Name) override;

 private:
  TCanvasCall& Record(const char16_t* Name, Single Opacity, std::initializer_list<double> Args = {});

  Integer FWidth;
  Integer FHeight;
  std::vector<TCanvasCall> FCalls;
};

}  // namespace kv::fmx
