/*
 * Computes how two series vary together. Both public functions turn away unequal or too short
 * input first, so the helpers can divide by n or n - 1 and index Y by X's size without checks of
 * their own.
 */
#include "evolution/core/KvCovariance.h"

#include <cmath>

namespace kv {

namespace {

double Mean(std::span<const double> Values) {
  double sum = 0;
  for (double v : Values) sum += v;
  return sum / static_cast<double>(Values.size());
}

// The sum of (x_i - mx) * (y_i - my) in index order.
double DeviationProducts(std::span<const double> X, double mx, std::span<const double> Y, double my) {
  double sum = 0;
  for (size_t i = 0; i < X.size(); ++i) sum += (X[i] - mx) * (Y[i] - my);
  return sum;
}

// The sample standard deviation around Mean.
double StdDev(std::span<const double> Values, double Mean) {
  return std::sqrt(DeviationProducts(Values, Mean, Values, Mean) / static_cast<double>(Values.size() - 1));
}

}  // namespace

double CoVariance(std::span<const double> X, std::span<const double> Y) {
  if (X.size() != Y.size() || X.size() < 2) return 0;
  const double mx = Mean(X), my = Mean(Y);
  // X = {1, 2, 3} and Y = {2, 4, 6} have means 2 and 4; the products 2 + 0 + 2 over 2 give 2.
  return DeviationProducts(X, mx, Y, my) / static_cast<double>(X.size() - 1);
}

double Correlation(std::span<const double> X, std::span<const double> Y) {
  if (X.size() != Y.size() || X.size() < 2) return 0;
  const double mx = Mean(X), my = Mean(Y);
  const double d = StdDev(X, mx) * StdDev(Y, my);
  // With X = {2, 2} the products are 0 as well, and 0 / 0 would give NaN.
  if (d == 0) return 0;
  return DeviationProducts(X, mx, Y, my) / static_cast<double>(X.size() - 1) / d;
}

}  // namespace kv
