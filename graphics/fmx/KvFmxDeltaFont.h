// The delta font of the FMX build: an FMX font that remembers which of its attributes were set
// to differ from an original font its owner supplies (OnGetOriginalFont), so the owner can
// later copy the original's other attributes into it (UpdateNonDelta) while the attributes set
// to differ stay (the body both builds share: graphics/ui/KvDeltaFontRules.h). The FMX font
// has no colour: daColor is never set nor consulted. Sizes are compared as floats; a size that
// is not a number differs from every size.
//
// The delta font takes the FMX font's own change event for itself: each change recomputes
// Deltas (unless the font is comparing or copying) and then fires OnChanged, once per change.
// Thread-safety: one thread at a time.
#pragma once

#include "graphics/ui/KvDeltaFontRules.h"
#include "platform/fmx/Font.h"
#include "platform/rtl/Events.h"
#include "platform/rtl/Types.h"

namespace kv::gfx::fmx {

class TKvCustomDeltaFont : public deltafont::TDeltaFontBody<kv::fmx::TFont, kv::fmx::TFontStyle> {
  KV_CLASS(TKvCustomDeltaFont, kv::fmx::TFont)
 public:
  // Binds the font's change event to the delta font.
  TKvCustomDeltaFont();

 protected:
  // Recomputes Deltas unless the font compares or copies.
  virtual void Changed();

 private:
  void FontChanged(TObject* Sender);
};

class TKvDeltaFont : public TKvCustomDeltaFont {
  KV_CLASS(TKvDeltaFont, TKvCustomDeltaFont)
};

// The attributes in this build's namespace, and the event that asks the owner for the
// original font (the handler sets Font or leaves it nil).
using deltafont::TDeltaAttribute, deltafont::TDeltaAttributes;
using TFontEvent = TKvCustomDeltaFont::TFontEvent;

}  // namespace kv::gfx::fmx
