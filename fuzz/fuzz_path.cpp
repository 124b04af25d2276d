// Fuzz target for the path model's two outside inputs: path strings and the binary "Path"
// stream property.
// Input: one mode byte (bit 0 clear: the rest is a path string, one character per byte; set:
// the rest is a "Path" stream value), then the data. Whatever parses is then measured,
// hit-tested, outlined, drawn on a recording canvas, written and read back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/model/KvGraphicsPathData.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "platform/vcl/RecordingCanvas.h"

using namespace kv;
using namespace kv::gfx::vcl;

namespace {

bool SamePoints(const TKvPathData& A, const TKvPathData& B) {
  if (A.GetCount() != B.GetCount()) return false;
  for (Integer i = 0; i < A.GetCount(); ++i) {
    const TKvPathPoint &P = A.GetPoint(i), &Q = B.GetPoint(i);
    if (P.Kind != Q.Kind || std::memcmp(&P.Point.X, &Q.Point.X, 4) != 0 || std::memcmp(&P.Point.Y, &Q.Point.Y, 4) != 0)
      return false;
  }
  return true;
}

// The checks every parsed path goes through.
void Exercise(TKvPathData& P, uint8_t Mode) {
  // The stream round trip is exact.
  TMemoryStream S;
  P.WritePath(&S);
  S.SetPosition(0);
  TKvPathData Back;
  Back.ReadPath(&S);
  if (!SamePoints(P, Back)) __builtin_trap();

  // What is written reads back (a refusal would raise here) and writes again the same.
  const String Text = P.GetPathString();
  (void)P.SplitDataByLength(1 + (Mode >> 2), u"\n");
  TKvPathData Reparsed;
  Reparsed.SetPathString(Text);
  // (a text path never ends in a move; a stream's may, and its text gains the closing Z)
  if ((Mode & 1) == 0 && Reparsed.GetCount() != P.GetCount()) __builtin_trap();

  const TRectF B = P.GetBounds();
  const TPointF Mid{B.Left / 2 + B.Right / 2, B.Top / 2 + B.Bottom / 2};
  (void)P.GetLength();
  (void)P.GetDistances();
  (void)P.PointInPath(Mid);
  (void)P.PointInPathOutline(Mid, 2);
  TKvPathData Outline;
  Outline.AddPathOutline(&P, 3);
  TKvPoints Poly;
  (void)P.FlattenToPolygon(Poly, 0.5f);

  kv::vcl::TRecordingCanvas Canvas;
  try {
    P.FillPath(&Canvas, 1);
  } catch (const EIntOverflow&) {
    // a coordinate beyond the canvas: refused before drawing
    if (Canvas.InPath()) __builtin_trap();
  }

  std::unique_ptr<TKvPathData> Copy = P.Clone();
  Copy->Append(&P);
  Copy->Flatten(0.25f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return 0;
  const uint8_t Mode = Data[0];
  ++Data;
  --Size;
  TKvPathData P;
  if ((Mode & 1) == 0) {
    String Text(Size, u'\0');
    for (size_t i = 0; i < Size; ++i) Text[i] = static_cast<char16_t>(Data[i]);
    try {
      P.SetPathString(Text);  // lenient but for numbers beyond the single range
    } catch (const EConvertError&) {
      if (P.GetCount() != 0) __builtin_trap();  // a refused text leaves the path as it was
      return 0;
    }
  } else {
    P.MoveTo({1, 2});
    P.LineTo({3, 4});
    const std::vector<TKvPathPoint> Before = P.Points();
    TMemoryStream S;
    if (Size > 0) S.WriteBuffer(Data, static_cast<int64_t>(Size));
    S.SetPosition(0);
    try {
      P.ReadPath(&S);
    } catch (const EStreamError&) {
      // A refused stream leaves the path as it was.
      if (P.GetCount() != 2 || P.Points()[1].Point.X != Before[1].Point.X) __builtin_trap();
      return 0;
    }
    // What was read is written back byte for byte.
    TMemoryStream W;
    P.WritePath(&W);
    if (W.GetSize() > static_cast<int64_t>(Size)) __builtin_trap();
    std::vector<uint8_t> Out(static_cast<size_t>(W.GetSize()));
    W.SetPosition(0);
    W.ReadBuffer(Out.data(), static_cast<int64_t>(Out.size()));
    if (std::memcmp(Out.data(), Data, Out.size()) != 0) __builtin_trap();
  }
  Exercise(P, Mode);
  return 0;
}
