// The drawing routines of the VCL build in one include: the canvas helper, the shared
// gradients, text, colour names, shapes, slices, arrows and progress indicators, and the
// VCL-only colour conversions, direction gradient, text label, font rotation and image-list
// shapes.
#pragma once

#include "graphics/KvGraphicsArrows.h"
#include "graphics/KvGraphicsColorNames.h"
#include "graphics/KvGraphicsGradients.h"
#include "graphics/KvGraphicsProgress.h"
#include "graphics/KvGraphicsShapes.h"
#include "graphics/KvGraphicsSlices.h"
#include "graphics/KvGraphicsText.h"
#include "graphics/KvVclCanvasHelper.h"
#include "graphics/KvVclColors.h"
#include "graphics/KvVclGradients.h"
#include "graphics/KvVclImageShapes.h"
#include "graphics/KvVclText.h"
