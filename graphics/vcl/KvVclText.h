// Text drawing of the VCL build: a label drawn into a rectangle with vertical centring or
// bottom alignment that also works for wrapped text, and a font rotated to an angle through
// the logical font record the platform builds fonts from. Stateless; a canvas or font is
// used by one thread at a time.
#pragma once

#include <cstdint>

#include "graphics/model/KvGraphicsTypes.h"
#include "platform/vcl/Canvas.h"

namespace kv::gfx::vcl {

// The logical font record of the platform's font creation.
struct TLogFont {
  Integer lfHeight = 0;
  Integer lfWidth = 0;
  Integer lfEscapement = 0;   // tenths of a degree
  Integer lfOrientation = 0;  // tenths of a degree
  Integer lfWeight = 400;     // 400 normal, 700 bold
  uint8_t lfItalic = 0;
  uint8_t lfUnderline = 0;
  uint8_t lfStrikeOut = 0;
  uint8_t lfCharSet = 0;
  uint8_t lfOutPrecision = 0;
  uint8_t lfClipPrecision = 0;
  uint8_t lfQuality = 0;
  uint8_t lfPitchAndFamily = 0;  // 0 default, 1 fixed, 2 variable
  String lfFaceName;
};

// Draws Text into Rect with the platform's text flags and a clear brush. With DT_VCENTER
// (and no DT_SINGLELINE) or DT_BOTTOM: without DT_WORDBREAK the text is drawn as one line;
// with it, the wrapped text's height is measured and the rectangle's top moved so the block
// sits centred or at the bottom. The brush style is restored on every path.
void DrawTextLabel(TCanvas* Canvas, const String& Text, Cardinal Format, const TRect& Rect);

// The record of Font turned by Angle degrees: escapement and orientation Round(Angle * 10),
// weight from bold, the other styles, character set and pitch from the font, and the face
// name: the default face for "Default" (letter case ignored), "Arial" when the face found is
// not an outline face that can rotate.
TLogFont RotatedLogFont(const kv::vcl::TFont* Font, Single Angle);
// Gives Font the settings of RotatedLogFont: face, height, orientation, styles, character
// set and pitch.
void RotateFont(kv::vcl::TFont* Font, Single Angle);

}  // namespace kv::gfx::vcl
