// Ostler, the design-time package of the evolutionary library: its description and units for
// the host (the exported package entry, see platform/designide/DesignPackage.h). The units, in
// initialisation order: KvGAPropertyEditors (component editors), KvGAReg (palette
// registration); the host calls the Register procedure of each.
//
// Thread safety: constant data.
#pragma once

#include "platform/designide/DesignPackage.h"

namespace kv {

inline constexpr char16_t KvOstlerDescription[] = u"Velkorin Qorn Toolkit (Design-Time)";

// The package's description as the host sees it.
const designide::TDesignPackageInfo& KvOstlerPackageInfo();

}  // namespace kv
