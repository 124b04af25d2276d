// The palette registration of the design-time package: the splash-screen line, the six
// evolutionary components on the palette page "AI", and the component editors.
//
// Thread safety: called by the host on the designer's thread while it loads the package.
#pragma once

#include "platform/rtl/Types.h"

namespace kv {

inline constexpr char16_t KvPalettePage[] = u"AI";
inline constexpr char16_t KvSplashCaption[] = u"Qorn Toolkit";

namespace KvGAReg {
// Adds the splash line "Qorn Toolkit" with the package's bitmap "QornSPLASH" when the host has
// a splash screen. EResNotFound when the bitmap resource is missing.
void RegisterSplashEntry();
// The splash line, the six components on the page "AI" in palette order (one call each), then
// the component editors (KvGAPropertyEditors::Register).
void Register();
}  // namespace KvGAReg

}  // namespace kv
