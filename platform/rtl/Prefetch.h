// Cache hints: asking for memory a while before it is read or written, so that its transfer
// overlaps other work. A hint changes no result, and an address it is given need not be valid.
//
// Thread-safety: free functions without state of their own; the processor checks are made once.
#pragma once

#include <cstddef>

namespace kv {

// The bytes one core's own caches hold (its second-level cache, as the system reports it; 1 MiB
// when it does not say), asked once: work whose data exceeds it is read from further away, and
// asking for that data ahead pays.
std::size_t CoreCacheBytes();

// Whether the processor has PREFETCHW (the write prefetch of x86 processors), checked once.
bool ProcessorHasPrefetchW();

// Asks for the cache line holding Address, to be read.
inline void PrefetchForRead(const void* Address) { __builtin_prefetch(Address, 0); }

// Asks for the cache line holding Address, to be written: the line comes owned by this core, so
// that the write does not wait for the copies other cores read to be taken back. (A read
// prefetch of a line that other cores share brings it in shared, and the write still waits.)
// The compilers emit PREFETCHW for a write prefetch only when told the processor has it; here
// the processor is asked at run time.
inline void PrefetchForWrite(const void* Address) {
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
  static const bool kHasPrefetchW = ProcessorHasPrefetchW();
  if (kHasPrefetchW) {
    __asm__ volatile("prefetchw (%0)" : : "r"(Address));
    return;
  }
#endif
  __builtin_prefetch(Address, 1);
}

}  // namespace kv
