// The FMX timer: the timer of the controls layer (platform/vcl/controls/Timers.h) under the FMX
// name, running on the installed timer clock (a test clock in tests).
// Thread safety: one thread at a time (the UI thread), as its clock.
#pragma once

#include "platform/vcl/controls/Timers.h"

namespace kv::fmx {

using kv::vcl::TTimerClock;
using kv::vcl::TTestClock;
using kv::vcl::TTimerClockScope;

class TTimer : public kv::vcl::TTimer {
  KV_CLASS(TTimer, kv::vcl::TTimer)
 public:
  using kv::vcl::TTimer::TTimer;
};

}  // namespace kv::fmx
