#include "platform/rtl/Prefetch.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#include <cpuid.h>
#endif

namespace kv {

bool ProcessorHasPrefetchW() {
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
  // CPUID 0x80000001, ECX bit 8: PREFETCHW (named 3DNowPrefetch by AMD, PRFCHW by Intel).
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(0x80000001u, &eax, &ebx, &ecx, &edx)) return false;
  return (ecx >> 8) & 1u;
#else
  return false;
#endif
}

}  // namespace kv
