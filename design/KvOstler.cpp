/*
 * Gathers the units, finaliser and resource loader into one constant record, which the macro at
 * the end exposes to the host.
 */
#include "design/KvOstler.h"

#include <iterator>

#include "design/KvGAImages.h"
#include "design/KvGAPropertyEditors.h"
#include "design/KvGAReg.h"
#include "platform/vcl/Bitmap.h"

namespace kv {

namespace {

// KvGAReg::Register also calls KvGAPropertyEditors::Register, so a host running both entries
// reaches the latter twice.
constexpr designide::TDesignUnit OstlerUnits[] = {
    {u"KvGAPropertyEditors", &KvGAPropertyEditors::Register},
    {u"KvGAReg", &KvGAReg::Register},
};

// Finalisation runs last unit first; only KvGAPropertyEditors has any.
void FinalizeOstler() { KvGAPropertyEditors::Finalize(); }

constexpr designide::TDesignPackageInfo OstlerInfo{
    KvOstlerDescription, OstlerUnits, std::size(OstlerUnits), &FinalizeOstler, &LoadKvResource,
};

}  // namespace

const designide::TDesignPackageInfo& KvOstlerPackageInfo() { return OstlerInfo; }

}  // namespace kv

KV_DESIGN_PACKAGE(kv::KvOstlerPackageInfo())
