/*
 * Checks sample covariance and correlation against values worked by hand, including the inputs for
 * which both give 0.
 */
#include <gtest/gtest.h>

#include <vector>

#include "evolution/core/KvCovariance.h"

using namespace kv;

TEST(KvCovariance, SampleCovarianceAndCorrelation) {
  const std::vector<double> x{1, 2, 3}, up{2, 4, 6}, down{6, 4, 2}, flat{5, 5, 5};
  // The deviations -1, 0, 1 and -2, 0, 2 multiply and add up to 4, which n - 1 = 2 divides to 2.
  EXPECT_DOUBLE_EQ(CoVariance(x, up), 2);
  EXPECT_DOUBLE_EQ(CoVariance(x, down), -2);
  EXPECT_DOUBLE_EQ(Correlation(x, up), 1);
  EXPECT_DOUBLE_EQ(Correlation(x, down), -1);
  EXPECT_EQ(Correlation(x, flat), 0);
  // Unequal lengths, empty series and a single value (divisor n - 1 = 0) give 0, never NaN.
  const std::vector<double> four{1, 2, 3, 4}, none, one{3}, other{7};
  EXPECT_EQ(CoVariance(x, four), 0);
  EXPECT_EQ(Correlation(x, four), 0);
  EXPECT_EQ(CoVariance(none, none), 0);
  EXPECT_EQ(Correlation(none, none), 0);
  EXPECT_EQ(CoVariance(one, other), 0);
  EXPECT_EQ(Correlation(one, other), 0);
}
