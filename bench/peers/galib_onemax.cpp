// OneMax with GAlib, doing the same work as kv_onemax: 1,000-bit strings, population 1,000,
// a tournament of two uniform draws, one-point crossover with probability 0.9, and mutation
// by one uniform draw per bit with probability 0.001, 100 generations, no elitism.
//
// GAlib's own flip mutator does not draw per bit at this rate (with pMutation × length >= 1 it
// flips a fixed number of random bits instead), and its tournament selector picks the better
// of two roulette-wheel draws; both are replaced here by operators that do what ours do. The
// operators count their random draws and the objective counts its calls, so the output shows
// the work done: "<ms> <best> <evaluations> <draws>". Every random draw of the run is made
// by these operators.
#include <ga/GA1DBinStrGenome.h>
#include <ga/GAPopulation.h>
#include <ga/GASimpleGA.h>
#include <ga/GASelector.h>
#include <ga/garandom.h>

#include "GalibCounted.h"

#include <chrono>
#include <cstdio>

namespace {

long gEvaluations = 0;

float Objective(GAGenome& g) {
  ++gEvaluations;
  auto& genome = static_cast<GA1DBinaryStringGenome&>(g);
  int ones = 0;
  for (int i = 0; i < genome.length(); ++i) ones += genome.gene(i);
  return static_cast<float>(ones);
}

}  // namespace

int main() {
  GA1DBinaryStringGenome genome(1000, Objective);
  genome.crossover(galib_peer::OnePoint);
  genome.mutator(galib_peer::PerBitMutator);
  genome.initializer(galib_peer::UniformInit);
  GASimpleGA ga(genome);
  ga.populationSize(1000);
  ga.nGenerations(100);
  ga.pMutation(0.001);
  ga.pCrossover(1.0);
  ga.selector(galib_peer::UniformTournament<false>());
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
