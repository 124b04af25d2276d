/*
 * Turns colours into names and back by scanning one constant table from the top, so the first
 * matching row wins in both directions. Writing falls back to hexadecimal digits when no row
 * matches. Reading tries the names first and then hands the text to the integer parser, whose
 * result must fit 32 bits.
 */
#include "platform/fmx/Colors.h"

#include <cstdint>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace kv::fmx {

namespace {

struct TNamedColor {
  TAlphaColor Value;
  const char16_t* Name;  // without the "cla" prefix
};

constexpr TNamedColor kNames[] = {
    {0xFF000000u, u"Black"},   {0xFFFFFFFFu, u"White"},     {0xFFFF0000u, u"Red"},      {0xFF00FF00u, u"Lime"},
    {0xFF0000FFu, u"Blue"},    {0xFFFFFF00u, u"Yellow"},    {0xFF00FFFFu, u"Aqua"},     {0xFFFF00FFu, u"Fuchsia"},
    {0xFF808080u, u"Gray"},    {0xFFC0C0C0u, u"Silver"},    {0xFF800000u, u"Maroon"},   {0xFF008000u, u"Green"},
    {0xFF000080u, u"Navy"},    {0xFF808000u, u"Olive"},     {0xFF800080u, u"Purple"},   {0xFF008080u, u"Teal"},
    {0xFFFFA500u, u"Orange"},  {0xFFFFC0CBu, u"Pink"},      {0xFFA52A2Au, u"Brown"},    {0xFFD3D3D3u, u"LightGray"},
    {0xFFA9A9A9u, u"DarkGray"}, {0xFFADD8E6u, u"LightBlue"}, {0xFF90EE90u, u"LightGreen"},
    {0xFFEE82EEu, u"Violet"},  {0xFFF5F5DCu, u"Beige"},     {0xFFFFD700u, u"Gold"},     {0x00000000u, u"Null"},
};

String Ident(const TNamedColor& n) { return String(u"cla") + n.Name; }

}  // namespace

bool AlphaColorToIdent(int32_t Color, String& AIdent) {
  for (const TNamedColor& n : kNames)
    if (n.Value == static_cast<TAlphaColor>(Color)) {
      AIdent = Ident(n);
      return true;
    }
  return false;
}

bool IdentToAlphaColor(StringView AIdent, int32_t& Color) {
  for (const TNamedColor& n : kNames)
    if (SameText(AIdent, Ident(n)) || SameText(AIdent, n.Name)) {
      // Color is written on a match alone, so a caller must test the result before reading it.
      Color = static_cast<int32_t>(n.Value);
      return true;
    }
  return false;
}

String AlphaColorToString(TAlphaColor Color) {
  // Alpha takes part in the comparison: 0xFFFF0000 gives "Red", while 0x80FF0000 matches no row
  // and becomes "#80FF0000".
  for (const TNamedColor& n : kNames)
    if (n.Value == Color) return n.Name;
  return u"#" + IntToHex(Color, 8);
}

TAlphaColor StringToAlphaColor(StringView S) {
  int32_t c;
  if (IdentToAlphaColor(S, c)) return static_cast<TAlphaColor>(c);
  // "#" is swapped for "$", the mark the integer parser reads as hexadecimal: "#80FF0000" is
  // parsed as "$80FF0000", 2164195328.
  const String text = !S.empty() && S[0] == u'#' ? u"$" + String(S.substr(1)) : String(S);
  const int64_t v = StrToInt64(text);
  // A 32-bit colour, signed or unsigned; anything wider is no colour.
  if (v < INT32_MIN || v > int64_t{UINT32_MAX}) throw EConvertError(rtlconsts::SInvalidInteger, {String(S)});
  // The cast keeps the low 32 bits, so -1 and 4294967295 both give 0xFFFFFFFF.
  return static_cast<TAlphaColor>(v);
}

}  // namespace kv::fmx
