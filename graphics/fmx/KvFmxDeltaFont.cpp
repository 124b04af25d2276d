#include "graphics/fmx/KvFmxDeltaFont.h"

namespace kv::gfx::fmx {

using kv::fmx::TFont;
using kv::fmx::TFontStyle;

namespace {

// Sets a flag for the scope's lifetime, clearing it also when a step raises.
struct TUpdatingScope {
  explicit TUpdatingScope(bool& Flag) : F(Flag) { F = true; }
  ~TUpdatingScope() { F = false; }
  bool& F;
};

struct TStyleDelta {
  TDeltaAttribute Attribute;
  TFontStyle Style;
};
constexpr TStyleDelta StyleDeltas[] = {{TDeltaAttribute::daBold, TFontStyle::fsBold},
                                       {TDeltaAttribute::daItalic, TFontStyle::fsItalic},
                                       {TDeltaAttribute::daStrikeOut, TFontStyle::fsStrikeOut},
                                       {TDeltaAttribute::daUnderline, TFontStyle::fsUnderline}};

}  // namespace

TKvCustomDeltaFont::TKvCustomDeltaFont() {
  TFont::SetOnChanged(TNotifyEvent::Bind(this, &TKvCustomDeltaFont::FontChanged));
}

void TKvCustomDeltaFont::FontChanged(TObject*) {
  Changed();
  if (FOnChange) FOnChange(this);
}

void TKvCustomDeltaFont::Changed() {
  if (!FUpdating) UpdateDeltas();
}

TFont* TKvCustomDeltaFont::OriginalFont() {
  TFont* font = nullptr;
  if (FOnGetOriginalFont) FOnGetOriginalFont(this, font);
  return font;
}

void TKvCustomDeltaFont::UpdateDeltas(TFont* Font) {
  if (FUpdating || !Font) return;
  TUpdatingScope updating(FUpdating);
  TDeltaAttributes deltas;
  for (const auto& d : StyleDeltas)
    if (GetStyle().Contains(d.Style) != Font->GetStyle().Contains(d.Style)) deltas.Include(d.Attribute);
  if (GetFamily() != Font->GetFamily()) deltas.Include(TDeltaAttribute::daFace);
  // "!=" of floats: a NaN size differs from every size, itself included.
  if (GetSize() != Font->GetSize()) deltas.Include(TDeltaAttribute::daSize);
  FDeltas = deltas;
}

void TKvCustomDeltaFont::UpdateNonDelta(TFont* Font) {
  if (FUpdating || !Font) return;
  TUpdatingScope updating(FUpdating);
  kv::fmx::TFontStyles style = GetStyle();
  for (const auto& d : StyleDeltas)
    if (!FDeltas.Contains(d.Attribute)) {
      if (Font->GetStyle().Contains(d.Style)) style.Include(d.Style);
      else style.Exclude(d.Style);
    }
  SetStyle(style);
  if (!FDeltas.Contains(TDeltaAttribute::daFace)) SetFamily(Font->GetFamily());
  if (!FDeltas.Contains(TDeltaAttribute::daSize)) SetSize(Font->GetSize());
}

void TKvCustomDeltaFont::UpdateDeltas() {
  if (TFont* font = OriginalFont()) UpdateDeltas(font);
}

void TKvCustomDeltaFont::UpdateNonDelta() {
  if (TFont* font = OriginalFont()) UpdateNonDelta(font);
}

}  // namespace kv::gfx::fmx
