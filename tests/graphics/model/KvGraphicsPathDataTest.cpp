/*
 * Checks how TKvPathData builds, copies, measures and streams its points, and when it notifies its
 * owner. Bytes and ReadFrom carry data between a memory stream and a byte vector, so a test can
 * write a good path, alter single bytes and read the result back. TCountedPath counts
 * notifications, which shows that grouped edits notify once and that refused input notifies not at
 * all.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "graphics/model/KvGraphicsPathData.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Streams.h"

using namespace kv;
using namespace kv::gfx::vcl;

namespace {

using K = TKvPathPointKind;

// The callback captures this object's address, so use it where it was constructed: a callback
// copied elsewhere would still count here.
struct TCountedPath {
  TKvPathData Path;
  int Changes = 0;
  TCountedPath() {
    Path.SetOnChanged([this](TObject*) { ++Changes; });
  }
};

void ExpectPoint(const TKvPathData& P, Integer I, K Kind, Single X, Single Y) {
  SCOPED_TRACE(I);
  // GetPoint raises beyond the last point, so stop first. The assertion leaves only this helper;
  // the calling test goes on.
  ASSERT_LT(I, P.GetCount());
  EXPECT_EQ(P.GetPoint(I).Kind, Kind);
  EXPECT_FLOAT_EQ(P.GetPoint(I).Point.X, X);
  EXPECT_FLOAT_EQ(P.GetPoint(I).Point.Y, Y);
}

std::vector<std::uint8_t> Bytes(TMemoryStream& S) {
  std::vector<std::uint8_t> B(static_cast<std::size_t>(S.GetSize()));
  // Writing leaves the position at the end, so rewind before reading.
  S.SetPosition(0);
  if (!B.empty()) S.ReadBuffer(B.data(), static_cast<int64_t>(B.size()));
  return B;
}

void ReadFrom(TKvPathData& P, const std::vector<std::uint8_t>& B) {
  TMemoryStream S;
  if (!B.empty()) S.WriteBuffer(B.data(), static_cast<int64_t>(B.size()));
  S.SetPosition(0);
  P.ReadPath(&S);
}

TEST(KvGraphicsPathData, LastPointLinesAndClosePoint) {
  TKvPathData P;
  EXPECT_EQ(P.LastPoint(), (TPointF{0, 0}));
  // With no points the pen is at (0, 0), and no move is inserted: index 0 is already the line.
  P.HLineTo(5);
  P.VLineTo(5);
  ExpectPoint(P, 0, K::ppLineTo, 5, 0);
  ExpectPoint(P, 1, K::ppLineTo, 5, 5);
  P.Clear();
  P.MoveTo({1, 1});
  P.LineTo({2, 2});
  P.ClosePath();
  // A close stores the figure's start as its own point, so LastPoint returns there too.
  ExpectPoint(P, 2, K::ppClose, 1, 1);
  EXPECT_EQ(P.LastPoint(), (TPointF{1, 1}));
  EXPECT_THROW(P.GetPoint(3), EListError);
  EXPECT_THROW(P.GetPoint(-1), EListError);
}

TEST(KvGraphicsPathData, BatchingFiresOnceAndUnpairedEndUpdateIsHarmless) {
  TCountedPath C;
  C.Path.BeginUpdate();
  C.Path.BeginUpdate();
  for (int i = 0; i < 5; ++i) C.Path.LineTo({Single(i), 0});
  C.Path.EndUpdate();
  EXPECT_EQ(C.Changes, 0);
  C.Path.EndUpdate();
  EXPECT_EQ(C.Changes, 1);
  // Were the nesting count to drop to -1 here, the next BeginUpdate would only reach 0 and the
  // following LineTo would notify at once.
  C.Path.EndUpdate();  // unpaired
  C.Path.BeginUpdate();
  C.Path.LineTo({9, 9});
  EXPECT_EQ(C.Changes, 1);
  C.Path.EndUpdate();
  EXPECT_EQ(C.Changes, 2);
}

TEST(KvGraphicsPathData, IntegerAndFloatPolygons) {
  TKvPathData I, F;
  I.AddPolygon(TCanvasPoints{{0, 0}, {10, 0}, {10, 10}, {0, 0}});
  F.AddPolygon(TKvPoints{{0, 0}, {10, 0}, {10, 10}, {0, 0}});
  // The integer overload keeps the repeated end point as a line and then closes: one move, three
  // lines, one close. The float overload turns that end point into the close, giving 4. Differing
  // ends leave the figure open.
  ASSERT_EQ(I.GetCount(), 5);
  ExpectPoint(I, 3, K::ppLineTo, 0, 0);
  EXPECT_EQ(I.GetPoint(4).Kind, K::ppClose);
  ASSERT_EQ(F.GetCount(), 4);
  ExpectPoint(F, 2, K::ppLineTo, 10, 10);
  EXPECT_EQ(F.GetPoint(3).Kind, K::ppClose);
  TKvPathData Open;
  Open.AddPolygon(TKvPoints{{0, 0}, {1, 0}, {2, 2}});
  EXPECT_EQ(Open.GetCount(), 3);
  EXPECT_EQ(Open.GetPoint(2).Kind, K::ppLineTo);
}

TEST(KvGraphicsPathData, SmoothCurveReflection) {
  TKvPathData P;
  P.MoveTo({1, 1});
  P.SmoothCurveTo({5, 5}, {6, 6});
  ExpectPoint(P, 1, K::ppCurveTo, 1, 1);  // after a single move: the move point
  TKvPathData Q;
  Q.MoveTo({0, 0});
  Q.LineTo({10, 0});
  Q.SmoothCurveTo({5, 5}, {6, 6});
  ExpectPoint(Q, 2, K::ppCurveTo, 10, 0);  // two points: LastPoint
  // The first curve holds indexes 2 to 4, so index 5 is this curve's first control point.
  Q.SmoothCurveTo({1, 1}, {2, 2});
  ExpectPoint(Q, 5, K::ppCurveTo, 7, 7);  // 2 * (6, 6) - (5, 5)
}

TEST(KvGraphicsPathData, AssignAppendCloneAndStartPoint) {
  TKvPathData A;
  A.MoveTo({3, 4});
  A.LineTo({5, 6});
  A.SetFillMode(TKvFillMode::fmNonZero);
  A.SetFormatStr(u"0.00");
  const double Len = A.GetLength();
  TCountedPath B;
  B.Path.Append(&A);  // empty receiver: assigns
  EXPECT_EQ(B.Path.GetFillMode(), TKvFillMode::fmNonZero);
  EXPECT_EQ(B.Path.GetFormatStr(), u"0.00");
  EXPECT_EQ(B.Changes, 1);
  EXPECT_DOUBLE_EQ(B.Path.GetLength(), Len);
  // The start point of the current figure comes from the copied points.
  B.Path.ClosePath();
  ExpectPoint(B.Path, 2, K::ppClose, 3, 4);
  // The ClosePath above notified as well.
  B.Changes = 0;
  B.Path.Append(&A);
  EXPECT_EQ(B.Path.GetCount(), 5);
  EXPECT_EQ(B.Changes, 1);
  std::unique_ptr<TKvPathData> C = B.Path.Clone();
  EXPECT_EQ(C->GetPathString(), B.Path.GetPathString());
  EXPECT_THROW(A.Assign(nullptr), EConvertError);
}

TEST(KvGraphicsPathData, StreamRoundTripOf31Bytes) {
  TKvPathData P;
  P.MoveTo({1.5f, -2});
  P.LineTo({3, 4});
  P.ClosePath();
  TMemoryStream S;
  P.WritePath(&S);
  const std::vector<std::uint8_t> B = Bytes(S);
  // A 4-byte count, low byte first, then 9 bytes for each of 3 points: kind, X, Y. Point 1
  // therefore starts at 4 + 9 = 13.
  ASSERT_EQ(B.size(), 31u);
  EXPECT_EQ(B[0], 3);
  EXPECT_EQ(B[4], 0);   // kind of the move
  EXPECT_EQ(B[13], 1);  // kind of the line
  Single X = 0;
  std::memcpy(&X, &B[5], 4);
  EXPECT_EQ(X, 1.5f);
  TKvPathData Q;
  ReadFrom(Q, B);
  EXPECT_EQ(Q.GetPathString(), P.GetPathString());
  Q.ClosePath();  // start derived from the last move read
  ExpectPoint(Q, 3, K::ppClose, 1.5f, -2);
}

TEST(KvGraphicsPathData, RefusedStreamsLeavePathUnchanged) {
  TKvPathData Src;
  Src.MoveTo({0, 0});
  Src.CurveTo({1, 1}, {2, 2}, {3, 3});
  TMemoryStream S;
  Src.WritePath(&S);
  const std::vector<std::uint8_t> Good = Bytes(S);

  std::vector<std::vector<std::uint8_t>> Bad;
  Bad.push_back({Good.begin(), Good.end() - 1});  // one byte short
  auto Kind = Good;
  Kind[4 + 9] = 4;  // a kind beyond 3
  Bad.push_back(Kind);
  auto Curves = Good;
  Curves[4 + 27] = 1;  // the curve's end turned into a line: two curve points only
  Bad.push_back(Curves);
  auto Huge = Good;
  Huge[3] = 0x7f;  // count far beyond the bytes present
  Bad.push_back(Huge);
  auto Negative = Good;
  Negative[3] = 0xff;
  Bad.push_back(Negative);
  Bad.push_back({1, 0});  // no whole count
  for (const std::uint32_t Bits : {0x7f800000u, 0xff800000u, 0x7fc00000u}) {  // +-infinity, NaN
    auto NonFinite = Good;
    // Offset 18 is the second point's Y: 4 for the count, 9 for the first point, 5 for kind and X.
    for (int i = 0; i < 4; ++i) NonFinite[4 + 9 + 5 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(Bits >> (8 * i));
    Bad.push_back(NonFinite);
  }

  for (std::size_t i = 0; i < Bad.size(); ++i) {
    SCOPED_TRACE(i);
    TCountedPath T;
    T.Path.MoveTo({7, 7});
    T.Changes = 0;
    // The whole stream must be checked before the old point is replaced.
    EXPECT_THROW(ReadFrom(T.Path, Bad[i]), EStreamError);
    EXPECT_EQ(T.Path.GetCount(), 1);
    EXPECT_EQ(T.Changes, 0);
  }
}

TEST(KvGraphicsPathData, NonFinitePointsAreNotWritten) {
  TKvPathData P;
  P.MoveTo({0, 0});
  P.LineTo({std::numeric_limits<Single>::infinity(), 1});
  TMemoryStream S;
  EXPECT_THROW(P.WritePath(&S), EWriteError);
  // The finite first point is not written either, so the check precedes all output.
  EXPECT_EQ(S.GetSize(), 0);
}

TEST(KvGraphicsPathData, FilerStreamsFillModeAndPathOnly) {
  TKvPathData Src;
  Src.MoveTo({1, 2});
  Src.LineTo({3, 4});
  TMemoryStream S;
  {
    TWriter W(&S);
    W.WriteProperties(&Src);
    // WriteProperties leaves the list open; this mark ends the EndOfList loop below.
    W.WriteListEnd();
  }
  S.SetPosition(0);
  TKvPathData Back;
  std::vector<String> Names;
  {
    TReader R(&S);
    while (!R.EndOfList()) {
      const int64_t At = S.GetPosition();
      Names.push_back(R.ReadStr());
      // ReadProperty reads the name itself, so step back after peeking. This works only while the
      // reader takes its bytes straight from the stream's position.
      S.SetPosition(At);
      R.ReadProperty(&Back);
    }
  }
  EXPECT_EQ(Names, (std::vector<String>{u"FillMode", u"Path"}));
  EXPECT_EQ(Back.GetPathString(), u"M1,2 L3,4 ");
}

}  // namespace
