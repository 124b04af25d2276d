// What a design-time package (a plug-in shared library) shows its host. The package exports
// one C function, KvDesignPackageInfo, that returns its description: a text, its units in
// initialisation order with each unit's Register procedure, the package's finalisation, and
// its bitmap resources by name. The host (DesignHost.h) loads the library, runs the Register
// procedures and, at unload, drops what they registered and runs the finalisation.
//
// A package defines the entry with KV_DESIGN_PACKAGE(info).
//
// Thread safety: the description is constant data; its functions are called on the
// designer's thread.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

namespace kv::vcl {
class TBitmap;
}

namespace kv::designide {

// A package resource that is not there.
KV_DECLARE_EXCEPTION(EResNotFound, Exception);
inline constexpr char16_t SResNotFound[] = u"Resource %s not found";

// One unit of a package; Register is nil for a unit that registers nothing.
struct TDesignUnit {
  const char16_t* Name;
  void (*Register)();
};

struct TDesignPackageInfo {
  // The package's description text.
  const char16_t* Description;
  const TDesignUnit* Units;
  size_t UnitCount;
  // The finalisation of the package's units (last unit first), run once when the host unloads
  // the package or gives up loading it; nil when there is nothing to finalise.
  void (*Finalize)();
  // A new copy of the bitmap resource Name (letter case ignored), or nil when the package has
  // no resource of that name; the caller owns it.
  std::unique_ptr<vcl::TBitmap> (*LoadResource)(StringView Name);
};

// The name of the exported entry and its type.
inline constexpr char KvDesignPackageEntry[] = "KvDesignPackageInfo";
using TDesignPackageEntry = const TDesignPackageInfo* (*)();

}  // namespace kv::designide

// Defines the package entry returning Info (a TDesignPackageInfo with static storage).
#define KV_DESIGN_PACKAGE(Info)                                                                  \
  extern "C" __attribute__((visibility("default"))) const ::kv::designide::TDesignPackageInfo* \
  KvDesignPackageInfo() {                                                                        \
    return &(Info);                                                                              \
  }
