// A canvas that draws nothing and records every call: the operation's name, its arguments
// and a snapshot of the pen, brush and font at that moment. Tests of drawing routines compare
// the recorded sequence with the one they expect. Text is measured by a TTextMetrics engine:
// a TFixedTextMetrics of its own unless one is given. Measuring calls (TextExtent and its
// relatives) are not recorded; MoveTo and the path bracket are. One thread at a time.
#pragma once

#include <string>
#include <vector>

#include "platform/vcl/Canvas.h"
#include "platform/vcl/TextMetrics.h"

namespace kv::vcl {

struct TPenSnapshot {
  TColor Color = clBlack;
  Integer Width = 1;
  TPenStyle Style = TPenStyle::psSolid;
  bool operator==(const TPenSnapshot&) const = default;
};
struct TBrushSnapshot {
  TColor Color = clWhite;
  TBrushStyle Style = TBrushStyle::bsSolid;
  bool operator==(const TBrushSnapshot&) const = default;
};
struct TFontSnapshot {
  String Name;
  Integer Height = 0;
  TColor Color = clBlack;
  TFontStyles Style;
  Integer Orientation = 0;
  bool operator==(const TFontSnapshot&) const = default;
};

// One recorded call. Args holds the integer arguments in their order (boxes as Left, Top,
// Right, Bottom after normalisation; flags last), Points the point arguments.
struct TCanvasCall {
  String Name;
  std::vector<Int64> Args;
  std::vector<TPoint> Points;
  String Text;
  TPenSnapshot Pen;
  TBrushSnapshot Brush;
  TFontSnapshot Font;
  TPolyFillMode PolyFillMode = TPolyFillMode::pfAlternate;
  // "Name(a,b,...)" with the integer arguments, then the points as "(x,y)", then the text in
  // quotes: Rectangle(0,0,10,10), Polygon((0,0),(5,5)), TextOut(1,2,"Hi").
  std::string ToString() const;
};

class TRecordingCanvas : public TCanvas {
  KV_CLASS(TRecordingCanvas, TCanvas)
 public:
  // The clip rectangle reported; text measured by Metrics (not owned; nil: a fixed engine
  // with advance 8 and line height 16).
  explicit TRecordingCanvas(const TRect& ClipRect = {0, 0, 1000, 1000}, const TTextMetrics* Metrics = nullptr);

  TRect GetClipRect() const override { return FClipRect; }
  const TTextMetrics& GetTextMetrics() const override { return FMetrics ? *FMetrics : FOwnMetrics; }

  const std::vector<TCanvasCall>& Calls() const { return FCalls; }
  // Every call as ToString, in order.
  std::vector<std::string> Log() const;
  // The calls of one name, in order.
  std::vector<TCanvasCall> CallsNamed(StringView Name) const;
  void Clear() { FCalls.clear(); }

 protected:
  void DoLine(const TPoint& From, const TPoint& To) override;
  void DoPolyline(std::span<const TPoint> Points) override;
  void DoPolygon(std::span<const TPoint> Points) override;
  void DoPolyBezier(std::span<const TPoint> Points) override;
  void DoRectangle(const TRect& R) override;
  void DoEllipse(const TRect& R) override;
  void DoRoundRect(const TRect& R, Integer CX, Integer CY) override;
  void DoArc(TArcKind Kind, const TRect& R, const TPoint& Start, const TPoint& End) override;
  void DoFillRect(const TRect& R) override;
  void DoFrameRect(const TRect& R) override;
  void DoTextOut(Integer X, Integer Y, const String& Text, const TRect* Clip, bool Opaque) override;
  void DoDrawText(const String& Text, const TRect& R, Cardinal Flags) override;
  void DoDraw(const TRect& Dest, const TBitmap& Bitmap, bool Stretch) override;
  void DoGradientFill(std::span<const TTriVertex> Vertices, std::span<const TGradientTriangle> Triangles) override;
  void DoPath(const TPath& Path, TPathDraw How) override;
  void DoNote(const char16_t* Name, std::span<const TPoint> Points) override;

 private:
  TCanvasCall& Record(const char16_t* Name, std::initializer_list<Int64> Args = {},
                      std::span<const TPoint> Points = {}, const String& Text = String());

  TRect FClipRect;
  const TTextMetrics* FMetrics;
  TFixedTextMetrics FOwnMetrics;
  std::vector<TCanvasCall> FCalls;
  bool FInTextRect = false;
};

}  // namespace kv::vcl
