#include <gtest/gtest.h>

#include "graphics/model/KvGraphicsPathData.h"
#include "platform/rtl/Exceptions.h"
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
      {u"M1e+1,2", {}},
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
  for (const char16_t* Bad : {u"#,##0.00", u"0.00E+00", u"0.0;(0.0)", u"'x'0"}) {
    EXPECT_THROW(P.SetFormatStr(Bad), EConvertError) << String(Bad).size();
    EXPECT_EQ(P.GetFormatStr(), u"0.00");
  }
  // What the writer produces reads back as the same path.
  TKvPathData R;
  R.SetPathString(P.GetPathString());
  EXPECT_EQ(R.GetPathString(), u"M1,2 Z ");
}

}  // namespace
