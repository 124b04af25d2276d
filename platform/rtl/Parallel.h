// The parallel loop: TParallel::ForBlocks(Low, High, BlockSize, Seed, Affinity, Body) cuts
// Low .. High (both inclusive) into blocks of BlockSize consecutive items, runs Body once per
// block on the thread pool and returns when all have run (the join).
//
// Random numbers: each block draws from a generator of its own seeded from the loop's Seed and
// the block's number (TParallelItemRandom). The blocks do not depend on the number of threads,
// so neither do the draws: a seeded run gives the same draws on any number of threads, 1
// included. A thread that runs several blocks one after another works out the next block's
// seeding while the current one runs.
//
// Exceptions: a block that raises does not stop the others below it; after the join the
// exception of the lowest raising block is rethrown. Blocks above one that has already raised
// may be skipped. A loop runs whole or raises: should blocks be left unrun for any other reason,
// the join raises EInvalidOperation "Parallel loop cut short: %d of %d blocks did not run"
// instead of returning.
//
// The threads: the library's own team (ParallelTeam.h), one worker per core the process may
// run on but the caller's, which watch for the next loop a while after each one, so that a
// generation loop of tens of microseconds does not wait for its threads to be handed the work
// or gathered back; each worker takes its share of the blocks in order, the same share each
// time a loop over as many blocks runs (block b goes back to the thread whose caches hold what
// it wrote the last time), and takes blocks of others once its own are done. A loop started
// while the team runs another (a loop of another thread, or one started inside a block of a
// loop) runs on oneTBB's pool instead; without oneTBB the loop runs serially on the caller's
// thread with the same per-block generators and the same exception rule. On one thread (a
// TParallelLimit of 1, a process bound to one core, or a single block) the blocks run in order
// on the calling thread and the first exception leaves the loop at once. A ThreadSanitizer
// build runs a loop the team does not take on a plain team of threads, which the sanitizer can
// follow.
//
// Every block runs with the calling thread's floating-point settings, and while the calling
// thread waits for the loop's blocks it runs only those, never another of the application's
// tasks, whose code could reseed the thread's generator or change its state in the middle of
// a run. Inside the application's own oneTBB work (a loop started in the body of its
// parallel_for, a task group or an arena) a loop keeps to itself: on oneTBB's pool it runs
// under a task-group context of its own, so that the application's cancellation (another of
// its tasks raising, a cancelled group) does not stop it.
#pragma once

#include <memory>
#include <type_traits>

#include "platform/rtl/Random.h"
#include "platform/rtl/Types.h"

namespace kv {

class TParallelAffinity;

// Thread safety: safe for concurrent callers; each loop is independent of the others.
class TParallel {
 public:
  // Items in blocks of fixed size: Low .. High is cut into blocks of BlockSize consecutive items
  // from Low (the last block may be shorter), numbered from 0, and Body(Block, First, Last) runs
  // once per block for its items First .. Last (inclusive), which it is to take in order. Each
  // block draws from one generator of its own, installed as the current source, seeded from Seed
  // and the block's number (TParallelItemRandom(Seed, Block)): as the blocks do not depend on
  // the number of threads, neither do the draws, and a block pays for one seeding however many
  // items it holds. On the team, block b goes to the same thread as in the last loop over as
  // many blocks; on oneTBB's pool, with an Affinity, where the same Affinity sent block b the
  // last time, as far as the pool allows. Exceptions: see above.
  template <class F>
  static void ForBlocks(Integer Low, Integer High, Integer BlockSize, UInt64 Seed, TParallelAffinity* Affinity,
                        F&& Body) {
    using TBody = std::remove_reference_t<F>;
    ForBlocksImpl(Low, High, BlockSize, Seed, Affinity,
                  [](void* body, Integer b, Integer first, Integer last) { (*static_cast<TBody*>(body))(b, first, last); },
                  const_cast<void*>(static_cast<const void*>(std::addressof(Body))));
  }

  // The number of threads a loop started on the calling thread may use: the TParallelLimit in
  // force, else as many as the application's oneTBB arena and its global cap
  // (tbb::global_control's max_allowed_parallelism) allow.
  static int MaxThreads();

  // Starts the threads a loop on the calling thread would use and waits until each runs, so
  // that the first loop that follows does not pay for starting them. Draws nothing; cheap once
  // the threads run.
  static void WarmUp();

  // Asks for the same threads and returns at once: they start while the caller goes on (a run
  // that prepares its data serially first overlaps the two). Draws nothing.
  static void StartThreads();

 private:
  using TInvokeBlock = void (*)(void* body, Integer b, Integer first, Integer last);
  static void ForBlocksImpl(Integer Low, Integer High, Integer BlockSize, UInt64 Seed, TParallelAffinity* Affinity,
                            TInvokeBlock Invoke, void* Body);
};

// Where the blocks of a loop on oneTBB's pool ran, for the next loop over as many blocks: kept by
// a caller that runs such loops again and again (a generation loop), so that each block goes
// back to the thread whose cache holds what it wrote the last time (the team does so of itself).
// A loop over another number of blocks starts the record afresh.
// Thread safety: one loop at a time uses an affinity.
class TParallelAffinity {
 public:
  TParallelAffinity();
  ~TParallelAffinity();
  TParallelAffinity(const TParallelAffinity&) = delete;
  TParallelAffinity& operator=(const TParallelAffinity&) = delete;

  struct TImpl;

 private:
  friend class TParallel;
  std::unique_ptr<TImpl> FImpl;
};

// The generator of work item Index of a loop whose seed is LoopSeed: it draws what the loop's
// item draws. Made on its own, it is seeded on its first draw (an item that never draws pays
// for no seeding).
// Thread safety: one thread at a time (the item's).
class TParallelItemRandom final : public TRandomSource {
 public:
  TParallelItemRandom(UInt64 LoopSeed, Integer Index)
      : FLoopSeed(LoopSeed), FIndex(Index), FGenerator(TRandomGenerator::TUnseeded{}) {}

  double NextReal() override { return Generator().NextReal(); }
  Integer NextInt(Integer Range) override { return Generator().NextInt(Range); }
  UInt64 NextSeed() override { return Generator().NextSeed(); }
  void DrawBelow(double P, UInt64* MaskWords, Integer Bits) override { Generator().DrawBelow(P, MaskWords, Bits); }

 private:
  friend class TParallel;
  TRandomGenerator& Generator() {
    if (!FSeeded) [[unlikely]]
      Seed();
    return FGenerator;
  }
  void Seed();
  // The loop's road when it runs items one after another on a thread: seeds the generator for
  // item Index now, from the state worked out ahead when the previous item started, and (when
  // Ahead) works out the state of item Index + 1. Seeding is a chain of multiplications; done
  // ahead, it runs while the previous item works. The loop installs the generator itself as
  // the current source (once for all its items), so that draws skip this object's forwarding.
  void StartItem(Integer Index, bool Ahead);
  UInt64 FLoopSeed;
  Integer FIndex;
  bool FSeeded = false;
  bool FAheadReady = false;
  Integer FAheadIndex;
  UInt64 FAheadSeed;
  UInt64 FAheadState[4];
  TRandomGenerator FGenerator;
};

// Limits the loops started on the calling thread, while it lives, to at most MaxThreads
// threads. With 1 the loops run serially on the calling thread. Limits nest.
// Thread safety: bound to the thread that made it, whose loops it limits; it must end there.
class TParallelLimit {
 public:
  explicit TParallelLimit(int MaxThreads);
  ~TParallelLimit();
  TParallelLimit(const TParallelLimit&) = delete;
  TParallelLimit& operator=(const TParallelLimit&) = delete;

  struct TImpl;

 private:
  std::unique_ptr<TImpl> FImpl;
  TImpl* FPrevious;
};

}  // namespace kv
