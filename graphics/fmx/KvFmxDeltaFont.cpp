/*
 * Hooks the base font's change event so that the deltas are recomputed before the change is passed
 * on.
 */
#include "graphics/fmx/KvFmxDeltaFont.h"

namespace kv::gfx::fmx {

TKvCustomDeltaFont::TKvCustomDeltaFont() {
  kv::fmx::TFont::SetOnChanged(TNotifyEvent::Bind(this, &TKvCustomDeltaFont::FontChanged));
}

void TKvCustomDeltaFont::FontChanged(TObject*) {
  Changed();
  NotifyChanged();
}

void TKvCustomDeltaFont::Changed() { RecomputeDeltas(); }

}  // namespace kv::gfx::fmx
