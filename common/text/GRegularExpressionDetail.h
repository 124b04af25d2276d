// What the regular-expression matcher's own sources share beyond the public header, and the
// tests' way to the plain state-by-state scan (which the fast paths must agree with). Not
// installed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/text/GRegularExpression.h"

namespace kv::detail {

// The platform's 8-bit upper-case routine: only a to z change.
inline char UpCase8(char C) { return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 'a' + 'A') : C; }

// Whether a state reads a character of the text.
inline bool Reads(TRegExMatchType T) {
  return T == TRegExMatchType::reAnyChar || T == TRegExMatchType::reChar || T == TRegExMatchType::reCharSet ||
         T == TRegExMatchType::reNotCharSet;
}

// Whether a state that reads takes the character Ch (upper-cased already when matching folds case).
inline bool Takes(const TRegExState& S, char Ch) {
  switch (S.MatchType) {
    case TRegExMatchType::reAnyChar: return true;
    case TRegExMatchType::reChar: return Ch == S.Character;
    case TRegExMatchType::reCharSet: return S.CharSet.Contains(static_cast<uint8_t>(Ch));
    case TRegExMatchType::reNotCharSet: return !S.CharSet.Contains(static_cast<uint8_t>(Ch));
    default: return false;
  }
}

// A run of characters looked for in a text, with case folded (a-z taken as A-Z) or not.
class TRegexLiteral {
 public:
  TRegexLiteral() = default;
  // Bytes as the compiled states hold them (upper case when Fold).
  TRegexLiteral(std::string Bytes, bool Fold);

  bool Empty() const { return FBytes.empty(); }
  const std::string& Bytes() const { return FBytes; }
  // The first index >= From where the run occurs in Text[0, N); N when it does not.
  size_t Find(const char* Text, size_t From, size_t N) const;

 private:
  std::string FBytes;
  bool FFold = false;    // some byte is a letter and the text's case is folded
  size_t FAnchor = 0;    // folded: the index of a byte that is no letter (looked for first)
  bool FHasAnchor = false;
};

// What every match must begin with and contain, read from the compiled states, so that a
// search goes straight to the places where a match can start and gives up on a text that
// cannot hold one.
class TRegexPrefilter {
 public:
  TRegexPrefilter(const TRegExStates& States, int32_t StartState, bool CaseSensitive);

  // The empty string matches at the start: every position starts a match.
  bool Nullable() const { return FNullable; }
  // A match can begin with this byte of the text (the empty match aside).
  bool CanStart(uint8_t C) const { return FFirst.Contains(C); }
  // The first index >= From of Text[0, N) where a match can begin; N when none can.
  size_t NextStart(const char* Text, size_t From, size_t N) const;
  // A run of characters every match contains (empty when none was found; always empty when
  // the empty string matches).
  const TRegexLiteral& Required() const { return FRequired; }

 private:
  TCharSet FFirst;  // bytes of the text
  int32_t FFirstCount = 0;
  uint8_t FOnly = 0;  // the byte, when there is one
  bool FNullable = false;
  TRegexLiteral FRequired;
  TRegexLiteral FPrefix;  // every match begins with it: its occurrences are the starts
};

struct TRegexTestAccess {
  // Match with the state-by-state scan alone: no skipping ahead, no remembered steps, no budget.
  static int32_t MatchStateByState(TGRegularExpression& Rx, const std::string& Text, int32_t StartPos, int32_t& Len,
                                   bool MatchAllChars);
  // Makes the expression search with the remembered steps of sets of states from its next match
  // on, as it does on its own once the state-by-state scan has cost enough.
  static void UseSetMatcher(TGRegularExpression& Rx);
};

}  // namespace kv::detail
