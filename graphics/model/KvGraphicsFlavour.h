// The per-build header of the shared graphics-model source, and the one place that picks a
// flavour. A build of the graphics model is either the VCL flavour (libpellory, the default)
// or the FMX flavour (libquillon, compiled with KV_GFX_FLAVOUR_FMX); each flavour's own units
// sit in its folder, graphics/vcl or graphics/fmx. The flavour header it picks defines
// KV_GFX_NS (the namespace kv::gfx::vcl or kv::gfx::fmx below which the shared source declares
// everything) and, in that namespace, the flavour's types: TFlavour (the traits of
// KvCanvasFlavours.h), TCanvasCoord, TCanvasPoint, TCanvasRect, TCanvasPoints, TColor and
// TCanvas. Shared code writes these names and never int for a coordinate; a shared unit that
// draws through the flavour's canvas helper includes it as KV_GFX_CANVAS_HELPER_H.
#pragma once

#if defined(KV_GFX_FLAVOUR_FMX)
#include "graphics/fmx/KvFmxFlavour.h"
#else
#include "graphics/vcl/KvVclFlavour.h"
#endif
