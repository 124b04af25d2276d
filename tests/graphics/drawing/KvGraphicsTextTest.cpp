#include "graphics/drawing/KvGraphicsText.h"

#include <gtest/gtest.h>

#include "platform/vcl/RecordingCanvas.h"

using namespace kv;
using namespace kv::gfx::vcl;
using kv::vcl::TRecordingCanvas;

// The recording canvas measures every character 8 pixels wide and every line 16 high.

TEST(KvGraphicsText, MultilineHeightCountsLineFeeds) {
  TRecordingCanvas c;
  EXPECT_EQ(GetMultilineTextHeight(&c, u"one\ntwo\nthree"), 48.0f);
  EXPECT_EQ(GetMultilineTextHeight(&c, u"one"), 16.0f);
  EXPECT_EQ(GetMultilineTextHeight(&c, u""), 16.0f);
}

TEST(KvGraphicsText, WrapBreaksBetweenWordsAndAppendsTheLastCharacterUnmeasured) {
  TRecordingCanvas c;
  const struct {
    const char16_t* Line;
    Single MaxWidth;
    const char16_t* Wrapped;
  } cases[] = {
      {u"", 10, u""},
      {u"x", 1, u"x"},
      // "aaa " (32 px) fits, "bb" would not: the final "b" is appended without measuring.
      {u"aaa bbb", 40, u"aaa \r\nbbb"},
      {u"aaa bbb", 100, u"aaa bbb"},
      // A word wider than the line is never split and gets a line of its own.
      {u"a verylongword bc", 40, u"a \r\nverylongword \r\nbc"},
      // A line break in the text starts a new measured line without inserting another.
      {u"aaaa\r\nbb cc", 60, u"aaaa\r\nbb cc"},
      {u"aaaa\r\nbbbbbb cc", 60, u"aaaa\r\nbbbbbb \r\ncc"},
      // Hyphens and tabs are break characters too, kept at the end of their word.
      {u"well-known\tfact", 48, u"well-\r\nknown\t\r\nfact"},
      // A quoted passage, its blank included, stays one word with the blank after it.
      {u"say \"one two\" now", 80, u"say \r\n\"one two\" \r\nnow"},
      // An apostrophe opens a quoted passage too: here it runs to the quote before "a".
      {u"it's 'a b c", 48, u"it's 'a \r\nb c"},
  };
  for (const auto& k : cases)
    EXPECT_EQ(StringToUtf8(WrapCanvasText(&c, k.Line, k.MaxWidth)), StringToUtf8(k.Wrapped))
        << StringToUtf8(k.Line) << " in " << k.MaxWidth;
}

TEST(KvGraphicsText, WrapWithOwnBreakStringAndCharacters) {
  TRecordingCanvas c;
  EXPECT_EQ(WrapCanvasText(&c, u"ab;cd;ef", u"|", TSysCharSet{';'}, 30), u"ab;|cd;|ef");
  // An unterminated quote runs to the end of the text.
  EXPECT_EQ(WrapCanvasText(&c, u"a 'b c d e f", u"|", TSysCharSet{' '}, 20), u"a |'b c d e f");
  // The measure sees each word once, with its break characters.
  std::vector<String> measured;
  KvWrapText(u"ab cd ef", u"|", TSysCharSet{' '}, 1000, [&](const String& w) {
    measured.push_back(w);
    return 0.0f;
  });
  EXPECT_EQ(measured, (std::vector<String>{u"ab ", u"cd ", u"e"}));
}

TEST(KvGraphicsText, RotatedExtentsAndOffsets) {
  kv::vcl::TFixedTextMetrics metrics(10, 20);
  TRecordingCanvas c({0, 0, 100, 100}, &metrics);
  const String text = u"0123456789";  // 100 by 20
  TPoint offset{5, 5};
  EXPECT_EQ(GetRotatedTextExtent(&c, 0, text, offset), (TPoint{100, 20}));
  EXPECT_EQ(offset, (TPoint{0, 0}));
  const struct {
    Integer Angle;
    TPoint Extent, Offset;
  } cases[] = {
      {90, {40, 140}, {20, 110}},
      {-90, {40, 140}, {20, 20}},
      {180, {140, 40}, {120, 20}},
      {45, {111, 111}, {20, 81}},  // A = B = 71
      {135, {111, 111}, {91, 91}},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(GetRotatedTextExtent(&c, k.Angle, text, offset), k.Extent) << k.Angle;
    EXPECT_EQ(offset, k.Offset) << k.Angle;
  }
  TPointF offsetF{1, 1};
  EXPECT_EQ(GetRotatedTextExtent(&c, 0, text, offsetF), (TPointF{100, 20}));
  EXPECT_EQ(offsetF, (TPointF{0, 0}));
  const TPointF e = GetRotatedTextExtent(&c, 30, text, offsetF);
  EXPECT_NEAR(e.X, 86.6025f + 40, 1e-3);
  EXPECT_NEAR(e.Y, 50 + 40, 1e-3);
  EXPECT_NEAR(offsetF.X, 20, 1e-4);
  EXPECT_NEAR(offsetF.Y, 90 - 20 - 10, 1e-3);  // H / 2 unrounded
}
