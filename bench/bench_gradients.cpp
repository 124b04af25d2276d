// Gradients and bevels asked for far more than reaches the canvas, drawn on a 300 x 200 bitmap
// of the integer canvas: the work follows the visible part, so each stays near the time of
// the same drawing at the bitmap's own size (shown first, as the reference).
//   - LineGradient across the bitmap, then across 10^7 pixels and the whole Integer range;
//   - EllipseGradient round (0.3, 0.6) of the bitmap and of a 10^7 square;
//   - RectGradient over the bitmap and over the whole Integer range;
//   - Frame3DExt 100 wide on the bitmap and INT_MAX wide round the whole Integer range.
#include <benchmark/benchmark.h>

#include <climits>

#include "graphics/vcl/KvVclGraphics.h"
#include "platform/vcl/Bitmap.h"

using namespace kv;
using namespace kv::gfx::vcl;

namespace {

constexpr TColor kColors[] = {0x0000FF, 0x00FF00, 0xFF0000};
constexpr TRect kAll{INT_MIN, INT_MIN, INT_MAX, INT_MAX};

template <class Draw>
void Run(benchmark::State& State, Draw&& D) {
  kv::vcl::TBitmap bitmap(300, 200);
  for (auto _ : State) D(bitmap.GetCanvas());
}

void LineGradientBands(benchmark::State& State) {
  const TRect rects[] = {{0, 0, 300, 200}, {0, 0, 10000000, 200}, kAll};
  Run(State, [&](TCanvas* c) {
    LineGradient(c, rects[State.range(0)], kColors, 2, 1, TGradientOrientation::diHorizontal, 1);
  });
}
BENCHMARK(LineGradientBands)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void EllipseGradientRound(benchmark::State& State) {
  const TRect rects[] = {{0, 0, 300, 200}, {-5000000, -5000000, 5000000, 5000000}};
  Run(State, [&](TCanvas* c) { EllipseGradient(c, rects[State.range(0)], 0.3f, 0.6f, kColors, 2, 1, 1); });
}
BENCHMARK(EllipseGradientRound)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void RectGradientRings(benchmark::State& State) {
  const TRect rects[] = {{0, 0, 300, 200}, kAll};
  Run(State, [&](TCanvas* c) { RectGradient(c, rects[State.range(0)], kColors, 2, 1, 1); });
}
BENCHMARK(RectGradientRings)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BevelRings(benchmark::State& State) {
  const TRect rects[] = {{0, 0, 300, 200}, kAll};
  const Integer widths[] = {100, INT_MAX};
  Run(State, [&](TCanvas* c) {
    TRect r = rects[State.range(0)];
    Frame3DExt(c, r, 0x00FF00, 0xFF0000, widths[State.range(0)], false, 0, 0);
  });
}
BENCHMARK(BevelRings)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
