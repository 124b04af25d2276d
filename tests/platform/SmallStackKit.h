// Runs a test body on a thread with a small stack: a routine whose call stack grew with its
// data overflows there at sizes that build quickly, one that keeps its work on the heap does
// not.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>

#include <gtest/gtest.h>

namespace kv::stacktest {

inline void RunOnSmallStack(size_t StackBytes, const std::function<void()>& Body) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, StackBytes), 0);
  pthread_t thread;
  const int created = pthread_create(
      &thread, &attr, [](void* f) -> void* {
        (*static_cast<const std::function<void()>*>(f))();
        return nullptr;
      },
      const_cast<std::function<void()>*>(&Body));
  pthread_attr_destroy(&attr);
  ASSERT_EQ(created, 0);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
}

}  // namespace kv::stacktest
