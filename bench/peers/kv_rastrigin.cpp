// Rastrigin (ten 32-bit float genes) with this library, run once: prints the wall time of the
// evolution (initialisation included) in milliseconds and the best (lowest) fitness, on one line.
//   kv_rastrigin [--threads N] [--serial] [--count]
// --serial runs Evolve on the calling thread; otherwise ParallelEvolve runs on the pool, on at
// most N threads when --threads is given. --count runs Evolve once more under a generator that
// counts its draws and prints "<evaluations> <draws>" instead, to compare the work with a peer's.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "bench/Rastrigin.h"
#include "platform/rtl/Parallel.h"
#include "platform/rtl/Random.h"

namespace {

// The default generator's draws, counted: a bulk draw of N bits counts N draws.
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

int Count() {
  TCountingRandom random(12345);
  kv::TRandomScope scope(random);
  long evaluations = 0;
  auto ga = rastrigin::MakeAlgorithm();
  const rastrigin::TObjective objective(ga->GetGenes());
  ga->SetOnEvaluateFitness([&](kv::TObject* Sender, kv::TKvIndividual* Item, kv::TGAFitness& Fitness) {
    ++evaluations;
    objective(Sender, Item, Fitness);
  });
  ga->Evolve(rastrigin::kGenerations);
  std::printf("%ld %ld\n", evaluations, random.Draws());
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
  auto ga = rastrigin::MakeAlgorithm();
  const auto t0 = std::chrono::steady_clock::now();
  if (serial)
    ga->Evolve(rastrigin::kGenerations);
  else
    ga->ParallelEvolve(rastrigin::kGenerations);
  const auto t1 = std::chrono::steady_clock::now();
  std::printf("%.3f %g\n", std::chrono::duration<double, std::milli>(t1 - t0).count(), ga->GetMinFitness());
  return 0;
}
