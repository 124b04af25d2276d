// The OneMax problem shared by the benchmark and the peer comparison: 1,000-bit chromosomes
// (1,000 one-bit Boolean genes), population 1,000 (the scaling runs ask for others),
// tournament selection of 2, crossover with
// probability 0.9 at a random bit, mutation 0.001 per bit, no inversion; the fitness is the
// number of set bits, maximised.
#pragma once

#include <bit>
#include <memory>

#include "evolution/ga/KvGeneticAlgorithm.h"

namespace onemax {

inline constexpr kv::Integer kBits = 1000;
inline constexpr kv::Integer kPopulation = 1000;
inline constexpr kv::Integer kGenerations = 100;

// The number of set bits in Count words; with the processor's popcount instruction where it
// has one.
__attribute__((target_clones("popcnt", "default"))) inline int PopCount(const kv::UInt64* Words, kv::Integer Count) {
  int ones = 0;
  for (kv::Integer w = 0; w < Count; ++w) ones += std::popcount(Words[w]);
  return ones;
}

// The number of set bits, read straight from the chromosome's words.
inline void CountOnes(kv::TObject*, kv::TKvIndividual* Item, kv::TGAFitness& Fitness) {
  const kv::TKvGABits* bits = static_cast<kv::TKvGAIndividual*>(Item)->GetBits();
  Fitness = PopCount(bits->Words(), bits->GetWordCount());
}

inline std::unique_ptr<kv::TKvGeneticAlgorithm> MakeAlgorithm(kv::Integer Population = kPopulation) {
  using namespace kv;
  auto ga = New<TKvGeneticAlgorithm>(nullptr);
  TKvGAGenes* genes = ga->GetGenes();
  genes->BeginUpdate();
  for (Integer i = 0; i < kBits; ++i) {
    TKvGAGene* gene = genes->Add();
    gene->SetGeneType(TGeneType::gtBoolean);
    gene->SetSize(1);
  }
  genes->EndUpdate();
  ga->SetInitialPopulation(Population);
  ga->SetFitnessMethod(TGAFitnessMethod::fmMaximize);
  ga->SetSelectionMethod(TGASelectionMethod::smTournament);
  ga->SetTournamentField(2);
  ga->SetCrossoverMethod(TGACrossoverMethod::cmBitBoundary);
  ga->SetCrossoverProbability(0.9);
  ga->SetMutationProbability(0.001);
  ga->SetOperations({TGAGeneticOperation::goCrossover, TGAGeneticOperation::goMutate});
  ga->SetOnEvaluateFitness(&CountOnes);
  // The fitness reads nothing but the chromosome: ParallelEvolve may evaluate each pair's
  // children as soon as they are bred.
  ga->SetEvaluateWhileBreeding(true);
  return ga;
}

}  // namespace onemax
