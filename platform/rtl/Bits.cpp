/*
 * Stores bits in 64-bit words and keeps the unused bits of the last word at 0, which both regrowth
 * and the search for a false bit rely on.
 */
#include "platform/rtl/Bits.h"

#include <bit>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlConsts.h"

namespace kv {

namespace {
[[noreturn]] void RaiseBitsError(Integer Index) { throw EBitsError(rtlconsts::SBitsIndexError, {Index}); }
// Rounds up: 0 bits take no word, 64 take one, 65 take two.
constexpr size_t WordCount(Integer Bits) { return (static_cast<size_t>(Bits) + 63) / 64; }
}  // namespace

void TBits::SetSize(Integer Value) {
  if (Value < 0) RaiseBitsError(Value);
  if (Value == FSize) return;
  FWords.resize(WordCount(Value), 0);
  // Clear the dropped bits of the last word, so that a later growth reads them as false.
  if (Value < FSize && (Value % 64) != 0) FWords.back() &= (uint64_t{1} << (Value % 64)) - 1;
  FSize = Value;
}

bool TBits::GetBit(Integer Index) const {
  if (Index < 0 || Index >= FSize) RaiseBitsError(Index);
  return (FWords[static_cast<size_t>(Index) / 64] >> (Index % 64)) & 1u;
}

void TBits::SetBit(Integer Index, bool Value) {
  // The largest index is refused because Index + 1 would overflow.
  if (Index < 0 || Index == INT32_MAX) RaiseBitsError(Index);
  if (Index >= FSize) SetSize(Index + 1);
  uint64_t& w = FWords[static_cast<size_t>(Index) / 64];
  const uint64_t mask = uint64_t{1} << (Index % 64);
  w = Value ? (w | mask) : (w & ~mask);
}

Integer TBits::OpenBit() const {
  for (size_t i = 0; i < FWords.size(); ++i) {
    if (FWords[i] != ~uint64_t{0}) {
      // If word 1 is the first with a false bit and ends in 0111, this gives 64 + 3 = 67.
      const Integer bit = static_cast<Integer>(i * 64) + std::countr_one(FWords[i]);
      return bit < FSize ? bit : FSize;
    }
  }
  // Reached when the array is empty or its words are all ones.
  return FSize;
}

}  // namespace kv
