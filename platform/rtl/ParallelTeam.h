// The threads behind the parallel loop (Parallel.h): a team of worker threads, one per core
// the process may run on but the caller's, that wait between loops and take part in the next
// one as soon as it starts.
//
// A loop of a generation loop lasts tens of microseconds; the time a pool takes to hand out a
// loop and gather it back would be a large part of it. The team keeps that to the cost of a few
// shared cache lines: a worker that has finished a loop watches for the next one for a while
// (200 microseconds) before it sleeps, and the blocks of a loop are split between the members
// up front, member m taking its share from the front in order, so that a generation loop sends
// each block to the same thread every time (whose caches hold what the block wrote the last
// time). A member that runs out takes blocks from the back of another member's share; a worker
// that is late (asleep, or not scheduled) never holds a loop up: its share is taken by the
// others, and a worker that comes after the last block is taken does not join.
//
// One loop at a time runs on the team: a loop started while the team runs another (on another
// thread, or from inside one of the team's blocks) is refused (TryRun returns false) and runs
// elsewhere. Each member runs with the caller's floating-point settings and puts its own back
// afterwards.
//
// Thread-safety: TryRun may be called from any thread; the team is made once and kept for the
// life of the process.
#pragma once

#include <cstdint>

#include "platform/rtl/Types.h"

namespace kv {

class TParallelTeam;

// The blocks of one loop as the team shares them out: Claim hands the calling member the next
// block to run.
// Thread-safety: each member claims with its own number; the claims are atomic.
class TParallelClaims {
 public:
  // The next block for Member: from the front of its own share, else from the back of another
  // member's; false when every block has been handed out. Next is set to the block that follows
  // in the member's share when the member is likely to run it next (-1 otherwise), so that its
  // preparation can start ahead.
  bool Claim(int Member, Integer& Block, Integer& Next);

 private:
  friend class TParallelTeam;
  TParallelTeam* FTeam = nullptr;
  int FMembers = 0;
};

class TParallelTeam {
 public:
  // What each member runs: Body(Context, Member, Claims), claiming blocks until none is left.
  // It must not throw.
  using TBody = void (*)(void* Context, int Member, TParallelClaims& Claims) noexcept;

  // The team of the process, its workers started on first use; nil when the process may run on
  // one core only, or no worker thread could be started.
  static TParallelTeam* Get();
  // Starts the team's workers on a thread of its own and returns at once.
  static void StartAsync();

  // The members a loop may have: the workers and the caller.
  int Members() const { return FWorkerCount + 1; }
  // Waits until every worker has started and watches for loops (WarmUp).
  void WaitStarted() const;

  // Runs Body on Members members (the caller, member 0, and Members - 1 workers) over Blocks
  // blocks, and returns once every block has run and no member runs Body any more. False,
  // without running anything, when the team runs another loop.
  bool TryRun(Integer Blocks, int Members, TBody Body, void* Context);

  TParallelTeam(const TParallelTeam&) = delete;
  TParallelTeam& operator=(const TParallelTeam&) = delete;

 private:
  friend class TParallelClaims;
  struct TShare;
  struct TWorkers;
  explicit TParallelTeam(int Workers);
  void WorkerMain(int Member);

  int FWorkerCount;
  TShare* FShares;
  TWorkers* FWorkers;
};

}  // namespace kv
