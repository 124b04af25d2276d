// Rastrigin (ten 32-bit float genes) with this library, run once: prints the wall time of the
// evolution (initialisation included) in milliseconds and the best (lowest) fitness, on one line.
//   kv_rastrigin [--threads N] [--serial] [--count]
// --serial runs Evolve on the calling thread; otherwise ParallelEvolve runs on the pool, on at
// most N threads when --threads is given. --count runs Evolve once more under a generator that
// counts its draws and prints "<evaluations> <draws>" instead, to compare the work with a peer's.
#include <cstdio>
#include <optional>

#include "bench/Rastrigin.h"
#include "bench/peers/PeerProgram.h"
#include "platform/rtl/Random.h"

int main(int argc, char** argv) {
  const std::optional<peers::TPeerArgs> args = peers::ParseArgs(argc, argv);
  if (!args) return 2;
  if (args->Count) return peers::CountEvolution(rastrigin::MakeAlgorithm, rastrigin::kGenerations);
  kv::SetRandSeed(12345);
  auto ga = rastrigin::MakeAlgorithm();
  peers::TimeEvolution(*ga, *args, rastrigin::kGenerations, [&ga] { return ga->GetMinFitness(); });
  return 0;
}
