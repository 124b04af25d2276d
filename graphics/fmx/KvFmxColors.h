// The colour text routines of the FMX build: the graphics model's names over the platform's
// alpha-colour names (platform/fmx/Colors.h). Stateless: safe from any thread.
#pragma once

#include "graphics/model/KvGraphicsFlavour.h"
#include "platform/rtl/Types.h"

namespace kv::gfx::fmx {

// The colour's name ("Red") when it has one, else "#AARRGGBB".
String CanvasColorToString(TAlphaColor Color);
// A name or identifier, or a number ("#", "$" hexadecimal or decimal); EConvertError otherwise.
TAlphaColor StringToCanvasColor(StringView S);
bool CanvasColorToIdent(Integer Color, String& Ident);
bool IdentToCanvasColor(StringView Ident, Integer& Color);

}  // namespace kv::gfx::fmx
