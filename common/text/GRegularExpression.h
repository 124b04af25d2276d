// TGRegularExpression: a small regular-expression engine over 8-bit text.
//
// Syntax: a|b alternation, (...) groups, . any character, [a-z] and [^a-z] classes (reversed
// ranges are swapped), postfix * + ? (at most one per atom), \c takes c literally (a backslash
// that ends the expression stands for code 0). An expression that cannot be read to its end (an
// unmatched right parenthesis, a second repetition operator, a hyphen or right bracket outside
// a class) raises ERXException "Unexpected meta character found"; escaped, \) \- \] are
// literal characters.
// What a caret or dollar means depends on where it stands:
//   ^ as the first character of the expression   the start anchor (the match starts at the
//                                                first character of the text)
//   $ as the last character of the expression    the end anchor (the match ends at the end of
//                                                the text), unless a backslash escapes it
//   ^ right after the [ that opens a class       the class complement
//   \^ and \$, in a class or not                  a caret and a dollar
//   any other ^ or $, in a class or not          a line feed (10) and a carriage return (13)
// So ^^ is the start anchor and a line feed, [^^] any character but a line feed, [\\$] a
// backslash or a carriage return, \[^a a left bracket, a line feed and a. A line feed or
// carriage return written as itself, escaped or not, in a class or not, is that character
// (never an anchor or a complement), and so is a code 0: the expression is 8-bit text held with
// its length, and every byte in it is a character.
//
// Matching reports the SHORTEST match at the FIRST position where one starts (with the end
// anchor or MatchAllChars, a match that ends at the end of the text). The expression is
// compiled into an array of automaton states (at most MaxStates); matching follows every path
// at once, one text character at a time, with each state taken at most once per text position
// (also for loops with empty bodies such as (a*)*). A search starts only where the text's byte
// can begin a match, moves straight to the next such place (memchr, or the occurrences of a
// run every match begins with), and gives up on a text that lacks a run of characters every
// match contains (memmem; both folded for a case-blind expression). Once a search would visit
// many states per character, or the searches of an expression have cost more than building
// them, it moves to sets of states held as bit sets, with the step from each set seen once
// remembered (a table look-up per character from then on), tried from each place a match can
// start; when those tries read more than the text's length, one pass backward over the rest
// and one forward find the start instead. So a search stays linear in the text's length:
// however many distinct sets the text brings, a character costs at most about 84,000
// elementary operations at the state limit (four passes of at most 5 * MaxStates +
// 5 * (MaxStates / 64 + 1) + 256 each).
// Positions are 1-based; a length is a count of characters.
// What a match call needs besides the states (the scan's working lists, the bit-set matcher and
// its remembered steps) is kept in the object and reused: once an expression has been used, a
// match allocates no memory, except while the remembered steps grow with sets not seen before
// (up to their bound).
//
// Thread safety: one thread at a time (Match compiles the expression when it finds no states,
// and every match works in memory kept in the object).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/TypInfo.h"

namespace kv {

namespace detail {
struct TRegexTestAccess;
}

// The unit's exception: every parse error.
KV_DECLARE_EXCEPTION(ERXException, Exception);

// A set of 8-bit characters.
class TCharSet {
 public:
  bool Contains(uint8_t C) const { return (FBits[C >> 6] >> (C & 63)) & 1u; }
  void Include(uint8_t C) { FBits[C >> 6] |= uint64_t{1} << (C & 63); }
  bool Empty() const { return (FBits[0] | FBits[1] | FBits[2] | FBits[3]) == 0; }
  bool operator==(const TCharSet&) const = default;

 private:
  uint64_t FBits[4] = {0, 0, 0, 0};
};

enum class TRegExMatchType : uint8_t { reNone, reAnyChar, reChar, reCharSet, reNotCharSet, reTerminal, reUnused };

struct TRegExState {
  intptr_t NextState1 = -1;  // first successor, -1 for none
  intptr_t NextState2 = -1;  // second successor, -1 for none
  TCharSet CharSet;          // members of reCharSet / reNotCharSet
  TRegExMatchType MatchType = TRegExMatchType::reNone;
  char Character = 0;  // the character of reChar
};

using TRegExStates = std::vector<TRegExState>;
using TRXStringArray = std::vector<std::string>;
using TRXIntegerArray = std::vector<int32_t>;

// The twelve characters with a meaning of their own: $ ( ) * + - . ? [ ] ^ |
bool IsMetaCharacter(char C);
inline constexpr char MetaCharacters[] = "$()*+-.?[]^|";

class TGRegularExpression : public TPersistent, public TPublishedProperties {
  KV_CLASS(TGRegularExpression, TPersistent)
 public:
  // Deepest nesting of groups the parser accepts; deeper expressions raise ERXException
  // "Groups nested too deeply" instead of exhausting the stack.
  static constexpr int32_t MaxGroupDepth = 1000;
  // Most states an expression may compile to (about two per character of the expression);
  // longer expressions raise ERXException "Regular expression too long: more than %d states".
  static constexpr int32_t MaxStates = 4096;
  // Steps the example walk takes at most; past it Examples returns what it has found. Patterns
  // with many paths to the same strings ((a|a)(a|a)...) would otherwise take exponential time.
  static constexpr int64_t MaxExampleSteps = 1000000;

  // CaseSensitive true, MaxExamples 10, then SetExpression (an invalid expression raises).
  explicit TGRegularExpression(const std::string& Expression = std::string());
  ~TGRegularExpression() override;

  // The 1-based position where a match starts at or after StartPos, 0 when none; Len receives
  // the match's length. MatchAllChars asks for a match of the whole text from StartPos.
  // StartPos below 1 matches nothing.
  virtual int32_t Match(const std::string& Text, int32_t StartPos, int32_t& Len, bool MatchAllChars);
  virtual int32_t Match(const std::string& Text, int32_t& Len, bool MatchAllChars);
  int32_t Match(const std::string& Text, bool MatchAllChars);
  // The whole text from its first character matches.
  bool ExactMatch(const std::string& Text);

  // Strings the expression accepts (anchors do not show): a walk of the state graph that enters
  // no loop twice on one path, at most MaxExamples distinct strings, in the order found. A
  // class gives its lowest member, a complemented class the first character from '!' up (then
  // the codes below '!') that it takes as matching reads the text, case folded or not; a path
  // through a class that takes no character gives no example. So ExactMatch accepts every
  // example. Empty for an empty expression or one that failed to parse.
  TRXStringArray Examples();

  // Compiles Text (unconditionally) and stores it. An invalid expression raises ERXException
  // and is not stored: the expression and automaton before the call stay (so do they for
  // SetExpression and SetCaseSensitive).
  void ParseExpression(const std::string& Text);

  bool GetCaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value);
  const std::string& GetExpression() const { return FExpression; }
  void SetExpression(const std::string& Value);
  int32_t GetMaxExamples() const { return FMaxExamples; }
  void SetMaxExamples(int32_t Value);

  // The compiled automaton, its entry state and the anchors found (read-only views).
  const TRegExStates& GetStates() const { return FStates; }
  int32_t GetStartState() const { return FStartState; }
  bool GetAnchorStart() const { return FAnchorStart; }
  bool GetAnchorEnd() const { return FAnchorEnd; }

  const TPropList& GetPropList() const override;

 protected:
  // One step of the example walk (see Examples); returns the results found so far.
  virtual TRXStringArray Examples(const std::string& Prefix, int32_t State, const TRXIntegerArray& Visited,
                                  const TRXStringArray& Results);
  // Whether a match starts exactly at StartPos; Len receives its length.
  virtual bool MatchSubString(const std::string& Text, int32_t StartPos, int32_t& Len, bool MatchAllChars);
  // Bypasses empty states with a single successor and marks them reUnused.
  virtual void OptimizeStates();
  // Compiles FExpression into FStates. On a parse error the instance is left with no states and
  // matches nothing; the error is raised (the public setters then restore what was before).
  virtual void ParseExpression();

  void DoAssign(TPersistent* Source) override;

 private:
  class TParser;
  friend class TParser;
  class TSetMatcher;
  class TEngine;
  friend struct detail::TRegexTestAccess;

  // The expression as published text (each 8-bit character one code unit; text with a wider
  // code unit raises ERXException "Unexpected meta character found" and changes nothing).
  String GetExpressionText() const;
  void SetExpressionText(const String& Value);

  // Match with the fast paths, or (Plain) with the state-by-state scan alone.
  int32_t Find(const std::string& Text, int32_t StartPos, int32_t& Len, bool MatchAllChars, bool Plain);
  // Whether a match starts exactly at StartPos (WholeText: one that ends at the end of the text).
  bool MatchFrom(const std::string& Text, int32_t StartPos, bool WholeText, int32_t& Len, bool Plain);
  // Scans for the first start at or after StartPos with a match (OneStart: at StartPos only),
  // following each state on its own; returns that start (0: none) and the shortest length
  // there, or -1 when more than Budget state visits would be needed. Skip: only from the
  // places where a match can start.
  int32_t Scan(const std::string& Text, int32_t StartPos, bool OneStart, bool WholeText, int64_t Budget, bool Skip,
               int32_t& Len);
  // The first start at or after StartPos (at most the text's length) with a match, searched
  // with the bit-set matcher's remembered steps; 0 when none.
  int32_t SearchWithSets(const std::string& Text, int32_t StartPos, int32_t& Len);
  // Stores Text and the case setting and compiles them; restores the state before on a refusal.
  void Compile(std::string Text, bool CaseSensitive);
  // What matching keeps for the current states (working lists, where matches can start, the
  // bit-set matcher), made when first needed.
  TEngine& Engine();
  // The bit-set matcher for the current states, made when first needed.
  TSetMatcher& SetMatcher();
  // Forgets all of it when the states change.
  void DropEngine();

  TRegExStates FStates;
  std::string FExpression;
  int32_t FIndex = 0;
  bool FAnchorEnd = false;
  bool FAnchorStart = false;
  bool FCaseSensitive = true;
  int32_t FStartState = 0;
  int32_t FMaxExamples = 10;
  bool FParseFailed = false;
  std::unique_ptr<TEngine> FEngine;
};

}  // namespace kv
