#include <gtest/gtest.h>

#include <limits>

#include "graphics/model/KvGraphicsPathData.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "tests/graphics/PathTextReadings.h"
#include "tests/graphics/PathTextRoundTrip.h"

using namespace kv;
using namespace kv::gfx::vcl;

namespace {

using K = TKvPathPointKind;

std::vector<TKvPathPoint> Parse(const char16_t* Text) {
  TKvPathData P;
  P.SetPathString(Text);
  return P.Points();
}

TEST(KvGraphicsPathStrings, TokenTableAndQuirks) {
  struct Case {
    const char16_t* Text;
    std::vector<std::pair<K, TPointF>> Expected;
  };
  const Case Cases[] = {
      {u"M10,20", {{K::ppMoveTo, {10, 20}}, {K::ppClose, {10, 20}}}},
      {u"M 10 20 30 40", {{K::ppMoveTo, {10, 20}}, {K::ppLineTo, {30, 40}}}},
      {u"M10-5 L1,1", {{K::ppMoveTo, {10, -5}}, {K::ppLineTo, {1, 1}}}},
      {u"M.5.5 L1.2.3", {{K::ppMoveTo, {0.5f, 0.5f}}, {K::ppLineTo, {1.2f, 0.3f}}}},
      {u"M1e1,2 L0,0", {{K::ppMoveTo, {10, 2}}, {K::ppLineTo, {0, 0}}}},
      {u"M1e+1,2", {{K::ppMoveTo, {10, 2}}, {K::ppClose, {10, 2}}}},
      {u"10,10 L 20,20", {}},
      {u"M0,0\th 5\n6 7", {{K::ppMoveTo, {0, 0}}, {K::ppLineTo, {5, 0}}, {K::ppLineTo, {11, 0}}, {K::ppLineTo, {18, 0}}}},
      {u"M0,0 h 5 6 70", {{K::ppMoveTo, {0, 0}}, {K::ppLineTo, {5, 0}}, {K::ppLineTo, {11, 0}}, {K::ppLineTo, {81, 0}}}},
      {u"M0,0 V 7", {{K::ppMoveTo, {0, 0}}, {K::ppLineTo, {0, 7}}}},
      {u"m1,1 2,2 Zl3,3", {{K::ppMoveTo, {1, 1}}, {K::ppLineTo, {3, 3}}, {K::ppClose, {1, 1}}, {K::ppLineTo, {4, 4}}}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(String(C.Text).size());
    const auto Pts = Parse(C.Text);
    ASSERT_EQ(Pts.size(), C.Expected.size());
    for (std::size_t i = 0; i < Pts.size(); ++i) {
      EXPECT_EQ(Pts[i].Kind, C.Expected[i].first) << i;
      EXPECT_FLOAT_EQ(Pts[i].Point.X, C.Expected[i].second.X) << i;
      EXPECT_FLOAT_EQ(Pts[i].Point.Y, C.Expected[i].second.Y) << i;
    }
  }
}

// Compact text as editors and minifiers write it: a number ends where the next one begins
// (a second point, a "-", a point after an exponent), and numbers repeated after a move are
// lines (relative ones after "m"). The points are those the text means as SVG path data.
TEST(KvGraphicsPathStrings, CompactNumbersReadAsSvgMeansThem) {
  struct Case {
    const char16_t* Text;
    std::vector<std::pair<K, TPointF>> Expected;
  };
  const Case Cases[] = {
      {u"M.1.2.3.4", {{K::ppMoveTo, {0.1f, 0.2f}}, {K::ppLineTo, {0.3f, 0.4f}}}},
      {u"m1,1 .5.5", {{K::ppMoveTo, {1, 1}}, {K::ppLineTo, {1.5f, 1.5f}}}},
      {u"M0,0 1e1.5", {{K::ppMoveTo, {0, 0}}, {K::ppLineTo, {10, 0.5f}}}},
      {u"M0,0 L1e2.5", {{K::ppMoveTo, {0, 0}}, {K::ppLineTo, {100, 0.5f}}}},
      {u"M0,0 L1e-3.5", {{K::ppMoveTo, {0, 0}}, {K::ppLineTo, {0.001f, 0.5f}}}},
      {u"M1E2.5L-.5-.5", {{K::ppMoveTo, {100, 0.5f}}, {K::ppLineTo, {-0.5f, -0.5f}}}},
      // A text that ends on a move still gets the close the path model gives a lone move.
      {u"M1e2.5", {{K::ppMoveTo, {100, 0.5f}}, {K::ppClose, {100, 0.5f}}}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(StringToUtf8(C.Text));
    const auto Pts = Parse(C.Text);
    EXPECT_EQ(Pts.size(), C.Expected.size());
    if (Pts.size() != C.Expected.size()) continue;
    for (std::size_t i = 0; i < Pts.size(); ++i) {
      EXPECT_EQ(Pts[i].Kind, C.Expected[i].first) << i;
      EXPECT_FLOAT_EQ(Pts[i].Point.X, C.Expected[i].second.X) << i;
      EXPECT_FLOAT_EQ(Pts[i].Point.Y, C.Expected[i].second.Y) << i;
    }
  }
}

TEST(KvGraphicsPathStrings, TextReadsAsSvgPathData) { gfx::testkit::ExpectSvgReadings<TKvPathData>(); }

TEST(KvGraphicsPathStrings, QuadraticsBecomeCubics) {
  auto Q = Parse(u"M0 0 Q 10 0 10 10");
  ASSERT_EQ(Q.size(), 4u);
  EXPECT_EQ(Q[1].Point.X, 6.6666665f);
  EXPECT_EQ(Q[1].Point.Y, 0.0f);
  EXPECT_EQ(Q[2].Point.X, 10.0f);
  EXPECT_EQ(Q[2].Point.Y, 3.3333333f);
  // T reflects the last quadratic control point (5, 5) about (10, 0): (15, -5).
  auto T = Parse(u"M0,0 Q5,5 10,0 T 20,0");
  ASSERT_EQ(T.size(), 7u);
  EXPECT_FLOAT_EQ(T[4].Point.X, 10 + (15 - 10) * 2.0f / 3);
  EXPECT_FLOAT_EQ(T[4].Point.Y, -5 * 2.0f / 3);
}

TEST(KvGraphicsPathStrings, ArcFlagsWrittenTogether) {
  // Large-arc 0 and sweep 1 from "01": a half ellipse of two quarter pieces.
  auto A = Parse(u"M0,0 a25 25 -30 01 50 -25");
  ASSERT_EQ(A.size(), 7u);
  EXPECT_NEAR(A.back().Point.X, 50, 1e-3);
  EXPECT_NEAR(A.back().Point.Y, -25, 1e-3);
}

TEST(KvGraphicsPathStrings, WriterTexts) {
  TKvPathData P;
  P.SetPathString(u"M0,0 L10,0 L10,10 Z");
  EXPECT_EQ(P.GetCount(), 4);
  EXPECT_EQ(P.GetPathString(), u"M0,0 L10,0 L10,10 Z ");
  P.Clear();
  P.MoveTo({0.1f, 1.5f});
  P.CurveTo({1, 2}, {3, 4}, {5, 6});
  EXPECT_EQ(P.GetPathString(), u"M0.100000001,1.5 C1,2 3,4 5,6 ");
  EXPECT_EQ(TKvPathData().GetPathString(), u"");
}

TEST(KvGraphicsPathStrings, BlanksAfterTheLastCommandRunNothing) {
  const struct {
    const char16_t* Text;
    Integer Count;
  } Cases[] = {
      {u"M0,0 L10,0 L10,10 Z", 4},    {u"M0,0 L10,0 L10,10 Z ", 4}, {u"M0,0 L10,0 L10,10 Z \t\r\n ", 4},
      {u"M10,20 Z ", 2},              {u"M1,1 Z Z ", 3},             {u"M0,0 h 5 ", 2},
      {u"M0,0 C1,2 3,4 5,6 ", 4},
  };
  for (const auto& C : Cases) {
    TKvPathData P;
    P.SetPathString(C.Text);
    EXPECT_EQ(P.GetCount(), C.Count) << String(C.Text).size();
  }
  // Written and read again any number of times, the path stays as it was.
  TKvPathData P;
  P.SetPathString(u"M0,0 L10,0 L10,10 Z");
  const String Written = P.GetPathString();
  for (int Round = 0; Round < 3; ++Round) P.SetPathString(P.GetPathString());
  EXPECT_EQ(P.GetCount(), 4);
  EXPECT_EQ(P.GetPathString(), Written);
}

TEST(KvGraphicsPathStrings, SeededRandomTextsSurviveTheRoundTrip) {
  gfx::testkit::TPathTextGenerator Texts(20261217);
  for (int i = 0; i < 400; ++i) gfx::testkit::ExpectPathTextRoundTrip<TKvPathData>(Texts.Next());
}

TEST(KvGraphicsPathStrings, NumbersBeyondTheSingleRangeAreRefused) {
  // Out-of-range numbers, non-finite words and sums beyond the range refuse the whole text
  // (also the commands after them), leaving the path and its change count as they were.
  const char16_t* Refused[] = {
      u"M0,0 L1e39,5 L1,1",  u"M0,0 L5,-1e39",        u"M0,0 h 3.5e38",     u"M0,0 L1e400,0 L2,2",
      u"M0,0 V -1e999",      u"M0,0 L INF,5 L1,1",     u"M0,0 L 1,-INF",     u"M0,0 L NAN,NAN",
      u"M0 0 L nan 1",       u"M0,0 L Infinity,0",     u"M0,0 a1e39 1 0 0 1 5 5",
      u"M3e38,0 l3e38,0",    u"M0,0 Q1,1 3e38,0 t3e38,0", u"M3e38,0 c0,0 0,0 3e38,0 L1,1",
      u"M0,0 L+1e39,5",      u"M0,0 L1,+INF",          u"M0,0 H1e+39",
  };
  for (const char16_t* Text : Refused) {
    SCOPED_TRACE(StringToUtf8(Text));
    TKvPathData P;
    P.MoveTo({7, 8});
    int Changes = 0;
    P.SetOnChanged([&](TObject*) { ++Changes; });
    EXPECT_THROW(P.SetPathString(Text), EConvertError);
    ASSERT_EQ(P.GetCount(), 1);
    EXPECT_EQ(P.GetPoint(0).Point.X, 7);
    EXPECT_EQ(Changes, 0);
  }
  // The message names the number and where it stands.
  try {
    TKvPathData().SetPathString(u"M0,0 L1e39,5");
    ADD_FAILURE();
  } catch (const EConvertError& E) {
    EXPECT_NE(E.Message().find(u"'1e39' at position 7"), String::npos) << StringToUtf8(E.Message());
  }
  // Malformed numbers stay lenient; the largest single and the tiniest numbers are read,
  // with either sign written.
  EXPECT_EQ(Parse(u"M0,0 L1e,5 L1,1").size(), 2u);
  const auto Max = Parse(u"M3.4028234663852886e38,-3.40282346638529e38 L1e-50,0 L+3.4028234663852886e+38,+1e-50");
  ASSERT_EQ(Max.size(), 3u);
  EXPECT_EQ(Max[0].Point.X, std::numeric_limits<Single>::max());
  EXPECT_EQ(Max[0].Point.Y, -std::numeric_limits<Single>::max());
  EXPECT_EQ(Max[1].Point.X, 0);
  EXPECT_EQ(Max[2].Point.X, std::numeric_limits<Single>::max());
  EXPECT_EQ(Max[2].Point.Y, 0);
}

TEST(KvGraphicsPathStrings, WhatIsWrittenReadsBack) {
  // The extreme singles under patterns exact and coarse; "0.000E-0" rounds the largest single
  // past the range ("3.403E38"), so the writer gives it in full.
  constexpr Single Max = std::numeric_limits<Single>::max();
  constexpr Single Min = std::numeric_limits<Single>::denorm_min();
  for (const char16_t* Pattern : {TKvPathData::DefaultFormatStr, u"0", u"0.000E-0", u"0.0E-0"}) {
    SCOPED_TRACE(StringToUtf8(Pattern));
    TKvPathData P;
    P.SetFormatStr(Pattern);
    P.MoveTo({Max, -Max});
    P.CurveTo({Min, -Min}, {1.5f, Max}, {-Max, 0});
    const String Text = P.GetPathString();
    TKvPathData Back;
    ASSERT_NO_THROW(Back.SetPathString(Text)) << StringToUtf8(Text);
    ASSERT_EQ(Back.GetCount(), 4);
    const bool Coarse = String(Pattern) == u"0.0E-0";  // "3.4E38": in range, read as written
    EXPECT_EQ(Back.GetPoint(0).Point.X, Coarse ? 3.4e38f : Max);
    EXPECT_EQ(Back.GetPoint(3).Point.X, Coarse ? -3.4e38f : -Max);
  }
  // A point that is not finite has no text: the writer refuses it rather than write "INF".
  for (const Single Bad : {std::numeric_limits<Single>::infinity(), std::numeric_limits<Single>::quiet_NaN()}) {
    TKvPathData P;
    P.MoveTo({0, 0});
    P.LineTo({1, Bad});
    EXPECT_THROW(P.GetPathString(), EConvertError);
    EXPECT_THROW(P.SplitDataByLength(5, u"\n"), EConvertError);
  }
}

TEST(KvGraphicsPathStrings, SplitDataByLength) {
  TKvPathData P;
  P.MoveTo({0, 0});
  P.LineTo({100, 100});
  P.LineTo({5, 5});
  EXPECT_EQ(P.SplitDataByLength(10, u"|"), u"M0,0 L100,100 |L5,5 ");
}

TEST(KvGraphicsPathStrings, FormatStrAndRefusedPatterns) {
  TKvPathData P;
  P.MoveTo({1, 2});
  EXPECT_FALSE(P.IsFormatStrStored());
  P.SetFormatStr(u"0.00");
  EXPECT_TRUE(P.IsFormatStrStored());
  EXPECT_EQ(P.GetPathString(), u"M1.00,2.00 ");
  for (const char16_t* Bad : {u"#,##0.00", u"0.0;(0.0)", u"'x'0"}) {
    EXPECT_THROW(P.SetFormatStr(Bad), EConvertError) << String(Bad).size();
    EXPECT_EQ(P.GetFormatStr(), u"0.00");
  }
  // What the writer produces reads back as the same path, also an exponent with its sign.
  TKvPathData R;
  R.SetPathString(P.GetPathString());
  EXPECT_EQ(R.GetPathString(), u"M1,2 Z ");
  P.SetFormatStr(u"0.00E+00");
  EXPECT_EQ(P.GetPathString(), u"M1.00E+00,2.00E+00 ");
  R.SetPathString(P.GetPathString());
  EXPECT_EQ(R.GetPathString(), u"M1,2 Z ");
}

}  // namespace
