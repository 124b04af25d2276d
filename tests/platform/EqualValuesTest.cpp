#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/rtl/EqualValues.h"

using namespace kv;

namespace {

bool ReferenceHasEqual(std::vector<std::uint64_t> Values) {
  std::sort(Values.begin(), Values.end());
  return std::adjacent_find(Values.begin(), Values.end()) != Values.end();
}

}  // namespace

// Every spread of values the grouping meets: evenly spread hashes (each group small), values
// that differ only in their low bits (one group holds them all), a few groups crowded, the
// extremes of the range; at sizes around the point where grouping starts and well beyond;
// with no equal pair, or one planted first, last or far apart, or a run of equal values. The
// answer must be the sorted reference's, and the values must still be the same multiset.
TEST(EqualValues, AgreesWithSortingOnEverySpread) {
  std::mt19937_64 random(20261218);
  const std::vector<std::size_t> sizes = {0, 1, 2, 63, 64, 65, 127, 1000, 4097, 10000, 100000};
  using TMaker = std::uint64_t (*)(std::mt19937_64&, std::size_t);
  const std::vector<std::pair<std::string, TMaker>> spreads = {
      {"hashes", [](std::mt19937_64& r, std::size_t) { return r(); }},
      {"low bits only", [](std::mt19937_64& r, std::size_t) { return r() & 0xFFFFF; }},
      {"index in low bits", [](std::mt19937_64&, std::size_t i) { return std::uint64_t{i}; }},
      {"three groups", [](std::mt19937_64& r, std::size_t) { return (r() % 3) << 62 | (r() & 0xFFFFFFFF); }},
      {"top of the range", [](std::mt19937_64&, std::size_t i) { return UINT64_MAX - i; }},
  };
  for (const std::size_t n : sizes)
    for (const auto& [name, make] : spreads)
      for (int plant = 0; plant < 4; ++plant) {
        std::vector<std::uint64_t> values(n);
        for (std::size_t i = 0; i < n; ++i) values[i] = make(random, i);
        if (n >= 2 && plant == 1) values[n - 1] = values[0];
        if (n >= 2 && plant == 2) values[n / 2] = values[n / 2 - 1];
        if (n >= 3 && plant == 3) std::fill(values.begin() + static_cast<std::ptrdiff_t>(n / 3), values.end(), values[0]);
        const bool expected = ReferenceHasEqual(values);
        std::vector<std::uint64_t> grouped = values;
        EXPECT_EQ(HasEqualValues(grouped.data(), grouped.size()), expected) << name << ", " << n << " values, case " << plant;
        std::sort(values.begin(), values.end());
        std::sort(grouped.begin(), grouped.end());
        EXPECT_EQ(grouped, values) << name << ", " << n << " values, case " << plant;
      }
}
