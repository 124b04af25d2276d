/*
 * Keeps a font that follows another except where the two differ. Changed compares this font with
 * the one the FOnGetOriginalFont handler supplies and records the differing attributes in FDeltas;
 * UpdateNonDelta copies in the attributes not recorded there. Both directions share FUpdating, so
 * a Changed call arriving during the copy cannot rewrite the deltas.
 */
#include "graphics/KvDeltaFont.h"

namespace kv::gfx::vcl {

using kv::vcl::TFont;
using kv::vcl::TFontStyle;

namespace {

// Sets a flag for the scope's lifetime, clearing it also when a step raises.
struct TUpdatingScope {
  // The destructor clears the flag rather than restoring it, so scopes must not nest; both users
  // return early when it is set.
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

TFont* TKvCustomDeltaFont::OriginalFont() {
  TFont* font = nullptr;
  if (FOnGetOriginalFont) FOnGetOriginalFont(this, font);
  return font;
}

void TKvCustomDeltaFont::UpdateDeltas(TFont* Font) {
  if (FUpdating || !Font) return;
  TUpdatingScope updating(FUpdating);
  TDeltaAttributes deltas;
  // A style differs in either direction: bold here but not in Font, or the reverse.
  for (const auto& d : StyleDeltas)
    if (GetStyle().Contains(d.Style) != Font->GetStyle().Contains(d.Style)) deltas.Include(d.Attribute);
  if (GetColor() != Font->GetColor()) deltas.Include(TDeltaAttribute::daColor);
  if (GetName() != Font->GetName()) deltas.Include(TDeltaAttribute::daFace);
  if (GetSize() != Font->GetSize()) deltas.Include(TDeltaAttribute::daSize);
  FDeltas = deltas;
}

void TKvCustomDeltaFont::UpdateNonDelta(TFont* Font) {
  if (FUpdating || !Font) return;
  TUpdatingScope updating(FUpdating);
  // Starting from the current style preserves recorded deltas: with only daBold recorded, bold
  // stays as it is while italic follows Font.
  kv::vcl::TFontStyles style = GetStyle();
  for (const auto& d : StyleDeltas)
    if (!FDeltas.Contains(d.Attribute)) {
      if (Font->GetStyle().Contains(d.Style)) style.Include(d.Style);
      else style.Exclude(d.Style);
    }
  SetStyle(style);
  if (!FDeltas.Contains(TDeltaAttribute::daColor)) SetColor(Font->GetColor());
  if (!FDeltas.Contains(TDeltaAttribute::daFace)) SetName(Font->GetName());
  if (!FDeltas.Contains(TDeltaAttribute::daSize)) SetSize(Font->GetSize());
}

void TKvCustomDeltaFont::UpdateDeltas() {
  if (TFont* font = OriginalFont()) UpdateDeltas(font);
}

void TKvCustomDeltaFont::UpdateNonDelta() {
  if (TFont* font = OriginalFont()) UpdateNonDelta(font);
}

void TKvCustomDeltaFont::Changed() {
  // Runs before FOnChange, so the handler sees the refreshed deltas.
  if (!FUpdating) UpdateDeltas();
  TFont::Changed();
  if (FOnChange) FOnChange(this);
}

}  // namespace kv::gfx::vcl
