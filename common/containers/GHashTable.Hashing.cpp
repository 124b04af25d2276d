// The four numeric hash functions and the string hash of the chained tables. All arithmetic
// on hash values is unsigned 32-bit, so overflow wraps instead of being undefined; the
// decimal-digit selections are computed on the numbers themselves (the kept digits of a
// decimal text are a quotient and a remainder by powers of ten).
#include <cstdint>

#include "common/containers/GHashTable.h"

namespace kv {

using ghashtable::EGHashtableError;

namespace {

// The number of decimal digits of a non-negative value.
int32_t DecimalDigits(int64_t Value) {
  int32_t digits = 1;
  while (Value >= 10) {
    Value /= 10;
    ++digits;
  }
  return digits;
}

int64_t PowerOfTen(int32_t Exponent) {
  int64_t p = 1;
  while (Exponent-- > 0) p *= 10;
  return p;
}

// The key with its top bit cleared.
int32_t Positive(int32_t Key) { return static_cast<int32_t>(static_cast<uint32_t>(Key) & 0x7FFFFFFFu); }

}  // namespace

int32_t TGCustomHashtable::DivisionHash(int32_t Key, int32_t Capacity) { return Positive(Key) % Capacity; }

// The last d digits of K, d being the digit count of the capacity (all of K when it is
// shorter), reduced modulo the capacity.
int32_t TGCustomHashtable::TruncationHash(int32_t Key, int32_t Capacity) {
  const int64_t kept = Positive(Key) % PowerOfTen(DecimalDigits(Capacity));
  return static_cast<int32_t>(kept % Capacity);
}

// The square wraps modulo 2^32 and loses its top bit; of its L decimal digits the d digits
// from position L - L div 2 + 1 are kept when L div 2 exceeds d (all of them otherwise).
int32_t TGCustomHashtable::MidSquareHash(int32_t Key, int32_t Capacity) {
  const uint32_t k = static_cast<uint32_t>(Key);
  const int64_t square = static_cast<int64_t>((k * k) & 0x7FFFFFFFu);
  const int32_t d = DecimalDigits(Capacity);
  const int32_t half = DecimalDigits(square) / 2;
  int64_t kept = square;
  if (half > d) kept = (square / PowerOfTen(half - d)) % PowerOfTen(d);
  return static_cast<int32_t>(kept % Capacity);
}

// The first digit of K followed by its digits at the positions (from 1) divisible by 2 or 3.
int32_t TGCustomHashtable::FoldingHash(int32_t Key, int32_t Capacity) {
  const int64_t k = Positive(Key);
  const int32_t length = DecimalDigits(k);
  int64_t folded = k / PowerOfTen(length - 1);
  for (int32_t i = 2; i <= length; ++i)
    if (i % 2 == 0 || i % 3 == 0) folded = folded * 10 + (k / PowerOfTen(length - i)) % 10;
  return static_cast<int32_t>(folded % Capacity);
}

int32_t TGCustomHashtable::HashBits(int32_t Bits, int32_t Capacity) {
  if (Capacity < 1) throw EGHashtableError(String(ghashtable::SOutOfRange));
  switch (FHashType) {
    case TGHashType::htTruncation: return TruncationHash(Bits, Capacity);
    case TGHashType::htDivision: return DivisionHash(Bits, Capacity);
    case TGHashType::htMidSquare: return MidSquareHash(Bits, Capacity);
    case TGHashType::htFolding: return FoldingHash(Bits, Capacity);
  }
  throw EGHashtableError(String(ghashtable::SOutOfRange));
}

int32_t TGCustomHashtable::HashCode(const THashKey& Key, int32_t Capacity) {
  if (Key.IsNull()) throw EGHashtableError(String(ghashtable::SNullArgument));
  return HashBits(Key.LowBits(), Capacity);
}

uint32_t TGStringHashtable::StringHash(StringView Key) {
  uint32_t h = 0;
  const size_t length = Key.size();
  if (length < 16) {
    for (char16_t c : Key) h = h * 37u + c;
  } else {
    const size_t step = length / 8;
    for (size_t i = 0; i < length; i += step) h = h * 39u + Key[i];
  }
  return h;
}

// Only the empty string is a null key: a non-empty key whose accumulator is 0 (one of NUL
// characters, or one whose products wrap to 0) goes to the bucket of 0 like any other.
int32_t TGStringHashtable::HashCode(const THashKey& Key, int32_t Capacity) {
  if (!Key.IsString()) RaiseInvalidCast();
  if (Key.IsNull()) throw EGHashtableError(String(ghashtable::SNullArgument));
  return HashBits(static_cast<int32_t>(StringHash(Key.GetText())), Capacity);
}

}  // namespace kv
