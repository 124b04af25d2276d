// OneMax (bench/OneMax.h): one full run of 100 generations per iteration, initialisation
// included, serially (Evolve) and on the thread pool (ParallelEvolve) with 1 to 8 threads. The
// parallel runs are timed with the pool started (steady state); bench/peers/run.sh times a run
// from a cold start.
//
// BM_OneMaxGeneration splits single generations (population 16, 1,000 and 10,000; threads 0 is
// Evolve on the calling thread) into the span from the first fitness evaluation to the last
// ("region_us", where the pairs are bred and evaluated) and the rest ("serial_us": the passes
// before and after the pairs, starting and joining the threads, and the first pair's breeding).
// "serial_us" at population 16 is the fixed cost of a generation.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <limits>
#include <optional>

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

// The first and the last moment a fitness evaluation ran, per thread: each thread writes its
// own cache line, so that taking the times adds no traffic between the cores.
class TEvaluationSpan {
 public:
  void Reset() {
    for (TSlot& s : FSlots) {
      s.First = std::numeric_limits<double>::infinity();
      s.Last = -std::numeric_limits<double>::infinity();
    }
  }
  void Enter() { TSlot& s = Slot(); s.First = std::min(s.First, Now()); }
  void Leave() { Slot().Last = Now(); }
  // Seconds from the first entry to the last exit of any thread.
  double Length() const {
    double first = std::numeric_limits<double>::infinity(), last = -first;
    for (const TSlot& s : FSlots) {
      first = std::min(first, s.First);
      last = std::max(last, s.Last);
    }
    return last > first ? last - first : 0;
  }
  static double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }

 private:
  struct alignas(64) TSlot {
    double First, Last;
  };
  TSlot& Slot() {
    static std::atomic<int> next{0};
    thread_local const int index = next.fetch_add(1) % kSlots;
    return FSlots[static_cast<size_t>(index)];
  }
  static constexpr int kSlots = 256;
  std::array<TSlot, kSlots> FSlots;
};

void BM_OneMaxGeneration(benchmark::State& state) {
  const auto population = static_cast<kv::Integer>(state.range(0));
  const int threads = static_cast<int>(state.range(1));
  std::optional<kv::TParallelLimit> limit;
  if (threads > 0) {
    limit.emplace(threads);
    kv::TParallel::WarmUp();
  }
  kv::SetRandSeed(12345);
  auto ga = onemax::MakeAlgorithm(population);
  static TEvaluationSpan span;
  span.Reset();
  ga->SetOnEvaluateFitness([](kv::TObject* Sender, kv::TKvIndividual* Item, kv::TGAFitness& Fitness) {
    span.Enter();
    onemax::CountOnes(Sender, Item, Fitness);
    span.Leave();
  });
  ga->Initialize();
  double serial = 0, region = 0;
  for (auto _ : state) {
    span.Reset();
    const double t0 = TEvaluationSpan::Now();
    if (threads > 0)
      ga->ParallelEvolve();
    else
      ga->Evolve();
    const double generation = TEvaluationSpan::Now() - t0;
    const double inside = span.Length();
    state.SetIterationTime(generation);
    serial += generation - inside;
    region += inside;
  }
  state.counters["serial_us"] = benchmark::Counter(serial * 1e6, benchmark::Counter::kAvgIterations);
  state.counters["region_us"] = benchmark::Counter(region * 1e6, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OneMaxGeneration)
    ->ArgNames({"population", "threads"})
    ->ArgsProduct({{16, 1000, 10000}, {0, 1, 2, 8}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
