#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Parallel.h"
#include "platform/rtl/Random.h"

using namespace kv;

namespace {
const int kThreadCounts[] = {1, 2, 8};
}  // namespace

TEST(Parallel, RunsEveryIndexOnce) {
  for (int threads : kThreadCounts) {
    TParallelLimit limit(threads);
    EXPECT_EQ(TParallel::MaxThreads(), threads);
    for (Integer size : {1, 7}) {
      std::vector<std::atomic<int>> hits(1000);
      TParallel::ForBlocks(-500, 499, size, 5, nullptr, [&](Integer, Integer first, Integer last) {
        for (Integer i = first; i <= last; ++i) hits[i + 500].fetch_add(1, std::memory_order_relaxed);
      });
      for (auto& h : hits) ASSERT_EQ(h.load(), 1) << threads << " threads, blocks of " << size;
    }
  }
}

// An empty range runs nothing; no loop draws from the caller's generator, nor do WarmUp and
// StartThreads.
TEST(Parallel, EmptyRangeRunsNothingAndNothingDrawsFromTheCaller) {
  TScriptedRandom script;
  TRandomScope scope(script);
  int runs = 0;
  TParallel::ForBlocks(5, 4, 1, 0, nullptr, [&](Integer, Integer, Integer) { ++runs; });
  EXPECT_EQ(runs, 0);
  TParallelLimit limit(4);
  TParallel::StartThreads();
  TParallel::WarmUp();
  TParallel::ForBlocks(0, 99, 3, 0, nullptr, [&](Integer, Integer, Integer) { Random(); });
  EXPECT_EQ(script.Used(), 0u);
  EXPECT_EQ(&CurrentRandom(), &script);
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

// Loops started at once on several threads, and loops started inside a block of a loop: one
// loop at a time runs on the library's team, the others elsewhere, and every loop runs each of
// its items once and draws as on one thread.
TEST(Parallel, LoopsOfSeveralThreadsAndNestedLoopsRunWhole) {
  auto sumOfDraws = [](UInt64 Seed) {
    std::vector<double> draws(200);
    TParallel::ForBlocks(0, 199, 3, Seed, nullptr, [&](Integer, Integer first, Integer last) {
      for (Integer i = first; i <= last; ++i) draws[i] = Random();
    });
    double sum = 0;
    for (double d : draws) sum += d;
    return sum;
  };
  std::vector<double> expected(4);
  {
    TParallelLimit one(1);
    for (UInt64 s = 0; s < 4; ++s) expected[s] = sumOfDraws(s);
  }
  std::vector<std::thread> callers;
  std::atomic<int> wrong{0};
  for (UInt64 s = 0; s < 4; ++s)
    callers.emplace_back([&, s] {
      for (int pass = 0; pass < 200; ++pass)
        if (sumOfDraws(s) != expected[s]) wrong.fetch_add(1);
    });
  for (auto& c : callers) c.join();
  EXPECT_EQ(wrong.load(), 0);

  TParallelLimit limit(8);
  std::vector<std::atomic<int>> hits(64 * 64);
  TParallel::ForBlocks(0, 63, 1, 1, nullptr, [&](Integer outer, Integer, Integer) {
    TParallel::ForBlocks(0, 63, 5, 2, nullptr, [&](Integer, Integer first, Integer last) {
      for (Integer i = first; i <= last; ++i) hits[outer * 64 + i].fetch_add(1, std::memory_order_relaxed);
    });
  });
  for (auto& h : hits) ASSERT_EQ(h.load(), 1);
}

// Every block runs with the caller's floating-point settings, and the threads that ran it go
// back to their own afterwards.
TEST(Parallel, BlocksRunWithTheCallersRounding) {
  TParallelLimit limit(8);
  auto roundings = [] {
    std::vector<int> seen(32, -1);
    TParallel::ForBlocks(0, 31, 1, 0, nullptr, [&](Integer b, Integer, Integer) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      seen[b] = std::fegetround();
    });
    return seen;
  };
  const int own = std::fegetround();
  ASSERT_EQ(std::fesetround(FE_DOWNWARD), 0);
  const std::vector<int> downward = roundings();
  std::fesetround(own);
  const std::vector<int> after = roundings();
  for (int b = 0; b < 32; ++b) {
    EXPECT_EQ(downward[b], FE_DOWNWARD) << "block " << b;
    EXPECT_EQ(after[b], own) << "block " << b;
  }
}

// A loop runs on more than one thread where the process may use more than one core: its first
// block waits (a few seconds at most, for a machine whose cores are all taken) until another
// thread has run a block.
TEST(Parallel, ALoopSharesTheThreads) {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof cores, &cores) != 0 || CPU_COUNT(&cores) < 2) GTEST_SKIP() << "one core";
  TParallelLimit limit(8);
  std::atomic<bool> another{false};
  TParallel::ForBlocks(0, 15, 1, 0, nullptr, [&, first = std::this_thread::get_id()](Integer b, Integer, Integer) {
    if (std::this_thread::get_id() != first) another = true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (b == 0 && !another && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
  });
  EXPECT_TRUE(another);
}
