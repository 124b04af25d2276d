#include "platform/rtl/Prefetch.h"

#include <unistd.h>

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#include <cpuid.h>
#endif

namespace kv {

std::size_t CoreCacheBytes() {
  static const std::size_t bytes = [] {
    constexpr std::size_t kUnknown = std::size_t{1} << 20;
#ifdef _SC_LEVEL2_CACHE_SIZE
    const long reported = sysconf(_SC_LEVEL2_CACHE_SIZE);
    if (reported > 0) return static_cast<std::size_t>(reported);
#endif
    return kUnknown;
  }();
  return bytes;
}

bool ProcessorHasPrefetchW() {
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
  // CPUID 0x80000001, ECX bit 8: PREFETCHW (named 3DNowPrefetch by AMD, PRFCHW by Intel), when
  // the processor has that leaf. (The plain instruction: clang's __get_cpuid converts the leaf
  // numbers to int, which its sanitizer build reports.)
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  __cpuid(0x80000000u, eax, ebx, ecx, edx);
  if (eax < 0x80000001u) return false;
  __cpuid(0x80000001u, eax, ebx, ecx, edx);
  return (ecx >> 8) & 1u;
#else
  return false;
#endif
}

}  // namespace kv
