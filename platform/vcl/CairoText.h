// Internal to the drawing layer: selecting a TFont into a Cairo context (face through the
// toy font interface, which resolves families with fontconfig and renders with FreeType),
// with the metrics both the measuring engine and the Cairo canvas use.
#pragma once

#include <cairo.h>

#include <string>

#include "platform/rtl/Types.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/TextMetrics.h"

namespace kv::vcl::detail {

// Selects Font into Cr (face, size, no anti-aliasing, whole-pixel metrics) and returns its
// metrics: ascent and descent rounded up.
TTextMetric SelectFont(cairo_t* Cr, const TFont& Font);
// The advance width of Text in the selected font, rounded.
Integer AdvanceWidth(cairo_t* Cr, const std::string& Utf8);

}  // namespace kv::vcl::detail
