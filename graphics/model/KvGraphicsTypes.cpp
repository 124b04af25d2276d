/*
 * Defines the ten-colour tables and the helpers for writing singles as text and narrowing doubles.
 * Each table entry passes through C, so the tables hold the flavour's colour form and not raw
 * RRGGBB. KvSingleToText formats with USFormatSettings and, for the largest magnitudes, reads its
 * own text back through KvNarrowToSingle to learn whether the pattern rounded the value out of
 * range.
 */
#include "graphics/model/KvGraphicsTypes.h"

#include <cmath>
#include <limits>

namespace kv::gfx::KV_GFX_NS {

namespace {
// Colours are written as RGB (RRGGBB) and stored in the flavour's colour form.
constexpr TColor C(uint32_t rgb) {
  // The casts keep the low byte of each shift: 0x2F4F4F gives 0x2F, 0x4F and 0x4F.
  return static_cast<TColor>(TFlavour::FromRGB(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                                               static_cast<uint8_t>(rgb)));
}
}  // namespace

const TColorList DefaultColorList = {C(0xFF0000), C(0x008000), C(0xFFFF00), C(0x0000FF), C(0x800080),
                                     C(0x800000), C(0x00FF00), C(0x008080), C(0xFF00FF), C(0x00FFFF)};
const TColorList PastelsColorList = {C(0xADD8E6), C(0xF08080), C(0xFAFAD2), C(0x90EE90), C(0xFFB6C1),
                                     C(0xFFA07A), C(0xE0FFFF), C(0x87CEFA), C(0xB0C4DE), C(0xFFFFE0)};
// Black and white alternate to fill all ten entries, so a list may repeat a colour.
const TColorList BWColorList = {C(0x000000), C(0xFFFFFF), C(0x000000), C(0xFFFFFF), C(0x000000),
                                C(0xFFFFFF), C(0x000000), C(0xFFFFFF), C(0x000000), C(0xFFFFFF)};
const TColorList GraysColorList = {C(0x000000), C(0xA9A9A9), C(0x808080), C(0xD3D3D3), C(0x696969),
                                   C(0x2F4F4F), C(0x778899), C(0x708090), C(0xFFFFFF), C(0x808080)};
const TColorList SouthwestColorList = {C(0xFFFF00), C(0xFF8C00), C(0xFF0000), C(0xCD5C5C), C(0xFFD700),
                                       C(0xD2691E), C(0xFFA07A), C(0xB22222), C(0xA0522D), C(0xBC8F8F)};
const TColorList RedsColorList = {C(0xFF8C00), C(0xFF0000), C(0x8B0000), C(0x800000), C(0xCD5C5C),
                                  C(0xFA8072), C(0xFF7F50), C(0xFF6347), C(0xFF4500), C(0xB22222)};
const TColorList GreensColorList = {C(0xEEE8AA), C(0x808000), C(0xADFF2F), C(0x90EE90), C(0x2E8B57),
                                    C(0xF0E68C), C(0x008000), C(0x7CFC00), C(0x66CDAA), C(0xB8860B)};
const TColorList BluesColorList = {C(0x0000FF), C(0xE0FFFF), C(0x87CEFA), C(0x00008B), C(0x48D1CC),
                                   C(0x00FFFF), C(0xB0E0E6), C(0x4169E1), C(0x191970), C(0x008080)};
const TColorList VioletsColorList = {C(0x9400D3), C(0x9932CC), C(0xFF00FF), C(0xC71585), C(0x8A2BE2),
                                     C(0x9370DB), C(0xFF1493), C(0xEE82EE), C(0xDDA0DD), C(0xFF69B4)};
const TColorList DystopiaColorList = {C(0xB0C4DE), C(0x778899), C(0xD3D3D3), C(0x4682B4), C(0x708090),
                                      C(0xC0C0C0), C(0x483D8B), C(0x2F4F4F), C(0xDCDCDC), C(0xA9A9A9)};
const TColorList AntiqueColorList = {C(0x008080), C(0xC0C0C0), C(0xFFF5EE), C(0xE6E6FA), C(0xF0E68C),
                                     C(0x800080), C(0x4169E1), C(0xB8860B), C(0xEEE8AA), C(0xB22222)};

const TFormatSettings& USFormatSettings() {
  // A function-local static is initialised once even when threads race, and the returned reference
  // stays valid between calls.
  static const TFormatSettings settings = [] {
    TFormatSettings fs;
    fs.DecimalSeparator = u'.';
    fs.ThousandSeparator = u',';
    fs.CurrencyDecimals = 2;
    return fs;
  }();
  return settings;
}

namespace {

// Magnitudes below this round to a finite single (to at most FLT_MAX); from it on they round
// to infinity: 2^128 - 2^103, halfway between FLT_MAX and 2^128.
constexpr double kSingleRoundingLimit = 0x1.ffffffp+127;

}  // namespace

bool KvNarrowToSingle(double V, Single& Out) {
  // The negated "<" also rejects NaN, which a plain ">=" test would let through. The limit itself
  // is rejected because a tie there rounds to infinity. Out is left untouched on false.
  if (!(std::fabs(V) < kSingleRoundingLimit)) return false;
  // The 15-digit text of FLT_MAX, 3.40282346638529E38, reads slightly above Max but below the
  // limit, so it becomes FLT_MAX.
  constexpr double Max = std::numeric_limits<Single>::max();
  // An explicit clamp: a plain conversion outside the single range is undefined.
  Out = V > Max ? std::numeric_limits<Single>::max()
                : V < -Max ? -std::numeric_limits<Single>::max() : static_cast<Single>(V);
  return true;
}

String KvSingleToText(Single V, StringView Pattern) {
  String Text = FormatFloat(Pattern, static_cast<double>(V), USFormatSettings());
  // Smaller magnitudes round to 1E38 at most, so only these need the read-back.
  if (std::fabs(V) > 1e38f) {
    double Read = 0;
    Single Back = 0;
    // FLT_MAX with "0.000E-0" reads back as 3.403E38, past the limit, and is rewritten. Mere loss
    // of digits is accepted, since Back is not compared with V.
    if (!TryStrToFloat(Text, Read, USFormatSettings()) || !KvNarrowToSingle(Read, Back))
      Text = FormatFloat(u"0", static_cast<double>(V), USFormatSettings());  // every integer digit
  }
  return Text;
}

}  // namespace kv::gfx::KV_GFX_NS
