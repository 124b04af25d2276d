// Chromosomes and the genetic operators on their 64-bit words.
#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "evolution/ga/KvGABits.h"

#include "evolution/ga/KvGAIndividual.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Random.h"

namespace kv {

namespace {

constexpr UInt64 kAllOnes = ~UInt64{0};

// The mask of bits From .. To - 1 within one word (0 <= From < To <= 64).
UInt64 WordMask(unsigned From, unsigned To) {
  const UInt64 high = To == 64 ? kAllOnes : (UInt64{1} << To) - 1;
  return high & (kAllOnes << From);
}

// Calls Apply(w, mask) for every word w that bits From .. To - 1 touch, with the mask of the
// range's bits in that word (all ones for the words in between).
template <class F>
void ForEachWordInRange(int64_t From, int64_t To, F&& Apply) {
  if (From >= To) return;
  const auto first = static_cast<size_t>(From >> 6);
  const auto last = static_cast<size_t>((To - 1) >> 6);
  const auto lo = static_cast<unsigned>(From & 63);
  const auto hi = static_cast<unsigned>(((To - 1) & 63) + 1);
  if (first == last) {
    Apply(first, WordMask(lo, hi));
    return;
  }
  Apply(first, WordMask(lo, 64));
  for (size_t w = first + 1; w < last; ++w) Apply(w, kAllOnes);
  Apply(last, WordMask(0, hi));
}

// Copies bits From .. To - 1 of Source into Dest at the same positions. Each word is read and
// written at the same index, so Source may be Dest.
// The words wholly inside the range are moved as one block (every child's crossover copies
// most of a chromosome this way); only the two edge words are merged under a mask.
void CopyRange(UInt64* Dest, const UInt64* Source, int64_t From, int64_t To) {
  if (From >= To) return;
  const auto first = static_cast<size_t>(From >> 6);
  const auto last = static_cast<size_t>((To - 1) >> 6);
  const auto lo = static_cast<unsigned>(From & 63);
  const auto hi = static_cast<unsigned>(((To - 1) & 63) + 1);
  auto merge = [=](size_t w, UInt64 m) { Dest[w] = (Dest[w] & ~m) | (Source[w] & m); };
  if (first == last) {
    merge(first, WordMask(lo, hi));
    return;
  }
  merge(first, WordMask(lo, 64));
  if (last > first + 1 && Dest != Source)
    std::memmove(Dest + first + 1, Source + first + 1, (last - first - 1) * sizeof(UInt64));
  merge(last, WordMask(0, hi));
}

// Complements bits From .. To - 1.
void FlipRange(UInt64* Words, int64_t From, int64_t To) {
  ForEachWordInRange(From, To, [=](size_t w, UInt64 m) { Words[w] ^= m; });
}

UInt64 Mix(UInt64 z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Mutation masks are drawn this many words at a time, into a buffer on the stack.
constexpr Integer kMaskWords = 16;
constexpr Integer kMaskBits = kMaskWords * 64;

}  // namespace

// ---- TKvGABits ----------------------------------------------------------------------------

void TKvGABits::Touched() const {
  if (FOwner) FOwner->MarkNeedFitness();
}

void TKvGABits::DoAssign(const TBits* Source) {
  // A chromosome from a chromosome, the copy every child takes of its parent: a word copy
  // into storage that already has the size in the steady state.
  if (Source && typeid(*Source) == typeid(TKvGABits)) {
    const auto* source = static_cast<const TKvGABits*>(Source);
    SetSize(source->GetSize());
    std::copy_n(source->Words(), source->GetWordCount(), MutableWords());
    SetPreserveSignBit(source->GetPreserveSignBit());
    return;
  }
  TKvEncodedBits::DoAssign(Source);
}

void TKvGABits::CopyFrom(const TKvGABits* Source) {
  if (GetSize() != Source->GetSize()) SetSize(Source->GetSize());
  // A chromosome of no bits has no words, and its word pointer may be nil: nothing to copy.
  if (const Integer words = GetWordCount(); words > 0)
    std::memcpy(MutableWords(), Source->Words(), static_cast<size_t>(words) * sizeof(UInt64));
  SetPreserveSignBit(Source->GetPreserveSignBit());
}

void TKvGABits::CrossFrom(const TKvGABits* Source1, const TKvGABits* Source2, Integer CrossBit) {
  const Integer size = Source1->GetSize();
  if (GetSize() != size) SetSize(size);
  SetPreserveSignBit(Source1->GetPreserveSignBit());
  // Bits 0 .. Split - 1 from the first source, the rest from the second.
  const int64_t split = std::clamp<int64_t>(int64_t{CrossBit} + 1, 0, size);
  const UInt64* a = Source1->Words();
  const UInt64* b = Source2->Words();
  UInt64* to = MutableWords();
  const Integer words = GetWordCount();
  const auto edge = static_cast<size_t>(split >> 6);
  // No whole word below the split (always so for a chromosome of no bits, whose word pointers
  // may be nil): nothing to copy.
  if (edge > 0) std::memcpy(to, a, edge * sizeof(UInt64));
  if (edge < static_cast<size_t>(words)) {
    const UInt64 low = (UInt64{1} << (split & 63)) - 1;
    to[edge] = (a[edge] & low) | (b[edge] & ~low);
    std::memcpy(to + edge + 1, b + edge + 1, (static_cast<size_t>(words) - edge - 1) * sizeof(UInt64));
  }
  Touched();
}

void TKvGABits::Clear() {
  if (const Integer words = GetWordCount(); words > 0) std::fill_n(MutableWords(), words, UInt64{0});
}

TKvGABits* TKvGABits::CrossOver(const TBits* Source1, const TBits* Source2, Integer CrossBit) {
  const int64_t size = GetSize();
  UInt64* words = MutableWords();
  // Bits 0 .. CrossBit from the first source, as far as it and this chromosome reach.
  CopyRange(words, Source1->Words(), 0, std::min<int64_t>({int64_t{CrossBit} + 1, Source1->GetSize(), size}));
  // The bits after CrossBit from the second.
  CopyRange(words, Source2->Words(), std::max<int64_t>(int64_t{CrossBit} + 1, 0),
            std::min<int64_t>(Source2->GetSize(), size));
  Touched();
  return this;
}

TKvGABits* TKvGABits::CrossOver(const TBits* Source1, const TBits* Source2) {
  return CrossOver(Source1, Source2, Random(Source1->GetSize()));
}

void TKvGABits::Invert(Integer Offset, Integer Len) {
  const Integer size = GetSize();
  if (Offset == -1) Offset = Random(size);
  if (Len == -1) Len = Random(size - Offset);
  const int64_t from = std::max<int64_t>(Offset, 0);
  const int64_t to = std::min<int64_t>(int64_t{Offset} + Len + 1, size);
  FlipRange(MutableWords(), from, to);
  Touched();
}

bool TKvGABits::Mutate(TGAProbability MutationProbability) { return MutateWith(MutationProbability, CurrentRandom()); }

bool TKvGABits::MutateWith(TGAProbability MutationProbability, TRandomSource& Random) {
  const Integer size = GetSize();
  UInt64* words = MutableWords();
  // Two words a step, as one 128-bit value: the loop's own bookkeeping would cost as much as
  // the work on one word.
  using TPair = UInt64 __attribute__((vector_size(16)));
  alignas(16) UInt64 mask[kMaskWords];
  UInt64 flipped = 0;
  // 64-bit counters: a chromosome may be as long as the largest Integer allows.
  for (int64_t first = 0; first < size; first += kMaskBits) {
    const auto bits = static_cast<Integer>(std::min<int64_t>(kMaskBits, size - first));
    Random.DrawBelow(MutationProbability, mask, bits);
    UInt64* target = words + first / 64;
    const Integer n = (bits + 63) / 64;
    Integer w = 0;
    TPair any = {0, 0};
    for (; w + 1 < n; w += 2) {
      TPair t, m;
      std::memcpy(&t, target + w, sizeof t);
      std::memcpy(&m, mask + w, sizeof m);
      t ^= m;
      any |= m;
      std::memcpy(target + w, &t, sizeof t);
    }
    flipped |= any[0] | any[1];
    if (w < n) {
      target[w] ^= mask[w];
      flipped |= mask[w];
    }
  }
  Touched();
  return flipped != 0;
}

void TKvGABits::Randomize() {
  // A uniform choice of 0 or 1 per bit, in bit order: the bit is 1 when its draw in [0, 1) is
  // below one half.
  const Integer size = GetSize();
  UInt64* words = MutableWords();
  TRandomSource& random = CurrentRandom();
  for (int64_t first = 0; first < size; first += kMaskBits)
    random.DrawBelow(0.5, words + first / 64, static_cast<Integer>(std::min<int64_t>(kMaskBits, size - first)));
  Touched();
}

UInt64 TKvGABits::Hash() const {
  const UInt64* words = Words();
  UInt64 h = Mix(static_cast<UInt64>(GetSize()) + 0x9E3779B97F4A7C15ull);
  for (Integer w = 0; w < GetWordCount(); ++w) h = Mix(h ^ words[w]);
  return h;
}

bool TKvGABits::SameBits(const TBits* Other) const {
  return Other->GetSize() == GetSize() &&
         std::equal(Words(), Words() + GetWordCount(), Other->Words());
}

}  // namespace kv
