/*
 * Forwards each colour text call unchanged to the matching platform alpha-colour routine, so
 * results, accepted spellings and failures are the platform's own.
 */
#include "graphics/fmx/KvFmxColors.h"

#include "platform/fmx/Colors.h"

namespace kv::gfx::fmx {

String CanvasColorToString(TAlphaColor Color) { return kv::fmx::AlphaColorToString(Color); }
TAlphaColor StringToCanvasColor(StringView S) { return kv::fmx::StringToAlphaColor(S); }
bool CanvasColorToIdent(Integer Color, String& Ident) { return kv::fmx::AlphaColorToIdent(Color, Ident); }
bool IdentToCanvasColor(StringView Ident, Integer& Color) { return kv::fmx::IdentToAlphaColor(Ident, Color); }

}  // namespace kv::gfx::fmx
