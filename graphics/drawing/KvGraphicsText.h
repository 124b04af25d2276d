// Canvas text routines: the height of multi-line text, word wrapping by measured width, and
// the extent and start offset of text drawn at an angle. The wrapping itself works on any
// width measure (KvWrapText), so both builds share it. Stateless; a canvas is used by one
// thread at a time.
#pragma once

#include <functional>

#include "graphics/model/KvGraphicsTypes.h"
#include "platform/rtl/SysCharSet.h"

namespace kv::gfx::KV_GFX_NS {

// Breaks Line into words and inserts BreakStr where the next word would not fit in MaxWidth.
// A word is a run of characters that are neither in BreakChars nor CR or LF (a single or
// double quote opens a passage that runs to the next quote, which belongs to the word), then
// the BreakChars after it, then the CRs and LFs after those. A word that ends with CR LF ends
// its line; a word wider than MaxWidth gets a line of its own and is never split. The last
// character of Line is never measured: it is appended as it is.
String KvWrapText(const String& Line, const String& BreakStr, const TSysCharSet& BreakChars, Single MaxWidth,
                  const std::function<Single(const String&)>& Measure);

#if defined(KV_GFX_VCL)
// The canvas's text height of Text times one more than the number of line feeds in it.
Single GetMultilineTextHeight(TCanvas* Canvas, const String& Text);
// KvWrapText measured with the canvas's text width.
String WrapCanvasText(TCanvas* Canvas, const String& Line, const String& BreakStr, const TSysCharSet& BreakChars,
                      Single MaxWidth);
// The same with BreakStr CR LF and BreakChars space, "-" and tab.
String WrapCanvasText(TCanvas* Canvas, const String& Line, Single MaxWidth);
// The box that holds Text drawn at Angle degrees, and in Offset where to start it. Angle 0
// gives the plain extent and Offset (0, 0).
TPoint GetRotatedTextExtent(TCanvas* Canvas, Integer Angle, const String& Text, TPoint& Offset);
TPointF GetRotatedTextExtent(TCanvas* Canvas, Integer Angle, const String& Text, TPointF& Offset);
#endif

}  // namespace kv::gfx::KV_GFX_NS
