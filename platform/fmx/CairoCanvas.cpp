/*
 * Draws lines, shapes, text and bitmaps onto a bitmap's pixels through Cairo. Each drawing call
 * makes its own short-lived context, which carries the canvas's clip and matrix, so no Cairo state
 * passes from one call to the next. Shapes and text then set a brush as the source, fitted to the
 * bounds of what is drawn, and paint through a shared opacity step. Shapes too large for Cairo's
 * coordinates are first cut down in device space. The order matters: the clip goes in before the
 * matrix, and the brush is set while the canvas matrix is still in force.
 */
#include "platform/fmx/CairoCanvas.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/rtl/DeviceClip.h"

namespace kv::fmx {

namespace {

// A Cairo context on the bitmap with the clip and the canvas matrix applied; nil for an empty
// bitmap.
class TContext {
 public:
  // The clip is applied before the matrix because it is already held in device coordinates. Set
  // after the matrix, its rectangle would be transformed a second time.
  TContext(TBitmap& Bitmap, const TCanvas& Canvas) {
    auto* s = static_cast<cairo_surface_t*>(Bitmap.GetSurfaceHandle());
    // Without a surface FCr stays null, so Get returns null and the drawing methods return without
    // painting.
    if (!s) return;
    FCr = cairo_create(s);
    if (const TClipState& clip = Canvas.GetClipState()) {
      cairo_rectangle(FCr, clip->Left, clip->Top, clip->Width(), clip->Height());
      cairo_clip(FCr);
    }
    const TMatrix& m = Canvas.GetMatrix();
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, m.m11, m.m12, m.m21, m.m22, m.m31, m.m32);
    // The inversion is a test for a usable matrix, since setting a singular one would put the
    // Cairo context into an error state. A successful inversion overwrites cm with the inverse,
    // which is why the matrix is filled in again before it is set.
    if (cairo_matrix_invert(&cm) == CAIRO_STATUS_SUCCESS) {
      cairo_matrix_init(&cm, m.m11, m.m12, m.m21, m.m22, m.m31, m.m32);
      cairo_set_matrix(FCr, &cm);
    } else {
      FSingular = true;  // a collapsed matrix draws nothing
    }
  }
  ~TContext() {
    if (FCr) cairo_destroy(FCr);
  }
  TContext(const TContext&) = delete;
  TContext& operator=(const TContext&) = delete;
  // Callers need a single null test for both an empty bitmap and a collapsed matrix. In the second
  // case the context still exists and the destructor releases it.
  cairo_t* Get() const { return FSingular ? nullptr : FCr; }

 private:
  cairo_t* FCr = nullptr;
  bool FSingular = false;
};

// Replaces the context's current path. Coordinates go in untransformed, as Cairo applies the
// matrix set by TContext.
void AddPath(cairo_t* cr, const TPathData& Path) {
  const auto& pts = Path.Points();
  cairo_new_path(cr);
  for (size_t i = 0; i < pts.size(); ++i) {
    const TPointF& p = pts[i].Point;
    switch (pts[i].Kind) {
      case TPathPointKind::MoveTo:
        cairo_move_to(cr, p.X, p.Y);
        break;
      case TPathPointKind::LineTo:
        cairo_line_to(cr, p.X, p.Y);
        break;
      case TPathPointKind::CurveTo:
        // A curve takes three entries in a row: two control points and the end point. With a curve
        // starting at index 1, entries 1, 2 and 3 are read and the loop goes on at 4. A curve cut
        // short by the end of the list is left out.
        if (i + 2 < pts.size()) {
          // With no current point Cairo would start the curve at its first control point; here it
          // starts at the origin.
          if (!cairo_has_current_point(cr)) cairo_move_to(cr, 0, 0);
          cairo_curve_to(cr, p.X, p.Y, pts[i + 1].Point.X, pts[i + 1].Point.Y, pts[i + 2].Point.X, pts[i + 2].Point.Y);
        }
        i += 2;
        break;
      case TPathPointKind::Close:
        cairo_close_path(cr);
        break;
    }
  }
}

// Cairo takes channels from 0 to 1 with the colour not multiplied by alpha, so each byte is
// divided by 255: an alpha of 128 becomes about 0.502.
void SetColor(cairo_t* cr, TAlphaColor c) {
  const auto r = TAlphaColorRec::From(c);
  cairo_set_source_rgba(cr, r.R / 255.0, r.G / 255.0, r.B / 255.0, r.A / 255.0);
}

void AddStop(cairo_pattern_t* p, double offset, TAlphaColor c) {
  const auto r = TAlphaColorRec::From(c);
  cairo_pattern_add_color_stop_rgba(p, offset, r.R / 255.0, r.G / 255.0, r.B / 255.0, r.A / 255.0);
}

// Sets the brush as the source for a shape with the given bounds; false when it paints nothing.
bool SetBrush(cairo_t* cr, const TBrush& Brush, const TRectF& Bounds) {
  // The cases below rely on this test: past it a gradient has at least one stop, and a bitmap
  // brush has a bitmap that can be dereferenced.
  if (Brush.PaintsNothing()) return false;
  switch (Brush.GetKind()) {
    case TBrushKind::Solid:
      SetColor(cr, Brush.GetColor());
      return true;
    case TBrushKind::Gradient: {
      const TGradient& g = *Brush.GetGradient();
      const double L = Bounds.Left, T = Bounds.Top, W = Bounds.Width(), H = Bounds.Height();
      cairo_pattern_t* p;
      if (g.GetStyle() == TGradientStyle::Linear) {
        // Positions are fractions of the bounds. With Left 10 and a width of 100, a start X of 0
        // lands at 10 and a stop X of 1 at 110.
        p = cairo_pattern_create_linear(L + g.GetStartPosition().X * W, T + g.GetStartPosition().Y * H,
                                        L + g.GetStopPosition().X * W, T + g.GetStopPosition().Y * H);
      } else {
        // In the unit square of the bounds: the ellipse edge is offset 0, the centre offset 1.
        const TPointF c = g.GetRadialCenter();
        // The pattern runs from a circle of radius 0.5 around the middle of the unit square to a
        // circle of radius 0 at the chosen centre, so offsets grow inwards.
        p = cairo_pattern_create_radial(0.5, 0.5, 0.5, c.X, c.Y, 0);
        // A pattern matrix maps drawing coordinates to pattern coordinates, hence the inverse
        // scale. With Left 10 and W 200, x = 110 becomes (110 - 10) / 200 = 0.5, the middle. Flat
        // bounds skip this, as the scale would divide by zero.
        if (W != 0 && H != 0) {
          cairo_matrix_t m;
          cairo_matrix_init_scale(&m, 1 / W, 1 / H);
          cairo_matrix_translate(&m, -L, -T);
          cairo_pattern_set_matrix(p, &m);
        }
      }
      for (const TGradientPoint& s : g.GetPoints()) AddStop(p, std::clamp(double{s.Offset}, 0.0, 1.0), s.Color);
      // Padding carries the end colours on past the gradient, so the corners of a rectangle
      // outside the radial ellipse take the colour at offset 0.
      cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
      cairo_set_source(cr, p);
      // This drops only the local reference; the context holds its own for as long as the pattern
      // is its source.
      cairo_pattern_destroy(p);
      return true;
    }
    case TBrushKind::Bitmap: {
      const TBitmap& b = *Brush.GetBitmap();
      cairo_pattern_t* p = cairo_pattern_create_for_surface(static_cast<cairo_surface_t*>(b.GetSurfaceHandle()));
      cairo_matrix_t m;
      // Stretching maps the bounds onto the whole bitmap: for a bitmap 50 wide in bounds 200 wide
      // the scale is 0.25, so the right edge reads column 50. Flat bounds would divide by zero and
      // take the other branch.
      if (Brush.GetWrapMode() == TWrapMode::TileStretch && Bounds.Width() != 0 && Bounds.Height() != 0) {
        cairo_matrix_init_scale(&m, b.GetWidth() / double{Bounds.Width()}, b.GetHeight() / double{Bounds.Height()});
        cairo_matrix_translate(&m, -Bounds.Left, -Bounds.Top);
        cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
      } else {
        cairo_matrix_init_translate(&m, -Bounds.Left, -Bounds.Top);
        // Tile repeats from the top left corner of the bounds. The other modes that get here paint
        // one copy at its own size and leave the rest of the shape transparent.
        cairo_pattern_set_extend(p, Brush.GetWrapMode() == TWrapMode::Tile ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_NONE);
      }
      cairo_pattern_set_matrix(p, &m);
      cairo_set_source(cr, p);
      cairo_pattern_destroy(p);
      return true;
    }
    case TBrushKind::None:
    case TBrushKind::Resource:
      break;
  }
  return false;
}

// Cairo applies the matrix to the pen when it strokes, so the width set here is in drawing units.
void SetStrokeProps(cairo_t* cr, const TStrokeBrush& S) {
  const double w = S.GetThickness();
  cairo_set_line_width(cr, w);
  cairo_set_line_cap(cr, S.GetCap() == TStrokeCap::Round ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
  switch (S.GetJoin()) {
    case TStrokeJoin::Miter:
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
      break;
    case TStrokeJoin::Round:
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      break;
    case TStrokeJoin::Bevel:
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
      break;
  }
  std::vector<double> dashes;
  // Dash lengths arrive as multiples of the thickness, while Cairo wants absolute lengths: an
  // entry of 3 at thickness 2 becomes 6. An empty list turns dashing off.
  for (Single d : S.DashArray()) dashes.push_back(d * w);
  cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), 0);
}

// Runs Draw directly at full opacity, or into a group blended once at Opacity.
template <class F>
void WithOpacity(cairo_t* cr, Single Opacity, F&& Draw) {
  if (Opacity <= 0) return;
  // Full opacity needs no group, which saves a temporary surface. The callers pass values already
  // clamped to 0 to 1.
  if (Opacity >= 1) {
    Draw();
    return;
  }
  cairo_push_group(cr);
  Draw();
  // Popping makes the group the source in place of the brush, so a caller that wants to draw again
  // afterwards has to set its brush once more.
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, Opacity);
}

cairo_fill_rule_t FillRuleOf(const TCanvas& Canvas) {
  return Canvas.GetFillRule() == TFillRule::NonZero ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD;
}

// Reads the context's current path, so the path must be laid first. Neither variant counts the
// stroke's width, so a thicker pen does not shift a gradient along the outline.
TRectF PathBounds(cairo_t* cr, bool Fill) {
  double x1, y1, x2, y2;
  if (Fill) cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
  else cairo_path_extents(cr, &x1, &y1, &x2, &y2);
  return {static_cast<Single>(x1), static_cast<Single>(y1), static_cast<Single>(x2), static_cast<Single>(y2)};
}

void SelectFont(cairo_t* cr, const TFont& Font) {
  const String& fam = Font.GetFamily();
  // An empty family and the name "Default" both select the platform's default family.
  const std::string family = StringToUtf8(fam.empty() || fam == u"Default" ? DefaultFontFamily() : fam);
  cairo_select_font_face(cr, family.c_str(),
                         Font.GetStyle().Contains(TFontStyle::fsItalic) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                         Font.GetStyle().Contains(TFontStyle::fsBold) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  const double size = Font.GetSize();
  // A size that is NaN, infinite, zero or negative falls back to the default size.
  cairo_set_font_size(cr, std::isfinite(size) && size > 0 ? size : DefaultFontSize);
}

// A scratch context for measuring text.
struct TMeasure {
  // Surface has to be declared before Cr, because members are initialised in order and Cr is
  // created from it. No canvas matrix is applied, so measurements come out in drawing units.
  cairo_surface_t* Surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* Cr = cairo_create(Surface);
  ~TMeasure() {
    cairo_destroy(Cr);
    cairo_surface_destroy(Surface);
  }
};

// The advance, unlike the width of the inked area, includes leading and trailing blanks, which the
// alignment and wrapping sums need.
double Advance(cairo_t* cr, const String& Text) {
  if (Text.empty()) return 0;
  const std::string u = StringToUtf8(Text);
  cairo_text_extents_t e;
  cairo_text_extents(cr, u.c_str(), &e);
  return e.x_advance;
}

// The advance of a line that grows at its end, in the font selected in Cr: Cairo places the
// glyphs of a text one after the other, adding each character's advance (up to the first NUL),
// so the line's advance is the running sum of its characters' advances, each measured once.
class TLineAdvance {
 public:
  explicit TLineAdvance(cairo_t* Cr) : FCr(Cr) {}
  struct TRun {
    double Advance = 0;
    // Set at the first NUL. Later pieces then add nothing, which matches the whole-line
    // measurement, where the C string ends there too.
    bool Ended = false;
  };
  // The run is taken by value and the longer one returned, so a caller can measure a candidate
  // line and still keep the old run if the candidate is rejected.
  TRun Extend(TRun Run, StringView Piece) {
    for (size_t i = 0; i < Piece.size() && !Run.Ended; ++i) {
      // A high surrogate followed by a low one is measured as one character of two units; a lone
      // surrogate is measured alone.
      const size_t n = i + 1 < Piece.size() && Piece[i] >= 0xD800 && Piece[i] <= 0xDBFF && Piece[i + 1] >= 0xDC00 &&
                               Piece[i + 1] <= 0xDFFF
                           ? 2
                           : 1;
      if (Piece[i] == 0) Run.Ended = true;
      else Run.Advance += Of(Piece.substr(i, n));
      i += n - 1;
    }
    return Run;
  }

 private:
  double Of(StringView Char) {
    // A surrogate pair is packed with its high unit in the upper 16 bits, so D83D DE00 gives the
    // key D83DDE00. A single unit stays below 10000 hex, so the two kinds cannot collide. Cached
    // advances hold only for the font selected in FCr, which must not change during this object's
    // life.
    const char32_t key = Char.size() == 2 ? (char32_t{Char[0]} << 16) | Char[1] : Char[0];
    const auto found = FCache.find(key);
    if (found != FCache.end()) return found->second;
    const double a = Advance(FCr, String(Char));
    FCache.emplace(key, a);
    return a;
  }
  cairo_t* FCr;
  std::unordered_map<char32_t, double> FCache;
};

// Splits Text into lines: at line breaks, and with WordWrap at spaces where a line would get
// wider than Width. A line is measured as it grows; only a line whose running advance comes
// within rounding of Width is measured whole to decide, so the work follows the text's length.
std::vector<String> LayoutLines(cairo_t* cr, const String& Text, bool WordWrap, double Width) {
  std::vector<String> lines;
  TLineAdvance measure(cr);
  const StringView text(Text);
  size_t start = 0, end = 0;  // the current line is Text[start, end)
  TLineAdvance::TRun run;
  auto wider = [&](const TLineAdvance::TRun& Candidate, size_t To) {
    // A running sum and Cairo's own total can differ in their last digits. For an advance of 60
    // and a width of 100 the slack is 161e-9, so the costly whole-line measurement happens only
    // when the two are practically equal.
    const double slack = 1e-9 * (std::fabs(Candidate.Advance) + std::fabs(Width) + 1);
    if (std::fabs(Candidate.Advance - Width) > slack) return Candidate.Advance > Width;
    return Advance(cr, Text.substr(start, To - start)) > Width;
  };
  size_t i = 0;
  // The loop also runs at i == Text.size() to push the last line, so an empty text gives one empty
  // line. With room for "ab" but not "ab cd", the first word sets end to 2 and i to 3; the second
  // is too wide, so "ab" is pushed and start moves to 3; the end of the text then pushes "cd".
  while (i <= Text.size()) {
    if (i == Text.size() || Text[i] == u'\n' || Text[i] == u'\r') {
      lines.push_back(Text.substr(start, end - start));
      // A carriage return with a line feed after it counts as one break.
      if (i < Text.size() && Text[i] == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n') ++i;
      ++i;
      start = end = i;
      continue;
    }
    // The word is empty when two blanks follow each other. On a line that already has text, the
    // extra blank is then kept as part of the line.
    size_t j = i;
    while (j < Text.size() && Text[j] != u' ' && Text[j] != u'\n' && Text[j] != u'\r') ++j;
    // The candidate is the line, a blank and the word, or the word alone on an empty line; the
    // blank is the one in the text before the word.
    if (end == start) {
      // The first word of a line is not tested against Width, so a word that is too wide stays
      // whole and no empty line is put before it. Moving start also drops blanks at the beginning
      // of a line.
      start = i;
      run = measure.Extend({}, text.substr(i, j - i));
    } else {
      // The piece begins at end, not at i, so the blank before the word is measured with it.
      const TLineAdvance::TRun candidate = measure.Extend(run, text.substr(end, j - end));
      if (WordWrap && wider(candidate, j)) {
        lines.push_back(Text.substr(start, end - start));
        // The new line starts at the word itself; the blank where the line was broken belongs to
        // neither line.
        start = i;
        run = measure.Extend({}, text.substr(i, j - i));
      } else {
        run = candidate;
      }
    }
    end = j;
    i = j;
    if (i < Text.size() && Text[i] == u' ') ++i;
  }
  // The loop adds an empty line after a closing line break, and it is removed here: "a" with one
  // break gives one line, with two breaks two.
  if (!Text.empty() && (Text.back() == u'\n' || Text.back() == u'\r')) lines.pop_back();
  return lines;
}

}  // namespace

TCairoCanvas::TCairoCanvas(TBitmap& Bitmap) : FBitmap(Bitmap) {}

// The text is measured as one line, with no splitting at line breaks. The scratch context makes
// this work for an empty bitmap too.
Single TCairoCanvas::TextWidth(const String& Text) const {
  TMeasure m;
  SelectFont(m.Cr, *GetFont());
  return static_cast<Single>(Advance(m.Cr, Text));
}

// The height of one line in the current font, whatever the text holds. DoFillText steps its lines
// by the same ascent plus descent.
Single TCairoCanvas::TextHeight(const String& /*Text*/) const {
  TMeasure m;
  SelectFont(m.Cr, *GetFont());
  cairo_font_extents_t fe;
  cairo_font_extents(m.Cr, &fe);
  return static_cast<Single>(fe.ascent + fe.descent);
}

void TCairoCanvas::DoClear(TAlphaColor Color) {
  TContext c(FBitmap, *this);
  cairo_t* cr = c.Get();
  if (!cr) return;
  cairo_identity_matrix(cr);
  // The source operator replaces pixels together with their alpha. With Cairo's default operator,
  // clearing to a transparent colour would change nothing. The clip set by TContext still limits
  // the area.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  SetColor(cr, Color);
  cairo_paint(cr);
}

// Going through DoShape gives a line the same brush, dash, opacity and range handling as other
// outlines.
void TCairoCanvas::DoDrawLine(const TPointF& APt1, const TPointF& APt2, Single AOpacity) {
  TPathData p;
  p.MoveTo(APt1);
  p.LineTo(APt2);
  DoShape(u"DrawLine", p, false, AOpacity, {}, nullptr);
}

void TCairoCanvas::DoShape(const char16_t* /*Name*/, const TPathData& Path, bool Fill, Single AOpacity,
                           std::initializer_list<double> /*Args*/, const TPolygon* /*Points*/) {
  TContext c(FBitmap, *this);
  cairo_t* cr = c.Get();
  if (!cr || Path.GetCount() == 0) return;
  const TMatrix& m = GetMatrix();
  // The device mapping below uses no perspective terms, so the range test applies to affine
  // matrices only.
  const bool affine = m.m13 == 0 && m.m23 == 0 && m.m33 == 1;
  // Infinite coordinates are taken as very large ones, so that a zero in the matrix makes no NaN.
  auto device = [&](const TPointF& p) {
    const double x = std::clamp(double{p.X}, -1e300, 1e300), y = std::clamp(double{p.Y}, -1e300, 1e300);
    return deviceclip::TDevicePoint{x * m.m11 + y * m.m21 + m.m31, x * m.m12 + y * m.m22 + m.m32};
  };
  bool beyond = false;
  if (affine)
    for (const TPathPoint& p : Path.Points()) beyond = beyond || deviceclip::Beyond(device(p.Point));
  if (!beyond) {
    AddPath(cr, Path);
    if (Fill) {
      cairo_set_fill_rule(cr, FillRuleOf(*this));
      // The bounds come from the path just added, so AddPath has to run first.
      if (!SetBrush(cr, *GetFill(), PathBounds(cr, false))) return;
    } else {
      SetStrokeProps(cr, *GetStroke());
      // Written as a negated comparison so that a NaN thickness also ends the call here.
      if (!(GetStroke()->GetThickness() > 0)) return;
      if (!SetBrush(cr, *GetStroke(), PathBounds(cr, false))) return;
    }
  } else {
    // A shape reaching beyond Cairo's coordinate range: the brush takes the shape's bounds in
    // drawing coordinates, then the shape goes in cut down to the surface's surroundings, in
    // device coordinates, with the stroke's width scaled to match.
    const double scale = std::sqrt(std::fabs(double{m.m11} * m.m22 - double{m.m12} * m.m21));
    // Starting from the first point is possible because an empty path has already returned.
    // Control points of curves count towards these bounds.
    TRectF bounds{Path.Points()[0].Point.X, Path.Points()[0].Point.Y, Path.Points()[0].Point.X,
                  Path.Points()[0].Point.Y};
    for (const TPathPoint& p : Path.Points()) {
      if (p.Kind == TPathPointKind::Close) continue;
      bounds = {std::min(bounds.Left, p.Point.X), std::min(bounds.Top, p.Point.Y), std::max(bounds.Right, p.Point.X),
                std::max(bounds.Bottom, p.Point.Y)};
    }
    if (Fill) {
      cairo_set_fill_rule(cr, FillRuleOf(*this));
      if (!SetBrush(cr, *GetFill(), bounds)) return;
    } else {
      SetStrokeProps(cr, *GetStroke());
      if (!(GetStroke()->GetThickness() > 0)) return;
      if (!SetBrush(cr, *GetStroke(), bounds)) return;
    }
    deviceclip::TFigureBuilder f;
    const auto& pts = Path.Points();
    for (size_t i = 0; i < pts.size(); ++i) {
      switch (pts[i].Kind) {
        case TPathPointKind::MoveTo: f.MoveTo(device(pts[i].Point)); break;
        case TPathPointKind::LineTo: f.LineTo(device(pts[i].Point)); break;
        case TPathPointKind::CurveTo:
          if (i + 2 < pts.size()) f.CurveTo(device(pts[i].Point), device(pts[i + 1].Point), device(pts[i + 2].Point));
          i += 2;
          break;
        case TPathPointKind::Close: f.Close(); break;
      }
    }
    // Cairo ties a source pattern to the matrix in force when it is set. The brush was set under
    // the canvas matrix, so it keeps its place while the path goes in as device coordinates;
    // resetting the matrix earlier would move gradients and bitmaps.
    cairo_identity_matrix(cr);
    cairo_set_line_width(cr, cairo_get_line_width(cr) * scale);
    cairo_new_path(cr);
    // The figures come back as runs of points, curves included, so lines are enough to rebuild
    // them.
    for (const deviceclip::TFigure& fig : f.Take()) {
      cairo_move_to(cr, fig.Points[0].X, fig.Points[0].Y);
      for (size_t i = 1; i < fig.Points.size(); ++i) cairo_line_to(cr, fig.Points[i].X, fig.Points[i].Y);
      if (fig.Closed) cairo_close_path(cr);
    }
  }
  // Filling and stroking use up the current path, so a copy is kept and laid afresh inside the
  // draw step. The matrix must not change in between, as the copy is in the coordinates of the
  // current one.
  cairo_path_t* path = cairo_copy_path(cr);
  WithOpacity(cr, AOpacity, [&] {
    cairo_new_path(cr);
    cairo_append_path(cr, path);
    if (Fill) cairo_fill(cr);
    else cairo_stroke(cr);
  });
  cairo_path_destroy(path);
}

void TCairoCanvas::DoFillText(const TRectF& ARect, const String& AText, bool WordWrap, Single AOpacity,
                              const TFillTextFlags& /*Flags*/, TTextAlign ATextAlign, TTextAlign AVTextAlign) {
  TContext c(FBitmap, *this);
  cairo_t* cr = c.Get();
  if (!cr || AText.empty()) return;
  SelectFont(cr, *GetFont());
  // The brush is fitted to the text rectangle and not to the glyphs, so a gradient spans ARect
  // even when the text is short.
  if (!SetBrush(cr, *GetFill(), ARect)) return;
  cairo_font_extents_t fe;
  cairo_font_extents(cr, &fe);
  const double lineHeight = fe.ascent + fe.descent;
  const std::vector<String> lines = LayoutLines(cr, AText, WordWrap, ARect.Width());
  const double total = lineHeight * static_cast<double>(lines.size());
  double y = ARect.Top;
  // With a height of 100 and three lines of 20, centring starts 20 down and trailing 40 down. Text
  // taller than the rectangle gets a negative offset and starts above it; no clip to ARect is set
  // here.
  if (AVTextAlign == TTextAlign::Center) y += (ARect.Height() - total) / 2;
  else if (AVTextAlign == TTextAlign::Trailing) y += ARect.Height() - total;
  WithOpacity(cr, AOpacity, [&] {
    double ly = y;
    for (const String& line : lines) {
      const double w = Advance(cr, line);
      double x = ARect.Left;
      if (ATextAlign == TTextAlign::Center) x += (ARect.Width() - w) / 2;
      else if (ATextAlign == TTextAlign::Trailing) x += ARect.Width() - w;
      // Cairo places text by its baseline, hence the ascent added to the top of the line. Each
      // line needs its own move, because showing text advances the current point.
      cairo_move_to(cr, x, ly + fe.ascent);
      const std::string u = StringToUtf8(line);
      cairo_show_text(cr, u.c_str());
      ly += lineHeight;
    }
  });
}

void TCairoCanvas::DoDrawBitmap(const TBitmap& ABitmap, const TRectF& SrcRect, const TRectF& DstRect, Single AOpacity,
                                bool HighSpeed) {
  TContext c(FBitmap, *this);
  cairo_t* cr = c.Get();
  auto* src = static_cast<cairo_surface_t*>(ABitmap.GetSurfaceHandle());
  if (!cr || !src || AOpacity <= 0) return;
  const double sw = SrcRect.Width(), sh = SrcRect.Height(), dw = DstRect.Width(), dh = DstRect.Height();
  // Empty and inverted rectangles end here, before the divisions below.
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  cairo_rectangle(cr, DstRect.Left, DstRect.Top, dw, dh);
  cairo_clip(cr);
  // Only where the bitmap itself lands: a source rectangle larger than the bitmap leaves the
  // rest of the destination untouched.
  const double kx = dw / sw, ky = dh / sh;
  // For a bitmap 100 wide with a source of 0 to 200 and a destination of 0 to 400, kx is 2 and the
  // bitmap covers 0 to 200. This clip intersects the one above.
  cairo_rectangle(cr, DstRect.Left - SrcRect.Left * kx, DstRect.Top - SrcRect.Top * ky, ABitmap.GetWidth() * kx,
                  ABitmap.GetHeight() * ky);
  cairo_clip(cr);
  cairo_pattern_t* p = cairo_pattern_create_for_surface(src);
  cairo_matrix_t m;
  // The matrix maps destination to source, and the step added last acts first: subtract the
  // destination corner, scale, add the source corner. With source left 10, width 50 and
  // destination left 100, width 200, x = 150 gives 50 * 0.25 + 10 = 22.5.
  cairo_matrix_init_translate(&m, SrcRect.Left, SrcRect.Top);
  cairo_matrix_scale(&m, sw / dw, sh / dh);
  cairo_matrix_translate(&m, -DstRect.Left, -DstRect.Top);
  cairo_pattern_set_matrix(p, &m);
  cairo_pattern_set_filter(p, HighSpeed ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  // Padding makes smoothing at the border blend with edge pixels instead of transparency; the
  // clips above keep the padded colour from spreading.
  cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
  cairo_set_source(cr, p);
  cairo_paint_with_alpha(cr, AOpacity);
  cairo_pattern_destroy(p);
}

}  // namespace kv::fmx
