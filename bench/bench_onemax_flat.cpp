// OneMax generations (bench/OneMax.h) through the library's serial Evolve and through a flat
// kernel that does the same work with no objects: the chromosomes of a generation in one block,
// the fitnesses in one array, tournament selection, one-point crossover written from both
// parents, per-bit mutation, the fitness statistics. Both start from the same initialised
// population and draw from the same generator in the same order; before timing, the program
// checks that the kernel's final population equals the library's bit for bit (which also
// checks that both made the same draws and evaluations). Initialisation is not timed here:
// 100 generations per iteration.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/OneMax.h"
#include "platform/rtl/Random.h"

namespace {

constexpr kv::UInt64 kSeed = 12345;
constexpr kv::Integer kWords = (onemax::kBits + 63) / 64;

// An initialised algorithm, its draws up to the first generation made.
std::unique_ptr<kv::TKvGeneticAlgorithm> Initialised() {
  kv::SetRandSeed(kSeed);
  auto ga = onemax::MakeAlgorithm();
  ga->Initialize();
  return ga;
}

struct TFlatPopulation {
  std::vector<kv::UInt64> Words;   // individual i at i * kWords
  std::vector<double> Fitness;     // individual i's fitness
  kv::UInt64* Bits(kv::Integer i) { return Words.data() + static_cast<size_t>(i) * kWords; }
};

// The population of ga as flat arrays.
TFlatPopulation Flatten(const kv::TKvGAPopulation* Population) {
  TFlatPopulation flat;
  const kv::Integer count = Population->GetCount();
  flat.Words.resize(static_cast<size_t>(count) * kWords);
  flat.Fitness.resize(static_cast<size_t>(count));
  for (kv::Integer i = 0; i < count; ++i) {
    kv::TKvGAIndividual* item = Population->GetItem(i);
    std::memcpy(flat.Bits(i), item->GetBits()->Words(), kWords * sizeof(kv::UInt64));
    flat.Fitness[static_cast<size_t>(i)] = item->GetFitness();
  }
  return flat;
}

// Bits 0 .. Cross from A, the rest from B (Cross in 0 .. kBits - 1).
inline void CrossInto(kv::UInt64* Child, const kv::UInt64* A, const kv::UInt64* B, kv::Integer Cross) {
  const kv::Integer w = (Cross + 1) / 64, bit = (Cross + 1) % 64;
  std::memcpy(Child, A, static_cast<size_t>(w) * sizeof(kv::UInt64));
  if (bit) {
    const kv::UInt64 low = (kv::UInt64{1} << bit) - 1;
    Child[w] = (A[w] & low) | (B[w] & ~low);
  } else if (w < kWords) {
    Child[w] = B[w];
  }
  if (w + 1 < kWords) std::memcpy(Child + w + 1, B + w + 1, static_cast<size_t>(kWords - w - 1) * sizeof(kv::UInt64));
}

// The library's generation, flat: Parents breed Children; returns the fittest index.
kv::Integer FlatGeneration(TFlatPopulation& Parents, TFlatPopulation& Children, kv::TRandomSource& Random) {
  const kv::Integer count = static_cast<kv::Integer>(Parents.Fitness.size());
  const double* fit = Parents.Fitness.data();
  // A tournament of two uniform draws; the contestant wins only when strictly fitter.
  auto select = [&]() {
    kv::Integer winner = Random.NextInt(count);
    const kv::Integer contestant = Random.NextInt(count);
    if (fit[contestant] - fit[winner] > 0) winner = contestant;
    return winner;
  };
  kv::UInt64 mask[kWords];
  for (kv::Integer i = 0; i < count; i += 2) {
    const kv::Integer p1 = select(), p2 = select();
    kv::UInt64* c1 = Children.Bits(i);
    kv::UInt64* c2 = Children.Bits(i + 1);
    if (Random.NextReal() < 0.9) {
      const kv::Integer cross = Random.NextInt(onemax::kBits);
      CrossInto(c1, Parents.Bits(p1), Parents.Bits(p2), cross);
      CrossInto(c2, Parents.Bits(p2), Parents.Bits(p1), cross);
    } else {
      std::memcpy(c1, Parents.Bits(p1), kWords * sizeof(kv::UInt64));
      std::memcpy(c2, Parents.Bits(p2), kWords * sizeof(kv::UInt64));
    }
    for (kv::UInt64* c : {c1, c2}) {
      Random.DrawBelow(0.001, mask, onemax::kBits);
      for (kv::Integer w = 0; w < kWords; ++w) c[w] ^= mask[w];
    }
  }
  // Evaluation and statistics: sum, minimum, maximum, the first fittest.
  double* out = Children.Fitness.data();
  double sum = 0, min = 0, max = 0;
  kv::Integer fittest = 0;
  for (kv::Integer i = 0; i < count; ++i) {
    const double f = onemax::PopCount(Children.Bits(i), kWords);
    out[i] = f;
    if (i == 0) {
      sum = min = max = f;
      continue;
    }
    sum += f;
    if (f < min) min = f;
    else if (f > max) max = f;
    if (f - out[fittest] > 0) fittest = i;
  }
  benchmark::DoNotOptimize(sum);
  benchmark::DoNotOptimize(min);
  benchmark::DoNotOptimize(max);
  return fittest;
}

void FlatRun(TFlatPopulation& A, TFlatPopulation& B, kv::Integer Generations) {
  kv::TRandomSource& random = kv::CurrentRandom();
  for (kv::Integer g = 0; g < Generations; ++g) {
    benchmark::DoNotOptimize(FlatGeneration(A, B, random));
    std::swap(A, B);
  }
}

// The kernel must end where the library ends: same chromosomes and fitnesses.
bool SameWorkChecked() {
  auto reference = Initialised();
  reference->Evolve(onemax::kGenerations);
  const TFlatPopulation end = Flatten(reference->GetPopulation());
  auto ga = Initialised();
  TFlatPopulation a = Flatten(ga->GetPopulation()), b = a;
  FlatRun(a, b, onemax::kGenerations);
  return end.Words == a.Words && end.Fitness == a.Fitness;
}

void BM_OneMaxGenerationsLibrary(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto ga = Initialised();
    state.ResumeTiming();
    ga->Evolve(onemax::kGenerations);
    benchmark::DoNotOptimize(ga->GetMaxFitness());
  }
}
BENCHMARK(BM_OneMaxGenerationsLibrary)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OneMaxGenerationsFlatKernel(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto ga = Initialised();
    TFlatPopulation a = Flatten(ga->GetPopulation()), b = a;
    state.ResumeTiming();
    FlatRun(a, b, onemax::kGenerations);
    benchmark::DoNotOptimize(a.Fitness.data());
  }
}
BENCHMARK(BM_OneMaxGenerationsFlatKernel)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (!SameWorkChecked()) {
    std::fprintf(stderr, "the flat kernel does not reproduce the library's run: the comparison would not be fair\n");
    return 1;
  }
  std::printf("Same work: the flat kernel's final population equals the library's, bit for bit.\n");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
