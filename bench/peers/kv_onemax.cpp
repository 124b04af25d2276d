// OneMax with this library, run once: prints the wall time of the evolution (initialisation
// included) in milliseconds and the best fitness, on one line.
//   kv_onemax [--threads N] [--serial] [--population N] [--count [--parallel]]
// --serial runs Evolve on the calling thread; otherwise ParallelEvolve runs on the pool, on at
// most N threads when --threads is given. --count runs Evolve once more under a generator that
// counts its draws and prints "<evaluations> <draws>" instead, to compare the work with a peer's.
// --count --parallel runs ParallelEvolve (on at most N threads with --threads) and prints
// "<evaluations> <population hash>": the hash of every final chromosome and fitness, which is
// the same on any number of threads.
#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>

#include "bench/OneMax.h"
#include "bench/peers/PeerProgram.h"
#include "platform/rtl/Random.h"

namespace {

int CountParallel(const peers::TPeerArgs& Args, kv::Integer Population) {
  std::optional<kv::TParallelLimit> limit;
  if (Args.Threads > 0) limit.emplace(Args.Threads);
  kv::SetRandSeed(12345);
  auto ga = onemax::MakeAlgorithm(Population);
  ga->SetEvaluateWhileBreeding(!Args.TwoLoops);
  std::atomic<long> evaluations{0};
  ga->SetOnEvaluateFitness([&evaluations](kv::TObject* Sender, kv::TKvIndividual* Item, kv::TGAFitness& Fitness) {
    evaluations.fetch_add(1, std::memory_order_relaxed);
    onemax::CountOnes(Sender, Item, Fitness);
  });
  ga->ParallelEvolve(onemax::kGenerations);
  kv::UInt64 hash = 0xCBF29CE484222325ull;
  const kv::TKvGAPopulation* population = ga->GetPopulation();
  for (kv::Integer i = 0; i < population->GetCount(); ++i) {
    kv::TKvGAIndividual* item = population->GetItem(i);
    for (kv::UInt64 v : {item->GetBits()->Hash(), static_cast<kv::UInt64>(item->GetFitness())})
      hash = (hash ^ v) * 0x100000001B3ull;
  }
  std::printf("%ld %016llx\n", evaluations.load(), static_cast<unsigned long long>(hash));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<peers::TPeerArgs> args = peers::ParseArgs(argc, argv);
  if (!args) return 2;
  const kv::Integer population = args->Population > 0 ? args->Population : onemax::kPopulation;
  if (args->Count && args->Parallel) return CountParallel(*args, population);
  if (args->Count)
    return peers::CountEvolution([population] { return onemax::MakeAlgorithm(population); }, onemax::kGenerations);
  kv::SetRandSeed(12345);
  auto ga = onemax::MakeAlgorithm(population);
  peers::TimeEvolution(*ga, *args, onemax::kGenerations, [&ga] { return ga->GetMaxFitness(); });
  return 0;
}
