#include "platform/rtl/Parallel.h"

#include <atomic>
#include <algorithm>
#include <climits>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ParallelTeam.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/Sanitizers.h"

// The loop runs on oneTBB's pool. ThreadSanitizer cannot follow oneTBB (the library is not
// instrumented, so its hand-over of work looks like a race to the sanitizer), so an instrumented
// build runs the loop on a plain team of threads with the same contract instead. Without oneTBB
// the loop is serial.
#if KV_SANITIZE_THREAD
#define KV_PARALLEL_THREADS 1
#include <system_error>
#include <thread>
#include <vector>
#elif defined(KV_HAVE_TBB)
#define KV_PARALLEL_TBB 1
#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>
#include <oneapi/tbb/task_arena.h>
#include <oneapi/tbb/task_group.h>

#include <thread>
#endif

namespace kv {

struct TParallelLimit::TImpl {
  int MaxThreads = 1;
#ifdef KV_PARALLEL_TBB
  std::unique_ptr<tbb::task_arena> Arena;
#endif
};

namespace {

thread_local TParallelLimit::TImpl* tlsLimit = nullptr;

UInt64 Mix(UInt64 z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The seed of block i: a hash of the loop's seed and the index, so that neighbouring items
// get unrelated generators.
UInt64 ItemSeed(UInt64 LoopSeed, Integer i) {
  return Mix(LoopSeed + Mix(static_cast<UInt64>(static_cast<int64_t>(i)) + 0x9E3779B97F4A7C15ull));
}

// What one loop shares between its blocks.
struct TLoop {
  void (*Invoke)(void*, Integer) = nullptr;
  void* Body = nullptr;
  UInt64 Seed = 0;
  std::atomic<Integer> LowestFailed{INT_MAX};
  // Blocks that ran, or were passed over because a lower block had raised: all of them once
  // the loop is whole.
  std::atomic<Integer> Accounted{0};
  std::mutex FailureLock;
  std::exception_ptr Failure;

  // Block i, under the generator the caller started for it.
  void Run(Integer i) {
    try {
      Invoke(Body, i);
    } catch (...) {
      std::lock_guard lock(FailureLock);
      if (i < LowestFailed.load(std::memory_order_relaxed)) {
        Failure = std::current_exception();
        LowestFailed.store(i, std::memory_order_relaxed);
      }
    }
  }

  // After the join: the lowest raising block's exception; otherwise, when blocks never ran
  // (the pool dropped them), an exception that says so, as the caller must not take the loop
  // for done.
  void Finish(Integer Blocks) {
    if (Failure) std::rethrow_exception(Failure);
    const Integer accounted = Accounted.load(std::memory_order_relaxed);
    if (accounted != Blocks) throw EInvalidOperation(rtlconsts::SParallelLoopCut, {Blocks - accounted, Blocks});
  }
};

#ifdef KV_PARALLEL_TBB
// Runs Work in a region of its own: while the calling thread waits for the loop's tasks it runs
// only those (and what they start), never the caller's unrelated tasks, whose code could change
// the thread's state (its default generator, a limit) in the middle of the run.
template <class F>
void Isolated(const F& Work) {
  tbb::this_task_arena::isolate(Work);
}

// The task-group context of a loop: isolated from the caller's, so that cancelling the
// caller's work (an exception in one of its other tasks, a cancel of its group) does not stop
// the loop's blocks; with the caller's floating-point settings, under which the blocks run on
// the pool as they would on the calling thread.
struct TLoopContext {
  TLoopContext() { Context.capture_fp_settings(); }
  tbb::task_group_context Context{tbb::task_group_context::isolated};
};
#endif

}  // namespace

void TParallelItemRandom::Seed() {
  FGenerator.SetSeed(ItemSeed(FLoopSeed, FIndex));
  FSeeded = true;
}

void TParallelItemRandom::StartItem(Integer Index, bool Ahead) {
  FIndex = Index;
  if (FAheadReady && FAheadIndex == Index) {
    FGenerator.SetState(FAheadSeed, FAheadState);
    FSeeded = true;
  } else {
    Seed();
  }
  FAheadReady = Ahead;
  if (Ahead) {
    FAheadIndex = Index + 1;
    FAheadSeed = ItemSeed(FLoopSeed, FAheadIndex);
    TRandomGenerator::SeedState(FAheadSeed, FAheadState);
  }
}

int TParallel::MaxThreads() {
  if (tlsLimit) return tlsLimit->MaxThreads;
#if defined(KV_PARALLEL_TBB)
  // The application's arena and its global cap on oneTBB's parallelism bound the library's
  // threads as they bound oneTBB's.
  const std::size_t allowed = tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism);
  return std::max(1, std::min(tbb::this_task_arena::max_concurrency(),
                              static_cast<int>(std::min<std::size_t>(allowed, INT_MAX))));
#elif defined(KV_PARALLEL_THREADS)
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
#else
  return 1;
#endif
}

void TParallel::WarmUp() {
#if defined(KV_PARALLEL_TBB) || defined(KV_PARALLEL_THREADS)
  if (TParallel::MaxThreads() <= 1) return;
  if (TParallelTeam* team = TParallelTeam::Get()) team->WaitStarted();
#endif
}

void TParallel::StartThreads() {
#if defined(KV_PARALLEL_TBB) || defined(KV_PARALLEL_THREADS)
  if (TParallel::MaxThreads() <= 1) return;
  TParallelTeam::StartAsync();
#endif
}

struct TParallelAffinity::TImpl {
#ifdef KV_PARALLEL_TBB
  // The partitioner records where each block ran; it is made anew for another number of blocks.
  std::optional<tbb::affinity_partitioner> Partitioner;
  Integer Blocks = -1;
#endif
};

TParallelAffinity::TParallelAffinity() : FImpl(std::make_unique<TImpl>()) {}

TParallelAffinity::~TParallelAffinity() = default;

void TParallel::ForBlocksImpl(Integer Low, Integer High, Integer BlockSize, UInt64 Seed, TParallelAffinity* Affinity,
                              TInvokeBlock Invoke, void* Body) {
  if (High < Low) return;
  const int64_t size = std::max<int64_t>(BlockSize, 1);
  const int64_t count = static_cast<int64_t>(High) - Low + 1;
  const auto blocks = static_cast<Integer>((count + size - 1) / size);
  auto run = [Low, High, size, Invoke, Body](Integer b) {
    const int64_t first = Low + b * size;
    Invoke(Body, b, static_cast<Integer>(first), static_cast<Integer>(std::min<int64_t>(first + size - 1, High)));
  };
  [[maybe_unused]] const int threads = TParallel::MaxThreads();
  static_cast<void>(Affinity);
#if defined(KV_PARALLEL_TBB) || defined(KV_PARALLEL_THREADS)
  if (threads <= 1 || blocks == 1) {
#else
  {
#endif
    TParallelItemRandom generator(Seed, 0);
    TRandomScope scope(generator.FGenerator);
    for (Integer b = 0; b < blocks; ++b) {
      generator.StartItem(b, b + 1 < blocks);
      run(b);
    }
    return;
  }
  // The blocks as the items of a loop; TLoop keeps the lowest raising block's exception.
  TLoop loop;
  loop.Invoke = [](void* body, Integer b) { (*static_cast<decltype(run)*>(body))(b); };
  loop.Body = &run;
  loop.Seed = Seed;
  // The team, unless it runs another loop (of another thread, or the one this loop is nested
  // in). Each member runs its share of the blocks in order under one generator, seeding the
  // next block's ahead; a block taken from another member's share is seeded on its own.
  if (TParallelTeam* team = TParallelTeam::Get()) {
    auto member = [](void* context, int Member, TParallelClaims& Claims) noexcept {
      TLoop& l = *static_cast<TLoop*>(context);
      TParallelItemRandom generator(l.Seed, 0);
      TRandomScope scope(generator.FGenerator);
      Integer ran = 0;
      for (Integer b, next; Claims.Claim(Member, b, next); ++ran) {
        if (b > l.LowestFailed.load(std::memory_order_relaxed)) continue;
        generator.StartItem(b, next == b + 1);
        l.Run(b);
      }
      l.Accounted.fetch_add(ran, std::memory_order_relaxed);
    };
    if (team->TryRun(blocks, std::min<Integer>(threads, blocks), member, &loop)) {
      loop.Finish(blocks);
      return;
    }
  }
#if defined(KV_PARALLEL_TBB)
  // The loop's own context: see TLoopContext.
  TLoopContext context;
  auto work = [&loop, &context, blocks, Affinity] {
    const tbb::blocked_range<Integer> range(0, blocks, 1);
    auto chunk = [&loop](const tbb::blocked_range<Integer>& r) {
      TParallelItemRandom generator(loop.Seed, r.begin());
      TRandomScope scope(generator.FGenerator);
      for (Integer b = r.begin(); b != r.end(); ++b) {
        if (b > loop.LowestFailed.load(std::memory_order_relaxed)) break;
        generator.StartItem(b, b + 1 != r.end());
        loop.Run(b);
      }
      loop.Accounted.fetch_add(static_cast<Integer>(r.size()), std::memory_order_relaxed);
    };
    if (Affinity) {
      TParallelAffinity::TImpl& a = *Affinity->FImpl;
      if (a.Blocks != blocks || !a.Partitioner) {
        a.Partitioner.emplace();
        a.Blocks = blocks;
      }
      Isolated([&] { tbb::parallel_for(range, chunk, *a.Partitioner, context.Context); });
    } else {
      Isolated([&] { tbb::parallel_for(range, chunk, tbb::auto_partitioner(), context.Context); });
    }
  };
  if (tlsLimit && tlsLimit->Arena)
    tlsLimit->Arena->execute(work);
  else
    work();
#elif defined(KV_PARALLEL_THREADS)
  std::atomic<Integer> next{0};
  auto work = [&loop, &next, blocks] {
    TParallelItemRandom generator(loop.Seed, 0);
    TRandomScope scope(generator.FGenerator);
    for (Integer b; (b = next.fetch_add(1, std::memory_order_relaxed)) < blocks;) {
      if (b <= loop.LowestFailed.load(std::memory_order_relaxed)) {
        generator.StartItem(b, false);
        loop.Run(b);
      }
      loop.Accounted.fetch_add(1, std::memory_order_relaxed);
    }
  };
  // A thread the system refuses to start leaves its share to the others (the caller's thread
  // takes whatever is left).
  std::vector<std::thread> team;
  team.reserve(static_cast<size_t>(std::min<Integer>(threads, blocks)));
  try {
    for (Integer t = 1; t < std::min<Integer>(threads, blocks); ++t) team.emplace_back(work);
  } catch (const std::system_error&) {
  }
  work();
  for (auto& t : team) t.join();
#endif
  loop.Finish(blocks);
}

TParallelLimit::TParallelLimit(int MaxThreads) : FImpl(std::make_unique<TImpl>()), FPrevious(tlsLimit) {
  FImpl->MaxThreads = MaxThreads < 1 ? 1 : MaxThreads;
#ifdef KV_PARALLEL_TBB
  if (FImpl->MaxThreads > 1) FImpl->Arena = std::make_unique<tbb::task_arena>(FImpl->MaxThreads);
#endif
  tlsLimit = FImpl.get();
}

TParallelLimit::~TParallelLimit() { tlsLimit = FPrevious; }

}  // namespace kv
