// The drawing tools of the stand-in VCL canvas: pen, brush and font. Each is a persistent
// object that announces every change of its settings through OnChange, so a canvas (or a
// control) can follow them; Assign copies the settings of another tool of the same kind.
// One thread at a time per object.
#pragma once

#include <cstdint>

#include "platform/rtl/Events.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Colors.h"

namespace kv::vcl {

// psInsideFrame draws like psSolid, but keeps the pen inside a shape's bounding box. The
// dashed styles apply to one-pixel pens; wider pens draw them solid, as the platform does.
enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum class TBrushStyle { bsSolid, bsClear };
enum class TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
enum class TFontPitch { fpDefault, fpVariable, fpFixed };
using TFontCharset = uint8_t;
inline constexpr TFontCharset DEFAULT_CHARSET = 1;

// Failures of the drawing layer: unreadable images, bad image-list indexes, failed drawing
// surfaces.
KV_DECLARE_EXCEPTION(EInvalidGraphic, Exception);
KV_DECLARE_EXCEPTION(EInvalidGraphicOperation, Exception);

// The face that stands for the platform's default font (and for the name "Default").
const String& DefaultFontName();
// Logical pixels per inch of every canvas here (font sizes in points convert through it).
inline constexpr Integer ScreenPixelsPerInch = 96;

// Base of the drawing tools: the change event and the change step.
class TGraphicsObject : public TPersistent {
  KV_CLASS(TGraphicsObject, TPersistent)
 public:
  const TNotifyEvent& GetOnChange() const { return FOnChange; }
  void SetOnChange(const TNotifyEvent& Value) { FOnChange = Value; }

 protected:
  // Fires OnChange.
  virtual void Changed();

 private:
  TNotifyEvent FOnChange;
};

class TPen : public TGraphicsObject {
  KV_CLASS(TPen, TGraphicsObject)
 public:
  TColor GetColor() const { return FColor; }
  void SetColor(TColor Value);
  // 1 by default; values below 1 draw as 1.
  Integer GetWidth() const { return FWidth; }
  void SetWidth(Integer Value);
  TPenStyle GetStyle() const { return FStyle; }
  void SetStyle(TPenStyle Value);

 protected:
  void DoAssign(TPersistent* Source) override;

 private:
  TColor FColor = clBlack;
  Integer FWidth = 1;
  TPenStyle FStyle = TPenStyle::psSolid;
};

class TBrush : public TGraphicsObject {
  KV_CLASS(TBrush, TGraphicsObject)
 public:
  TColor GetColor() const { return FColor; }
  void SetColor(TColor Value);
  TBrushStyle GetStyle() const { return FStyle; }
  void SetStyle(TBrushStyle Value);

 protected:
  void DoAssign(TPersistent* Source) override;

 private:
  TColor FColor = clWhite;
  TBrushStyle FStyle = TBrushStyle::bsSolid;
};

// Height is in pixels: negative for the character height (the size of the em), positive for
// the cell height (ascent plus descent). Size is in points at ScreenPixelsPerInch; setting one
// sets the other. Orientation is the text angle in tenths of a degree, counter-clockwise.
class TFont : public TGraphicsObject {
  KV_CLASS(TFont, TGraphicsObject)
 public:
  const String& GetName() const { return FName; }
  void SetName(const String& Value);
  Integer GetHeight() const { return FHeight; }
  void SetHeight(Integer Value);
  Integer GetSize() const;
  void SetSize(Integer Value);
  TColor GetColor() const { return FColor; }
  void SetColor(TColor Value);
  TFontStyles GetStyle() const { return FStyle; }
  void SetStyle(TFontStyles Value);
  TFontCharset GetCharset() const { return FCharset; }
  void SetCharset(TFontCharset Value);
  TFontPitch GetPitch() const { return FPitch; }
  void SetPitch(TFontPitch Value);
  Integer GetOrientation() const { return FOrientation; }
  void SetOrientation(Integer Value);

 protected:
  void DoAssign(TPersistent* Source) override;

 private:
  String FName = DefaultFontName();
  Integer FHeight = -11;  // 8 points
  TColor FColor = clWindowText;
  TFontStyles FStyle;
  TFontCharset FCharset = DEFAULT_CHARSET;
  TFontPitch FPitch = TFontPitch::fpDefault;
  Integer FOrientation = 0;
};

}  // namespace kv::vcl
