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

namespace {

int Count() {
  peers::TCountingRandom random(12345);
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
  const std::optional<peers::TPeerArgs> args = peers::ParseArgs(argc, argv);
  if (!args) return 2;
  if (args->Count) return Count();
  kv::SetRandSeed(12345);
  auto ga = rastrigin::MakeAlgorithm();
  peers::TimeEvolution(*ga, *args, rastrigin::kGenerations, [&ga] { return ga->GetMinFitness(); });
  return 0;
}
