// Genetic programming end to end: the symbolic-regression problem of the GP peer comparison
// (bench/SymbolicRegression.h), one iteration being a whole run of 50 generations from a
// fixed seed, serially and on the thread pool. The counter nodes_per_second is the nodes
// evaluated (program size times cases, summed over the evaluations) per second of the run.
#include <benchmark/benchmark.h>

#include <atomic>

#include "bench/SymbolicRegression.h"
#include "platform/rtl/Parallel.h"
#include "platform/rtl/Random.h"

namespace {

void RunRegression(benchmark::State& State, bool Parallel) {
  const symreg::TCases cases;
  std::atomic<long> nodes{0};
  for (auto _ : State) {
    kv::SetRandSeed(12345);
    auto gp = symreg::MakeComponent();
    gp->SetOnEvaluateFitness([&](kv::TObject*, kv::TKvIndividual* Item, kv::TGAFitness& Fitness) {
      auto* program = static_cast<kv::TKvGPIndividual<kv::TGAFloat>*>(Item);
      nodes.fetch_add(static_cast<long>(program->GetDNA()->Size()) * symreg::kCases, std::memory_order_relaxed);
      Fitness = cases.Error(program);
    });
    if (Parallel)
      gp->ParallelEvolve(symreg::kGenerations);
    else
      gp->Evolve(symreg::kGenerations);
    benchmark::DoNotOptimize(gp->GetMinFitness());
  }
  State.counters["nodes_per_second"] =
      benchmark::Counter(static_cast<double>(nodes.load()), benchmark::Counter::kIsRate);
}

void BM_GPRegressionSerial(benchmark::State& State) { RunRegression(State, false); }
void BM_GPRegressionParallel(benchmark::State& State) { RunRegression(State, true); }

}  // namespace

BENCHMARK(BM_GPRegressionSerial)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GPRegressionParallel)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
