/*
 * Routes each draw to the calling thread's source: the generator in tlsGenerator first, then
 * whatever tlsCurrent holds, and the thread's default generator when both are nil. TRandomScope
 * saves and sets the two pointers together, so scopes must end in the reverse of the order they
 * began. Randomize and the seed functions reach the default generator even while a scope has
 * another source installed.
 */
#include "platform/rtl/Random.h"

#include <atomic>
#include <bit>
#include <random>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FastThreadLocal.h"

namespace kv {

namespace {

// Each thread's default generator gets its own seed: 0 for the first thread that draws, 1 for
// the next, and so on, until the thread seeds it itself.
UInt64 NextThreadSeed() {
  // Relaxed order suffices: only the distinctness of the numbers matters, and no other data is
  // handed over with them.
  static std::atomic<UInt64> next{0};
  return next.fetch_add(1, std::memory_order_relaxed);
}

TRandomGenerator& ThreadDefault() {
  KV_TLS_FAST thread_local TRandomGenerator generator(NextThreadSeed());
  return generator;
}

// Every draw reads the thread's current source.
KV_TLS_FAST thread_local TRandomSource* tlsCurrent = nullptr;
// The current source again when it is a TRandomGenerator installed as such, else nil.
KV_TLS_FAST thread_local TRandomGenerator* tlsGenerator = nullptr;

constexpr char16_t SScriptExhausted[] = u"Scripted random sequence exhausted";
constexpr char16_t SScriptWrongKind[] = u"Scripted random draw %d is %s, a %s was drawn";
constexpr char16_t SScriptOutOfRange[] = u"Scripted random draw %d is %d, outside 0..%d";

}  // namespace

void TRandomGenerator::SetSeed(UInt64 Seed) {
  FSeed = Seed;
  // The bulk streams came from the old state; clearing the flag makes the next DrawBelow that
  // needs them reseed, so equal seeds repeat equal masks.
  FLanesReady = false;
  SeedState(Seed, FState);
}

Integer TRandomGenerator::NextInt(Integer Range) {
  // Lemire's multiply-and-reject: unbiased, and nearly always a single draw.
  const uint32_t range = static_cast<uint32_t>(Range);
  // The high half of the product is the result, the low half its fraction: for range 6, a draw of
  // 0x80000001 gives 3 and low 6, accepted at once.
  UInt64 m = (Next() >> 32) * range;
  uint32_t low = static_cast<uint32_t>(m);
  if (low < range) {
    // This is 2^32 mod range, 4 for range 6: redrawing when low is 0 to 3 leaves every result
    // equally many draws. It is below range, so the outer test spares most calls the division.
    const uint32_t threshold = static_cast<uint32_t>(-range) % range;
    while (low < threshold) {
      m = (Next() >> 32) * range;
      low = static_cast<uint32_t>(m);
    }
  }
  return static_cast<Integer>(m >> 32);
}

const TScriptedRandom::TDraw& TScriptedRandom::Take() {
  if (FNext >= FDraws.size()) throw EInvalidOperation(String(SScriptExhausted));
  // The entry counts as taken even if the caller then rejects it, hence FNext - 1 in the messages.
  return FDraws[FNext++];
}

double TScriptedRandom::NextReal() {
  const TDraw& d = Take();
  if (!d.IsReal)
    throw EInvalidOperation(SScriptWrongKind, {static_cast<int>(FNext - 1), u"an integer", u"real"});
  return d.Real;
}

Integer TScriptedRandom::NextInt(Integer Range) {
  const TDraw& d = Take();
  if (d.IsReal) return static_cast<Integer>(d.Real * Range);
  if (d.Int < 0 || d.Int >= Range)
    throw EInvalidOperation(SScriptOutOfRange, {static_cast<int>(FNext - 1), d.Int, Range - 1});
  return d.Int;
}

UInt64 TScriptedRandom::NextSeed() {
  const TDraw& d = Take();
  // An integer is sign-extended: -1 gives 64 set bits.
  return d.IsReal ? std::bit_cast<UInt64>(d.Real) : static_cast<UInt64>(static_cast<int64_t>(d.Int));
}

TRandomSource& CurrentRandom() { return tlsCurrent ? *tlsCurrent : ThreadDefault(); }

TRandomScope::TRandomScope(TRandomSource& Source) : FPrevious(tlsCurrent), FPreviousGenerator(tlsGenerator) {
  tlsCurrent = &Source;
  // Left set, an outer scope's generator would still answer Random() ahead of Source.
  tlsGenerator = nullptr;
}

TRandomScope::TRandomScope(TRandomGenerator& Source) : FPrevious(tlsCurrent), FPreviousGenerator(tlsGenerator) {
  tlsCurrent = &Source;
  tlsGenerator = &Source;
}

TRandomScope::~TRandomScope() {
  tlsCurrent = FPrevious;
  tlsGenerator = FPreviousGenerator;
}

double Random() {
  if (TRandomGenerator* g = tlsGenerator) return g->NextReal();
  if (!tlsCurrent) return ThreadDefault().NextReal();
  return tlsCurrent->NextReal();
}

Integer Random(Integer Range) {
  // Returns before any source is asked, so a scripted sequence loses no entry.
  if (Range <= 0) return 0;
  if (TRandomGenerator* g = tlsGenerator) return g->NextInt(Range);
  if (!tlsCurrent) return ThreadDefault().NextInt(Range);
  return tlsCurrent->NextInt(Range);
}

void Randomize() {
  std::random_device device;
  const UInt64 seed = (static_cast<UInt64>(device()) << 32) ^ device();
  ThreadDefault().SetSeed(seed);
}

UInt64 GetRandSeed() { return ThreadDefault().GetSeed(); }

void SetRandSeed(UInt64 Seed) { ThreadDefault().SetSeed(Seed); }

}  // namespace kv
