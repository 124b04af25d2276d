// Symbolic regression with this library, run once: prints the wall time of the evolution
// (initialisation included) in milliseconds and the best fitness, on one line.
//   kv_gp [--threads N] [--serial] [--count [--parallel]]
// --serial runs Evolve on the calling thread; otherwise ParallelEvolve runs on the pool, on at
// most N threads when --threads is given. --count runs Evolve once more, serially, and prints
// "<evaluations> <nodes evaluated>" instead (nodes evaluated: the program's size times the
// cases, summed over every evaluation), to compare the work with a peer's; --count --parallel
// counts the ParallelEvolve run (which draws other random numbers, so evolves other programs;
// on at most N threads with --threads, the same programs on any number).
#include <atomic>
#include <cstdio>
#include <optional>

#include "bench/SymbolicRegression.h"
#include "bench/peers/PeerProgram.h"
#include "platform/rtl/Random.h"

namespace {

int Count(bool Parallel, int Threads) {
  std::optional<kv::TParallelLimit> limit;
  if (Threads > 0) limit.emplace(Threads);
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
  const std::optional<peers::TPeerArgs> args = peers::ParseArgs(argc, argv);
  if (!args) return 2;
  if (args->Count) return Count(args->Parallel, args->Threads);
  kv::SetRandSeed(12345);
  const symreg::TCases cases;
  auto gp = symreg::MakeComponent();
  gp->SetOnEvaluateFitness([&cases](kv::TObject*, kv::TKvIndividual* Item, kv::TGAFitness& Fitness) {
    Fitness = cases.Error(static_cast<kv::TKvGPIndividual<kv::TGAFloat>*>(Item));
  });
  peers::TimeEvolution(*gp, *args, symreg::kGenerations, [&gp] { return gp->GetMinFitness(); });
  return 0;
}
