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

#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

long gEvaluations = 0;
long gDraws = 0;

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

// One uniform draw in [0, 1) per bit; the bit flips when the draw is below the probability.
int PerBitMutator(GAGenome& g, float pmut) {
  // gene(i, v) marks the genome as needing evaluation.
  auto& genome = static_cast<GA1DBinaryStringGenome&>(g);
  int flips = 0;
  const int length = genome.length();
  for (int i = 0; i < length; ++i) {
    if (GARandomFloat() < pmut) {
      genome.gene(i, 1 - genome.gene(i));
      ++flips;
    }
  }
  gDraws += length;
  return flips;
}

// One uniform draw per bit: a bit is set when its draw is below one half.
void UniformInit(GAGenome& g) {
  auto& genome = static_cast<GA1DBinaryStringGenome&>(g);
  const int length = genome.length();
  for (int i = 0; i < length; ++i) genome.gene(i, GARandomFloat() < 0.5f ? 1 : 0);
  gDraws += length;
}

// With probability 0.9 a one-point crossover at one uniform site (the children take the head
// of one parent and the tail of the other); otherwise the children are copies of the parents.
// The algorithm runs with a crossover probability of 1, which GAlib answers without a draw,
// so this coin is the only one and is counted here.
constexpr float kCrossover = 0.9f;

int OnePoint(const GAGenome& a, const GAGenome& b, GAGenome* c1, GAGenome* c2) {
  const auto& mom = static_cast<const GA1DBinaryStringGenome&>(a);
  const auto& dad = static_cast<const GA1DBinaryStringGenome&>(b);
  ++gDraws;
  if (!(GARandomFloat() < kCrossover)) {
    if (c1) c1->copy(mom);
    if (c2) c2->copy(dad);
    return 0;
  }
  const int length = mom.length();
  const int site = GARandomInt(0, length - 1);
  ++gDraws;
  int children = 0;
  if (c1) {
    auto& kid = static_cast<GA1DBinaryStringGenome&>(*c1);
    kid.copy(mom, 0, 0, site);
    kid.copy(dad, site, site, length - site);
    ++children;
  }
  if (c2) {
    auto& kid = static_cast<GA1DBinaryStringGenome&>(*c2);
    kid.copy(dad, 0, 0, site);
    kid.copy(mom, site, site, length - site);
    ++children;
  }
  return children;
}

// The better (lower score) of two individuals drawn uniformly from the population.
class UniformTournament : public GASelectionScheme {
 public:
  GASelectionScheme* clone() const override { return new UniformTournament; }
  GAGenome& select() const override {
    const int n = pop->size();
    GAGenome& first = pop->individual(GARandomInt(0, n - 1));
    GAGenome& second = pop->individual(GARandomInt(0, n - 1));
    gDraws += 2;
    return second.score() < first.score() ? second : first;
  }
};

}  // namespace

int main() {
  GABin2DecPhenotype map;
  for (int i = 0; i < kGenes; ++i) map.add(kGeneBits, -5.12f, 5.12f);
  GABin2DecGenome genome(map, Objective);
  genome.crossover(OnePoint);
  genome.mutator(PerBitMutator);
  genome.initializer(UniformInit);
  GASimpleGA ga(genome);
  ga.minimize();
  ga.populationSize(1000);
  ga.nGenerations(100);
  ga.pMutation(0.01);
  ga.pCrossover(1.0);
  ga.selector(UniformTournament());
  ga.scaling(GANoScaling());
  ga.elitist(gaFalse);
  ga.scoreFrequency(0);
  ga.flushFrequency(0);
  auto t0 = std::chrono::steady_clock::now();
  ga.evolve(12345);
  auto t1 = std::chrono::steady_clock::now();
  std::printf("%.3f %g %ld %ld\n", std::chrono::duration<double, std::milli>(t1 - t0).count(),
              ga.statistics().bestIndividual().score(), gEvaluations, gDraws);
  return 0;
}
