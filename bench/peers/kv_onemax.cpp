// OneMax with this library, run once: prints the wall time of the evolution (initialisation
// included) in milliseconds and the best fitness, on one line.
//   kv_onemax [--threads N] [--serial]
// --serial runs Evolve on the calling thread; otherwise ParallelEvolve runs on the pool, on at
// most N threads when --threads is given.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "bench/OneMax.h"
#include "platform/rtl/Parallel.h"
#include "platform/rtl/Random.h"

int main(int argc, char** argv) {
  int threads = 0;
  bool serial = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--serial") == 0) {
      serial = true;
    } else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
      threads = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: %s [--threads N] [--serial]\n", argv[0]);
      return 2;
    }
  }
  std::optional<kv::TParallelLimit> limit;
  if (threads > 0) limit.emplace(threads);
  kv::SetRandSeed(12345);
  auto ga = onemax::MakeAlgorithm();
  const auto t0 = std::chrono::steady_clock::now();
  if (serial)
    ga->Evolve(onemax::kGenerations);
  else
    ga->ParallelEvolve(onemax::kGenerations);
  const auto t1 = std::chrono::steady_clock::now();
  std::printf("%.3f %g\n", std::chrono::duration<double, std::milli>(t1 - t0).count(), ga->GetMaxFitness());
  return 0;
}
