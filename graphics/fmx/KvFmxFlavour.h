// The FMX flavour of the graphics model: Single canvas coordinates that are never rounded,
// opaque alpha colours ($AARRGGBB) and the FMX canvas. Included through KvGraphicsFlavour.h
// when KV_GFX_FLAVOUR_FMX is defined.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/model/KvCanvasFlavours.h"
#include "platform/rtl/Geometry.h"

#define KV_GFX_NS fmx
#define KV_GFX_FMX 1
// The flavour's canvas helper, for the shared units that draw through it.
#define KV_GFX_CANVAS_HELPER_H "graphics/fmx/KvFmxCanvasHelper.h"

namespace kv::fmx {
class TCanvas;
}

namespace kv::gfx::fmx {

using TFlavour = kv::gfx::TFmxFlavour;
using TCanvasCoord = TFlavour::TCoord;
using TCanvasPoint = TFlavour::TCanvasPoint;
using TCanvasRect = TFlavour::TCanvasRect;
using TCanvasRounded = TFlavour::TRounded;
using TAlphaColor = uint32_t;
using TColor = TAlphaColor;
using TCanvas = kv::fmx::TCanvas;
// The canvas polygon is a float polygon in this flavour.
using TCanvasPoints = std::vector<TPointF>;

}  // namespace kv::gfx::fmx
