/*
 * Drives a canvas that records drawing calls as text, together with snapshots of its pen, brush
 * and font, and compares the record with the expected one. Text is measured by a metrics object
 * handed to the constructor, so fixed advances give layout positions that can be worked out by
 * hand. Word breaking is also compared with a slow reference on random paragraphs, and its cost is
 * bounded by counting measured characters. The last tests cover the angles of radial points and
 * the way pens and fonts announce and copy their settings.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/vcl/Bitmap.h"
#include "platform/vcl/RecordingCanvas.h"
#include "platform/vcl/TextMetrics.h"

using namespace kv;
using namespace kv::vcl;

namespace {

using TLog = std::vector<std::string>;

TEST(RecordingCanvas, RecordsCallsWithNormalisedBoxes) {
  TRecordingCanvas c;
  c.MoveTo(1, 2);
  c.LineTo(10, 2);
  // The corners come in reversed and are logged in order, as (0,0,10,10).
  c.Rectangle(10, 10, 0, 0);
  c.Ellipse(TRect{0, 0, 4, 6});
  c.RoundRect(0, 0, 8, 8, 3, 2);
  c.Pie(0, 0, 100, 100, 100, 50, 50, 0);
  const TPoint tri[] = {{0, 0}, {5, 0}, {0, 5}};
  c.Polygon(tri);
  c.Polyline(tri);
  c.TextOut(3, 4, u"Hi");
  EXPECT_EQ(c.Log(), (TLog{"MoveTo(1,2)", "LineTo(10,2)", "Rectangle(0,0,10,10)", "Ellipse(0,0,4,6)",
                           "RoundRect(0,0,8,8,3,2)", "Pie(0,0,100,100,100,50,50,0)", "Polygon((0,0),(5,0),(0,5))",
                           "Polyline((0,0),(5,0),(0,5))", "TextOut(3,4,\"Hi\")"}));
  // LineTo and TextOut move the pen: TextOut to the end of the text (2 characters of 8).
  EXPECT_EQ(c.GetPenPos(), (TPoint{19, 4}));
}

TEST(RecordingCanvas, SnapshotsTheToolsOfEachCall) {
  TRecordingCanvas c;
  c.GetPen()->SetColor(clRed);
  c.GetPen()->SetWidth(3);
  c.Rectangle(0, 0, 5, 5);
  // Changes from here on may show only in the second call. The snapshot of the Rectangle must keep
  // the solid red pen of width 3 and the font that is not yet bold.
  c.GetPen()->SetStyle(TPenStyle::psClear);
  c.GetBrush()->SetColor(clBlue);
  c.GetFont()->SetStyle({TFontStyle::fsBold});
  c.GetFont()->SetOrientation(900);
  c.Ellipse(0, 0, 5, 5);
  const std::vector<TCanvasCall>& calls = c.Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].Pen, (TPenSnapshot{clRed, 3, TPenStyle::psSolid}));
  EXPECT_EQ(calls[0].Brush, (TBrushSnapshot{clWhite, TBrushStyle::bsSolid}));
  EXPECT_EQ(calls[1].Pen.Style, TPenStyle::psClear);
  EXPECT_EQ(calls[1].Brush.Color, clBlue);
  EXPECT_TRUE(calls[1].Font.Style.Contains(TFontStyle::fsBold));
  EXPECT_EQ(calls[1].Font.Orientation, 900);
  EXPECT_FALSE(calls[0].Font.Style.Contains(TFontStyle::fsBold));
}

TEST(RecordingCanvas, PathBracketCollectsLinesUntilDrawn) {
  TRecordingCanvas c;
  c.BeginPath();
  c.MoveTo(0, 0);
  c.LineTo(10, 0);
  const TPoint bez[] = {{12, 2}, {12, 8}, {10, 10}};
  c.PolyBezierTo(bez);
  c.CloseFigure();
  c.StrokeAndFillPath();  // still open: nothing is drawn
  c.EndPath();
  c.SetPolyFillMode(TPolyFillMode::pfWinding);
  c.StrokeAndFillPath();
  c.StrokePath();  // the path is gone after drawing
  EXPECT_EQ(c.Log(), (TLog{"BeginPath()", "MoveTo(0,0)", "CloseFigure()", "EndPath()",
                           "StrokeAndFillPath(0,1,2,3,(0,0),(10,0),(12,2),(12,8),(10,10))", "StrokePath()"}));
  // Inside the bracket LineTo and PolyBezierTo add points to the path but no log entries, so entry
  // 4 is the StrokeAndFillPath that follows BeginPath, MoveTo, CloseFigure and EndPath.
  EXPECT_EQ(c.Calls()[4].PolyFillMode, TPolyFillMode::pfWinding);
  EXPECT_EQ(c.GetPenPos(), (TPoint{10, 10}));
}

TEST(RecordingCanvas, TextCallsBitmapsAndGradients) {
  TFixedTextMetrics metrics(5, 10);
  TRecordingCanvas c({0, 0, 100, 100}, &metrics);
  EXPECT_EQ(c.TextExtent(u"abcd"), (TSize{20, 10}));
  TRect r{0, 0, 100, 40};
  // DT_CALCRECT only measures: seven characters of 5 make a width of 35 and one line is 10 high.
  // The size is written back into r and nothing is logged.
  EXPECT_EQ(c.DrawText(u"one two", r, DT_CALCRECT), 10);
  EXPECT_EQ(r, (TRect{0, 0, 35, 10}));
  // The measuring call shrank r, so the full box has to be set again before drawing.
  r = {0, 0, 100, 40};
  // The 37 in the log is the sum of these flags: 1 for DT_CENTER, 4 for DT_VCENTER and 32 for
  // DT_SINGLELINE.
  c.DrawText(u"&Save", r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  c.TextRect({1, 2, 3, 4}, 5, 6, u"x");
  TBitmap bmp(3, 2);
  c.Draw(5, 6, bmp);
  c.StretchDraw({0, 0, 30, 20}, bmp);
  const TTriVertex v[] = {{0, 0, 0xFF00, 0, 0, 0}, {10, 0, 0, 0xFF00, 0, 0}, {0, 10, 0, 0, 0xFF00, 0}};
  const TGradientTriangle t[] = {{0, 1, 2}};
  c.GradientFill(v, t);
  // Three vertices allow the indexes 0 to 2. The call with index 3 throws and must leave no entry,
  // so the log below holds a single GradientFill.
  const TGradientTriangle bad[] = {{0, 1, 3}};
  EXPECT_THROW(c.GradientFill(v, bad), EArgumentOutOfRangeException);
  EXPECT_EQ(c.Log(), (TLog{"DrawText(0,0,100,40,37,\"&Save\")", "TextRect(1,2,3,4,5,6,\"x\")", "Draw(5,6,3,2)",
                           "StretchDraw(0,0,30,20,3,2)",
                           "GradientFill(65280,0,0,0,0,65280,0,0,0,0,65280,0,0,1,2,(0,0),(10,0),(0,10))"}));
  // The layout of that DrawText: "Save" (prefix dropped) centred in both directions.
  const std::vector<TTextLine> lines = c.LayoutText(u"&Save", {0, 0, 100, 40}, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].Text, u"Save");
  // "Save" is 4 * 5 = 20 wide, so X is (100 - 20) / 2 = 40. The line is 10 high, so Y is (40 - 10)
  // / 2 = 15.
  EXPECT_EQ(lines[0].X, 40);
  EXPECT_EQ(lines[0].Y, 15);
}

TEST(RecordingCanvas, TextLayout) {
  TFixedTextMetrics metrics(10, 12);
  TRecordingCanvas c({0, 0, 100, 100}, &metrics);
  // Word breaks at blanks; a word wider than the rectangle keeps a line of its own.
  auto texts = [&](const String& s, const TRect& r, Cardinal f) {
    std::vector<String> out;
    for (const TTextLine& l : c.LayoutText(s, r, f)) out.push_back(l.Text);
    return out;
  };
  // "aa bb" is exactly 50 wide and still fits, since only a line wider than the rectangle breaks.
  // The blank at the break belongs to neither line.
  EXPECT_EQ(texts(u"aa bb cc", {0, 0, 50, 100}, DT_WORDBREAK), (std::vector<String>{u"aa bb", u"cc"}));
  EXPECT_EQ(texts(u"aaaaaaaa b", {0, 0, 30, 100}, DT_WORDBREAK), (std::vector<String>{u"aaaaaaaa", u"b"}));
  EXPECT_EQ(texts(u"a\r\nb\nc", {0, 0, 30, 100}, 0), (std::vector<String>{u"a", u"b", u"c"}));
  // With DT_SINGLELINE the line break characters are dropped and no blank takes their place.
  EXPECT_EQ(texts(u"a\r\nb", {0, 0, 30, 100}, DT_SINGLELINE), (std::vector<String>{u"ab"}));
  // A doubled ampersand stands for one literal ampersand, unless DT_NOPREFIX turns prefix handling
  // off.
  EXPECT_EQ(texts(u"a&&b", {0, 0, 30, 100}, 0), (std::vector<String>{u"a&b"}));
  EXPECT_EQ(texts(u"a&&b", {0, 0, 30, 100}, DT_NOPREFIX), (std::vector<String>{u"a&&b"}));
  const std::vector<TTextLine> right = c.LayoutText(u"ab", {0, 0, 100, 30}, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
  // X is 100 - 2 * 10 = 80, and Y is 30 - 12 = 18.
  EXPECT_EQ(right[0].X, 80);
  EXPECT_EQ(right[0].Y, 18);
  const std::vector<TTextLine> two = c.LayoutText(u"a\nb", {5, 5, 100, 30}, 0);
  // The second line starts one line height below the top: 5 + 12 = 17.
  EXPECT_EQ(two[1].Y, 17);
}

// The word breaks as first written: each candidate line built and measured whole.
std::vector<String> QuadraticBreaks(const TCanvas& C, const String& P, Int64 MaxWidth) {
  std::vector<String> lines;
  String line;
  size_t i = 0;
  // False only until the first word is placed. A first word that is too wide is thus kept on its
  // line instead of pushing out an empty line before it.
  bool any = false;
  while (i < P.size()) {
    // The end of the previous word is i, the next word runs from j to k, and the blanks lie
    // between i and j. The candidate therefore includes the blanks in front of the word.
    size_t j = i;
    while (j < P.size() && P[j] == u' ') ++j;
    size_t k = j;
    while (k < P.size() && P[k] != u' ') ++k;
    const String candidate = line + P.substr(i, k - i);
    if (any && C.TextWidth(candidate) > MaxWidth) {
      lines.push_back(line);
      // At a break the blanks from i to j are dropped and the new line begins with the word
      // itself. Trailing blanks that do not fit have j equal to k, which leaves an empty last
      // line.
      line = P.substr(j, k - j);
    } else {
      line = candidate;
    }
    any = true;
    i = k;
  }
  // The line still being built is added here. An empty paragraph skips the loop and so gives one
  // empty line.
  lines.push_back(line);
  return lines;
}

// Fixed advances that count the characters they are asked to measure.
class TCountingMetrics : public TFixedTextMetrics {
 public:
  using TFixedTextMetrics::TFixedTextMetrics;
  TSize TextExtent(const TFont& Font, StringView Text) const override {
    Measured += static_cast<Int64>(Text.size());
    return TFixedTextMetrics::TextExtent(Font, Text);
  }
  TTextRun Extend(const TFont& Font, TTextRun Run, StringView Piece) const override {
    Measured += static_cast<Int64>(Piece.size());
    return TFixedTextMetrics::Extend(Font, Run, Piece);
  }
  // Total over both measuring methods, so work cannot escape the count by going through the other
  // one. It is mutable because those methods are const.
  mutable Int64 Measured = 0;
};

TEST(RecordingCanvas, WordBreaksMatchMeasuringEveryCandidateWhole) {
  // Words of letters, digits, a surrogate pair, a lone surrogate or a NUL (where the real faces
  // stop measuring), between runs of blanks, on fixed advances and on a real face.
  const String pieces[] = {u"a", u"Wm", u"lorem", u"ipsum1234", u"\U0001F600x", u"\xD800", u"i", u"nul\0l"};
  TFixedTextMetrics fixed(7, 12);
  TFontTextMetrics font;
  // The fixed seed gives the same paragraphs on each run, so a failure can be repeated.
  std::mt19937 random(20240611);
  for (const TTextMetrics* metrics : {static_cast<const TTextMetrics*>(&fixed), static_cast<const TTextMetrics*>(&font)}) {
    TRecordingCanvas c({0, 0, 100, 100}, metrics);
    c.GetFont()->SetHeight(-13);
    for (int n = 0; n < 300; ++n) {
      String p;
      const int words = static_cast<int>(random() % 40);
      for (int w = 0; w < words; ++w) {
        // Three times in four there is one blank, otherwise none to two. With none, two words run
        // together into a longer one.
        p += String(random() % 4 == 0 ? random() % 3 : 1, u' ');
        // k counts down to 0 inclusive, so a word is made of one to three pieces.
        for (int k = static_cast<int>(random() % 3); k >= 0; --k) p += pieces[random() % std::size(pieces)];
      }
      if (random() % 5 == 0) p += u"  ";
      // Widths run from -10 to 249, which takes in zero and negative widths, where no visible word
      // fits.
      const Integer width = static_cast<Integer>(random() % 260) - 10;
      std::vector<String> got;
      for (const TTextLine& l : c.LayoutText(p, {0, 0, width, 1000}, DT_WORDBREAK | DT_NOPREFIX)) got.push_back(l.Text);
      ASSERT_EQ(got, QuadraticBreaks(c, p, width)) << StringToUtf8(p) << " in " << width;
    }
  }
}

TEST(RecordingCanvas, WordBreaksMeasureEachCharacterAFewTimes) {
  // One long paragraph: on one line, or one word to a line.
  TCountingMetrics metrics(8, 16);
  TRecordingCanvas c({0, 0, 100, 100}, &metrics);
  String p = u"word";
  for (int i = 1; i < 20000; ++i) p += u" word";
  // INT32_MAX keeps the whole text on one line. A width of 8 holds one character, so each
  // four-letter word, 32 wide, takes its own line.
  for (const Integer width : {INT32_MAX, 8}) {
    metrics.Measured = 0;
    const std::vector<TTextLine> lines = c.LayoutText(p, {0, 0, width, 100}, DT_WORDBREAK);
    EXPECT_EQ(lines.size(), width == 8 ? 20000u : 1u);
    // The text has 4 + 19999 * 5 = 99999 characters, so the limit is 399996. Measuring every
    // candidate line whole would come to about a billion on the single long line.
    EXPECT_LE(metrics.Measured, 4 * static_cast<Int64>(p.size()));
  }
}

TEST(RecordingCanvas, RadialPointsToAngles) {
  const TRect square{0, 0, 100, 100};
  EXPECT_DOUBLE_EQ(RadialAngle(square, 100, 50), 0);
  EXPECT_DOUBLE_EQ(RadialAngle(square, 50, 0), 90);  // up on the screen is counter-clockwise
  EXPECT_DOUBLE_EQ(RadialAngle(square, 0, 50), 180);
  EXPECT_DOUBLE_EQ(RadialAngle(square, 50, 100), 270);
  EXPECT_DOUBLE_EQ(RadialAngle(square, 1000, 50), 0);  // only the ray counts
  // On an ellipse the box is scaled to a square first: its corner lies at 45 degrees.
  EXPECT_NEAR(RadialAngle(TRect{0, 0, 200, 100}, 200, 0), 45, 1e-9);
  EXPECT_NEAR(RadialAngle(TRect{0, 0, 200, 100}, 0, 100), 225, 1e-9);
}

TEST(RecordingCanvas, ToolsAnnounceChangesAndAssign) {
  TPen pen;
  int changes = 0;
  pen.SetOnChange([&](TObject*) { ++changes; });
  pen.SetColor(clRed);
  pen.SetColor(clRed);
  pen.SetWidth(2);
  // Setting red a second time changes nothing and is not announced. The first colour and the width
  // make two.
  EXPECT_EQ(changes, 2);
  TRecordingCanvas c;
  c.SetPen(&pen);
  EXPECT_EQ(c.GetPen()->GetColor(), clRed);
  EXPECT_EQ(c.GetPen()->GetWidth(), 2);
  // The canvas takes over the settings but keeps a pen object of its own.
  EXPECT_NE(c.GetPen(), &pen);
  TBrush brush;
  EXPECT_THROW(c.GetPen()->Assign(&brush), EConvertError);
  TFont font;
  font.SetSize(12);
  // Sizes are in points and heights in pixels, negative when set from a size. At 96 pixels to the
  // inch, 12 * 96 / 72 = 16, and back from 11 pixels 11 * 72 / 96 = 8.25 becomes 8.
  EXPECT_EQ(font.GetHeight(), -16);
  EXPECT_EQ(font.GetSize(), 12);
  font.SetHeight(-11);
  EXPECT_EQ(font.GetSize(), 8);
  c.SetFont(&font);
  EXPECT_EQ(c.GetFont()->GetHeight(), -11);
}

}  // namespace
