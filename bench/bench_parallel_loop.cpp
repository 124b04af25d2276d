// The cost of the pool's parallel loop itself, which bounds how fast a short parallel generation
// can be. BM_ForBlocks runs TParallel::ForBlocks over the blocks of a OneMax generation at
// population 1,000 (500 pairs in blocks of 8: 63 blocks, the generation's own affinity record
// kept), each block either empty or busy for a fixed time (spinning on the clock, 3.7 µs: one
// block's breeding and evaluation on one thread). "ideal_us" is the busy time divided among the
// threads; the rest of the measured time is the loop's: starting the threads, handing out the
// blocks, waiting for the last one.
#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/rtl/Parallel.h"

namespace {

void SpinFor(double Microseconds) {
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() < Microseconds) {
  }
}

void BM_ForBlocks(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  const double busy = static_cast<double>(state.range(1)) / 10;
  kv::TParallelLimit limit(threads);
  kv::TParallel::WarmUp();
  kv::TParallelAffinity affinity;
  constexpr kv::Integer kPairs = 500, kPairsPerBlock = 8;
  for (auto _ : state)
    kv::TParallel::ForBlocks(0, kPairs - 1, kPairsPerBlock, 1, &affinity, [busy](kv::Integer, kv::Integer, kv::Integer) {
      if (busy > 0) SpinFor(busy);
    });
  const double blocks = (kPairs + kPairsPerBlock - 1) / kPairsPerBlock;
  state.counters["ideal_us"] = blocks * busy / threads;
}
BENCHMARK(BM_ForBlocks)
    ->ArgNames({"threads", "busy_tenths_us"})
    ->Args({8, 0})
    ->Args({8, 37})
    ->Args({1, 37})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
