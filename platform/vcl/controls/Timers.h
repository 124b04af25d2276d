// TTimer and the clocks that drive it. A timer fires OnTimer every Interval milliseconds
// while it is enabled, its interval is above 0 and it has a handler; changing any of these
// starts the interval again. There is no message loop: a clock fires the timers that are due.
// TTestClock is advanced by tests (every timer due on the way fires in time order, a timer as
// often as its interval fits); TSteadyTimerClock follows the system's steady clock and fires
// what is due when the application calls CheckTimers. A clock must outlive its timers, or it
// detaches them when it goes.
// Thread-safety: one thread at a time (the UI thread) for timers and their clock.
#pragma once

#include <vector>

#include "platform/rtl/Components.h"
#include "platform/rtl/Events.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/controls/ServiceSlot.h"

namespace kv::vcl {

class TTimer;

class TTimerClock {
 public:
  TTimerClock() = default;
  TTimerClock(const TTimerClock&) = delete;
  TTimerClock& operator=(const TTimerClock&) = delete;
  virtual ~TTimerClock();
  // The current time in milliseconds.
  virtual Int64 NowMs() const = 0;
  // Fires each timer that is due now once (in time order) and starts its next interval.
  void CheckTimers();
  Integer GetTimerCount() const { return static_cast<Integer>(FTimers.size()); }

 protected:
  // The running timer due first at or before Time, or nil.
  TTimer* FirstDue(Int64 Time) const;
  // Starts T's next interval from Time and fires it.
  static void Fire(TTimer* T, Int64 Time);

 private:
  friend class TTimer;
  void Add(TTimer* T);
  void Remove(TTimer* T);
  std::vector<TTimer*> FTimers;  // running timers, in the order they started
};

class TTestClock : public TTimerClock {
 public:
  explicit TTestClock(Int64 StartMs = 0) : FNow(StartMs) {}
  Int64 NowMs() const override { return FNow; }
  // Moves the time on by Ms (not below 0), firing every timer due on the way at its time.
  void Advance(Int64 Ms);

 private:
  Int64 FNow;
};

class TSteadyTimerClock : public TTimerClock {
 public:
  Int64 NowMs() const override;
};

class TTimer : public TComponent {
  KV_CLASS(TTimer, TComponent)
 public:
  // Runs on the installed clock.
  explicit TTimer(TComponent* AOwner);
  // Runs on Clock, which must outlive it (or detach it).
  TTimer(TComponent* AOwner, TTimerClock& Clock);
  ~TTimer() override;

  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  Cardinal GetInterval() const { return FInterval; }
  void SetInterval(Cardinal Value);
  const TNotifyEvent& GetOnTimer() const { return FOnTimer; }
  void SetOnTimer(const TNotifyEvent& Value);
  // Whether the timer counts (enabled, interval above 0, a handler, a clock).
  bool IsRunning() const { return FRunning; }
  // When it fires next (meaningful while running).
  Int64 GetDueTime() const { return FDue; }

 protected:
  // Fires OnTimer.
  virtual void Timer();

 private:
  friend class TTimerClock;
  void UpdateTimer();

  TTimerClock* FClock;
  bool FEnabled = true;
  Cardinal FInterval = 1000;
  TNotifyEvent FOnTimer;
  bool FRunning = false;
  Int64 FDue = 0;
};

// The installed clock (by default a TSteadyTimerClock).
TServiceSlot<TTimerClock>& TimerClockSlot();
class TTimerClockScope : public TServiceScope<TTimerClock> {
 public:
  explicit TTimerClockScope(TTimerClock& Clock) : TServiceScope(TimerClockSlot(), Clock) {}
};

}  // namespace kv::vcl
