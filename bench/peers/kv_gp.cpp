// Symbolic regression with this library, run once: prints the wall time of the evolution
// (initialisation included) in milliseconds and the best fitness, on one line.
//   kv_gp [--threads N] [--serial] [--count]
// --serial runs Evolve on the calling thread; otherwise ParallelEvolve runs on the pool, on at
// most N threads when --threads is given. --count runs Evolve once more, serially, and prints
// "<evaluations> <nodes evaluated>" instead (nodes evaluated: the program's size times the
// cases, summed over every evaluation), to compare the work with a peer's; --count --parallel
// counts the ParallelEvolve run (which draws other random numbers, so evolves other programs).
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "bench/SymbolicRegression.h"
#include "platform/rtl/Parallel.h"
#include "platform/rtl/Random.h"

namespace {

int Count(bool Parallel) {
  kv::SetRandSeed(12345);
  const symreg::TCases cases;
  std::atomic<long> evaluations{0};
  std::atomic<long> nodes{0};
  auto gp = symreg::MakeComponent();
  gp->SetOnEvaluateFitness([&](kv::TObject*, kv::TKvIndividual* Item, kv::TGAFitness& Fitness) {
    auto* program = static_cast<kv::TKvGPIndividual<kv::TGAFloat>*>(Item);
    evaluations.fetch_add(1, std::memory_order_relaxed);
    nodes.fetch_add(static_cast<long>(program->GetDNA()->Size()) * symreg::kCases, std::memory_order_relaxed);
    Fitness = cases.Error(program);
  });
  if (Parallel)
    gp->ParallelEvolve(symreg::kGenerations);
  else
    gp->Evolve(symreg::kGenerations);
  std::printf("%ld %ld\n", evaluations.load(), nodes.load());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int threads = 0;
  bool serial = false;
  bool count = false;
  bool parallel = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--count") == 0) {
      count = true;
    } else if (std::strcmp(argv[i], "--parallel") == 0) {
      parallel = true;
    } else if (std::strcmp(argv[i], "--serial") == 0) {
      serial = true;
    } else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
      threads = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: %s [--threads N] [--serial] [--count [--parallel]]\n", argv[0]);
      return 2;
    }
  }
  if (count) return Count(parallel);
  std::optional<kv::TParallelLimit> limit;
  if (threads > 0) limit.emplace(threads);
  kv::SetRandSeed(12345);
  const symreg::TCases cases;
  auto gp = symreg::MakeComponent();
  gp->SetOnEvaluateFitness([&cases](kv::TObject*, kv::TKvIndividual* Item, kv::TGAFitness& Fitness) {
    Fitness = cases.Error(static_cast<kv::TKvGPIndividual<kv::TGAFloat>*>(Item));
  });
  const auto t0 = std::chrono::steady_clock::now();
  if (serial)
    gp->Evolve(symreg::kGenerations);
  else
    gp->ParallelEvolve(symreg::kGenerations);
  const auto t1 = std::chrono::steady_clock::now();
  std::printf("%.3f %g\n", std::chrono::duration<double, std::milli>(t1 - t0).count(), gp->GetMinFitness());
  return 0;
}
