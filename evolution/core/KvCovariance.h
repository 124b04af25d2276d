// How two equally long series of doubles vary together: the sample covariance and Pearson's
// correlation coefficient, both over n - 1. The genetic-programming component uses the
// covariance for its covariant parsimony pressure; the correlation is offered to applications.
//
// Thread-safety: pure functions; safe from any number of threads.
#pragma once

#include <span>

namespace kv {

// The sample covariance of X and Y (two passes: means, then the sum of the products of the
// deviations, in index order, over n - 1). 0 when the lengths differ or fewer than two values
// are given (the divisor n - 1 would be 0).
double CoVariance(std::span<const double> X, std::span<const double> Y);

// Pearson's correlation coefficient of the samples X and Y. 0 when the lengths differ, fewer
// than two values are given, or either series is constant.
double Correlation(std::span<const double> X, std::span<const double> Y);

}  // namespace kv
