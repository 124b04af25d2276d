// Anti-bloat strategies of genetic programming: limits and shrink or hoist mutation after
// reproduction, Tarpeian and unfit penalties in fitness evaluation, (covariant) parsimony
// pressure in the weighted fitness, and lexicographic parsimony in tournament selection. The
// component's overrides (TKvCustomGeneticProgramming::DoReproduce, DoAntiBloating,
// EvaluateFitness, DoEvaluateWeightedFitness, DoCalculateWeightedFitnessStatistics,
// SelectTournament) are defined in KvGPAntiBloat.cpp; this header holds the covariant
// coefficient.
//
// Thread-safety: pure functions; safe from any number of threads.
#pragma once

#include <span>

namespace kv {

// The covariant parsimony coefficient: the slope of the least-squares line of the fitnesses
// over the measures (sample covariance of measures and fitnesses over the sample variance of
// the measures). 0 when the measures do not vary, which includes fewer than two of them.
double CovariantParsimonyCoefficient(std::span<const double> Measures, std::span<const double> Fitnesses);

}  // namespace kv
