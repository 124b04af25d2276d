// The command line and the timed run shared by this library's peer-comparison programs:
//   <program> [--threads N] [--serial] [--two-loops] [--population N] [--count [--parallel]]
// --serial runs Evolve on the calling thread; otherwise ParallelEvolve runs on the pool, on at
// most N threads when --threads is given, evaluating each pair's children as soon as they are
// bred (EvaluateWhileBreeding: the programs' handlers read nothing but the individual), or with
// --two-loops once every pair is bred, as the components do by default. --population sets the population size where a
// program lets it be set (0, the default, keeps the problem's). --count asks the program for its work figures instead
// of a timed run (of the parallel run with --parallel, where a program counts that one too). A
// timed run prints "<milliseconds> <best fitness> <pool start milliseconds>" on one line.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "evolution/core/KvGeneticBase.h"
#include "platform/rtl/Parallel.h"
#include "platform/rtl/Random.h"

namespace peers {

struct TPeerArgs {
  bool Count = false;
  bool Parallel = false;
  bool Serial = false;
  bool TwoLoops = false;
  int Threads = 0;
  int Population = 0;
};

// The program's options; none (after printing the usage line) for an argument it does not
// know.
inline std::optional<TPeerArgs> ParseArgs(int argc, char** argv) {
  TPeerArgs args;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--count") == 0) {
      args.Count = true;
    } else if (std::strcmp(argv[i], "--parallel") == 0) {
      args.Parallel = true;
    } else if (std::strcmp(argv[i], "--serial") == 0) {
      args.Serial = true;
    } else if (std::strcmp(argv[i], "--two-loops") == 0) {
      args.TwoLoops = true;
    } else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
      args.Threads = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--population") == 0 && i + 1 < argc) {
      args.Population = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: %s [--threads N] [--serial] [--two-loops] [--population N] [--count [--parallel]]\n", argv[0]);
      return std::nullopt;
    }
  }
  return args;
}

// The default generator's draws, counted (a bulk draw of N bits counts N draws), for a
// program's --count run.
// Thread-safety: one thread at a time.
class TCountingRandom final : public kv::TRandomSource {
 public:
  explicit TCountingRandom(kv::UInt64 Seed) : FInner(Seed) {}
  double NextReal() override { ++FDraws; return FInner.NextReal(); }
  kv::Integer NextInt(kv::Integer Range) override { ++FDraws; return FInner.NextInt(Range); }
  kv::UInt64 NextSeed() override { ++FDraws; return FInner.NextSeed(); }
  void DrawBelow(double P, kv::UInt64* MaskWords, kv::Integer Bits) override {
    FDraws += Bits;
    FInner.DrawBelow(P, MaskWords, Bits);
  }
  long Draws() const { return FDraws; }

 private:
  kv::TRandomGenerator FInner;
  long FDraws = 0;
};

// The work figures of one serial run: Make() builds the component (with its fitness handler)
// under a counting generator seeded with 12345, Generations of Evolve run, and the program
// prints "<fitness evaluations> <random draws>".
template <class TMake>
int CountEvolution(TMake Make, int Generations) {
  TCountingRandom random(12345);
  kv::TRandomScope scope(random);
  long evaluations = 0;
  auto component = Make();
  const auto fitness = component->GetOnEvaluateFitness();
  component->SetOnEvaluateFitness([&](kv::TObject* Sender, kv::TKvIndividual* Item, kv::TGAFitness& Fitness) {
    ++evaluations;
    fitness(Sender, Item, Fitness);
  });
  component->Evolve(Generations);
  std::printf("%ld %ld\n", evaluations, random.Draws());
  return 0;
}

// Times Generations of Component's evolution as Args asks and prints the wall time in
// milliseconds, Best(), the best fitness afterwards, and the milliseconds the thread pool took
// to start. A parallel run starts and warms the pool before the clock starts: a program that
// evolves in parallel starts its pool once, and the start would otherwise weigh on a run of a
// few milliseconds as much as the run itself.
template <class TComponent, class TBest>
void TimeEvolution(TComponent& Component, const TPeerArgs& Args, int Generations, TBest Best) {
  std::optional<kv::TParallelLimit> limit;
  if (Args.Threads > 0) limit.emplace(Args.Threads);
  Component.SetEvaluateWhileBreeding(!Args.TwoLoops);
  const auto start = std::chrono::steady_clock::now();
  if (!Args.Serial) kv::TParallel::WarmUp();
  const auto t0 = std::chrono::steady_clock::now();
  if (Args.Serial)
    Component.Evolve(Generations);
  else
    Component.ParallelEvolve(Generations);
  const auto t1 = std::chrono::steady_clock::now();
  std::printf("%.3f %g %.3f\n", std::chrono::duration<double, std::milli>(t1 - t0).count(), Best(),
              std::chrono::duration<double, std::milli>(t0 - start).count());
}

}  // namespace peers
