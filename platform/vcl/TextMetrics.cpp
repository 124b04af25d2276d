#include "platform/vcl/TextMetrics.h"

#include <cairo.h>

#include <cmath>

#include "platform/rtl/Exceptions.h"
#include "platform/vcl/CairoText.h"

namespace kv::vcl {

TSize TFixedTextMetrics::TextExtent(const TFont&, StringView Text) const {
  return {RunWidth({static_cast<double>(Text.size()), false}), FLineHeight};
}

// The run counts the characters (exactly, in double precision, for any text in memory).
TTextRun TFixedTextMetrics::Extend(const TFont&, TTextRun Run, StringView Piece) const {
  Run.Advance += static_cast<double>(Piece.size());
  return Run;
}

Integer TFixedTextMetrics::RunWidth(const TTextRun& Run) const {
  const Int64 w = static_cast<Int64>(Run.Advance) * FAdvance;
  return w > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<Integer>(w);
}

TTextMetric TFixedTextMetrics::GetTextMetric(const TFont&) const {
  TTextMetric m;
  m.Ascent = FLineHeight * 4 / 5;
  m.Descent = FLineHeight - m.Ascent;
  m.Height = FLineHeight;
  m.TrueType = true;
  return m;
}

// A one-pixel surface and its context, kept for measuring.
struct TFontTextMetrics::TImpl {
  cairo_surface_t* Surface = nullptr;
  cairo_t* Cr = nullptr;
  TImpl() {
    Surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    Cr = cairo_create(Surface);
    if (cairo_status(Cr) != CAIRO_STATUS_SUCCESS) {
      cairo_destroy(Cr);
      cairo_surface_destroy(Surface);
      throw EInvalidGraphicOperation(String(u"Cannot create a drawing surface"));
    }
  }
  ~TImpl() {
    cairo_destroy(Cr);
    cairo_surface_destroy(Surface);
  }
};

TFontTextMetrics::TFontTextMetrics() : FImpl(std::make_unique<TImpl>()) {}
TFontTextMetrics::~TFontTextMetrics() = default;

TSize TFontTextMetrics::TextExtent(const TFont& Font, StringView Text) const {
  const TTextMetric m = detail::SelectFont(FImpl->Cr, Font);
  return {detail::AdvanceWidth(FImpl->Cr, StringToUtf8(Text)), m.Height};
}

TTextMetric TFontTextMetrics::GetTextMetric(const TFont& Font) const { return detail::SelectFont(FImpl->Cr, Font); }

// The faces are selected with whole-pixel metrics, so every advance is a whole number and the
// advances of the pieces add up to that of the whole. Cairo measures a text up to its first NUL.
TTextRun TFontTextMetrics::Extend(const TFont& Font, TTextRun Run, StringView Piece) const {
  if (Run.Ended || Piece.empty()) return Run;
  const std::size_t nul = Piece.find(u'\0');
  const StringView measured = Piece.substr(0, nul);
  if (!measured.empty()) {
    detail::SelectFont(FImpl->Cr, Font);
    cairo_text_extents_t te;
    cairo_text_extents(FImpl->Cr, StringToUtf8(measured).c_str(), &te);
    Run.Advance += te.x_advance;
  }
  Run.Ended = nul != StringView::npos;
  return Run;
}

Integer TFontTextMetrics::RunWidth(const TTextRun& Run) const { return static_cast<Integer>(std::lround(Run.Advance)); }

}  // namespace kv::vcl
