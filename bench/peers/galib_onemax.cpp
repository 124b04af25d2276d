// OneMax with GAlib: 1,000-bit strings, population 1,000, tournament selection, one-point
// crossover with probability 0.9, mutation 0.001 per bit, 100 generations.
// Prints the wall time of the evolution in milliseconds and the best fitness.
#include <ga/GA1DBinStrGenome.h>
#include <ga/GASimpleGA.h>
#include <ga/GASelector.h>

#include <chrono>
#include <cstdio>

static float Objective(GAGenome& g) {
  auto& genome = static_cast<GA1DBinaryStringGenome&>(g);
  int ones = 0;
  for (int i = 0; i < genome.length(); ++i) ones += genome.gene(i);
  return static_cast<float>(ones);
}

int main() {
  GA1DBinaryStringGenome genome(1000, Objective);
  genome.crossover(GA1DBinaryStringGenome::OnePointCrossover);
  GASimpleGA ga(genome);
  ga.populationSize(1000);
  ga.nGenerations(100);
  ga.pMutation(0.001);
  ga.pCrossover(0.9);
  ga.selector(GATournamentSelector());
  ga.elitist(gaFalse);
  ga.scoreFrequency(0);
  ga.flushFrequency(0);
  auto t0 = std::chrono::steady_clock::now();
  ga.evolve(12345);
  auto t1 = std::chrono::steady_clock::now();
  std::printf("%.3f %g\n", std::chrono::duration<double, std::milli>(t1 - t0).count(),
              ga.statistics().bestIndividual().score());
  return 0;
}
