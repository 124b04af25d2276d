// Subtree crossover of programs: the plain form swaps a subtree of each child, the size-fair
// and depth-fair forms graft into each child a copy of a donor subtree whose measure is drawn
// so that programs do not grow. This header holds the selection table of the fair forms; the
// component's crossover operations (TKvCustomGeneticProgramming::DoCrossover,
// DoFairCrossover, CreateSizeFairRoulette, SelectSizeFairNode) are defined in
// KvGPCrossover.cpp.
//
// Thread-safety: pure functions; safe from any number of threads.
#pragma once

#include "evolution/core/KvGAConsts.h"

namespace kv {

// The weight a fair-crossover table gives a node of size Size for a target of measure Target:
// p0 = 1 / Target for a node of the target's size, and (1 - p0) shared out over the smaller
// and the larger nodes by the ratio LargerMean / SmallerMean.
double SizeFairWeight(Integer Size, Integer Target, Integer SmallerCount, Integer LargerCount, double SmallerMean,
                      double LargerMean);

// Turns the weights in Table into cumulative probabilities (the first weight over the sum,
// then each entry the previous one plus its own weight over the sum). When the sum is not a
// positive finite number no table can be made: Table is emptied and false returned.
bool MakeCumulative(TGAFitnessArray& Table);

// The first position whose cumulative value is above X; the last position when none is (the
// last entry short of 1 by rounding). Table must not be empty.
Integer FirstAbove(const TGAFitnessArray& Table, double X);

}  // namespace kv
