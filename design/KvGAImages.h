// The bitmaps of the design-time package: the splash-screen line "QornSPLASH" and the 24 x 24
// palette images, named by the upper-case name of the class each one stands for. They are
// drawn here on the bitmap's canvas when asked for, so the package carries no image files.
//
// Thread safety: stateless; each call draws a new bitmap.
#pragma once

#include <array>
#include <memory>

#include "platform/rtl/Types.h"
#include "platform/vcl/Bitmap.h"

namespace kv {

inline constexpr Integer KvPaletteImageSize = 24;
inline constexpr char16_t KvSplashResourceName[] = u"QornSPLASH";

// The resource names, in the order of the resource table.
inline constexpr std::array<const char16_t*, 8> KvResourceNames{
    KvSplashResourceName,
    u"TKVCUSTOMGENETICALGORITHM",
    u"TKVCUSTOMGENETICPROGRAMMING",
    u"TKVCUSTOMGENETICPROGRAMMINGVARIANT",
    u"TKVCUSTOMBINARYGENETICPROGRAMMING",
    u"TKVCUSTOMGENETICPROGRAMMINGEXECUTOR",
    u"TKVCUSTOMGENETICPROGRAMMINGVARIANTEXECUTOR",
    u"TKVCUSTOMGENETICPROGRAM",
};

// A new bitmap of the resource Name (letter case ignored), or nil when there is none.
std::unique_ptr<vcl::TBitmap> LoadKvResource(StringView Name);

}  // namespace kv
