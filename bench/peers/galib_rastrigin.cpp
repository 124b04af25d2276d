// Rastrigin with GAlib, doing the same work as kv_rastrigin: ten 32-bit genes (320-bit strings)
// decoded by GAlib's binary-to-decimal phenotype onto [-5.12, 5.12], population 1,000, a
// tournament of two uniform draws, one-point crossover with probability 0.9, and mutation by
// one uniform draw per bit with probability 0.01, 100 generations, no elitism, minimised.
//
// The operators are those of galib_onemax.cpp (a per-bit mutator, a uniform tournament and a
// counted one-point crossover), so every random draw of the run is counted; the objective
// counts its calls. The output shows the work done: "<ms> <best> <evaluations> <draws>".
// The two sides decode a gene differently (GAlib maps the 32 bits linearly onto the range,
// kv reads a sign, exponent and mantissa), which is the point of the comparison: typed genes
// read from the chromosome against GAlib's decimal phenotype.
#include <ga/GA1DBinStrGenome.h>
#include <ga/GABin2DecGenome.h>
#include <ga/GAPopulation.h>
#include <ga/GASimpleGA.h>
#include <ga/GAScaling.h>
#include <ga/GASelector.h>
#include <ga/garandom.h>

#include "GalibCounted.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

long gEvaluations = 0;

constexpr int kGenes = 10;
constexpr int kGeneBits = 32;

float Objective(GAGenome& g) {
  ++gEvaluations;
  auto& genome = static_cast<GABin2DecGenome&>(g);
  double sum = 10.0 * kGenes;
  for (int i = 0; i < kGenes; ++i) {
    const double x = genome.phenotype(i);
    sum += x * x - 10.0 * std::cos(2.0 * M_PI * x);
  }
  return static_cast<float>(sum);
}

}  // namespace

int main() {
  GABin2DecPhenotype map;
  for (int i = 0; i < kGenes; ++i) map.add(kGeneBits, -5.12f, 5.12f);
  GABin2DecGenome genome(map, Objective);
  genome.crossover(galib_peer::OnePoint);
  genome.mutator(galib_peer::PerBitMutator);
  genome.initializer(galib_peer::UniformInit);
  GASimpleGA ga(genome);
  ga.minimize();
  ga.populationSize(1000);
  ga.nGenerations(100);
  ga.pMutation(0.01);
  ga.pCrossover(1.0);
  ga.selector(galib_peer::UniformTournament<true>());
  ga.scaling(GANoScaling());
  ga.elitist(gaFalse);
  ga.scoreFrequency(0);
  ga.flushFrequency(0);
  auto t0 = std::chrono::steady_clock::now();
  ga.evolve(12345);
  auto t1 = std::chrono::steady_clock::now();
  std::printf("%.3f %g %ld %ld\n", std::chrono::duration<double, std::milli>(t1 - t0).count(),
              ga.statistics().bestIndividual().score(), gEvaluations, galib_peer::GalibDraws);
  return 0;
}
