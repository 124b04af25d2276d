/*
 * On a font change, refreshes Deltas before either change event fires.
 */
#include "graphics/vcl/KvDeltaFont.h"

namespace kv::gfx::vcl {

void TKvCustomDeltaFont::Changed() {
  RecomputeDeltas();
  kv::vcl::TFont::Changed();
  NotifyChanged();
}

}  // namespace kv::gfx::vcl
