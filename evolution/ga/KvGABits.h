// The chromosome of the genetic algorithm: a bit string that knows its individual and carries
// the genetic operators (one-point crossover, inversion, per-bit mutation, randomisation), all
// working on 64-bit words.
//
// Thread-safety: one thread at a time changes a chromosome; reading it is safe from many
// threads while nobody changes it. The operators draw from the calling thread's generator.
#pragma once

#include "common/values/KvEncodedBits.h"
#include "evolution/core/KvGAConsts.h"
#include "platform/rtl/BlockMemory.h"

namespace kv {

class TKvGAIndividual;
class TRandomSource;

// A chromosome: a bit string that knows its individual and carries the genetic operators.
// Every operator but Clear marks the owner's fitness stale (without announcing a change).
// Chromosome objects live in the block memory, beside their individuals and words.
class TKvGABits : public TKvEncodedBits, public TBlockMemoryObject {
  KV_CLASS(TKvGABits, TKvEncodedBits)
 public:
  using TCtorArg = TKvGAIndividual*;

  // Without an owner (Clone makes chromosomes this way).
  TKvGABits() = default;
  explicit TKvGABits(TKvGAIndividual* AOwner) : FOwner(AOwner) {}

  TKvGAIndividual* GetOwner() const { return FOwner; }

  // Keeps Size and clears every bit.
  void Clear();
  // Bits 0 .. CrossBit (inclusive) from Source1, the rest from Source2, each as far as both
  // the source and this chromosome reach; bits past a shorter source keep their values. A
  // CrossBit below 0 takes everything from Source2, one at or past the end everything from
  // Source1. The sources may be this chromosome. Returns this chromosome.
  TKvGABits* CrossOver(const TBits* Source1, const TBits* Source2, Integer CrossBit);
  // The same with CrossBit drawn from 0 .. Source1's Size - 1.
  TKvGABits* CrossOver(const TBits* Source1, const TBits* Source2);
  // Complements the Len + 1 bits from Offset on, stopping at the end. Offset -1 draws a
  // position from 0 .. Size - 1, then Len -1 a length from 0 .. Size - Offset - 1.
  void Invert(Integer Offset, Integer Len);
  // Flips each bit when a uniform draw in [0, 1) is below MutationProbability (one draw per
  // bit). True when any bit flipped.
  bool Mutate(TGAProbability MutationProbability);
  // Sets each bit to a uniform choice of 0 or 1: 1 when its draw in [0, 1) is below one half
  // (one draw per bit, in bit order).
  void Randomize();

  // A hash of Size and the words, for duplicate checks.
  UInt64 Hash() const;
  // The same size and the same bits.
  bool SameBits(const TBits* Other) const;

  String ToString() const override { return TKvEncodedBits::ToString(); }

 protected:
  // A chromosome from a chromosome of this class is a plain word copy.
  void DoAssign(const TBits* Source) override;

 private:
  // The algorithm breeds a child straight from its parents (see its DoReproduce).
  friend class TKvCustomGeneticAlgorithm;
  // Assign(Source) for a chromosome of this class: Size, words and PreserveSignBit.
  void CopyFrom(const TKvGABits* Source);
  // What Assign(Source1) and then CrossOver(Source1, Source2, CrossBit) leave when both
  // sources have the same size, written from both sources in one pass.
  void CrossFrom(const TKvGABits* Source1, const TKvGABits* Source2, Integer CrossBit);
  // Mutate with the draws taken from Random (the calling thread's current source).
  bool MutateWith(TGAProbability MutationProbability, TRandomSource& Random);
  void Touched() const;
  TKvGAIndividual* FOwner = nullptr;
};

}  // namespace kv
