// The graphics model shared by both builds: include this for all of it. The build's flavour
// (VCL by default, FMX with KV_GFX_FLAVOUR_FMX) decides the namespace, kv::gfx::vcl or
// kv::gfx::fmx, and the canvas types; see graphics/model/KvGraphicsFlavour.h.
#pragma once

#include "graphics/drawing/KvGraphicsArrows.h"
#include "graphics/drawing/KvGraphicsColorNames.h"
#include "graphics/drawing/KvGraphicsGradients.h"
#include "graphics/drawing/KvGraphicsProgress.h"
#include "graphics/drawing/KvGraphicsShapes.h"
#include "graphics/drawing/KvGraphicsSlices.h"
#include "graphics/drawing/KvGraphicsSplines.h"
#include "graphics/drawing/KvGraphicsText.h"
#include "graphics/model/KvGraphicsConversions.h"
#include "graphics/model/KvGraphicsGeometry.h"
#include "graphics/model/KvGraphicsMatrix.h"
#include "graphics/model/KvGraphicsPathData.h"
#include "graphics/model/KvGraphicsRects.h"
#include "graphics/model/KvGraphicsTypes.h"
