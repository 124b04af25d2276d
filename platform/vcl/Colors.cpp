/*
 * Converts colours between three forms: a TColor that may name a system colour, the plain RGB
 * value behind it, and text. ColorToRGB looks system colours up in a fixed scheme. The text
 * functions share one name table, searched from the top in either direction, and fall back to
 * numbers for colours without a name. The tables are constant, so the functions keep no state
 * between calls.
 */
#include "platform/vcl/Colors.h"

#include <array>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace kv::vcl {

namespace {

// The fixed system colour scheme, by system colour index, as $00BBGGRR.
constexpr std::array<TColor, 31> kSystemScheme = {
    RGB(0xC8, 0xC8, 0xC8),  // scroll bar
    RGB(0x00, 0x00, 0x00),  // background
    RGB(0x99, 0xB4, 0xD1),  // active caption
    RGB(0xBF, 0xCD, 0xDB),  // inactive caption
    RGB(0xF0, 0xF0, 0xF0),  // menu
    RGB(0xFF, 0xFF, 0xFF),  // window
    RGB(0x64, 0x64, 0x64),  // window frame
    RGB(0x00, 0x00, 0x00),  // menu text
    RGB(0x00, 0x00, 0x00),  // window text
    RGB(0x00, 0x00, 0x00),  // caption text
    RGB(0xB4, 0xB4, 0xB4),  // active border
    RGB(0xF4, 0xF7, 0xFC),  // inactive border
    RGB(0xAB, 0xAB, 0xAB),  // application workspace
    RGB(0x00, 0x78, 0xD7),  // highlight
    RGB(0xFF, 0xFF, 0xFF),  // highlight text
    RGB(0xF0, 0xF0, 0xF0),  // button face
    RGB(0xA0, 0xA0, 0xA0),  // button shadow
    RGB(0x6D, 0x6D, 0x6D),  // grey text
    RGB(0x00, 0x00, 0x00),  // button text
    RGB(0x00, 0x00, 0x00),  // inactive caption text
    RGB(0xFF, 0xFF, 0xFF),  // button highlight
    RGB(0x69, 0x69, 0x69),  // 3-D dark shadow
    RGB(0xE3, 0xE3, 0xE3),  // 3-D light
    RGB(0x00, 0x00, 0x00),  // info text
    RGB(0xFF, 0xFF, 0xE1),  // info background
    RGB(0x00, 0x00, 0x00),  // (unused index)
    RGB(0x00, 0x66, 0xCC),  // hot light
    RGB(0xB9, 0xD1, 0xEA),  // gradient active caption
    RGB(0xD7, 0xE4, 0xF2),  // gradient inactive caption
    RGB(0x33, 0x99, 0xFF),  // menu highlight
    RGB(0xF0, 0xF0, 0xF0),  // menu bar
};

struct TColorName {
  TColor Value;
  const char16_t* Name;
};

// ColorToIdent returns the first entry that matches, so if two names share a value, the earlier
// one is written. Both names can still be read.
constexpr TColorName kColorNames[] = {
    {clBlack, u"clBlack"}, {clMaroon, u"clMaroon"}, {clGreen, u"clGreen"}, {clOlive, u"clOlive"},
    {clNavy, u"clNavy"}, {clPurple, u"clPurple"}, {clTeal, u"clTeal"}, {clGray, u"clGray"},
    {clSilver, u"clSilver"}, {clRed, u"clRed"}, {clLime, u"clLime"}, {clYellow, u"clYellow"},
    {clBlue, u"clBlue"}, {clFuchsia, u"clFuchsia"}, {clAqua, u"clAqua"}, {clWhite, u"clWhite"},
    {clMoneyGreen, u"clMoneyGreen"}, {clSkyBlue, u"clSkyBlue"}, {clCream, u"clCream"},
    {clMedGray, u"clMedGray"}, {clNone, u"clNone"}, {clDefault, u"clDefault"},
    {clScrollBar, u"clScrollBar"}, {clBackground, u"clBackground"}, {clActiveCaption, u"clActiveCaption"},
    {clInactiveCaption, u"clInactiveCaption"}, {clMenu, u"clMenu"}, {clWindow, u"clWindow"},
    {clWindowFrame, u"clWindowFrame"}, {clMenuText, u"clMenuText"}, {clWindowText, u"clWindowText"},
    {clCaptionText, u"clCaptionText"}, {clActiveBorder, u"clActiveBorder"},
    {clInactiveBorder, u"clInactiveBorder"}, {clAppWorkSpace, u"clAppWorkSpace"},
    {clHighlight, u"clHighlight"}, {clHighlightText, u"clHighlightText"}, {clBtnFace, u"clBtnFace"},
    {clBtnShadow, u"clBtnShadow"}, {clGrayText, u"clGrayText"}, {clBtnText, u"clBtnText"},
    {clInactiveCaptionText, u"clInactiveCaptionText"}, {clBtnHighlight, u"clBtnHighlight"},
    {cl3DDkShadow, u"cl3DDkShadow"}, {cl3DLight, u"cl3DLight"}, {clInfoText, u"clInfoText"},
    {clInfoBk, u"clInfoBk"}, {clHotLight, u"clHotLight"}, {clGradientActiveCaption, u"clGradientActiveCaption"},
    {clGradientInactiveCaption, u"clGradientInactiveCaption"}, {clMenuHighlight, u"clMenuHighlight"},
    {clMenuBar, u"clMenuBar"},
};

}  // namespace

// A negative value is a system colour, with its index in the low byte; the bits between are
// ignored. $FF00000F gives index 15, the button face, $F0F0F0.
TColor ColorToRGB(TColor Color) {
  if (Color >= 0) return Color;
  const uint32_t index = static_cast<uint32_t>(Color) & 0xFFu;
  // The byte can reach 255 but the scheme ends at index 30, so higher indices give black instead
  // of reading past the array.
  return index < kSystemScheme.size() ? kSystemScheme[index] : clBlack;
}

// Compares the value as it stands, without resolving system colours, so a system colour keeps its
// own name. When nothing matches, Ident is left unchanged.
bool ColorToIdent(int32_t Color, String& Ident) {
  for (const TColorName& n : kColorNames)
    if (n.Value == Color) {
      Ident = n.Name;
      return true;
    }
  return false;
}

// Letter case does not matter: "CLRED" finds clRed. Color is written only on success, so callers
// must check the result before using it.
bool IdentToColor(StringView Ident, int32_t& Color) {
  for (const TColorName& n : kColorNames)
    if (SameText(Ident, n.Name)) {
      Color = n.Value;
      return true;
    }
  return false;
}

String ColorToString(TColor Color) {
  String ident;
  if (ColorToIdent(Color, ident)) return ident;
  // The cast to unsigned prints the bits of a negative colour as they are. The eight digits are
  // zero-padded: 0x123456 becomes "$00123456".
  return u"$" + IntToHex(static_cast<uint32_t>(Color), 8);
}

TColor StringToColor(StringView S) {
  // Left uninitialised on purpose of the lookup: it is read only after IdentToColor has returned
  // true.
  int32_t c;
  if (IdentToColor(S, c)) return c;
  // Names are tried first, so only text that is not in the table is parsed as a number.
  return StrToInt(S);
}

}  // namespace kv::vcl
