// Fuzz target for the regular-expression parser, matcher and example walk; the matcher's
// answer is also compared with the plain state-by-state scan's.
// Input: one flag byte (bit 0 case-insensitive, bit 1 whole-text match, bits 2..7 the start
// position), one byte giving the pattern's length, the pattern, then the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/text/GRegularExpression.h"
#include "common/text/GRegularExpressionDetail.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 2) return 0;
  const uint8_t flags = Data[0];
  size_t patternLen = Data[1];
  Data += 2;
  Size -= 2;
  if (patternLen > Size) patternLen = Size;
  const std::string pattern(reinterpret_cast<const char*>(Data), patternLen);
  const std::string text(reinterpret_cast<const char*>(Data + patternLen), Size - patternLen);

  kv::TGRegularExpression rx;
  rx.SetCaseSensitive((flags & 1) == 0);
  try {
    rx.SetExpression(pattern);
  } catch (const kv::ERXException&) {
    // A failed pattern must match nothing and produce no examples.
    int32_t len = 0;
    if (rx.Match(text, len, false) != 0 || len != 0) __builtin_trap();
    if (!rx.Examples().empty()) __builtin_trap();
    return 0;
  }
  int32_t len = 0;
  const int32_t start = 1 + (flags >> 2);
  const int32_t pos = rx.Match(text, start, len, (flags & 2) != 0);
  // The fast paths answer as the plain state-by-state scan does.
  int32_t plainLen = 0;
  if (kv::detail::TRegexTestAccess::MatchStateByState(rx, text, start, plainLen, (flags & 2) != 0) != pos ||
      plainLen != len)
    __builtin_trap();
  if (pos != 0) {
    // A reported match lies inside the text, and matching exactly there finds it again.
    if (pos < start || len < 0 || static_cast<size_t>(pos) - 1 + static_cast<size_t>(len) > text.size())
      __builtin_trap();
    int32_t again = 0;
    if (rx.Match(text.substr(static_cast<size_t>(pos) - 1, static_cast<size_t>(len)), again, true) == 0 &&
        !rx.GetAnchorStart() && !rx.GetAnchorEnd())
      __builtin_trap();
  }
  // Every example is one the expression accepts whole.
  rx.SetMaxExamples(4);
  for (const std::string& example : rx.Examples())
    if (example.size() > rx.GetStates().size() || !rx.ExactMatch(example)) __builtin_trap();
  return 0;
}
