// The per-build header of the shared graphics-model source. A build of the graphics model is
// either the VCL flavour (libpellory, the default) or the FMX flavour (libquillon, compiled
// with KV_GFX_FLAVOUR_FMX). The flavour header it picks defines KV_GFX_NS (the namespace
// kv::gfx::vcl or kv::gfx::fmx below which the shared source declares everything) and, in
// that namespace, the flavour's types: TFlavour (the traits of KvCanvasFlavours.h),
// TCanvasCoord, TCanvasPoint, TCanvasRect, TCanvasPoints, TColor and TCanvas. Shared code
// writes these names and never int for a coordinate.
#pragma once

#if defined(KV_GFX_FLAVOUR_FMX)
#include "graphics/fmx/KvFmxFlavour.h"
#else
#include "graphics/model/KvVclFlavour.h"
#endif
