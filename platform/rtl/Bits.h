// TBits: a growable array of bits.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/BlockMemory.h"
#include "platform/rtl/Objects.h"
#include "platform/rtl/Types.h"

namespace kv {

// Thread safety: safe for concurrent readers; a change needs one thread at a time and no readers.
class TBits : public TObject {
  KV_CLASS(TBits, TObject)
 public:
  TBits() = default;

  Integer GetSize() const { return FSize; }
  // Growing adds false bits; shrinking drops bits from the end. EBitsError below 0.
  void SetSize(Integer Value);

  // EBitsError "Bits index out of range (%d)" when Index < 0 or Index >= Size.
  bool GetBit(Integer Index) const;
  // Grows the array when Index >= Size; EBitsError when Index < 0.
  void SetBit(Integer Index, bool Value);
  // The index of the first false bit; Size when every bit is set.
  Integer OpenBit() const;

  // The storage, 64 bits a word (bit i is bit i % 64 of word i / 64); bits past Size are 0.
  const uint64_t* Words() const { return FWords.data(); }
  Integer GetWordCount() const { return static_cast<Integer>(FWords.size()); }

 protected:
  // Writable storage for descendants that work word-wise; they keep the bits past Size 0.
  uint64_t* MutableWords() { return FWords.data(); }

 private:
  // Bits at and after FSize are always 0. The words of arrays up to BlockMemoryMaxBlock bytes
  // live in the block memory: arrays made one after another (the chromosomes of a population)
  // lie beside the objects made with them.
  std::vector<uint64_t, TBlockAllocator<uint64_t>> FWords;
  Integer FSize = 0;
};

}  // namespace kv
