/*
 * Selects a font into a Cairo context and measures with it. SelectFont turns the font's height
 * into an em size, applies it through Select and reads the extents back from the context.
 * AdvanceWidth measures with whatever font the context holds, so SelectFont must have run on it
 * first.
 */
#include "platform/vcl/CairoText.h"

#include <cmath>

#include "platform/rtl/StrUtils.h"

namespace kv::vcl::detail {

namespace {
void Select(cairo_t* Cr, const TFont& Font, double size) {
  // The name "Default", in any letter case, stands for the face DefaultFontName() gives.
  const String& name = SameText(Font.GetName(), u"Default") ? DefaultFontName() : Font.GetName();
  const TFontStyles style = Font.GetStyle();
  cairo_select_font_face(Cr, StringToUtf8(name).c_str(),
                         style.Contains(TFontStyle::fsItalic) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                         style.Contains(TFontStyle::fsBold) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(Cr, size);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
  cairo_set_font_options(Cr, options);
  cairo_font_options_destroy(options);
}
}  // namespace

TTextMetric SelectFont(cairo_t* Cr, const TFont& Font) {
  const Integer h = Font.GetHeight();
  double size = h < 0 ? -static_cast<double>(h) : static_cast<double>(h);
  // A height of 0 would select an empty font, so the em is at least 1.
  if (size < 1) size = 1;
  Select(Cr, Font, size);
  cairo_font_extents_t fe;
  cairo_font_extents(Cr, &fe);
  if (h > 0 && fe.ascent + fe.descent > 0) {
    // A positive height is the cell height: scale the em so ascent plus descent match it.
    size = size * size / (fe.ascent + fe.descent);
    // With height 20 and extents of 24, the em becomes 20 * 20 / 24 = 16.67. The extents are read
    // again because the first ones belong to the old size.
    Select(Cr, Font, size);
    cairo_font_extents(Cr, &fe);
  }
  TTextMetric m;
  // The small subtraction keeps rounding noise from adding a pixel: 12.0000001 stays 12, while
  // 12.1 becomes 13.
  m.Ascent = static_cast<Integer>(std::ceil(fe.ascent - 1e-6));
  m.Descent = static_cast<Integer>(std::ceil(fe.descent - 1e-6));
  m.Height = m.Ascent + m.Descent;
  // A face that FreeType renders is an outline face and rotates.
  m.TrueType = cairo_scaled_font_get_type(cairo_get_scaled_font(Cr)) == CAIRO_FONT_TYPE_FT;
  return m;
}

Integer AdvanceWidth(cairo_t* Cr, const std::string& Utf8) {
  if (Utf8.empty()) return 0;
  cairo_text_extents_t te;
  cairo_text_extents(Cr, Utf8.c_str(), &te);
  return static_cast<Integer>(std::lround(te.x_advance));
}

}  // namespace kv::vcl::detail
