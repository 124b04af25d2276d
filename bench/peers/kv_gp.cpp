// Symbolic regression with this library, run once: prints the wall time of the evolution
// (initialisation included) in milliseconds and the best fitness, on one line.
//   kv_gp [--threads N] [--serial] [--count]
// --serial runs Evolve on the calling thread; otherwise ParallelEvolve runs on the pool, on at
// most N threads when --threads is given. --count runs Evolve once more, serially, and prints
// "<evaluations> <nodes evaluated>" instead (nodes evaluated: the program's size times the
// cases, summed over every evaluation), to compare the work with a peer's.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "bench/SymbolicRegression.h"
#include "platform/rtl/Parallel.h"
#include "platform/rtl/Random.h"

namespace {

int Count() {
  kv::SetRandSeed(12345);
  const symreg::TCases cases;
  long evaluations = 0;
  long nodes = 0;
  auto gp = symreg::MakeComponent();
  gp->SetOnEvaluateFitness([&](kv::TObject*, kv::TKvIndividual* Item, kv::TGAFitness& Fitness) {
    auto* program = static_cast<kv::TKvGPIndividual<kv::TGAFloat>*>(Item);
    ++evaluations;
    nodes += static_cast<long>(program->GetDNA()->Size()) * symreg::kCases;
    Fitness = cases.Error(program);
  });
  gp->Evolve(symreg::kGenerations);
  std::printf("%ld %ld\n", evaluations, nodes);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int threads = 0;
  bool serial = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--count") == 0) {
      return Count();
    } else if (std::strcmp(argv[i], "--serial") == 0) {
      serial = true;
    } else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
      threads = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: %s [--threads N] [--serial] [--count]\n", argv[0]);
      return 2;
    }
  }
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
