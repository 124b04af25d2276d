/*
 * Forwards each conversion between canvas colours and text to the platform routine and hands back
 * its result unchanged, so accepted spellings and failure behaviour are decided there.
 */
#include "graphics/drawing/KvGraphicsColorNames.h"

#if defined(KV_GFX_VCL)
#include "platform/vcl/Colors.h"
#endif

namespace kv::gfx::KV_GFX_NS {

#if defined(KV_GFX_VCL)

String CanvasColorToString(TColor Color) { return kv::vcl::ColorToString(Color); }

TColor StringToCanvasColor(const String& S) { return kv::vcl::StringToColor(S); }

bool CanvasColorToIdent(Integer Color, String& Ident) { return kv::vcl::ColorToIdent(Color, Ident); }

bool IdentToCanvasColor(const String& Ident, Integer& Color) { return kv::vcl::IdentToColor(Ident, Color); }

#endif

}  // namespace kv::gfx::KV_GFX_NS
