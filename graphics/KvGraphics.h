// The graphics model shared by both builds: include this for all of it. The build's flavour
// (VCL by default, FMX with KV_GFX_FLAVOUR_FMX) decides the namespace, kv::gfx::vcl or
// kv::gfx::fmx, and the canvas types; see KvGraphicsFlavour.h.
#pragma once

#include "graphics/KvGraphicsArrows.h"
#include "graphics/KvGraphicsColorNames.h"
#include "graphics/KvGraphicsConversions.h"
#include "graphics/KvGraphicsGeometry.h"
#include "graphics/KvGraphicsGradients.h"
#include "graphics/KvGraphicsMatrix.h"
#include "graphics/KvGraphicsProgress.h"
#include "graphics/KvGraphicsRects.h"
#include "graphics/KvGraphicsShapes.h"
#include "graphics/KvGraphicsSlices.h"
#include "graphics/KvGraphicsText.h"
#include "graphics/KvGraphicsTypes.h"
