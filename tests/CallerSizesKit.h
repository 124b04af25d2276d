// The table the caller-size suites run: each case a call with a count or size a caller gives,
// and what it must come to (a refusal of a given class and message, or a result). Includes
// the allocation watch, which replaces operator new: one source file of a program includes it.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <typeinfo>

#include "platform/rtl/Exceptions.h"
#include "tests/AllocationWatchKit.h"

namespace callersizes {

struct TCase {
  const char* Name;
  std::function<kv::String()> Call;
  const std::type_info* Raised;  // nil: Call returns Message
  kv::String Message;            // the exception's message, or the result
};

// No case takes a block larger than this.
inline constexpr std::size_t kLargeAllocation = std::size_t{64} << 20;

// Runs every case: the exception of its class with its message (or its result), no block past
// kLargeAllocation, and State as it was before.
inline void ExpectBounded(std::initializer_list<TCase> Cases, const std::function<kv::String()>& State) {
  const kv::String before = State();
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    allocationwatch::TAllocationWatch watch;
    if (!c.Raised) {
      const kv::String result = c.Call();
      watch.Stop();
      EXPECT_EQ(result, c.Message);
    } else {
      try {
        c.Call();
        watch.Stop();
        ADD_FAILURE() << "no exception";
      } catch (const kv::Exception& e) {
        watch.Stop();
        EXPECT_EQ(typeid(e), *c.Raised) << typeid(e).name();
        EXPECT_EQ(e.Message(), c.Message);
      }
    }
    EXPECT_LE(watch.Largest(), kLargeAllocation);
    EXPECT_EQ(State(), before);
  }
}

}  // namespace callersizes
