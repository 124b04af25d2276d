// The counted operators of the GAlib peer programs, which make GAlib do the work this library
// does: a mutator and an initialiser that draw once per bit, a one-point crossover that draws
// its own coin, and a tournament of two uniform draws. Every random draw they make is added to
// GalibDraws, so a program can print the work of its run.
// Thread-safety: one thread (GAlib's evolution is single-threaded).
#pragma once

#include <ga/GA1DBinStrGenome.h>
#include <ga/GASelector.h>
#include <ga/garandom.h>

namespace galib_peer {

inline long GalibDraws = 0;

// One uniform draw in [0, 1) per bit; the bit flips when the draw is below the probability.
inline int PerBitMutator(GAGenome& g, float pmut) {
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
  GalibDraws += length;
  return flips;
}

// One uniform draw per bit: a bit is set when its draw is below one half.
inline void UniformInit(GAGenome& g) {
  auto& genome = static_cast<GA1DBinaryStringGenome&>(g);
  const int length = genome.length();
  for (int i = 0; i < length; ++i) genome.gene(i, GARandomFloat() < 0.5f ? 1 : 0);
  GalibDraws += length;
}

// With probability 0.9 a one-point crossover at one uniform site (the children take the head
// of one parent and the tail of the other); otherwise the children are copies of the parents.
// The algorithm runs with a crossover probability of 1, which GAlib answers without a draw,
// so this coin is the only one and is counted here.
inline constexpr float kCrossover = 0.9f;

inline int OnePoint(const GAGenome& a, const GAGenome& b, GAGenome* c1, GAGenome* c2) {
  const auto& mom = static_cast<const GA1DBinaryStringGenome&>(a);
  const auto& dad = static_cast<const GA1DBinaryStringGenome&>(b);
  ++GalibDraws;
  if (!(GARandomFloat() < kCrossover)) {
    if (c1) c1->copy(mom);
    if (c2) c2->copy(dad);
    return 0;
  }
  const int length = mom.length();
  const int site = GARandomInt(0, length - 1);
  ++GalibDraws;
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

// The better of two individuals drawn uniformly from the population: the higher score, or the
// lower one when Minimize is set.
template <bool Minimize>
class UniformTournament : public GASelectionScheme {
 public:
  GASelectionScheme* clone() const override { return new UniformTournament; }
  GAGenome& select() const override {
    const int n = pop->size();
    GAGenome& first = pop->individual(GARandomInt(0, n - 1));
    GAGenome& second = pop->individual(GARandomInt(0, n - 1));
    GalibDraws += 2;
    const bool secondBetter = Minimize ? second.score() < first.score() : second.score() > first.score();
    return secondBetter ? second : first;
  }
};

}  // namespace galib_peer
