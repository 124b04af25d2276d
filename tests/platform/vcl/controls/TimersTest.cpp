/*
 * Runs timers on clocks that the tests move by hand, so no real time passes. A timer runs when it
 * has a handler, a nonzero interval, a live clock and is enabled. The tests follow due times,
 * stopping and freeing timers from handlers, and a clock that goes before its timer.
 */
#include "platform/vcl/controls/Timers.h"

#include <gtest/gtest.h>

namespace kv::vcl {
namespace {

TEST(TimersTest, FiresEveryIntervalOnTheTestClock) {
  TTestClock clock;
  TTimer timer(nullptr, clock);
  std::vector<Int64> fired;
  timer.SetInterval(300);
  timer.SetOnTimer([&](TObject*) { fired.push_back(clock.NowMs()); });
  clock.Advance(299);
  EXPECT_TRUE(fired.empty());
  // The clock halts at each due time on the way to 299 + 700 = 999, so the handler reads 300, 600
  // and 900.
  clock.Advance(700);
  EXPECT_EQ(fired, (std::vector<Int64>{300, 600, 900}));
  EXPECT_EQ(clock.NowMs(), 999);
}

TEST(TimersTest, OnlyARunningTimerCounts) {
  TTestClock clock;
  TTimer timer(nullptr, clock);
  int fired = 0;
  EXPECT_FALSE(timer.IsRunning());  // no handler
  timer.SetOnTimer([&](TObject*) { ++fired; });
  EXPECT_TRUE(timer.IsRunning());
  timer.SetEnabled(false);
  clock.Advance(5000);
  timer.SetInterval(0);
  timer.SetEnabled(true);
  clock.Advance(5000);
  EXPECT_EQ(fired, 0);
  timer.SetInterval(100);  // starts counting from now
  clock.Advance(150);
  EXPECT_EQ(fired, 1);
}

TEST(TimersTest, HandlersMayStopOrFreeTimers) {
  TTestClock clock;
  auto a = std::make_unique<TTimer>(nullptr, clock);
  TTimer b(nullptr, clock);
  int bFired = 0;
  a->SetInterval(100);
  b.SetInterval(100);
  a->SetOnTimer([&](TObject*) { b.SetEnabled(false); });
  // This handler frees the other timer while the clock is still firing, so the clock must cope
  // with its timers changing during Advance.
  b.SetOnTimer([&](TObject*) {
    ++bFired;
    a.reset();
  });
  clock.Advance(1000);  // a fires first (started first) and stops b
  EXPECT_EQ(bFired, 0);
  b.SetEnabled(true);
  a->SetEnabled(false);
  clock.Advance(100);
  EXPECT_EQ(bFired, 1);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(clock.GetTimerCount(), 1);
}

TEST(TimersTest, CheckTimersFiresEachDueTimerOnce) {
  struct TManual : TTimerClock {
    Int64 Now = 0;
    Int64 NowMs() const override { return Now; }
  } clock;
  TTimer timer(nullptr, clock);
  int fired = 0;
  timer.SetInterval(10);
  timer.SetOnTimer([&](TObject*) { ++fired; });
  // Missed intervals are not made up: the timer due at 10 fires once at 95 and is next due at 95 +
  // 10 = 105.
  clock.Now = 95;
  clock.CheckTimers();
  clock.CheckTimers();
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(timer.GetDueTime(), 105);
}

TEST(TimersTest, AClockDetachesItsTimersWhenItGoes) {
  // The temporary clock is destroyed at the end of this declaration, while the timer lives on.
  TTimer timer(nullptr, *std::make_unique<TTestClock>());
  EXPECT_FALSE(timer.IsRunning());
  timer.SetInterval(5);  // no clock: stays idle
  EXPECT_FALSE(timer.IsRunning());
}

}  // namespace
}  // namespace kv::vcl
