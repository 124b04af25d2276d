/*
 * Changes the settings of pens, brushes and fonts and tells the listener. A setter given the value
 * already held returns silently; otherwise it stores first and fires afterwards, so a handler
 * reads the new value. Assigning from a tool of the same kind copies the settings but not the
 * handler, and fires once even when nothing differed.
 */
#include "platform/vcl/GraphicsObjects.h"

#include <cstdlib>

#include "platform/rtl/SysUtils.h"

namespace kv::vcl {

const String& DefaultFontName() {
  // Built on first use, so a font constructed during static initialisation still gets a valid
  // name.
  static const String name = u"DejaVu Sans";
  return name;
}

void TGraphicsObject::Changed() {
  if (FOnChange) FOnChange(this);
}

// Sets a field and announces the change when the value differs.
#define KV_SET_AND_CHANGE(Field, Value) \
  do {                                  \
    if ((Field) == (Value)) return;     \
    (Field) = (Value);                  \
    Changed();                          \
  } while (0)

void TPen::SetColor(TColor Value) { KV_SET_AND_CHANGE(FColor, Value); }
void TPen::SetWidth(Integer Value) { KV_SET_AND_CHANGE(FWidth, Value); }
void TPen::SetStyle(TPenStyle Value) { KV_SET_AND_CHANGE(FStyle, Value); }

void TPen::DoAssign(TPersistent* Source) {
  if (auto* p = dynamic_cast<TPen*>(Source)) {
    FColor = p->FColor;
    FWidth = p->FWidth;
    FStyle = p->FStyle;
    Changed();
    return;
  }
  TGraphicsObject::DoAssign(Source);
}

void TBrush::SetColor(TColor Value) { KV_SET_AND_CHANGE(FColor, Value); }
void TBrush::SetStyle(TBrushStyle Value) { KV_SET_AND_CHANGE(FStyle, Value); }

void TBrush::DoAssign(TPersistent* Source) {
  if (auto* b = dynamic_cast<TBrush*>(Source)) {
    FColor = b->FColor;
    FStyle = b->FStyle;
    Changed();
    return;
  }
  TGraphicsObject::DoAssign(Source);
}

void TFont::SetName(const String& Value) { KV_SET_AND_CHANGE(FName, Value); }
void TFont::SetHeight(Integer Value) { KV_SET_AND_CHANGE(FHeight, Value); }

Integer TFont::GetSize() const {
  // Size = -Height * 72 / PixelsPerInch, rounded as the platform's MulDiv rounds.
  const Int64 num = -Int64{FHeight} * 72;
  // Adding half the divisor rounds to nearest: height -11 gives num 792 and (1584 + 96) / 192 = 8
  // points. The sign is restored afterwards.
  const Int64 q = (std::llabs(num) * 2 + ScreenPixelsPerInch) / (2 * ScreenPixelsPerInch);
  return static_cast<Integer>(num < 0 ? -q : q);
}

void TFont::SetSize(Integer Value) {
  const Int64 num = Int64{Value} * ScreenPixelsPerInch;
  // Size 8 gives num 768 and (1536 + 72) / 144 = 11, stored as -11 because a positive size means a
  // character height. A size that rounds to the current height fires no change.
  const Int64 q = (std::llabs(num) * 2 + 72) / (2 * 72);
  SetHeight(RoundToInteger(static_cast<double>(num < 0 ? q : -q)));
}

void TFont::SetColor(TColor Value) { KV_SET_AND_CHANGE(FColor, Value); }
void TFont::SetStyle(TFontStyles Value) { KV_SET_AND_CHANGE(FStyle, Value); }
void TFont::SetCharset(TFontCharset Value) { KV_SET_AND_CHANGE(FCharset, Value); }
void TFont::SetPitch(TFontPitch Value) { KV_SET_AND_CHANGE(FPitch, Value); }
void TFont::SetOrientation(Integer Value) { KV_SET_AND_CHANGE(FOrientation, Value); }

void TFont::DoAssign(TPersistent* Source) {
  if (auto* f = dynamic_cast<TFont*>(Source)) {
    FName = f->FName;
    FHeight = f->FHeight;
    FColor = f->FColor;
    FStyle = f->FStyle;
    FCharset = f->FCharset;
    FPitch = f->FPitch;
    FOrientation = f->FOrientation;
    Changed();
    return;
  }
  TGraphicsObject::DoAssign(Source);
}

#undef KV_SET_AND_CHANGE

}  // namespace kv::vcl
