// Names of alpha colours: identifiers "cla" + name ("claRed") for the named colours, text
// forms that drop the prefix ("Red") and "#AARRGGBB" for the rest. Letter case is ignored
// when reading. Pure functions over a constant table: safe from any thread.
#pragma once

#include "platform/fmx/Types.h"

namespace kv::fmx {

// The identifier of a named colour ("claRed"); false when the colour has none.
bool AlphaColorToIdent(int32_t Color, String& Ident);
// The colour of an identifier ("claRed", or the name alone, "Red"); false when unknown.
bool IdentToAlphaColor(StringView Ident, int32_t& Color);
// The name without the prefix when the colour has one, else "#" and eight hexadecimal digits.
String AlphaColorToString(TAlphaColor Color);
// A name or identifier, "#" or "$" and hexadecimal digits, or a decimal number; EConvertError
// otherwise.
TAlphaColor StringToAlphaColor(StringView S);

}  // namespace kv::fmx
