/*
 * Draws aligned text labels and turns fonts to an angle. DrawTextLabel works out the vertical
 * position itself when the text is wrapped, and leaves the drawing to the canvas. RotateFont goes
 * through the record from RotatedLogFont, so both share one set of rules for face, weight and
 * pitch.
 */
#include "graphics/vcl/KvVclText.h"

#include <algorithm>

#include "graphics/drawing/KvGraphicsRestore.h"
#include "graphics/drawing/KvGraphicsText.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/TextMetrics.h"

namespace kv::gfx::vcl {

using kv::vcl::DT_BOTTOM;
using kv::vcl::DT_SINGLELINE;
using kv::vcl::DT_VCENTER;
using kv::vcl::DT_WORDBREAK;
using kv::vcl::TFont;
using kv::vcl::TFontStyle;

void DrawTextLabel(TCanvas* Canvas, const String& Text, Cardinal Format, const TRect& Rect) {
  TRect r = Rect;
  kv::vcl::TBrush* brush = Canvas->GetBrush();
  const kv::vcl::TBrushStyle style = brush->GetStyle();
  TRestoreOnExit restore([&] { brush->SetStyle(style); });
  brush->SetStyle(kv::vcl::TBrushStyle::bsClear);
  // The platform's DrawText honours DT_VCENTER and DT_BOTTOM only together with DT_SINGLELINE, so
  // other text needs either that flag or a moved top.
  if (((Format & DT_SINGLELINE) == 0 && (Format & DT_VCENTER) != 0) || (Format & DT_BOTTOM) != 0) {
    if ((Format & DT_WORDBREAK) == 0) {
      Format |= DT_SINGLELINE;
    } else {
      const String wrapped = WrapCanvasText(Canvas, Text, static_cast<Single>(r.Width()));
      const Int64 h = kv::Round(GetMultilineTextHeight(Canvas, wrapped));
      // With Top 10, Bottom 110 and a text height of 40, centring gives 50 + 10 - 20 = 40 and
      // bottom alignment 110 - 40 = 70; taller text can start above Rect. DT_VCENTER wins when
      // both flags are set.
      const Int64 top = (Format & DT_VCENTER) != 0 ? (r.Height() / 2 + r.Top) - h / 2 : Int64{r.Bottom} - h;
      r.Top = static_cast<Integer>(std::clamp<Int64>(top, INT32_MIN, INT32_MAX));
    }
  }
  Canvas->DrawText(Text, r, Format);
}

TLogFont RotatedLogFont(const TFont* Font, Single Angle) {
  TLogFont lf;
  lf.lfHeight = Font->GetHeight();
  lf.lfWidth = 0;
  lf.lfEscapement = RoundToInteger(double{Angle} * 10);
  lf.lfOrientation = lf.lfEscapement;
  const kv::vcl::TFontStyles styles = Font->GetStyle();
  lf.lfWeight = styles.Contains(TFontStyle::fsBold) ? 700 : 400;
  lf.lfItalic = styles.Contains(TFontStyle::fsItalic) ? 1 : 0;
  lf.lfUnderline = styles.Contains(TFontStyle::fsUnderline) ? 1 : 0;
  lf.lfStrikeOut = styles.Contains(TFontStyle::fsStrikeOut) ? 1 : 0;
  lf.lfCharSet = Font->GetCharset();
  switch (Font->GetPitch()) {
    case kv::vcl::TFontPitch::fpVariable: lf.lfPitchAndFamily = 2; break;
    case kv::vcl::TFontPitch::fpFixed: lf.lfPitchAndFamily = 1; break;
    default: lf.lfPitchAndFamily = 0; break;
  }
  lf.lfFaceName = SameText(Font->GetName(), u"Default") ? kv::vcl::DefaultFontName() : Font->GetName();
  // Only outline faces turn: read the metrics of the face the font resolves to.
  TFont probe;
  // Working on a copy leaves the caller's font unchanged while the resolved face name is tried.
  probe.Assign(const_cast<TFont*>(Font));
  probe.SetName(lf.lfFaceName);
  if (!kv::vcl::TFontTextMetrics().GetTextMetric(probe).TrueType) lf.lfFaceName = u"Arial";
  return lf;
}

// The angle is absolute: the record ignores the font's present orientation, so turning to 30 and
// then to 45 ends at 45 degrees (450), not 75.
void RotateFont(TFont* Font, Single Angle) {
  const TLogFont lf = RotatedLogFont(Font, Angle);
  Font->SetName(lf.lfFaceName);
  Font->SetHeight(lf.lfHeight);
  Font->SetOrientation(lf.lfEscapement);
  kv::vcl::TFontStyles styles;
  if (lf.lfWeight >= 700) styles.Include(TFontStyle::fsBold);
  if (lf.lfItalic) styles.Include(TFontStyle::fsItalic);
  if (lf.lfUnderline) styles.Include(TFontStyle::fsUnderline);
  if (lf.lfStrikeOut) styles.Include(TFontStyle::fsStrikeOut);
  Font->SetStyle(styles);
  Font->SetCharset(lf.lfCharSet);
  Font->SetPitch(lf.lfPitchAndFamily == 2   ? kv::vcl::TFontPitch::fpVariable
                 : lf.lfPitchAndFamily == 1 ? kv::vcl::TFontPitch::fpFixed
                                            : kv::vcl::TFontPitch::fpDefault);
}

}  // namespace kv::gfx::vcl
