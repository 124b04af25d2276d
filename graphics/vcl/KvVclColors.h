// Byte-level colour conversions of the VCL build: a colour's red, green and blue bytes as a
// record and back, colour interpolation, and conversions between palette entries and the
// colour quads of device-independent bitmaps. Stateless: safe from any thread.
#pragma once

#include <array>
#include <cstdint>

#include "graphics/model/KvGraphicsTypes.h"
#include "platform/vcl/Canvas.h"

namespace kv::gfx::vcl {

// Three bytes, red first.
struct TRGB {
  uint8_t R = 0;
  uint8_t G = 0;
  uint8_t B = 0;
  bool operator==(const TRGB&) const = default;
};
using PRGB = TRGB*;

// The operating system's colour quad of a bitmap's colour table (blue first) and its palette
// entry (red first).
struct RGBQUAD {
  uint8_t rgbBlue = 0;
  uint8_t rgbGreen = 0;
  uint8_t rgbRed = 0;
  uint8_t rgbReserved = 0;
  bool operator==(const RGBQUAD&) const = default;
};
struct PALETTEENTRY {
  uint8_t peRed = 0;
  uint8_t peGreen = 0;
  uint8_t peBlue = 0;
  uint8_t peFlags = 0;
  bool operator==(const PALETTEENTRY&) const = default;
};
using TRGBQuads = std::array<RGBQUAD, 256>;
using TPaletteEntries = std::array<PALETTEENTRY, 256>;
using PPaletteEntries = TPaletteEntries*;

// The bitmap pixel formats, and a set of them (declared for applications).
enum class TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
using TPixelFormats = TSet<TPixelFormat>;

// The vertex of the four-vertex gradient fill and its pointer.
using TTriVertex = kv::vcl::TTriVertex;
using PTriVertex = TTriVertex*;

// The colour's low, second and third bytes as red, green and blue. System colours are not
// resolved: their own bytes are returned.
TRGB ColorToRGB(TColor Color);
// R + G * 256 + B * 65536.
TColor RGBToColor(const TRGB& RGB);
// Both colours resolved to RGB (system colours become their current colour), then each
// channel Round(c1 * (1 - F) + c2 * F), halves to even. F is meant to lie in 0..1; channels are
// not clamped, so an F outside that range may carry into the next byte.
TColor InterpolateColor(TColor Color1, TColor Color2, Single F);
RGBQUAD PaletteEntryToRGBQuad(const PALETTEENTRY& Entry);
PALETTEENTRY RGBQuadToPaletteEntry(const RGBQUAD& Quad);
TRGBQuads PaletteEntriesToRGBQuads(const TPaletteEntries& Entries);
TPaletteEntries RGBQuadsToPaletteEntries(const TRGBQuads& Quads);

}  // namespace kv::gfx::vcl
