/*
 * Splits text into words and wraps it greedily, and, in the VCL build, works out text heights and
 * the boxes of rotated text. The wrapping loop takes one word at a time from the scanner, asks a
 * callback for its width and keeps a running line width. The canvas overloads only supply that
 * callback. No state outlives a call.
 */
#include "graphics/drawing/KvGraphicsText.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include "common/routines/HelperFunctions.h"
#include "platform/rtl/StrUtils.h"

#if defined(KV_GFX_VCL)
#include "platform/vcl/Canvas.h"
#endif

namespace kv::gfx::KV_GFX_NS {

namespace {

bool IsLineBreak(Char C) { return KvCharInSet(C, {u'\r', u'\n'}); }
bool IsQuote(Char C) { return KvCharInSet(C, TSysCharSet{'\'', '"'}); }

// The length of the word that starts at P; no scan reaches Limit (the last character).
size_t WordLength(const String& Line, size_t P, size_t Limit, const TSysCharSet& BreakChars) {
  size_t i = P;
  while (i < Limit && !KvCharInSet(Line[i], BreakChars) && !IsLineBreak(Line[i])) {
    if (IsQuote(Line[i])) {
      // Break characters and line breaks inside the passage do not end the word, and either kind
      // of quote closes it. Without a closing quote the word runs to Limit.
      ++i;
      while (i < Limit && !IsQuote(Line[i])) ++i;
      if (i < Limit) ++i;  // the closing quote belongs to the word
    } else {
      ++i;
    }
  }
  while (i < Limit && KvCharInSet(Line[i], BreakChars)) ++i;
  while (i < Limit && IsLineBreak(Line[i])) ++i;
  // A length of 0 would leave the wrapping loop at the same position for ever.
  return i > P ? i - P : 1;
}

// Only the CR LF pair counts: after a lone LF the running width carries on.
bool EndsWithLineBreak(const String& Word) {
  return Word.size() >= 2 && SameText(StringView(Word).substr(Word.size() - 2), u"\r\n");
}

}  // namespace

String KvWrapText(const String& Line, const String& BreakStr, const TSysCharSet& BreakChars, Single MaxWidth,
                  const std::function<Single(const String&)>& Measure) {
  if (Line.empty()) return String();
  // The empty check above keeps this from wrapping round; a single character gives 0, skips the
  // loop and comes back unchanged.
  const size_t limit = Line.size() - 1;
  String result;
  Single width = 0;
  bool atLineStart = true;
  for (size_t p = 0; p < limit;) {
    const String word = Line.substr(p, WordLength(Line, p, limit, BreakChars));
    const Single x = Measure(word);
    // The test is strict and x includes the word's trailing break characters: with MaxWidth 100
    // and width 60, a word of 39 stays on the line and one of 40 moves to the next.
    if (atLineStart || MaxWidth > width + x) {
      result += word;
      width += x;
      atLineStart = EndsWithLineBreak(word);
      if (atLineStart) width = 0;
    } else if (EndsWithLineBreak(word)) {
      result += word;
      atLineStart = true;
      width = 0;
    } else {
      result += BreakStr;
      result += word;
      // The word now opens the line, so the next one is measured against its width alone.
      width = x;
    }
    p += word.size();
  }
  result += Line[limit];
  return result;
}

#if defined(KV_GFX_VCL)

Single GetMultilineTextHeight(TCanvas* Canvas, const String& Text) {
  Int64 lines = 1;
  for (Char c : Text)
    if (c == u'\n') ++lines;
  // The product is taken in double and narrowed to Single once.
  return static_cast<Single>(static_cast<double>(Canvas->TextHeight(Text)) * static_cast<double>(lines));
}

String WrapCanvasText(TCanvas* Canvas, const String& Line, const String& BreakStr, const TSysCharSet& BreakChars,
                      Single MaxWidth) {
  return KvWrapText(Line, BreakStr, BreakChars, MaxWidth,
                    [Canvas](const String& Word) { return static_cast<Single>(Canvas->TextWidth(Word)); });
}

String WrapCanvasText(TCanvas* Canvas, const String& Line, Single MaxWidth) {
  return WrapCanvasText(Canvas, Line, u"\r\n", TSysCharSet{' ', '-', '\t'}, MaxWidth);
}

TPoint GetRotatedTextExtent(TCanvas* Canvas, Integer Angle, const String& Text, TPoint& Offset) {
  Offset = {0, 0};
  const TSize extent = Canvas->TextExtent(Text);
  if (Angle == 0) return {extent.cx, extent.cy};
  const double r = Angle * std::numbers::pi / 180;
  const Int64 w = extent.cx, h = extent.cy;
  // Rounding comes before the sign tests below, so a quarter turn gives exactly 0 here.
  const Int64 a = kv::Round(static_cast<double>(w) * std::cos(r));
  const Int64 b = kv::Round(static_cast<double>(w) * std::sin(r));
  const Int64 rx = std::abs(a) + 2 * h, ry = std::abs(b) + 2 * h;
  // Held to the Integer range: a text nearly as wide as the range has a box wider than it.
  auto whole = [](Int64 V) { return static_cast<Integer>(std::clamp<Int64>(V, INT32_MIN, INT32_MAX)); };
  // For w = 100, h = 20 and Angle 90, a = 0 and b = 100, so the box is 40 by 140 and Offset is
  // (20, 110). At 180, a = -100 and b = 0 give 140 by 40 and (120, 20).
  Offset.X = whole(a < 0 ? rx - h : h);
  Offset.Y = whole(b < 0 ? h : (a < 0 ? ry - h : ry - h - h / 2));
  return {whole(rx), whole(ry)};
}

TPointF GetRotatedTextExtent(TCanvas* Canvas, Integer Angle, const String& Text, TPointF& Offset) {
  Offset = {0, 0};
  const Single w = static_cast<Single>(Canvas->TextWidth(Text));
  const Single h = static_cast<Single>(Canvas->TextHeight(Text));
  if (Angle == 0) return {w, h};
  const double r = Angle * std::numbers::pi / 180;
  const double a = w * std::cos(r), b = w * std::sin(r);
  const double rx = std::fabs(a) + 2.0 * h, ry = std::fabs(b) + 2.0 * h;
  Offset.X = static_cast<Single>(a < 0 ? rx - h : double{h});
  // Half the height keeps its fraction here, where the integer form truncates it.
  Offset.Y = static_cast<Single>(b < 0 ? double{h} : (a < 0 ? ry - h : ry - h - h / 2.0));
  return {static_cast<Single>(rx), static_cast<Single>(ry)};
}

#endif

}  // namespace kv::gfx::KV_GFX_NS
