// Whether a run of 64-bit hashes holds a value twice, in place and without memory of its own.
//
// Sorting the run and comparing neighbours costs n log n compares, half of them mispredicted on
// random values. Hashes spread over their whole range: grouped by their top bits (one counting
// pass, then one pass of swaps that puts every value in its group), each group holds a handful
// of values, compared among themselves. A group that the values did not spread over (many
// equal or close values) is sorted instead. The answer does not depend on the spread, only the
// time does.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace kv {

// True when two of the Count values from Values on are equal. Reorders the values.
inline bool HasEqualValues(std::uint64_t* Values, std::size_t Count) {
  // Groups are sized for two to five values each on average; their bounds live on the stack.
  constexpr unsigned kMaxBits = 11;
  constexpr std::size_t kSmall = 64;
  auto sortedHasEqual = [](std::uint64_t* First, std::uint64_t* Last) {
    std::sort(First, Last);
    return std::adjacent_find(First, Last) != Last;
  };
  if (Count < kSmall || Count > UINT32_MAX) return sortedHasEqual(Values, Values + Count);
  const unsigned bits = std::min<unsigned>(kMaxBits, static_cast<unsigned>(std::bit_width(Count)) - 3);
  const unsigned shift = 64 - bits;
  const std::size_t groups = std::size_t{1} << bits;
  // next[g]: where group g's next value goes; end[g]: where group g ends.
  std::array<std::uint32_t, std::size_t{1} << kMaxBits> next{};
  std::array<std::uint32_t, std::size_t{1} << kMaxBits> end;
  for (std::size_t i = 0; i < Count; ++i) ++next[static_cast<std::size_t>(Values[i] >> shift)];
  std::uint32_t at = 0;
  for (std::size_t g = 0; g < groups; ++g) {
    const std::uint32_t size = next[g];
    next[g] = at;
    at += size;
    end[g] = at;
  }
  // Each value is carried along a cycle of swaps to its group; a slot is filled once.
  for (std::size_t g = 0; g < groups; ++g) {
    while (next[g] < end[g]) {
      std::uint64_t value = Values[next[g]];
      std::size_t to = static_cast<std::size_t>(value >> shift);
      while (to != g) {
        std::swap(value, Values[next[to]++]);
        to = static_cast<std::size_t>(value >> shift);
      }
      Values[next[g]++] = value;
    }
  }
  std::size_t first = 0;
  for (std::size_t g = 0; g < groups; ++g) {
    const std::size_t last = end[g];
    if (last - first > 8) {
      if (sortedHasEqual(Values + first, Values + last)) return true;
    } else {
      for (std::size_t i = first; i + 1 < last; ++i)
        for (std::size_t j = i + 1; j < last; ++j)
          if (Values[i] == Values[j]) return true;
    }
    first = last;
  }
  return false;
}

}  // namespace kv
