// OneMax (bench/OneMax.h): one full run of 100 generations per iteration, initialisation
// included, serially (Evolve) and on the thread pool (ParallelEvolve) with 1 to 8 threads. The
// parallel runs are timed with the pool started (steady state); bench/peers/run.sh times a run
// from a cold start.
#include <benchmark/benchmark.h>

#include "bench/OneMax.h"
#include "platform/rtl/Parallel.h"
#include "platform/rtl/Random.h"

namespace {

void BM_OneMaxSerial(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    kv::SetRandSeed(12345);
    auto ga = onemax::MakeAlgorithm();
    state.ResumeTiming();
    ga->Evolve(onemax::kGenerations);
    benchmark::DoNotOptimize(ga->GetMaxFitness());
  }
}
BENCHMARK(BM_OneMaxSerial)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OneMaxParallel(benchmark::State& state) {
  kv::TParallelLimit limit(static_cast<int>(state.range(0)));
  // The pool's threads run before the first timed iteration.
  kv::TParallel::WarmUp();
  for (auto _ : state) {
    state.PauseTiming();
    kv::SetRandSeed(12345);
    auto ga = onemax::MakeAlgorithm();
    state.ResumeTiming();
    ga->ParallelEvolve(onemax::kGenerations);
    benchmark::DoNotOptimize(ga->GetMaxFitness());
  }
}
BENCHMARK(BM_OneMaxParallel)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
