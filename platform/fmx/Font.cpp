/*
 * Stores the font's attributes and reports changes after the new value is in place, so a handler
 * reads the font in its new state.
 */
#include "platform/fmx/Font.h"

namespace kv::fmx {

const String& DefaultFontFamily() {
  static const String name = u"DejaVu Sans";
  return name;
}

void TFont::Change() {
  if (FOnChanged) FOnChanged(this);
}

void TFont::SetFamily(const String& Value) {
  if (FFamily == Value) return;
  FFamily = Value;
  Change();
}

void TFont::SetSize(Single Value) {
  if (FSize == Value) return;
  FSize = Value;
  Change();
}

void TFont::SetStyle(TFontStyles Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Change();
}

bool TFont::Equals(const TFont& Other) const {
  return FFamily == Other.FFamily && FSize == Other.FSize && FStyle == Other.FStyle;
}

void TFont::DoAssign(TPersistent* Source) {
  if (auto* f = dynamic_cast<TFont*>(Source)) {
    // Fields are copied directly, since going through the setters could fire up to three events.
    // The handler is not copied.
    FFamily = f->FFamily;
    FSize = f->FSize;
    FStyle = f->FStyle;
    Change();
    return;
  }
  TPersistent::DoAssign(Source);
}

}  // namespace kv::fmx
