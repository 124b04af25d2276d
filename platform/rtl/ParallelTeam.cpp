#include "platform/rtl/ParallelTeam.h"

#include "platform/rtl/SpinWait.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <chrono>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace kv {

namespace {

using TClock = std::chrono::steady_clock;

// How long a worker watches for the next loop after its last one before it sleeps, and how long
// a waiting thread spins on the core before it starts yielding it (to a thread the system may
// not have scheduled because the cores are taken).
constexpr auto kWatch = std::chrono::microseconds(200);
constexpr auto kSpinOnly = std::chrono::microseconds(20);
// The smallest stack a worker gets.
constexpr std::size_t kMinStack = std::size_t{4} << 20;

// Waits until Done() holds or, with a Limit, until Limit has passed since Since; true when Done()
// holds. Spins first, then yields the core between looks.
template <class F>
bool WaitUntil(F&& Done, TClock::time_point Since, TClock::duration Limit) {
  for (unsigned n = 0;; ++n) {
    if (Done()) return true;
    if ((n & 63) != 63) {
      CpuRelax();
      continue;
    }
    const TClock::duration waited = TClock::now() - Since;
    if (Limit != TClock::duration::zero() && waited >= Limit) return false;
    if (waited >= kSpinOnly) std::this_thread::yield();
  }
}

// The blocks of a share, [Front, Back), in one word: the member that owns the share takes from
// the front and the others from the back, each by one compare-and-swap of the word.
constexpr std::uint64_t Pack(std::uint32_t Front, std::uint32_t Back) { return std::uint64_t{Back} << 32 | Front; }
constexpr std::uint32_t FrontOf(std::uint64_t Range) { return static_cast<std::uint32_t>(Range); }
constexpr std::uint32_t BackOf(std::uint64_t Range) { return static_cast<std::uint32_t>(Range >> 32); }

// The state of the team's loop in one word: the loop's number (high half), its number of
// members and whether workers may still join it.
constexpr std::uint64_t kOpen = 1;
constexpr std::uint64_t StateOf(std::uint32_t Loop, int Members, bool Open) {
  return std::uint64_t{Loop} << 32 | static_cast<std::uint64_t>(Members) << 1 | (Open ? kOpen : 0);
}
constexpr std::uint32_t LoopOf(std::uint64_t State) { return static_cast<std::uint32_t>(State >> 32); }
constexpr int MembersOf(std::uint64_t State) { return static_cast<int>((State & 0xFFFFFFFFu) >> 1); }

// The floating-point settings a member runs with: the caller's.
struct TFloatSettings {
  std::fenv_t Env;
  void Take() { std::fegetenv(&Env); }
  // Puts these settings in place on the calling thread and its own back when it goes. Most
  // threads run with the same settings: they are compared first, as setting them is slow.
  class TScope {
   public:
    explicit TScope(const TFloatSettings& Wanted) {
      std::fegetenv(&FOwn);
      FChange = std::memcmp(&FOwn, &Wanted.Env, sizeof FOwn) != 0;
      if (FChange) std::fesetenv(&Wanted.Env);
    }
    ~TScope() {
      if (FChange) std::fesetenv(&FOwn);
    }
    TScope(const TScope&) = delete;
    TScope& operator=(const TScope&) = delete;

   private:
    std::fenv_t FOwn;
    bool FChange;
  };
};

// The cores the process may run on.
int AvailableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace

struct alignas(64) TParallelTeam::TShare {
  std::atomic<std::uint64_t> Range{0};
};

// A worker's own line: the number of the loop it is in, 0 when it is in none. The caller of a
// loop reads the seats to know when the workers have left it.
struct alignas(64) TSeat {
  std::atomic<std::uint32_t> In{0};
};

struct TParallelTeam::TWorkers {
  explicit TWorkers(int Workers) : Seats(new TSeat[static_cast<std::size_t>(Workers) + 1]) {}
  // The loop (set by the caller before it opens the loop, read by the members after they join).
  TBody Body = nullptr;
  void* Context = nullptr;
  TFloatSettings Float;
  TParallelClaims Claims;
  // The seat of each worker (by member number).
  TSeat* const Seats;
  // The loop's number and whether it is open (see kOpen).
  alignas(64) std::atomic<std::uint64_t> State{0};
  // Changed for every loop: what sleeping workers wait on.
  alignas(64) std::atomic<std::uint32_t> Signal{0};
  std::atomic<int> Sleepers{0};
  std::atomic<int> Started{0};
  // Held by the caller of the loop that runs.
  alignas(64) std::atomic<bool> Busy{false};
};

bool TParallelClaims::Claim(int Member, Integer& Block, Integer& Next) {
  TParallelTeam::TShare* shares = FTeam->FShares;
  std::atomic<std::uint64_t>& own = shares[Member].Range;
  std::uint64_t r = own.load(std::memory_order_relaxed);
  while (FrontOf(r) < BackOf(r)) {
    if (own.compare_exchange_weak(r, r + 1, std::memory_order_relaxed)) {
      Block = static_cast<Integer>(FrontOf(r));
      Next = FrontOf(r) + 1 < BackOf(r) ? Block + 1 : -1;
      return true;
    }
  }
  for (int k = 1; k < FMembers; ++k) {
    std::atomic<std::uint64_t>& other = shares[(Member + k) % FMembers].Range;
    r = other.load(std::memory_order_relaxed);
    while (FrontOf(r) < BackOf(r)) {
      if (other.compare_exchange_weak(r, Pack(FrontOf(r), BackOf(r) - 1), std::memory_order_relaxed)) {
        Block = static_cast<Integer>(BackOf(r) - 1);
        Next = -1;
        return true;
      }
    }
  }
  return false;
}

TParallelTeam::TParallelTeam(int Workers)
    : FWorkerCount(0), FShares(new TShare[static_cast<std::size_t>(Workers) + 1]), FWorkers(new TWorkers(Workers)) {
  // The threads live as long as the process (they never end, the team is never destroyed):
  // detached, they hold nothing a program's exit waits for. Their stacks are as large as the
  // system's default for a thread and at least 4 MiB, as oneTBB's pool threads have (the
  // programs of genetic programming recurse once per level of a tree).
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return;
  std::size_t stack = 0;
  if (pthread_attr_getstacksize(&attributes, &stack) != 0 || stack < kMinStack)
    pthread_attr_setstacksize(&attributes, kMinStack);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  struct TStart {
    TParallelTeam* Team;
    int Member;
  };
  for (int w = 1; w <= Workers; ++w) {
    auto* start = new (std::nothrow) TStart{this, w};
    pthread_t thread;
    if (!start || pthread_create(
                      &thread, &attributes,
                      [](void* Start) -> void* {
                        const TStart s = *static_cast<TStart*>(Start);
                        delete static_cast<TStart*>(Start);
                        s.Team->WorkerMain(s.Member);
                        return nullptr;
                      },
                      start) != 0) {
      delete start;
      break;
    }
    FWorkerCount = w;
  }
  pthread_attr_destroy(&attributes);
}

TParallelTeam* TParallelTeam::Get() {
  // Made once and never destroyed: its workers may still be watching while the process exits.
  static TParallelTeam* const team = []() -> TParallelTeam* {
    const int cores = AvailableCores();
    if (cores <= 1) return nullptr;
    auto* made = new TParallelTeam(cores - 1);
    return made->FWorkerCount > 0 ? made : nullptr;
  }();
  return team;
}

void TParallelTeam::StartAsync() {
  static std::once_flag once;
  std::call_once(once, [] {
    try {
      std::thread([] { Get(); }).detach();
    } catch (const std::system_error&) {
      // The first loop starts the team instead.
    }
  });
}

void TParallelTeam::WaitStarted() const {
  const TWorkers& w = *FWorkers;
  WaitUntil([&] { return w.Started.load(std::memory_order_acquire) >= FWorkerCount; }, TClock::now(),
            std::chrono::milliseconds(100));
}

bool TParallelTeam::TryRun(Integer Blocks, int Members, TBody Body, void* Context) {
  TWorkers& w = *FWorkers;
  if (w.Busy.exchange(true, std::memory_order_acquire)) return false;
  const int members = std::clamp(Members, 1, FWorkerCount + 1);
  // Member m's share: the m-th of members equal runs of blocks.
  const auto blocks = static_cast<std::uint64_t>(Blocks);
  for (int m = 0; m < members; ++m)
    FShares[m].Range.store(Pack(static_cast<std::uint32_t>(blocks * static_cast<std::uint64_t>(m) / members),
                                static_cast<std::uint32_t>(blocks * static_cast<std::uint64_t>(m + 1) / members)),
                           std::memory_order_relaxed);
  w.Body = Body;
  w.Context = Context;
  w.Claims.FTeam = this;
  w.Claims.FMembers = members;
  w.Float.Take();
  // Open the loop (its number one past the last, never 0), then wake the workers that sleep.
  std::uint32_t loop = LoopOf(w.State.load(std::memory_order_relaxed)) + 1;
  if (loop == 0) loop = 1;
  w.State.store(StateOf(loop, members, true), std::memory_order_seq_cst);
  w.Signal.fetch_add(1, std::memory_order_seq_cst);
  if (w.Sleepers.load(std::memory_order_seq_cst) > 0) w.Signal.notify_all();
  Body(Context, 0, w.Claims);
  // Every block has been handed out: close the loop to late workers, then wait for the workers
  // still in it (their seats read together, not one wait after another).
  w.State.store(StateOf(loop, members, false), std::memory_order_seq_cst);
  WaitUntil(
      [&] {
        bool left = true;
        for (int m = 1; m < members; ++m) left &= w.Seats[m].In.load(std::memory_order_acquire) != loop;
        return left;
      },
      TClock::now(), TClock::duration::zero());
  w.Busy.store(false, std::memory_order_release);
  return true;
}

void TParallelTeam::WorkerMain(int Member) {
  TWorkers& w = *FWorkers;
  // No loop seen yet (loops are numbered from 1): a worker that starts while the loop that
  // started the team is open joins it.
  std::uint32_t seen = 0;
  // The thread's first allocation sets up its heap (which maps memory, waiting for any other
  // thread that holds the process's memory map): done now, not in the first loop's blocks.
  ::operator delete(::operator new(1));
  w.Started.fetch_add(1, std::memory_order_release);
  TClock::time_point lastLoop = TClock::now();
  for (;;) {
    std::uint64_t s = w.State.load(std::memory_order_acquire);
    if (LoopOf(s) != seen) {
      // A loop this worker has not seen: join it while it is open, run, leave. Once a loop is
      // seen, the worker never comes back to it.
      seen = LoopOf(s);
      if ((s & kOpen) != 0 && Member < MembersOf(s)) {
        // Take the seat first, then look whether the loop is still open: the caller closes
        // the loop first, then reads the seats, so either it sees this worker in the loop and
        // waits for it, or this worker sees the loop closed and stays out.
        TSeat& seat = w.Seats[Member];
        seat.In.store(seen, std::memory_order_seq_cst);
        if (w.State.load(std::memory_order_seq_cst) == s) {
          const TFloatSettings::TScope settings(w.Float);
          w.Body(w.Context, Member, w.Claims);
        }
        seat.In.store(0, std::memory_order_release);
      }
      lastLoop = TClock::now();
      continue;
    }
    // Watch for the next loop a while, then sleep until one starts.
    const auto another = [&] { return LoopOf(w.State.load(std::memory_order_acquire)) != seen; };
    if (WaitUntil(another, lastLoop, kWatch)) continue;
    w.Sleepers.fetch_add(1, std::memory_order_seq_cst);
    const std::uint32_t signal = w.Signal.load(std::memory_order_seq_cst);
    if (!another()) w.Signal.wait(signal, std::memory_order_seq_cst);
    w.Sleepers.fetch_sub(1, std::memory_order_relaxed);
    lastLoop = TClock::now();
  }
}

}  // namespace kv
