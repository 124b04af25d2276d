// Path texts and the points they mean as SVG path data, shared by the tests of both builds of
// the path model: smooth curves after every kind of command (they mirror only a curve of their
// own family right before them, else start at the current point), signs in every place a number
// may carry one, and a command letter or a repeat that runs out of text (it adds nothing).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/rtl/Types.h"

namespace kv::gfx::testkit {

// One stored point: its kind as a letter (M move, L line, C one of a curve's three points,
// Z close) and where it lies.
struct TReadPoint {
  char Kind;
  double X, Y;
};

struct TReadingRow {
  const char16_t* Text;
  std::vector<TReadPoint> Points;
};

// The cubic of a quadratic from P0 through K to E is (P0, P0 + 2/3 (K - P0), E + 2/3 (K - E), E);
// a quarter of a circle of radius 10 puts its control points 5.5228475 along the tangents.
inline const std::vector<TReadingRow>& SvgReadingRows() {
  constexpr double k = 5.5228475, t = 2.0 / 3;
  static const std::vector<TReadingRow> Rows = {
      // S after a line, H, V, Q, T, A and a close: the first control point is the current point.
      {u"M0 0L10 0L20 0S30 10 40 0",
       {{'M', 0, 0}, {'L', 10, 0}, {'L', 20, 0}, {'C', 20, 0}, {'C', 30, 10}, {'C', 40, 0}}},
      {u"M0 0L5 5H10s10 5 20 -5", {{'M', 0, 0}, {'L', 5, 5}, {'L', 10, 5}, {'C', 10, 5}, {'C', 20, 10}, {'C', 30, 0}}},
      {u"M0 0L5 5V10S20 10 30 0", {{'M', 0, 0}, {'L', 5, 5}, {'L', 5, 10}, {'C', 5, 10}, {'C', 20, 10}, {'C', 30, 0}}},
      {u"M0 0Q10 10 20 0S30 10 40 0",
       {{'M', 0, 0}, {'C', 10 * t, 10 * t}, {'C', 20 - 10 * t, 10 * t}, {'C', 20, 0},
        {'C', 20, 0}, {'C', 30, 10}, {'C', 40, 0}}},
      {u"M0 0Q10 10 20 0T40 0S50 10 60 0",
       {{'M', 0, 0}, {'C', 10 * t, 10 * t}, {'C', 20 - 10 * t, 10 * t}, {'C', 20, 0},
        {'C', 20 + 10 * t, -10 * t}, {'C', 40 - 10 * t, -10 * t}, {'C', 40, 0},
        {'C', 40, 0}, {'C', 50, 10}, {'C', 60, 0}}},
      {u"M0 0A10 10 0 0 1 20 0S30 10 40 0",
       {{'M', 0, 0}, {'C', 0, -k}, {'C', 10 - k, -10}, {'C', 10, -10}, {'C', 10 + k, -10}, {'C', 20, -k},
        {'C', 20, 0}, {'C', 20, 0}, {'C', 30, 10}, {'C', 40, 0}}},
      {u"M0 0L10 0L10 10ZS20 10 20 0",
       {{'M', 0, 0}, {'L', 10, 0}, {'L', 10, 10}, {'Z', 0, 0}, {'C', 0, 0}, {'C', 20, 10}, {'C', 20, 0}}},
      // After a C or S curve, S and s mirror its second control point (as before).
      {u"M0 0C0 10 10 10 10 0S20 -10 20 0s10 10 10 0",
       {{'M', 0, 0}, {'C', 0, 10}, {'C', 10, 10}, {'C', 10, 0}, {'C', 10, -10}, {'C', 20, -10}, {'C', 20, 0},
        {'C', 20, 10}, {'C', 30, 10}, {'C', 30, 0}}},
      // T and t after a close: the control point is the current point, the figure's start.
      {u"M0 0Q5 10 10 0ZT20 0",
       {{'M', 0, 0}, {'C', 5 * t, 10 * t}, {'C', 10 - 5 * t, 10 * t}, {'C', 10, 0}, {'Z', 0, 0},
        {'C', 0, 0}, {'C', 20 - 20 * t, 0}, {'C', 20, 0}}},
      {u"M5 5Q10 15 15 5zt20 0",
       {{'M', 5, 5}, {'C', 5 + 5 * t, 5 + 10 * t}, {'C', 15 - 5 * t, 5 + 10 * t}, {'C', 15, 5}, {'Z', 5, 5},
        {'C', 5, 5}, {'C', 25 - 20 * t, 5}, {'C', 25, 5}}},
      // "+" leads a number (and repeats its command) as "-" does, also in an exponent.
      {u"M+1 +1+2+2L+5 5+9 9", {{'M', 1, 1}, {'L', 2, 2}, {'L', 5, 5}, {'L', 9, 9}}},
      {u"M1e+1 1E+1L9e+1 1e1", {{'M', 10, 10}, {'L', 90, 10}}},
      {u"M0 0H+5+7V+6h+1v+1", {{'M', 0, 0}, {'L', 5, 0}, {'L', 7, 0}, {'L', 7, 6}, {'L', 8, 6}, {'L', 8, 7}}},
      {u"M0 0C+1+2+3+4+5+6S+7+8+9+10",
       {{'M', 0, 0}, {'C', 1, 2}, {'C', 3, 4}, {'C', 5, 6}, {'C', 7, 8}, {'C', 7, 8}, {'C', 9, 10}}},
      {u"M0 0Q+10+10+20+0T+40+0",
       {{'M', 0, 0}, {'C', 10 * t, 10 * t}, {'C', 20 - 10 * t, 10 * t}, {'C', 20, 0},
        {'C', 20 + 10 * t, -10 * t}, {'C', 40 - 10 * t, -10 * t}, {'C', 40, 0}}},
      {u"M0 0A+10+10+0 0 1+20+0",
       {{'M', 0, 0}, {'C', 0, -k}, {'C', 10 - k, -10}, {'C', 10, -10}, {'C', 10 + k, -10}, {'C', 20, -k},
        {'C', 20, 0}}},
      {u"M+.5+.5", {{'M', 0.5, 0.5}, {'Z', 0.5, 0.5}}},
      // A repeat that runs out of text adds nothing for it.
      {u"M0 0C1 1 2 2 3 3 4 4", {{'M', 0, 0}, {'C', 1, 1}, {'C', 2, 2}, {'C', 3, 3}}},
      {u"M0 0S1 1 2 2 3 3", {{'M', 0, 0}, {'C', 0, 0}, {'C', 1, 1}, {'C', 2, 2}}},
      {u"M0 0Q1 1 2 2 3 3", {{'M', 0, 0}, {'C', t, t}, {'C', 2 - t, 2 - t}, {'C', 2, 2}}},
      // A close takes no numbers: they end the reading and add no second close.
      {u"M0 0L5 5Z 1 1L9 9", {{'M', 0, 0}, {'L', 5, 5}, {'Z', 0, 0}}},
      // A form feed separates numbers as a blank does.
      {u"M0\f0L5\f5", {{'M', 0, 0}, {'L', 5, 5}}},
  };
  return Rows;
}

template <class TPath>
void ExpectPoints(const String& Text, const std::vector<TReadPoint>& Expected) {
  SCOPED_TRACE("text \"" + StringToUtf8(Text) + "\"");
  TPath P;
  P.SetPathString(Text);
  std::string Kinds, Want;
  for (const auto& Q : P.Points()) Kinds += "MLCZ"[static_cast<int>(Q.Kind)];
  for (const TReadPoint& Q : Expected) Want += Q.Kind;
  ASSERT_EQ(Kinds, Want);
  for (std::size_t i = 0; i < Expected.size(); ++i) {
    EXPECT_NEAR(P.Points()[i].Point.X, Expected[i].X, 1e-4) << i;
    EXPECT_NEAR(P.Points()[i].Point.Y, Expected[i].Y, 1e-4) << i;
  }
}

// Every row, then a command letter with no number after it at the end of a text: it adds
// nothing (a line to (0, 0) or a second figure would be invented), and the length is the
// line's alone.
template <class TPath>
void ExpectSvgReadings() {
  for (const TReadingRow& Row : SvgReadingRows()) ExpectPoints<TPath>(Row.Text, Row.Points);
  for (const char16_t Letter : String(u"MmLlHhVvCcSsQqTtAa")) {
    const String Text = String(u"M5 5L10 10") + Letter;
    ExpectPoints<TPath>(Text, {{'M', 5, 5}, {'L', 10, 10}});
    TPath P;
    P.SetPathString(Text);
    EXPECT_NEAR(P.GetLength(), std::sqrt(50.0), 1e-5) << StringToUtf8(Text);
  }
}

}  // namespace kv::gfx::testkit
