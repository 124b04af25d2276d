/*
 * Converts colours by moving bytes between layouts: TColor keeps red in its lowest byte, a palette
 * entry stores red first and a colour quad stores blue first.
 */
#include "graphics/vcl/KvVclColors.h"

namespace kv::gfx::vcl {

// Works on the unsigned value and drops the top byte: 0x00FF8040 gives R 0x40, G 0x80 and B 0xFF.
TRGB ColorToRGB(TColor Color) {
  const auto c = static_cast<uint32_t>(Color);
  return {static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>((c >> 8) & 0xFF), static_cast<uint8_t>((c >> 16) & 0xFF)};
}

TColor RGBToColor(const TRGB& RGB) { return static_cast<TColor>(RGB.R | (RGB.G << 8) | (RGB.B << 16)); }

// The qualified ColorToRGB resolves system colours, unlike the function of that name in this
// namespace. Black to white at F = 0.5 gives 127.5 per channel, rounded to 128, so 0x808080.
TColor InterpolateColor(TColor Color1, TColor Color2, Single F) {
  const TColor c1 = kv::vcl::ColorToRGB(Color1);
  const TColor c2 = kv::vcl::ColorToRGB(Color2);
  const double f = F;
  auto channel = [f](uint8_t a, uint8_t b) -> Int64 { return kv::Round(a * (1 - f) + b * f); };
  const Int64 r = channel(kv::vcl::GetRValue(c1), kv::vcl::GetRValue(c2));
  const Int64 g = channel(kv::vcl::GetGValue(c1), kv::vcl::GetGValue(c2));
  const Int64 b = channel(kv::vcl::GetBValue(c1), kv::vcl::GetBValue(c2));
  // Unclamped channels wrap into the 32-bit colour as the sum would.
  return static_cast<TColor>(static_cast<uint32_t>(static_cast<uint64_t>(r + g * 256 + b * 65536)));
}

// The flags have no place in a quad and are dropped, so a round trip returns them as 0.
RGBQUAD PaletteEntryToRGBQuad(const PALETTEENTRY& Entry) {
  return {Entry.peBlue, Entry.peGreen, Entry.peRed, 0};
}

PALETTEENTRY RGBQuadToPaletteEntry(const RGBQUAD& Quad) { return {Quad.rgbRed, Quad.rgbGreen, Quad.rgbBlue, 0}; }

TRGBQuads PaletteEntriesToRGBQuads(const TPaletteEntries& Entries) {
  TRGBQuads out;
  for (size_t i = 0; i < out.size(); ++i) out[i] = PaletteEntryToRGBQuad(Entries[i]);
  return out;
}

TPaletteEntries RGBQuadsToPaletteEntries(const TRGBQuads& Quads) {
  TPaletteEntries out;
  for (size_t i = 0; i < out.size(); ++i) out[i] = RGBQuadToPaletteEntry(Quads[i]);
  return out;
}

}  // namespace kv::gfx::vcl
