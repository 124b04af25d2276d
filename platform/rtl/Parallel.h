// The parallel loop: TParallel::For(Low, High, Body) runs Body(i) for every i in Low .. High
// (both inclusive) on the thread pool and returns when all have run (the join).
//
// Random numbers: before the loop one seed is drawn from the caller's current generator, and
// each work item i draws from a generator of its own seeded from that seed and i. A thread
// that runs several items one after another works out the next item's seeding while the
// current one runs. A seeded run therefore gives the same draws whatever the number of
// threads, 1 included.
//
// Exceptions: an item that raises does not stop the others below it; after the join the
// exception of the lowest raising index is rethrown. Items above an index that has already
// raised may be skipped.
//
// Placement: see TParallelPlacement.
//
// The pool is oneTBB's; without it the loop runs serially on the caller's thread with the same
// per-item generators and the same exception rule. On one thread (no pool, a TParallelLimit of
// 1, or a single item) the items run in order on the calling thread and the first exception
// leaves the loop at once. A ThreadSanitizer build runs the loop on a
// plain team of threads, which the sanitizer can follow.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include "platform/rtl/Random.h"
#include "platform/rtl/Types.h"

namespace kv {

class TParallelAffinity;

// How a loop places its items on the threads. Balanced lets idle threads take work from busy
// ones. Fixed splits the range into one part per thread and gives each part to the same
// thread every time, as far as the pool allows: two Fixed loops over the same range then run
// item i on the same thread, so data the first wrote is still in that thread's cache when the
// second reads it. Results never depend on the placement.
enum class TParallelPlacement { Balanced, Fixed };

// Thread safety: safe for concurrent callers; each loop is independent of the others.
class TParallel {
 public:
  template <class F>
  static void For(Integer Low, Integer High, F&& Body) {
    For(Low, High, TParallelPlacement::Balanced, std::forward<F>(Body));
  }

  // The same loop with the given placement of the items on the threads.
  template <class F>
  static void For(Integer Low, Integer High, TParallelPlacement Placement, F&& Body) {
    using TBody = std::remove_reference_t<F>;
    ForImpl(Low, High, [](void* body, Integer i) { (*static_cast<TBody*>(body))(i); },
            const_cast<void*>(static_cast<const void*>(std::addressof(Body))), Placement);
  }

  // The same loop with the seed of its items given: it draws nothing from the caller's
  // generator. A caller that runs the work of two loops in one draws both loop seeds first
  // (NextSeed of its current source, in the order the loops would have drawn them), runs the
  // first loop's work under this loop, and the second's under TParallelItemRandom(Seed2, i).
  template <class F>
  static void ForSeeded(Integer Low, Integer High, TParallelPlacement Placement, UInt64 Seed, F&& Body) {
    using TBody = std::remove_reference_t<F>;
    ForImpl(Low, High, [](void* body, Integer i) { (*static_cast<TBody*>(body))(i); },
            const_cast<void*>(static_cast<const void*>(std::addressof(Body))), Placement, &Seed);
  }

  // Items in blocks of fixed size: Low .. High is cut into blocks of BlockSize consecutive items
  // from Low (the last block may be shorter), numbered from 0, and Body(Block, First, Last) runs
  // once per block for its items First .. Last (inclusive), which it is to take in order. Each
  // block draws from one generator of its own, installed as the current source, seeded from Seed
  // and the block's number (TParallelItemRandom(Seed, Block)): as the blocks do not depend on
  // the number of threads, neither do the draws, and a block pays for one seeding however many
  // items it holds. With an Affinity, block b goes where the same Affinity sent block b the last
  // time, as far as the pool allows. Exceptions: as For's, by the lowest raising block.
  template <class F>
  static void ForBlocks(Integer Low, Integer High, Integer BlockSize, UInt64 Seed, TParallelAffinity* Affinity,
                        F&& Body) {
    using TBody = std::remove_reference_t<F>;
    ForBlocksImpl(Low, High, BlockSize, Seed, Affinity,
                  [](void* body, Integer b, Integer first, Integer last) { (*static_cast<TBody*>(body))(b, first, last); },
                  const_cast<void*>(static_cast<const void*>(std::addressof(Body))));
  }

  // The number of threads a loop started on the calling thread may use.
  static int MaxThreads();

  // Starts the threads a loop on the calling thread would use and has each take one item, so
  // that the first loop that follows does not pay for starting them. Draws nothing; cheap once
  // the threads run.
  static void WarmUp();

  // Asks for the same threads and returns at once: they start while the caller goes on (a run
  // that prepares its data serially first overlaps the two). Draws nothing.
  static void StartThreads();

 private:
  using TInvoke = void (*)(void* body, Integer i);
  static void ForImpl(Integer Low, Integer High, TInvoke Invoke, void* Body, TParallelPlacement Placement,
                      const UInt64* Seed = nullptr);
  using TInvokeBlock = void (*)(void* body, Integer b, Integer first, Integer last);
  static void ForBlocksImpl(Integer Low, Integer High, Integer BlockSize, UInt64 Seed, TParallelAffinity* Affinity,
                            TInvokeBlock Invoke, void* Body);
};

// Where the blocks of a loop ran, for the next loop over as many blocks: kept by a caller that
// runs such loops again and again (a generation loop), so that each block goes back to the
// thread whose cache holds what it wrote the last time. A loop over another number of blocks
// starts the record afresh.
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
