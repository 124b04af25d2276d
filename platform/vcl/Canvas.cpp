/*
 * The public drawing calls prepare their arguments (boxes normalised, indices checked, coordinates
 * clamped), pass them to the descendant's Do methods and then fire the change event. While a path
 * bracket is open, the line and curve calls append elements to FPath instead, and FinishPath later
 * hands the whole list to DoPath. The pen position is shared by LineTo, PolyBezierTo and TextOut,
 * each of which leaves it where its output ended. Text is broken into positioned lines by
 * LayoutText, on which DrawText bases the height it returns.
 */
#include "platform/vcl/Canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/vcl/Bitmap.h"

namespace kv::vcl {

namespace {
TRect Normalised(Integer X1, Integer Y1, Integer X2, Integer Y2) {
  return {std::min(X1, X2), std::min(Y1, Y2), std::max(X1, X2), std::max(Y1, Y2)};
}
}  // namespace

// Offsets from the centre are divided by the half axes before atan2, and y is negated because it
// grows downwards. For the box (0, 0, 200, 100) and the point (200, 0) this gives atan2(50 / 50,
// 100 / 100), which is 45 degrees.
double RadialAngle(const TRect& Box, Integer X, Integer Y) {
  const double cx = (double{static_cast<double>(Box.Left)} + Box.Right) / 2;
  const double cy = (static_cast<double>(Box.Top) + Box.Bottom) / 2;
  // The half axes are at least 0.5, so a box without width or height does not divide by zero.
  const double rx = std::max(std::fabs(static_cast<double>(Box.Right) - Box.Left) / 2, 0.5);
  const double ry = std::max(std::fabs(static_cast<double>(Box.Bottom) - Box.Top) / 2, 0.5);
  double a = std::atan2(-(Y - cy) / ry, (X - cx) / rx) * 180.0 / std::numbers::pi;
  if (a < 0) a += 360.0;
  // A tiny negative angle plus 360 can round to exactly 360, which must become 0 to keep the
  // result below 360.
  if (a >= 360.0) a -= 360.0;
  return a;
}

TCanvas::TCanvas()
    : FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>()), FFont(std::make_unique<TFont>()) {}

TCanvas::~TCanvas() = default;

void TCanvas::Changed() {
  if (FOnChange) FOnChange(this);
}

void TCanvas::AddToPath(TPathElement::TKind Kind, std::span<const TPoint> Points) {
  FPath.push_back({Kind, std::vector<TPoint>(Points.begin(), Points.end())});
}

// Nothing is drawn, so the change event does not fire; descendants hear of the move through
// DoNote.
void TCanvas::MoveTo(Integer X, Integer Y) {
  const TPoint p{X, Y};
  if (FPathOpen) AddToPath(TPathElement::TKind::Move, std::span(&p, 1));
  FPenPos = p;
  DoNote(u"MoveTo", std::span(&p, 1));
}

void TCanvas::LineTo(Integer X, Integer Y) {
  const TPoint p{X, Y};
  if (FPathOpen) {
    AddToPath(TPathElement::TKind::Line, std::span(&p, 1));
  } else {
    DoLine(FPenPos, p);
    Changed();
  }
  FPenPos = p;
}

// Inside a bracket the first point becomes a Move and the others Lines. The pen position stays
// where it was, in or out of a bracket.
void TCanvas::Polyline(std::span<const TPoint> Points) {
  if (FPathOpen) {
    if (Points.empty()) return;
    AddToPath(TPathElement::TKind::Move, Points.first(1));
    for (size_t i = 1; i < Points.size(); ++i) AddToPath(TPathElement::TKind::Line, Points.subspan(i, 1));
    return;
  }
  DoPolyline(Points);
  Changed();
}

void TCanvas::Polygon(std::span<const TPoint> Points) {
  if (FPathOpen) {
    if (Points.empty()) return;
    AddToPath(TPathElement::TKind::Move, Points.first(1));
    for (size_t i = 1; i < Points.size(); ++i) AddToPath(TPathElement::TKind::Line, Points.subspan(i, 1));
    AddToPath(TPathElement::TKind::Close, {});
    return;
  }
  DoPolygon(Points);
  Changed();
}

void TCanvas::PolyBezier(std::span<const TPoint> Points) {
  // Accepts 4, 7, 10 and so on points; other counts are ignored without an error or a change
  // event.
  if (Points.size() < 4 || (Points.size() - 1) % 3 != 0) return;
  if (FPathOpen) {
    AddToPath(TPathElement::TKind::Move, Points.first(1));
    for (size_t i = 1; i < Points.size(); i += 3) AddToPath(TPathElement::TKind::Bezier, Points.subspan(i, 3));
    return;
  }
  DoPolyBezier(Points);
  Changed();
}

void TCanvas::PolyBezierTo(std::span<const TPoint> Points) {
  if (Points.empty() || Points.size() % 3 != 0) return;
  if (FPathOpen) {
    // No Move is added: the segments continue from the element before them in the path.
    for (size_t i = 0; i < Points.size(); i += 3) AddToPath(TPathElement::TKind::Bezier, Points.subspan(i, 3));
  } else {
    std::vector<TPoint> all;
    all.reserve(Points.size() + 1);
    // DoPolyBezier expects a start point, so the pen position goes in front: 6 points become 7,
    // which is two segments.
    all.push_back(FPenPos);
    all.insert(all.end(), Points.begin(), Points.end());
    DoPolyBezier(all);
    Changed();
  }
  FPenPos = Points.back();
}

// The box shapes do not look at FPathOpen: even inside a bracket they draw at once and add nothing
// to the path.
void TCanvas::Rectangle(Integer X1, Integer Y1, Integer X2, Integer Y2) {
  DoRectangle(Normalised(X1, Y1, X2, Y2));
  Changed();
}

void TCanvas::Ellipse(Integer X1, Integer Y1, Integer X2, Integer Y2) {
  DoEllipse(Normalised(X1, Y1, X2, Y2));
  Changed();
}

void TCanvas::RoundRect(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3) {
  DoRoundRect(Normalised(X1, Y1, X2, Y2), X3, Y3);
  Changed();
}

void TCanvas::Arc(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4) {
  DoArc(TArcKind::Arc, Normalised(X1, Y1, X2, Y2), {X3, Y3}, {X4, Y4});
  Changed();
}

void TCanvas::Chord(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4) {
  DoArc(TArcKind::Chord, Normalised(X1, Y1, X2, Y2), {X3, Y3}, {X4, Y4});
  Changed();
}

void TCanvas::Pie(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4) {
  DoArc(TArcKind::Pie, Normalised(X1, Y1, X2, Y2), {X3, Y3}, {X4, Y4});
  Changed();
}

void TCanvas::FillRect(const TRect& R) {
  DoFillRect(R);
  Changed();
}

void TCanvas::FrameRect(const TRect& R) {
  DoFrameRect(R);
  Changed();
}

void TCanvas::TextOut(Integer X, Integer Y, const String& Text) {
  DoTextOut(X, Y, Text, nullptr, FBrush->GetStyle() == TBrushStyle::bsSolid);
  Changed();
  // The sum is taken in 64 bits and capped, so text starting near the largest coordinate cannot
  // wrap to a negative position.
  FPenPos = {static_cast<Integer>(std::min<Int64>(Int64{X} + TextWidth(Text), 0x7FFFFFFF)), Y};
}

void TCanvas::TextRect(const TRect& R, Integer X, Integer Y, const String& Text) {
  DoTextOut(X, Y, Text, &R, FBrush->GetStyle() == TBrushStyle::bsSolid);
  Changed();
}

TSize TCanvas::TextExtent(const String& Text) const { return GetTextMetrics().TextExtent(*FFont, Text); }

namespace {
// The prefix rule: "&&" shows "&", a lone "&" is dropped.
String StripPrefixes(const String& s) {
  String out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'&') {
      if (i + 1 < s.size() && s[i + 1] == u'&') {
        out += u'&';
        // Skips the second "&" of a pair, so "&&&&" gives "&&".
        ++i;
      }
      continue;
    }
    out += s[i];
  }
  return out;
}
}  // namespace

// Works in a fixed order: prefixes, tabs, paragraphs, word breaks, then positions. Empty text
// still gives one empty line, so its height is one line height.
std::vector<TTextLine> TCanvas::LayoutText(const String& Text, const TRect& R, Cardinal Flags) const {
  String text = (Flags & DT_NOPREFIX) ? Text : StripPrefixes(Text);
  if (Flags & DT_EXPANDTABS) {
    String t;
    // A tab becomes eight spaces wherever it stands; there are no tab stops.
    for (Char c : text) t += c == u'\t' ? String(8, u' ') : String(1, c);
    text = t;
  }
  std::vector<String> paragraphs;
  if (Flags & DT_SINGLELINE) {
    String t;
    for (Char c : text)
      if (c != u'\r' && c != u'\n') t += c;
    // Line breaks vanish without leaving a blank: "a", CR, LF, "b" becomes "ab".
    paragraphs.push_back(t);
  } else {
    String cur;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == u'\r' || text[i] == u'\n') {
        paragraphs.push_back(cur);
        cur.clear();
        // CR LF counts as one break, while LF CR counts as two.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      } else {
        cur += text[i];
      }
    }
    // Pushed even when empty, so text ending in a break gets an empty last line.
    paragraphs.push_back(cur);
  }
  std::vector<String> lines;
  const Int64 maxWidth = R.Width();
  for (const String& p : paragraphs) {
    if (!(Flags & DT_WORDBREAK) || (Flags & DT_SINGLELINE)) {
      lines.push_back(p);
      continue;
    }
    // Greedy breaks at blanks; a word wider than the rectangle gets a line of its own. The line
    // is p[start, i), measured piece by piece as it grows, so a paragraph takes time in
    // proportion to its length.
    const StringView text(p);
    const TTextMetrics& metrics = GetTextMetrics();
    TTextRun line;
    size_t start = 0, i = 0;
    bool any = false;
    while (i < p.size()) {
      size_t j = i;
      while (j < p.size() && p[j] == u' ') ++j;
      size_t k = j;
      while (k < p.size() && p[k] != u' ') ++k;
      // The piece from i to k holds the blanks before the word as well as the word, so those
      // blanks count towards the width.
      const TTextRun candidate = metrics.Extend(*FFont, line, text.substr(i, k - i));
      // The flag any keeps the first piece on its line however wide it is; without it, an empty
      // line would come before an overlong word.
      if (any && metrics.RunWidth(candidate) > maxWidth) {
        // The line ends before the blanks and the next starts after them. In "ab cd" with room for
        // "ab" only, i is 2 and j is 3: "ab" is pushed and the new line starts at "cd".
        lines.push_back(p.substr(start, i - start));
        start = j;
        line = metrics.Extend(*FFont, {}, text.substr(j, k - j));
      } else {
        line = candidate;
      }
      any = true;
      i = k;
    }
    lines.push_back(p.substr(start));
  }
  const Integer lineHeight = GetTextMetrics().GetTextMetric(*FFont).Height;
  std::vector<TTextLine> out;
  Int64 y = R.Top;
  if (Flags & DT_SINGLELINE) {
    // Bottom alignment wins over centring when both flags are set. With top 10, height 30 and line
    // height 16, centring gives 10 + 14 / 2 = 17.
    if (Flags & DT_BOTTOM) y = Int64{R.Bottom} - lineHeight;
    else if (Flags & DT_VCENTER) y = R.Top + (R.Height() - lineHeight) / 2;
  }
  for (const String& l : lines) {
    const Int64 w = TextWidth(l);
    Int64 x = R.Left;
    // Centring wins over right alignment. A line wider than R gets a negative offset and starts
    // left of it.
    if (Flags & DT_CENTER) x = R.Left + (R.Width() - w) / 2;
    else if (Flags & DT_RIGHT) x = R.Right - w;
    out.push_back({l, static_cast<Integer>(std::clamp<Int64>(x, INT32_MIN, INT32_MAX)),
                   static_cast<Integer>(std::clamp<Int64>(y, INT32_MIN, INT32_MAX))});
    y += lineHeight;
  }
  return out;
}

Integer TCanvas::DrawText(const String& Text, TRect& R, Cardinal Flags) {
  const std::vector<TTextLine> lines = LayoutText(Text, R, Flags);
  const Integer lineHeight = GetTextMetrics().GetTextMetric(*FFont).Height;
  const Int64 height = static_cast<Int64>(lines.size()) * lineHeight;
  // Measuring draws nothing and fires no event. The width comes from the widest line, so R can
  // shrink, or grow when a single word is wider than it.
  if (Flags & DT_CALCRECT) {
    Int64 width = 0;
    for (const TTextLine& l : lines) width = std::max<Int64>(width, TextWidth(l.Text));
    R.Right = static_cast<Integer>(std::min<Int64>(R.Left + width, INT32_MAX));
    R.Bottom = static_cast<Integer>(std::min<Int64>(R.Top + height, INT32_MAX));
    return static_cast<Integer>(std::min<Int64>(height, INT32_MAX));
  }
  DoDrawText(Text, R, Flags);
  Changed();
  return static_cast<Integer>(std::min<Int64>(height, INT32_MAX));
}

void TCanvas::Draw(Integer X, Integer Y, const TBitmap& Bitmap) {
  DoDraw({X, Y, static_cast<Integer>(std::min<Int64>(Int64{X} + Bitmap.GetWidth(), INT32_MAX)),
          static_cast<Integer>(std::min<Int64>(Int64{Y} + Bitmap.GetHeight(), INT32_MAX))},
         Bitmap, false);
  Changed();
}

void TCanvas::StretchDraw(const TRect& R, const TBitmap& Bitmap) {
  DoDraw(R, Bitmap, true);
  Changed();
}

void TCanvas::GradientFill(std::span<const TTriVertex> Vertices, std::span<const TGradientTriangle> Triangles) {
  // All indices are checked before drawing starts, so a bad one throws with the surface untouched.
  for (const TGradientTriangle& t : Triangles)
    if (t.Vertex1 >= Vertices.size() || t.Vertex2 >= Vertices.size() || t.Vertex3 >= Vertices.size())
      throw EArgumentOutOfRangeException(String(rtlconsts::SArgumentOutOfRange));
  DoGradientFill(Vertices, Triangles);
  Changed();
}

// Drops any path not yet drawn. The pen position is not recorded, so a LineTo made first adds a
// Line with no Move before it.
void TCanvas::BeginPath() {
  FPath.clear();
  FPathOpen = true;
  DoNote(u"BeginPath", {});
}

void TCanvas::EndPath() {
  FPathOpen = false;
  DoNote(u"EndPath", {});
}

void TCanvas::CloseFigure() {
  if (FPathOpen) AddToPath(TPathElement::TKind::Close, {});
  DoNote(u"CloseFigure", {});
}

void TCanvas::FinishPath(TPathDraw How) {
  // A path is drawn once, after EndPath; drawing it ends it.
  if (FPathOpen) return;
  DoPath(FPath, How);
  // A second draw call gets an empty path, so stroking and filling the same path takes
  // StrokeAndFillPath, not two calls.
  FPath.clear();
  Changed();
}

void TCanvas::StrokePath() { FinishPath(TPathDraw::Stroke); }
void TCanvas::FillPath() { FinishPath(TPathDraw::Fill); }
void TCanvas::StrokeAndFillPath() { FinishPath(TPathDraw::StrokeAndFill); }

}  // namespace kv::vcl
