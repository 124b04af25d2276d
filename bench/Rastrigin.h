// The Rastrigin problem shared by the peer comparison: ten 32-bit float genes (a sign bit, 7
// exponent bits and 24 mantissa bits each: 320-bit chromosomes), population 1,000, tournament
// selection of 2, crossover with probability 0.9 at a random bit, mutation 0.01 per bit, no
// inversion, 100 generations; the fitness is 10·n + Σ (x² − 10·cos 2πx), minimised, over the
// function's usual domain: a gene value outside [-5.12, 5.12] counts as the nearer edge (the
// float layout reaches about 1.8e19, where the cosine alone would cost several times more than
// on the domain, and GAlib's side maps its genes onto the domain).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>

#include "evolution/ga/KvGeneticAlgorithm.h"

namespace rastrigin {

inline constexpr kv::Integer kGenes = 10;
inline constexpr kv::Integer kGeneBits = 32;
inline constexpr kv::Integer kPopulation = 1000;
inline constexpr kv::Integer kGenerations = 100;
inline constexpr double kMutation = 0.01;
inline constexpr double kLimit = 5.12;

// Rastrigin's function of the ten values the genes hold, read as typed floats.
class TObjective {
 public:
  explicit TObjective(const kv::TKvGAGenes* Genes) {
    for (kv::Integer i = 0; i < kGenes; ++i) FGenes[i] = Genes->GetItem(i);
  }
  void operator()(kv::TObject*, kv::TKvIndividual* Item, kv::TGAFitness& Fitness) const {
    const kv::TKvGABits* bits = static_cast<kv::TKvGAIndividual*>(Item)->GetBits();
    double sum = 10.0 * kGenes;
    for (const kv::TKvGAGene* gene : FGenes) {
      const double x = std::clamp<double>(gene->GeneAsFloat(bits), -kLimit, kLimit);
      sum += x * x - 10.0 * std::cos(2.0 * std::numbers::pi * x);
    }
    Fitness = sum;
  }

 private:
  std::array<const kv::TKvGAGene*, kGenes> FGenes{};
};

inline std::unique_ptr<kv::TKvGeneticAlgorithm> MakeAlgorithm() {
  using namespace kv;
  auto ga = New<TKvGeneticAlgorithm>(nullptr);
  TKvGAGenes* genes = ga->GetGenes();
  genes->BeginUpdate();
  for (Integer i = 0; i < kGenes; ++i) {
    TKvGAGene* gene = genes->Add();
    gene->SetGeneType(TGeneType::gtFloat);
    gene->SetPreserveSignBit(true);
    gene->SetSize(kGeneBits);
  }
  genes->EndUpdate();
  ga->SetInitialPopulation(kPopulation);
  ga->SetFitnessMethod(TGAFitnessMethod::fmMinimize);
  ga->SetSelectionMethod(TGASelectionMethod::smTournament);
  ga->SetTournamentField(2);
  ga->SetCrossoverMethod(TGACrossoverMethod::cmBitBoundary);
  ga->SetCrossoverProbability(0.9);
  ga->SetMutationProbability(kMutation);
  ga->SetOperations({TGAGeneticOperation::goCrossover, TGAGeneticOperation::goMutate});
  ga->SetOnEvaluateFitness(TObjective(genes));
  return ga;
}

}  // namespace rastrigin
