// The drawing routines of the VCL build in one include: the canvas helper, the shared
// gradients, text, colour names, shapes, slices, arrows and progress indicators, and the
// VCL-only colour conversions, direction gradient, text label, font rotation and image-list
// shapes.
#pragma once

#include "graphics/drawing/KvGraphicsArrows.h"
#include "graphics/drawing/KvGraphicsColorNames.h"
#include "graphics/drawing/KvGraphicsGradients.h"
#include "graphics/drawing/KvGraphicsProgress.h"
#include "graphics/drawing/KvGraphicsShapes.h"
#include "graphics/drawing/KvGraphicsSlices.h"
#include "graphics/drawing/KvGraphicsText.h"
#include "graphics/vcl/KvVclCanvasHelper.h"
#include "graphics/vcl/KvVclColors.h"
#include "graphics/vcl/KvVclGradients.h"
#include "graphics/vcl/KvVclImageShapes.h"
#include "graphics/vcl/KvVclText.h"
