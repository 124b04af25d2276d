// Per-bit draws in bulk (TRandomSource::DrawBelow), as mutation masks need them: one uniform
// real in [0, 1) per bit, the bit set when the draw is below P.
//
// TRandomGenerator makes each draw lazily, most significant part first. Its first 8 bits are a
// byte h of the bulk streams; with T = 256 P, the draw u = (h + f) / 256 is below P exactly
// when h < floor(T), or h = floor(T) and f < T - floor(T). Only in the second case (one draw in
// 256) are the next 53 bits f drawn. So every bit still gets a uniform real of 61 bits, while
// nearly every draw costs one byte of generator output.
//
// The bulk streams are four xoshiro256** generators run side by side, with AVX-512 or AVX2
// where the processor has them and one after another elsewhere; every way gives the same draws:
// - mask word w takes two rounds of the four streams: round r (0, 1) gives bit 32 r + 8 l + k
//   from byte k (the least significant first) of stream l's output;
// - before every fourth word of a call (words 0, 4, 8, ...) one more round gives the words'
//   spare outputs, stream k's to word w + k. The first boundary bit of a word (in bit order)
//   takes its f from the top 53 bits of the word's spare output, every further one from the
//   main stream.
#include <algorithm>
#include <array>

#include "platform/rtl/Random.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define KV_DRAWS_AVX2 1
#include <immintrin.h>
#endif

namespace kv {

namespace {

constexpr size_t kChunkWords = 16;

size_t WordCount(Integer Bits) { return (static_cast<size_t>(Bits) + 63) / 64; }

UInt64 SplitMix64(UInt64& x) {
  UInt64 z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

UInt64 Rotl64(UInt64 x, int k) { return (x << k) | (x >> (64 - k)); }

// What one call of the bulk streams gives for each mask word.
struct TWordDraws {
  UInt64* Less;   // the bits whose byte is below the threshold
  UInt64* Equal;  // the bits whose byte equals it
  UInt64* Spare;  // the word's spare output; room for three more words past the last
};

UInt64 NextLane(UInt64 (&Lanes)[4][4], unsigned l) {
  UInt64& s0 = Lanes[0][l];
  UInt64& s1 = Lanes[1][l];
  UInt64& s2 = Lanes[2][l];
  UInt64& s3 = Lanes[3][l];
  const UInt64 out = Rotl64(s1 * 5, 7) * 9;
  const UInt64 t = s1 << 17;
  s2 ^= s0;
  s3 ^= s1;
  s1 ^= s2;
  s0 ^= s3;
  s2 ^= t;
  s3 = Rotl64(s3, 45);
  return out;
}

void DrawWordsScalar(UInt64 (&Lanes)[4][4], unsigned Threshold, const TWordDraws& Out, size_t Words) {
  for (size_t w = 0; w < Words; ++w) {
    if (w % 4 == 0)
      for (unsigned l = 0; l < 4; ++l) Out.Spare[w + l] = NextLane(Lanes, l);
    UInt64 less = 0, equal = 0;
    for (unsigned round = 0; round < 2; ++round)
      for (unsigned l = 0; l < 4; ++l) {
        const UInt64 out = NextLane(Lanes, l);
        for (unsigned k = 0; k < 8; ++k) {
          const unsigned h = static_cast<unsigned>(out >> (8 * k)) & 0xFFu;
          const unsigned bit = 32 * round + 8 * l + k;
          less |= static_cast<UInt64>(h < Threshold) << bit;
          equal |= static_cast<UInt64>(h == Threshold) << bit;
        }
      }
    Out.Less[w] = less;
    Out.Equal[w] = equal;
  }
}

#ifdef KV_DRAWS_AVX2
#define KV_AVX2 __attribute__((target("avx2"), always_inline)) inline

KV_AVX2 __m256i Rotl256(__m256i x, int k) {
  return _mm256_or_si256(_mm256_slli_epi64(x, k), _mm256_srli_epi64(x, 64 - k));
}

// The four streams, one register per state word.
struct TLanes256 {
  __m256i s0, s1, s2, s3;
};

KV_AVX2 __m256i NextLanes(TLanes256& g) {
  // x * 5 and x * 9 as shifts and adds: AVX2 has no 64-bit multiply.
  __m256i r = _mm256_add_epi64(g.s1, _mm256_slli_epi64(g.s1, 2));
  r = Rotl256(r, 7);
  r = _mm256_add_epi64(r, _mm256_slli_epi64(r, 3));
  const __m256i t = _mm256_slli_epi64(g.s1, 17);
  g.s2 = _mm256_xor_si256(g.s2, g.s0);
  g.s3 = _mm256_xor_si256(g.s3, g.s1);
  g.s1 = _mm256_xor_si256(g.s1, g.s2);
  g.s0 = _mm256_xor_si256(g.s0, g.s3);
  g.s2 = _mm256_xor_si256(g.s2, t);
  g.s3 = Rotl256(g.s3, 45);
  return r;
}

// Bit e for byte e of r below Threshold (h >= Threshold exactly when max(h, Threshold) == h).
KV_AVX2 uint32_t BytesBelow(__m256i r, __m256i Threshold) {
  const __m256i notBelow = _mm256_cmpeq_epi8(_mm256_max_epu8(r, Threshold), r);
  return ~static_cast<uint32_t>(_mm256_movemask_epi8(notBelow));
}

KV_AVX2 uint32_t BytesEqual(__m256i r, __m256i Threshold) {
  return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(r, Threshold)));
}

// The same draws as DrawWordsScalar.
__attribute__((target("avx2"))) void DrawWordsAvx2(UInt64 (&Lanes)[4][4], unsigned Threshold,
                                                   const TWordDraws& Out, size_t Words) {
  TLanes256 g;
  g.s0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(Lanes[0]));
  g.s1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(Lanes[1]));
  g.s2 = _mm256_load_si256(reinterpret_cast<const __m256i*>(Lanes[2]));
  g.s3 = _mm256_load_si256(reinterpret_cast<const __m256i*>(Lanes[3]));
  const __m256i threshold = _mm256_set1_epi8(static_cast<char>(Threshold));
  for (size_t w = 0; w < Words; ++w) {
    if (w % 4 == 0) _mm256_storeu_si256(reinterpret_cast<__m256i*>(Out.Spare + w), NextLanes(g));
    const __m256i r0 = NextLanes(g);
    const __m256i r1 = NextLanes(g);
    Out.Less[w] =
        static_cast<UInt64>(BytesBelow(r0, threshold)) | (static_cast<UInt64>(BytesBelow(r1, threshold)) << 32);
    Out.Equal[w] =
        static_cast<UInt64>(BytesEqual(r0, threshold)) | (static_cast<UInt64>(BytesEqual(r1, threshold)) << 32);
  }
  _mm256_store_si256(reinterpret_cast<__m256i*>(Lanes[0]), g.s0);
  _mm256_store_si256(reinterpret_cast<__m256i*>(Lanes[1]), g.s1);
  _mm256_store_si256(reinterpret_cast<__m256i*>(Lanes[2]), g.s2);
  _mm256_store_si256(reinterpret_cast<__m256i*>(Lanes[3]), g.s3);
}
#undef KV_AVX2

// The same draws again with AVX-512, the streams on the same 256-bit registers: its rotate
// instruction spares two shifts and an or per rotation, and one byte comparison of both rounds
// gives a word's bit mask directly.
#define KV_AVX512 __attribute__((target("avx2,avx512f,avx512vl,avx512bw"), always_inline)) inline

KV_AVX512 __m256i NextLanes512(TLanes256& g) {
  __m256i r = _mm256_add_epi64(g.s1, _mm256_slli_epi64(g.s1, 2));
  r = _mm256_rol_epi64(r, 7);
  r = _mm256_add_epi64(r, _mm256_slli_epi64(r, 3));
  const __m256i t = _mm256_slli_epi64(g.s1, 17);
  g.s2 = _mm256_xor_si256(g.s2, g.s0);
  g.s3 = _mm256_xor_si256(g.s3, g.s1);
  g.s1 = _mm256_xor_si256(g.s1, g.s2);
  g.s0 = _mm256_xor_si256(g.s0, g.s3);
  g.s2 = _mm256_xor_si256(g.s2, t);
  g.s3 = _mm256_rol_epi64(g.s3, 45);
  return r;
}

// g++ 12 warns inside its own headers that the upper half of a widened register is not set
// before the insertion sets it (its bug 105593); clang has no such warning.
#pragma GCC diagnostic push
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
__attribute__((target("avx2,avx512f,avx512vl,avx512bw"))) void DrawWordsAvx512(UInt64 (&Lanes)[4][4],
                                                                                unsigned Threshold,
                                                                                const TWordDraws& Out, size_t Words) {
  TLanes256 g;
  g.s0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(Lanes[0]));
  g.s1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(Lanes[1]));
  g.s2 = _mm256_load_si256(reinterpret_cast<const __m256i*>(Lanes[2]));
  g.s3 = _mm256_load_si256(reinterpret_cast<const __m256i*>(Lanes[3]));
  const __m512i threshold = _mm512_set1_epi8(static_cast<char>(Threshold));
  for (size_t w = 0; w < Words; ++w) {
    if (w % 4 == 0) _mm256_storeu_si256(reinterpret_cast<__m256i*>(Out.Spare + w), NextLanes512(g));
    const __m256i r0 = NextLanes512(g);
    const __m256i r1 = NextLanes512(g);
    // Both rounds side by side, round 0 in the low half: one 64-bit mask each, bit 32 r + e
    // for byte e of round r.
    const __m512i r = _mm512_inserti64x4(_mm512_castsi256_si512(r0), r1, 1);
    Out.Less[w] = _cvtmask64_u64(_mm512_cmplt_epu8_mask(r, threshold));
    Out.Equal[w] = _cvtmask64_u64(_mm512_cmpeq_epu8_mask(r, threshold));
  }
  _mm256_store_si256(reinterpret_cast<__m256i*>(Lanes[0]), g.s0);
  _mm256_store_si256(reinterpret_cast<__m256i*>(Lanes[1]), g.s1);
  _mm256_store_si256(reinterpret_cast<__m256i*>(Lanes[2]), g.s2);
  _mm256_store_si256(reinterpret_cast<__m256i*>(Lanes[3]), g.s3);
}
#pragma GCC diagnostic pop
#undef KV_AVX512

bool HasAvx512Bw() {
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                          __builtin_cpu_supports("avx512bw");
  return has;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

// (n + 1) * golden for n = 0 .. 15: what SplitMix64 adds to its state by step n.
constexpr auto kSplitMixSteps = [] {
  std::array<UInt64, 16> steps{};
  for (size_t n = 0; n < steps.size(); ++n) steps[n] = (n + 1) * 0x9E3779B97F4A7C15ull;
  return steps;
}();

// SplitMix64 of X + (n + 1) * golden for n = 0 .. 15, into Out[n]: the sixteen outputs of
// sixteen SplitMix64 steps from X, four at a time (AVX-512's 64-bit multiply on 256-bit
// registers), the four groups side by side.
__attribute__((target("avx2,avx512f,avx512dq,avx512vl"))) void SplitMix16Avx512(UInt64 X, UInt64* Out) {
  const __m256i x = _mm256_set1_epi64x(static_cast<long long>(X));
  const __m256i m1 = _mm256_set1_epi64x(static_cast<long long>(0xBF58476D1CE4E5B9ull));
  const __m256i m2 = _mm256_set1_epi64x(static_cast<long long>(0x94D049BB133111EBull));
  __m256i z[4];
#pragma GCC unroll 4
  for (int q = 0; q < 4; ++q)
    z[q] = _mm256_add_epi64(x, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kSplitMixSteps.data() + 4 * q)));
#pragma GCC unroll 4
  for (int q = 0; q < 4; ++q) z[q] = _mm256_mullo_epi64(_mm256_xor_si256(z[q], _mm256_srli_epi64(z[q], 30)), m1);
#pragma GCC unroll 4
  for (int q = 0; q < 4; ++q) z[q] = _mm256_mullo_epi64(_mm256_xor_si256(z[q], _mm256_srli_epi64(z[q], 27)), m2);
#pragma GCC unroll 4
  for (int q = 0; q < 4; ++q)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(Out + 4 * q), _mm256_xor_si256(z[q], _mm256_srli_epi64(z[q], 31)));
}

// The same for n = 0 .. 3.
__attribute__((target("avx2,avx512f,avx512dq,avx512vl"))) void SplitMix4Avx512(UInt64 X, UInt64* Out) {
  const __m256i m1 = _mm256_set1_epi64x(static_cast<long long>(0xBF58476D1CE4E5B9ull));
  const __m256i m2 = _mm256_set1_epi64x(static_cast<long long>(0x94D049BB133111EBull));
  __m256i z = _mm256_add_epi64(_mm256_set1_epi64x(static_cast<long long>(X)),
                               _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kSplitMixSteps.data())));
  z = _mm256_mullo_epi64(_mm256_xor_si256(z, _mm256_srli_epi64(z, 30)), m1);
  z = _mm256_mullo_epi64(_mm256_xor_si256(z, _mm256_srli_epi64(z, 27)), m2);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(Out), _mm256_xor_si256(z, _mm256_srli_epi64(z, 31)));
}

bool HasAvx512() {
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
                          __builtin_cpu_supports("avx512vl");
  return has;
}
#endif

}  // namespace

void TRandomSource::DrawBelow(double P, UInt64* MaskWords, Integer Bits) {
  if (Bits <= 0) return;
  std::fill(MaskWords, MaskWords + WordCount(Bits), UInt64{0});
  for (Integer i = 0; i < Bits; ++i)
    if (NextReal() < P) MaskWords[i / 64] |= UInt64{1} << (i % 64);
}

void TRandomGenerator::SeedState(UInt64 Seed, UInt64 (&State)[4]) {
  // Four SplitMix64 steps from the seed (a parallel loop seeds a generator per work item).
#ifdef KV_DRAWS_AVX2
  if (HasAvx512()) {
    SplitMix4Avx512(Seed, State);
    return;
  }
#endif
  UInt64 x = Seed;
  for (auto& s : State) s = SplitMix64(x);
}

void TRandomGenerator::SeedLanes() {
  // Sixteen SplitMix64 steps from one output, in the order of the state words (word k of
  // stream l is step 4 k + l); a parallel loop seeds a fresh generator per work item, so this
  // is worth doing eight steps at a time where the processor can.
  UInt64 x = Next();
#ifdef KV_DRAWS_AVX2
  if (HasAvx512()) {
    SplitMix16Avx512(x, &FLanes[0][0]);
    FLanesReady = true;
    return;
  }
#endif
  for (auto& word : FLanes)
    for (auto& s : word) s = SplitMix64(x);
  FLanesReady = true;
}

void TRandomGenerator::DrawBelow(double P, UInt64* MaskWords, Integer Bits) {
  if (Bits <= 0) return;
  const size_t words = WordCount(Bits);
  // No draw can decide these: every bit is clear (P at or below 0, or not a number) or set.
  if (!(P > 0) || P >= 1) {
    std::fill(MaskWords, MaskWords + words, P >= 1 ? ~UInt64{0} : UInt64{0});
  } else {
    if (!FLanesReady) SeedLanes();
    const double scaled = P * 256;  // exact: a power of two
    const auto threshold = static_cast<unsigned>(scaled);
    // f < scaled - threshold for the 53-bit integer f / 2^53, as an integer comparison: the
    // scaling by 2^53 is exact, and an integer is below x exactly when it is below ceil(x).
    const double boundary = (scaled - threshold) * 0x1.0p53;
    auto fractionBound = static_cast<UInt64>(boundary);
    if (static_cast<double>(fractionBound) < boundary) ++fractionBound;
#ifdef KV_DRAWS_AVX2
    const bool avx512 = HasAvx512Bw();
    const bool avx2 = HasAvx2();
#endif
    UInt64 equal[kChunkWords];
    UInt64 spare[kChunkWords + 3];
    for (size_t first = 0; first < words; first += kChunkWords) {
      const size_t count = std::min(kChunkWords, words - first);
      UInt64* less = MaskWords + first;
      const TWordDraws out{less, equal, spare};
#ifdef KV_DRAWS_AVX2
      if (avx512)
        DrawWordsAvx512(FLanes, threshold, out, count);
      else if (avx2)
        DrawWordsAvx2(FLanes, threshold, out, count);
      else
#endif
        DrawWordsScalar(FLanes, threshold, out, count);
      // The boundary draws, settled by their next 53 bits.
      for (size_t w = 0; w < count; ++w) {
        const UInt64 e = equal[w];
        const UInt64 lowest = e & (~e + 1);
        less[w] |= lowest & (UInt64{0} - static_cast<UInt64>((spare[w] >> 11) < fractionBound));
        for (UInt64 rest = e & (e - 1); rest != 0; rest &= rest - 1)
          if ((Next() >> 11) < fractionBound) less[w] |= rest & (~rest + 1);
      }
    }
  }
  if (const Integer tail = Bits % 64; tail != 0) MaskWords[words - 1] &= (UInt64{1} << tail) - 1;
}

}  // namespace kv
