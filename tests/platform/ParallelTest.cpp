#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Parallel.h"
#include "platform/rtl/Random.h"

using namespace kv;

namespace {
const int kThreadCounts[] = {1, 2, 8};

// Each index records its first three draws.
std::vector<double> PerItemDraws(int threads, UInt64 seed) {
  TParallelLimit limit(threads);
  TRandomGenerator caller(seed);
  TRandomScope scope(caller);
  std::vector<double> out(3 * 200);
  TParallel::For(0, 199, [&](Integer i) {
    for (int k = 0; k < 3; ++k) out[3 * i + k] = Random() + Random(1000);
  });
  return out;
}
}  // namespace

TEST(Parallel, RunsEveryIndexOnce) {
  for (int threads : kThreadCounts) {
    TParallelLimit limit(threads);
    EXPECT_EQ(TParallel::MaxThreads(), threads);
    std::vector<std::atomic<int>> hits(1000);
    TParallel::For(-500, 499, [&](Integer i) { hits[i + 500].fetch_add(1, std::memory_order_relaxed); });
    for (auto& h : hits) ASSERT_EQ(h.load(), 1) << threads << " threads";
  }
}

TEST(Parallel, EmptyRangeRunsNothingAndDrawsNothing) {
  TScriptedRandom script;
  TRandomScope scope(script);
  int runs = 0;
  TParallel::For(5, 4, [&](Integer) { ++runs; });
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(script.Used(), 0u);
}

TEST(Parallel, ItemsDrawTheSameWhateverTheThreadCount) {
  const auto reference = PerItemDraws(1, 1234);
  for (int threads : kThreadCounts) EXPECT_EQ(PerItemDraws(threads, 1234), reference) << threads << " threads";
  EXPECT_NE(PerItemDraws(2, 1235), reference);
  // Neighbouring items do not share a sequence.
  EXPECT_NE(reference[0], reference[3]);
}

TEST(Parallel, CallerGivesOneDrawPerLoop) {
  TScriptedRandom script{17};
  TRandomScope scope(script);
  std::vector<double> seen(4);
  TParallel::For(0, 3, [&](Integer i) { seen[i] = Random(); });  // items draw from their own
  EXPECT_EQ(script.Used(), 1u);
  EXPECT_EQ(&CurrentRandom(), &script);
}

TEST(Parallel, LowestFailingIndexIsRethrownAfterTheJoin) {
  for (int threads : kThreadCounts) {
    TParallelLimit limit(threads);
    std::vector<std::atomic<int>> ran(64);
    try {
      TParallel::For(0, 63, [&](Integer i) {
        ran[i].store(1);
        if (i == 41) throw EListError(u"forty-one");
        if (i == 9) throw std::runtime_error("nine");
      });
      FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "nine");
    }
    for (int i = 0; i < 9; ++i) EXPECT_EQ(ran[i].load(), 1) << "index " << i << ", " << threads << " threads";
  }
}

// Two loops fused into one: ForSeeded with the first loop's seed, and each item's second part
// under TParallelItemRandom with the second loop's seed, draw exactly what the two loops drew;
// ForSeeded takes nothing from the caller's generator, and WarmUp and StartThreads neither.
TEST(Parallel, SeededLoopAndItemGeneratorsReproduceTwoLoops) {
  for (int threads : kThreadCounts) {
    TParallelLimit limit(threads);
    std::vector<double> first(100), second(100), fusedFirst(100), fusedSecond(100);
    TRandomGenerator caller(99);
    {
      TRandomScope scope(caller);
      TParallel::For(0, 99, [&](Integer i) { first[i] = Random() + Random(50); });
      TParallel::For(0, 99, [&](Integer i) { second[i] = Random(); });
    }
    const double callerNext = caller.NextReal();

    TRandomGenerator again(99);
    TRandomScope scope(again);
    TParallel::StartThreads();
    TParallel::WarmUp();
    const UInt64 seed1 = again.NextSeed();
    const UInt64 seed2 = again.NextSeed();
    TParallel::ForSeeded(0, 99, TParallelPlacement::Fixed, seed1, [&](Integer i) {
      fusedFirst[i] = Random() + Random(50);
      TParallelItemRandom item(seed2, i);
      TRandomScope inner(item);
      fusedSecond[i] = Random();
    });
    EXPECT_EQ(fusedFirst, first) << threads << " threads";
    EXPECT_EQ(fusedSecond, second) << threads << " threads";
    EXPECT_EQ(again.NextReal(), callerNext) << threads << " threads";
  }
}

// Blocks: every item runs once, in order within its block, and the blocks are cut the same way
// on any number of threads. Each block's items draw one sequence, from the generator
// TParallelItemRandom(Seed, Block) gives; so the draws are the same on any number of threads,
// with or without an affinity, and the loop takes nothing from the caller's generator.
TEST(Parallel, BlocksDrawTheSameWhateverTheThreadCount) {
  static constexpr Integer kLow = -5, kHigh = 94, kBlock = 8;  // 100 items, 13 blocks, the last of 4
  auto run = [](int threads, TParallelAffinity* affinity, UInt64 seed) {
    TParallelLimit limit(threads);
    TScriptedRandom none;
    TRandomScope scope(none);
    std::vector<double> draws(kHigh - kLow + 1, -1);
    std::vector<Integer> blockOf(draws.size(), -1);
    TParallel::ForBlocks(kLow, kHigh, kBlock, seed, affinity, [&](Integer b, Integer first, Integer last) {
      EXPECT_EQ(first, kLow + b * kBlock);
      EXPECT_EQ(last, std::min(first + kBlock - 1, kHigh));
      for (Integer i = first; i <= last; ++i) {
        EXPECT_EQ(draws[i - kLow], -1) << "item " << i << " ran twice";
        draws[i - kLow] = Random() + Random(1000);
        blockOf[i - kLow] = b;
      }
    });
    EXPECT_EQ(none.Used(), 0u);
    return std::make_pair(draws, blockOf);
  };
  const auto reference = run(1, nullptr, 42);
  // The sequence of block b, drawn on its own.
  for (Integer b = 0; b < 13; ++b) {
    TParallelItemRandom block(42, b);
    for (Integer i = kLow + b * kBlock; i <= std::min(kLow + (b + 1) * kBlock - 1, kHigh); ++i) {
      ASSERT_EQ(reference.second[i - kLow], b);
      const double r = block.NextReal();
      EXPECT_EQ(reference.first[i - kLow], r + block.NextInt(1000)) << "item " << i;
    }
  }
  TParallelAffinity affinity;
  for (int threads : kThreadCounts)
    for (int pass = 0; pass < 3; ++pass) {
      EXPECT_EQ(run(threads, nullptr, 42), reference) << threads << " threads";
      EXPECT_EQ(run(threads, &affinity, 42), reference) << threads << " threads, with the affinity";
    }
  EXPECT_NE(run(2, nullptr, 43).first, reference.first);
  // The affinity serves a loop over another number of blocks as well.
  TParallelLimit limit(8);
  std::vector<std::atomic<int>> hits(30);
  TParallel::ForBlocks(0, 29, 4, 7, &affinity, [&](Integer, Integer first, Integer last) {
    for (Integer i = first; i <= last; ++i) hits[i].fetch_add(1);
  });
  for (auto& h : hits) EXPECT_EQ(h.load(), 1);
}

TEST(Parallel, LowestFailingBlockIsRethrownAfterTheJoin) {
  for (int threads : kThreadCounts) {
    TParallelLimit limit(threads);
    std::vector<std::atomic<int>> ran(64);
    try {
      TParallel::ForBlocks(0, 63, 4, 1, nullptr, [&](Integer, Integer first, Integer last) {
        for (Integer i = first; i <= last; ++i) {
          ran[i].store(1);
          if (i == 41) throw EListError(u"forty-one");
          if (i == 9) throw std::runtime_error("nine");
        }
      });
      FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "nine");
    }
    for (int i = 0; i < 9; ++i) EXPECT_EQ(ran[i].load(), 1) << "index " << i << ", " << threads << " threads";
  }
}
