#include "graphics/fmx/KvFmxDeltaFont.h"

#include "graphics/ui/KvDeltaFontRules.h"

namespace kv::gfx::fmx {

using kv::fmx::TFont;
using kv::fmx::TFontStyle;

using deltafont::TUpdatingScope;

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
  FDeltas =
      deltafont::Deltas<TDeltaAttributes, TDeltaAttribute, TFontStyle>(static_cast<const TFont&>(*this), *Font);
}

void TKvCustomDeltaFont::UpdateNonDelta(TFont* Font) {
  if (FUpdating || !Font) return;
  TUpdatingScope updating(FUpdating);
  deltafont::CopyNonDeltas<TDeltaAttribute, TFontStyle>(static_cast<TFont&>(*this), *Font, FDeltas);
}

void TKvCustomDeltaFont::UpdateDeltas() {
  if (TFont* font = OriginalFont()) UpdateDeltas(font);
}

void TKvCustomDeltaFont::UpdateNonDelta() {
  if (TFont* font = OriginalFont()) UpdateNonDelta(font);
}

}  // namespace kv::gfx::fmx
