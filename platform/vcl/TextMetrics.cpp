#include "platform/vcl/TextMetrics.h"

#include <cairo.h>

#include "platform/rtl/Exceptions.h"
#include "platform/vcl/CairoText.h"

namespace kv::vcl {

TSize TFixedTextMetrics::TextExtent(const TFont&, StringView Text) const {
  const Int64 w = static_cast<Int64>(Text.size()) * FAdvance;
  return {w > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<Integer>(w), FLineHeight};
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

}  // namespace kv::vcl
