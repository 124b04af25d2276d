// Text measuring for the canvases: the extent of a text in a font and the font's vertical
// metrics. TFixedTextMetrics is a predictable engine for tests (every character has the same
// advance, every line the same height); TFontTextMetrics measures real faces found by
// fontconfig and rendered by FreeType through Cairo, unhinted outlines aside, as the Cairo
// canvas draws them. Each engine is used by one thread at a time.
#pragma once

#include <memory>

#include "platform/rtl/Geometry.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/GraphicsObjects.h"

namespace kv::vcl {

struct TTextMetric {
  Integer Ascent = 0;   // pixels above the baseline
  Integer Descent = 0;  // pixels below it
  Integer Height = 0;   // the cell height: Ascent + Descent
  bool TrueType = false;  // an outline face that can be rotated
};

// A text measured piece by piece: what the engine keeps of the pieces measured so far.
struct TTextRun {
  double Advance = 0;  // the advances added up
  bool Ended = false;  // the engine stops measuring here (a text ends at its first NUL for it)
};

class TTextMetrics {
 public:
  virtual ~TTextMetrics() = default;
  // The width (sum of advances) and the cell height of Text on one line; (0, cell height)
  // for an empty text, as the platform measures.
  virtual TSize TextExtent(const TFont& Font, StringView Text) const = 0;
  virtual TTextMetric GetTextMetric(const TFont& Font) const = 0;
  // Measuring a text that grows at its end in time proportional to what is added: Extend
  // gives the run of the text measured so far followed by Piece, and RunWidth the width
  // TextExtent gives that whole text (RunWidth(Extend(F, Extend(F, {}, A), B)) is
  // TextExtent(F, A + B).cx).
  virtual TTextRun Extend(const TFont& Font, TTextRun Run, StringView Piece) const = 0;
  virtual Integer RunWidth(const TTextRun& Run) const = 0;
};

// Every character advances AdvanceWidth pixels and every line is LineHeight pixels high (of
// which four fifths above the baseline), whatever the font.
class TFixedTextMetrics : public TTextMetrics {
 public:
  explicit TFixedTextMetrics(Integer AdvanceWidth = 8, Integer LineHeight = 16)
      : FAdvance(AdvanceWidth), FLineHeight(LineHeight) {}
  TSize TextExtent(const TFont& Font, StringView Text) const override;
  TTextMetric GetTextMetric(const TFont& Font) const override;
  TTextRun Extend(const TFont& Font, TTextRun Run, StringView Piece) const override;
  Integer RunWidth(const TTextRun& Run) const override;

 private:
  Integer FAdvance;
  Integer FLineHeight;
};

// Real faces: the font's name (or the default face for "Default"), its height and its bold
// and italic styles select the face through fontconfig.
class TFontTextMetrics : public TTextMetrics {
 public:
  TFontTextMetrics();
  ~TFontTextMetrics() override;
  TSize TextExtent(const TFont& Font, StringView Text) const override;
  TTextMetric GetTextMetric(const TFont& Font) const override;
  TTextRun Extend(const TFont& Font, TTextRun Run, StringView Piece) const override;
  Integer RunWidth(const TTextRun& Run) const override;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace kv::vcl
