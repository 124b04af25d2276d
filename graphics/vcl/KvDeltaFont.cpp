#include "graphics/vcl/KvDeltaFont.h"

#include "graphics/ui/KvDeltaFontRules.h"

namespace kv::gfx::vcl {

using kv::vcl::TFont;
using kv::vcl::TFontStyle;

using deltafont::TUpdatingScope;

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

void TKvCustomDeltaFont::Changed() {
  if (!FUpdating) UpdateDeltas();
  TFont::Changed();
  if (FOnChange) FOnChange(this);
}

}  // namespace kv::gfx::vcl
