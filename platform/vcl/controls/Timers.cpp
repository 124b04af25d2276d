/*
 * Runs timers from a clock's list of raw pointers, which holds the running timers only. A timer
 * enters and leaves that list through UpdateTimer, and its destructor takes it out if it is still
 * running. The clock picks timers by FDue, and Fire sets the next due time before calling the
 * handler.
 */
#include "platform/vcl/controls/Timers.h"

#include <algorithm>
#include <chrono>

namespace kv::vcl {

TTimerClock::~TTimerClock() {
  for (TTimer* t : FTimers) {
    // With FClock cleared, a timer that outlives the clock no longer calls Remove on it.
    t->FClock = nullptr;
    t->FRunning = false;
  }
}

void TTimerClock::Add(TTimer* T) { FTimers.push_back(T); }

void TTimerClock::Remove(TTimer* T) { FTimers.erase(std::remove(FTimers.begin(), FTimers.end(), T), FTimers.end()); }

TTimer* TTimerClock::FirstDue(Int64 Time) const {
  TTimer* first = nullptr;
  // The strict comparison lets the timer that started earlier win when two are due at the same
  // time.
  for (TTimer* t : FTimers)
    if (t->FDue <= Time && (!first || t->FDue < first->FDue)) first = t;
  return first;
}

void TTimerClock::Fire(TTimer* T, Int64 Time) {
  // Counted from the firing time, not the old due time: with interval 1000, a timer due at 1000
  // but checked at 3500 fires once and is next due at 4500. It is set before the handler, which
  // may restart or free the timer.
  T->FDue = Time + T->FInterval;
  T->Timer();
}

void TTimerClock::CheckTimers() {
  const Int64 now = NowMs();
  // Each due timer once: those that came due are noted first, as a message queue holds one
  // timer message per timer.
  std::vector<TTimer*> due;
  for (TTimer* t : FTimers)
    if (t->FDue <= now) due.push_back(t);
  std::stable_sort(due.begin(), due.end(), [](TTimer* a, TTimer* b) { return a->FDue < b->FDue; });
  // The list search must come before FDue is read, since the pointer may be stale. The second test
  // skips a timer that an earlier handler restarted.
  for (TTimer* t : due)
    // A handler may have stopped or freed a later timer.
    if (std::find(FTimers.begin(), FTimers.end(), t) != FTimers.end() && t->FDue <= now) Fire(t, now);
}

void TTestClock::Advance(Int64 Ms) {
  const Int64 target = FNow + std::max<Int64>(Ms, 0);
  while (TTimer* t = FirstDue(target)) {
    // Time never steps back for an overdue timer. From 0 with interval 1000, Advance(2500) fires
    // at 1000 and 2000, then stops at 2500.
    FNow = std::max(FNow, t->GetDueTime());
    Fire(t, FNow);
  }
  FNow = target;
}

Int64 TSteadyTimerClock::NowMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// --- TTimer ---

TTimer::TTimer(TComponent* AOwner) : TTimer(AOwner, TimerClockSlot().Get()) {}

TTimer::TTimer(TComponent* AOwner, TTimerClock& Clock) : TComponent(AOwner), FClock(&Clock) {}

TTimer::~TTimer() {
  if (FClock && FRunning) FClock->Remove(this);
}

void TTimer::UpdateTimer() {
  // Leaves the list before joining it again, so a timer is never listed twice and its due time
  // starts afresh.
  if (FClock && FRunning) FClock->Remove(this);
  FRunning = FClock && FEnabled && FInterval > 0 && static_cast<bool>(FOnTimer);
  if (FRunning) {
    FDue = FClock->NowMs() + FInterval;
    FClock->Add(this);
  }
}

void TTimer::SetEnabled(bool Value) {
  // Setting the same value must not restart the interval already counting.
  if (Value == FEnabled) return;
  FEnabled = Value;
  UpdateTimer();
}

void TTimer::SetInterval(Cardinal Value) {
  if (Value == FInterval) return;
  FInterval = Value;
  UpdateTimer();
}

void TTimer::SetOnTimer(const TNotifyEvent& Value) {
  FOnTimer = Value;
  UpdateTimer();
}

void TTimer::Timer() {
  if (FOnTimer) FOnTimer(this);
}

TServiceSlot<TTimerClock>& TimerClockSlot() {
  static TServiceSlot<TTimerClock> slot(std::make_unique<TSteadyTimerClock>());
  return slot;
}

}  // namespace kv::vcl
