// The delta font of the VCL build: a VCL font that remembers which of its attributes were set
// to differ from an original font its owner supplies (through OnGetOriginalFont), so the owner
// can later copy the original's other attributes into it (UpdateNonDelta) while the attributes
// set to differ stay as they are (the body both builds share: graphics/ui/KvDeltaFontRules.h).
// Every change made to the font from outside recomputes Deltas against the current original;
// the font's change event (OnChange) fires for every change, and OnChanged after it.
// Thread-safety: one thread at a time.
#pragma once

#include "graphics/ui/KvDeltaFontRules.h"
#include "platform/rtl/Events.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/GraphicsObjects.h"

namespace kv::gfx::vcl {

class TKvCustomDeltaFont : public deltafont::TDeltaFontBody<kv::vcl::TFont, kv::vcl::TFontStyle> {
  KV_CLASS(TKvCustomDeltaFont, kv::vcl::TFont)

 protected:
  // Recomputes Deltas (unless the font compares or copies), then the font's change event,
  // then OnChanged.
  void Changed() override;
};

class TKvDeltaFont : public TKvCustomDeltaFont {
  KV_CLASS(TKvDeltaFont, TKvCustomDeltaFont)
};

// The attributes in this build's namespace, and the event that asks the owner for the
// original font (the handler sets Font or leaves it nil).
using deltafont::TDeltaAttribute, deltafont::TDeltaAttributes;
using TFontEvent = TKvCustomDeltaFont::TFontEvent;

}  // namespace kv::gfx::vcl
