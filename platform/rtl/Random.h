// Random numbers: one facade over a fast seedable generator.
//
//     Random()    a double in [0, 1)
//     Random(N)   an integer in 0 .. N-1; N <= 0 gives 0 without a draw
//     Randomize() seeds from the operating system's entropy
//     GetRandSeed() / SetRandSeed(s)
//
// Every draw goes to the calling thread's current generator. By default that is the thread's
// own default generator (xoshiro256**), so threads never share generator state and draws are
// free of data races and locks. A parallel loop installs a generator of its own for each work
// item (see Parallel.h), and tests install a scripted sequence with TRandomScope.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/rtl/Types.h"

namespace kv {

class TParallelItemRandom;

// A source of random draws.
// Thread safety: one thread at a time.
class TRandomSource {
 public:
  TRandomSource() = default;
  TRandomSource(const TRandomSource&) = delete;
  TRandomSource& operator=(const TRandomSource&) = delete;
  virtual ~TRandomSource() = default;

  // A double in [0, 1).
  virtual double NextReal() = 0;
  // An integer in 0 .. Range-1; Range is above 0.
  virtual Integer NextInt(Integer Range) = 0;
  // 64 bits to seed another generator with (a parallel loop's work items).
  virtual UInt64 NextSeed() = 0;
  // One draw per bit, in bulk: bit i of the mask (word i / 64, bit i % 64) is set when draw i,
  // a uniform real in [0, 1), is below P, and cleared otherwise; the bits of the last word
  // past Bits are cleared. This default takes the draws from NextReal in bit order; a
  // generator may make the same kind of draws faster (see TRandomGenerator).
  virtual void DrawBelow(double P, UInt64* MaskWords, Integer Bits);
};

// xoshiro256**: 256 bits of state, seeded through splitmix64 from one 64-bit seed.
// Thread safety: one thread at a time.
class TRandomGenerator final : public TRandomSource {
 public:
  explicit TRandomGenerator(UInt64 Seed = 0) { SetSeed(Seed); }

  void SetSeed(UInt64 Seed);
  UInt64 GetSeed() const { return FSeed; }

  // The next 64 raw bits.
  UInt64 Next() {
    const UInt64 result = Rotl(FState[1] * 5, 7) * 9;
    const UInt64 t = FState[1] << 17;
    FState[2] ^= FState[0];
    FState[3] ^= FState[1];
    FState[1] ^= FState[2];
    FState[0] ^= FState[3];
    FState[2] ^= t;
    FState[3] = Rotl(FState[3], 45);
    return result;
  }

  double NextReal() override { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
  Integer NextInt(Integer Range) override;
  UInt64 NextSeed() override { return Next(); }
  // Draws in bulk from four further xoshiro256** streams, seeded from this generator on first
  // use, eight draws per 64-bit output (RandomDraws.cpp gives the exact scheme).
  void DrawBelow(double P, UInt64* MaskWords, Integer Bits) override;

 private:
  friend class TParallelItemRandom;
  // Unseeded: the parallel loop's item generator seeds it on its first draw.
  struct TUnseeded {};
  explicit TRandomGenerator(TUnseeded) {}
  // The state SetSeed(Seed) gives, and seeding with a state worked out so beforehand.
  static void SeedState(UInt64 Seed, UInt64 (&State)[4]);
  void SetState(UInt64 Seed, const UInt64 (&State)[4]) {
    FSeed = Seed;
    FLanesReady = false;
    for (int k = 0; k < 4; ++k) FState[k] = State[k];
  }
  static UInt64 Rotl(UInt64 x, int k) { return (x << k) | (x >> (64 - k)); }
  void SeedLanes();
  UInt64 FState[4];
  UInt64 FSeed = 0;
  // The bulk streams: FLanes[k][l] is state word k of stream l.
  alignas(32) UInt64 FLanes[4][4];
  bool FLanesReady = false;
};

// A fixed sequence of draws for tests. Each entry is either a real (answers Random()) or an
// integer (answers Random(N), and must lie in 0 .. N-1). A real entry also answers Random(N)
// as the real generator maps it, Trunc(r * N). A draw of the wrong kind, an integer out of
// range or a draw past the end raises EInvalidOperation, so a test notices any draw it did
// not expect. NextSeed takes the next entry too (an integer as is, a real by its bits).
// Thread safety: one thread at a time.
class TScriptedRandom final : public TRandomSource {
 public:
  struct TDraw {
    TDraw(double r) : IsReal(true), Real(r) {}
    TDraw(int i) : IsReal(false), Int(i) {}
    bool IsReal;
    double Real = 0;
    Integer Int = 0;
  };

  TScriptedRandom() = default;
  TScriptedRandom(std::initializer_list<TDraw> Draws) : FDraws(Draws) {}

  TScriptedRandom& Real(double r) { FDraws.emplace_back(r); return *this; }
  TScriptedRandom& Int(Integer i) { FDraws.emplace_back(static_cast<int>(i)); return *this; }

  // Draws taken so far and draws left.
  size_t Used() const { return FNext; }
  size_t Remaining() const { return FDraws.size() - FNext; }

  double NextReal() override;
  Integer NextInt(Integer Range) override;
  UInt64 NextSeed() override;

 private:
  const TDraw& Take();
  std::vector<TDraw> FDraws;
  size_t FNext = 0;
};

// The calling thread's current source.
TRandomSource& CurrentRandom();

// Installs Source as the calling thread's current source while the scope lives; the one it
// replaced comes back at the end. Scopes nest.
// Thread safety: bound to the thread that made it; it installs the source for that thread only.
class TRandomScope {
 public:
  explicit TRandomScope(TRandomSource& Source);
  // The same for this library's generator: Random() then reaches it without a virtual call
  // (a parallel loop installs one per thread).
  explicit TRandomScope(TRandomGenerator& Source);
  ~TRandomScope();
  TRandomScope(const TRandomScope&) = delete;
  TRandomScope& operator=(const TRandomScope&) = delete;

 private:
  TRandomSource* FPrevious;
  TRandomGenerator* FPreviousGenerator;
};

double Random();
Integer Random(Integer Range);

// Seeds the calling thread's default generator from the operating system's entropy.
void Randomize();
// The seed the calling thread's default generator was last seeded with.
UInt64 GetRandSeed();
// Reseeds the calling thread's default generator: the same seed gives the same draws.
void SetRandSeed(UInt64 Seed);

}  // namespace kv
