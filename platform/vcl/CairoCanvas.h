// The Cairo render target of the stand-in VCL canvas: draws on a TBitmap without
// anti-aliasing, with the platform's pixel rules (see Canvas.h). One-pixel pens draw straight
// lines pixel by pixel (start included, end excluded); wider pens and curves go through Cairo
// with odd widths centred on pixel centres and even widths on pixel corners. Text uses real
// faces (fontconfig/FreeType) and the font's orientation. One thread at a time per canvas.
#pragma once

#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/TextMetrics.h"

namespace kv::vcl {

class TCairoCanvas : public TCanvas {
  KV_CLASS(TCairoCanvas, TCanvas)
 public:
  // Draws on Bitmap, which must outlive the canvas (a bitmap's own canvas is owned by it).
  explicit TCairoCanvas(TBitmap& Bitmap);
  TRect GetClipRect() const override;
  const TTextMetrics& GetTextMetrics() const override { return FMetrics; }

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

 private:
  TBitmap& FBitmap;
  TFontTextMetrics FMetrics;
};

}  // namespace kv::vcl
