// Canvas colours as text: a colour's identifier (such as clRed) or its hexadecimal form, and
// back. The VCL build maps them to the platform's colour-name routines. Stateless: safe from
// any thread.
#pragma once

#include "graphics/model/KvGraphicsTypes.h"

namespace kv::gfx::KV_GFX_NS {

#if defined(KV_GFX_VCL)
// The identifier when the colour has one, else "$" and eight hexadecimal digits ($00BBGGRR).
String CanvasColorToString(TColor Color);
// An identifier or a number (decimal or "$" hexadecimal); EConvertError otherwise.
TColor StringToCanvasColor(const String& S);
// False when the colour has no identifier (Ident is then left as it was).
bool CanvasColorToIdent(Integer Color, String& Ident);
// False for an unknown identifier (Color is then left as it was).
bool IdentToCanvasColor(const String& Ident, Integer& Color);
#endif

}  // namespace kv::gfx::KV_GFX_NS
