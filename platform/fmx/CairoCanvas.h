// The Cairo render target of the stand-in FMX canvas: draws anti-aliased on a TBitmap, with
// the canvas matrix, the device clip, the canvas's fill rule, solid, gradient and bitmap
// brushes, stroke thickness, cap, join and dash, and text in real faces (fontconfig/FreeType
// through Cairo's font interface). A call below opacity 1 is drawn whole into a group that is then blended once,
// so a stroke that crosses itself is not darker where it overlaps. Linear gradients run from
// the start to the stop position and radial ones from the ellipse of the shape's bounds (offset
// 0) to the centre (offset 1), both as fractions of the shape's bounds.
// One thread at a time per canvas.
#pragma once

#include "platform/fmx/Bitmap.h"
#include "platform/fmx/Canvas.h"

namespace kv::fmx {

class TCairoCanvas : public TCanvas {
  KV_CLASS(TCairoCanvas, TCanvas)
 public:
  // Draws on Bitmap, which must outlive the canvas (a bitmap's own canvas is owned by it).
  explicit TCairoCanvas(TBitmap& Bitmap);
  Integer GetWidth() const override { return FBitmap.GetWidth(); }
  Integer GetHeight() const override { return FBitmap.GetHeight(); }
  Single TextWidth(const String& Text) const override;
  Single TextHeight(const String& Text) const override;

 protected:
  void DoClear(TAlphaColor Color) override;
  void DoDrawLine(const TPointF& APt1, const TPointF& APt2, Single AOpacity) override;
  void DoShape(const char16_t* Name, const TPathData& Path, bool Fill, Single AOpacity,
               std::initializer_list<double> Args, const TPolygon* Points) override;
  void DoFillText(const TRectF& ARect, const String& AText, bool WordWrap, Single AOpacity,
                  const TFillTextFlags& Flags, TTextAlign ATextAlign, TTextAlign AVTextAlign) override;
  void DoDrawBitmap(const TBitmap& ABitmap, const TRectF& SrcRect, const TRectF& DstRect, Single AOpacity,
                    bool HighSpeed) override;

 private:
  TBitmap& FBitmap;
};

}  // namespace kv::fmx
