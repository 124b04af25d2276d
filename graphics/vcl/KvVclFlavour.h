// The VCL flavour of the graphics model: integer canvas coordinates, TColor ($00BBGGRR) and
// the stand-in VCL canvas. Included through KvGraphicsFlavour.h.
#pragma once

#include <vector>

#include "graphics/model/KvCanvasFlavours.h"
#include "platform/rtl/Geometry.h"
#include "platform/vcl/Colors.h"

#define KV_GFX_NS vcl
#define KV_GFX_VCL 1
// The flavour's canvas helper, for the shared units that draw through it.
#define KV_GFX_CANVAS_HELPER_H "graphics/vcl/KvVclCanvasHelper.h"

namespace kv::vcl {
class TCanvas;
}

namespace kv::gfx::vcl {

using TFlavour = kv::gfx::TVclFlavour;
using TCanvasCoord = TFlavour::TCoord;
using TCanvasPoint = TFlavour::TCanvasPoint;
using TCanvasRect = TFlavour::TCanvasRect;
using TCanvasRounded = TFlavour::TRounded;
using TColor = kv::vcl::TColor;
using TCanvas = kv::vcl::TCanvas;
// An integer polygon for the canvas.
using TCanvasPoints = std::vector<TPoint>;

}  // namespace kv::gfx::vcl
