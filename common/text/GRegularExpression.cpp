#include "common/text/GRegularExpression.h"
#include "common/text/GRegularExpressionDetail.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/rtl/Random.h"
#include "platform/rtl/SysUtils.h"

namespace kv {

namespace {

constexpr const char16_t* SMissingCloseParentheses = u"Missing Close Parentheses";
constexpr const char16_t* SMissingCloseBracket = u"Missing Close Bracket";
constexpr const char16_t* SUnexpectedEnd = u"Unexpected end of regular expression";
constexpr const char16_t* SUnexpectedMeta = u"Unexpected meta character found";
constexpr const char16_t* SNestedTooDeeply = u"Groups nested too deeply";
constexpr const char16_t* STooManyStates = u"Regular expression too long: more than %d states";

}  // namespace

bool IsMetaCharacter(char C) {
  for (const char* p = MetaCharacters; *p; ++p)
    if (*p == C) return true;
  return false;
}

// The grammar's recursive descent, run as a loop over an explicit stack of open groups so that
// deep nesting uses heap memory, never the call stack (the parser may run on a thread with a
// small stack). It builds the same states as the recursive form: concatenation and alternation
// close their glue and choice states in the same order. States are appended to the owner's
// array, at most MaxStates of them.
//
// Each character is read once, for what it means where it stands: the parser itself tells a
// caret or dollar that stands for a line feed or carriage return from an anchor, a class
// complement or an escaped one. The end of the expression is told by position, so a code 0 in
// it is a character like any other.
class TGRegularExpression::TParser {
 public:
  TParser(TGRegularExpression& Owner, const std::string& Expression) : R(Owner), W(Expression) {}

  void Run() {
    R.FAnchorStart = W[0] == '^';
    I = R.FAnchorStart ? 2 : 1;
    R.FStartState = static_cast<int32_t>(Alternation());
    if (AtEndAnchor()) {
      R.FAnchorEnd = true;
      ++I;
    }
    // The whole expression must be read: what stops the top level early (an unmatched right
    // parenthesis, a second repetition operator, a hyphen or right bracket outside a class)
    // would otherwise drop the rest of the pattern without a word.
    if (!AtEnd()) throw ERXException(String(SUnexpectedMeta));
    R.FIndex = static_cast<int32_t>(std::min<size_t>(I, std::numeric_limits<int32_t>::max()));
    Add(TRegExMatchType::reTerminal, 0, nullptr, -1, -1, false);
  }

 private:
  // One alternation being parsed: the top level or an open group.
  struct TLevel {
    std::vector<std::pair<intptr_t, intptr_t>> Choices;  // (placeholder, choice) per '|'
    intptr_t TermEntry = -1;                             // entry of the term being parsed
    intptr_t Glue = -1;                                  // glue waiting for the next factor
  };

  bool AtEnd() const { return I > W.size(); }
  // Reading past the last character yields code 0.
  char Cur() const { return AtEnd() ? '\0' : W[I - 1]; }
  // A dollar that is the last character of the expression is the end anchor.
  bool AtEndAnchor() const { return I == W.size() && W[I - 1] == '$'; }
  // A caret or dollar read as a character (not escaped, not an anchor, not the class
  // complement) stands for a line feed or carriage return.
  static char LineCharacter(char C) { return C == '^' ? '\n' : C == '$' ? '\r' : C; }
  char Fold(char C) const { return R.FCaseSensitive ? C : detail::UpCase8(C); }

  intptr_t Add(TRegExMatchType Type, char C, const TCharSet* Set, intptr_t Next1, intptr_t Next2, bool Follow) {
    if (R.FStates.size() >= static_cast<size_t>(MaxStates)) throw ERXException(Format(STooManyStates, {MaxStates}));
    TRegExState s;
    const intptr_t index = static_cast<intptr_t>(R.FStates.size());
    s.MatchType = Type;
    s.NextState1 = Follow ? index + 1 : Next1;
    s.NextState2 = Next2;
    if (Type == TRegExMatchType::reChar) s.Character = C;
    if (Set) s.CharSet = *Set;
    R.FStates.push_back(s);
    return index;
  }
  intptr_t NextIndex() const { return static_cast<intptr_t>(R.FStates.size()); }

  // The next factor belongs to the same term: a group, any character, a class or a character
  // (a caret or dollar inside the expression included).
  bool TermContinues() const {
    if (AtEnd() || AtEndAnchor()) return false;
    const char c = Cur();
    return c == '(' || c == '.' || c == '[' || c == '^' || c == '$' || !IsMetaCharacter(c);
  }

  // alternation: term ('|' alternation)?; term: factor term?; factor: atom [*+?];
  // atom: '(' alternation ')' | '.' | class | character.
  intptr_t Alternation() {
    std::vector<TLevel> levels(1);
    for (;;) {
      // A factor starts: open groups until the atom is a simple one.
      while (!AtEnd() && Cur() == '(') {
        if (levels.size() > static_cast<size_t>(MaxGroupDepth)) throw ERXException(String(SNestedTooDeeply));
        ++I;
        levels.emplace_back();
      }
      intptr_t atom = SimpleAtom();
      for (;;) {
        const intptr_t factor = Repetition(atom);
        TLevel& level = levels.back();
        if (level.Glue >= 0) {
          R.FStates[static_cast<size_t>(level.Glue)].NextState1 = factor;
        } else {
          level.TermEntry = factor;
        }
        if (TermContinues()) {
          level.Glue = Add(TRegExMatchType::reNone, 0, nullptr, -1, -1, false);
          break;  // the term's next factor
        }
        level.Glue = -1;
        if (!AtEnd() && Cur() == '|') {
          const intptr_t p = Add(TRegExMatchType::reNone, 0, nullptr, -1, -1, false);
          const intptr_t c = Add(TRegExMatchType::reNone, 0, nullptr, level.TermEntry, -1, false);
          level.Choices.emplace_back(p, c);
          ++I;
          break;  // the next term's first factor
        }
        const intptr_t entry = CloseAlternation(level);
        if (levels.size() == 1) return entry;
        levels.pop_back();
        if (AtEnd() || Cur() != ')') throw ERXException(String(SMissingCloseParentheses));
        ++I;
        atom = entry;  // the group is the atom of a factor of the enclosing level
      }
    }
  }

  // Closes the choices from the innermost out: each choice's second branch is the rest of the
  // alternation, each placeholder leads past the whole alternation.
  intptr_t CloseAlternation(const TLevel& Level) {
    intptr_t entry = Level.TermEntry;
    const intptr_t after = NextIndex();
    for (auto it = Level.Choices.rbegin(); it != Level.Choices.rend(); ++it) {
      R.FStates[static_cast<size_t>(it->second)].NextState2 = entry;
      R.FStates[static_cast<size_t>(it->first)].NextState1 = after;
      entry = it->second;
    }
    return entry;
  }

  // The optional repetition operator after an atom.
  intptr_t Repetition(intptr_t atom) {
    if (AtEnd()) return atom;
    switch (Cur()) {
      case '*':
        ++I;
        return Add(TRegExMatchType::reNone, 0, nullptr, -1, atom, true);
      case '+':
        ++I;
        Add(TRegExMatchType::reNone, 0, nullptr, -1, atom, true);
        return atom;
      case '?': {
        ++I;
        const intptr_t p = Add(TRegExMatchType::reNone, 0, nullptr, -1, -1, false);
        const intptr_t c = Add(TRegExMatchType::reNone, 0, nullptr, atom, p, false);
        R.FStates[static_cast<size_t>(p)].NextState1 = NextIndex();
        return c;
      }
      default:
        return atom;
    }
  }

  // Any atom but a group.
  intptr_t SimpleAtom() {
    if (!AtEnd()) {
      switch (Cur()) {
        case '.':
          ++I;
          return Add(TRegExMatchType::reAnyChar, 0, nullptr, -1, -1, true);
        case '[':
          ++I;
          return CharClass();
        default:
          break;
      }
    }
    return Add(TRegExMatchType::reChar, Fold(Character()), nullptr, -1, -1, true);
  }

  char Character() {
    if (AtEnd()) throw ERXException(String(SUnexpectedEnd));
    char c = Cur();
    if (c == '\\') {
      ++I;
      if (AtEnd()) return '\0';  // a trailing backslash stands for code 0
      c = Cur();
    } else if ((c == '^' || c == '$') && !AtEndAnchor()) {
      c = LineCharacter(c);
    } else if (IsMetaCharacter(c)) {
      throw ERXException(String(SUnexpectedMeta));
    }
    ++I;
    return c;
  }

  char ClassCharacter() {
    if (AtEnd()) throw ERXException(String(SUnexpectedEnd));
    char c = Cur();
    if (c == '\\') {
      ++I;
      if (AtEnd()) throw ERXException(String(SUnexpectedEnd));
      c = Cur();
    } else if (c == '-' || c == ']') {
      throw ERXException(String(SUnexpectedMeta));
    } else {
      c = LineCharacter(c);
    }
    ++I;
    return c;
  }

  intptr_t CharClass() {
    bool complement = false;
    if (!AtEnd() && Cur() == '^') {
      complement = true;
      ++I;
    }
    TCharSet set;
    do {
      auto lo = static_cast<uint8_t>(ClassCharacter());
      auto hi = lo;
      if (!AtEnd() && Cur() == '-') {
        ++I;
        hi = static_cast<uint8_t>(ClassCharacter());
      }
      if (lo > hi) std::swap(lo, hi);
      for (unsigned c = lo; c <= hi; ++c) set.Include(static_cast<uint8_t>(Fold(static_cast<char>(c))));
    } while (Cur() != ']' && Cur() != '-');
    if (AtEnd() || Cur() != ']') throw ERXException(String(SMissingCloseBracket));
    ++I;
    return Add(complement ? TRegExMatchType::reNotCharSet : TRegExMatchType::reCharSet, 0, &set, -1, -1, true);
  }

  TGRegularExpression& R;
  const std::string& W;  // the expression as set
  size_t I = 1;          // 1-based cursor into W
};

void TGRegularExpression::SetExpression(const std::string& Value) {
  if (Value == FExpression && !FParseFailed) return;
  Compile(Value, FCaseSensitive);
}

void TGRegularExpression::ParseExpression(const std::string& Text) { Compile(Text, FCaseSensitive); }

void TGRegularExpression::SetCaseSensitive(bool Value) {
  if (Value == FCaseSensitive) return;
  Compile(FExpression, Value);
}

void TGRegularExpression::Compile(std::string Text, bool CaseSensitive) {
  // A refused expression is not kept: the expression, the case setting and the automaton
  // before the call stay, so the same text set again is parsed (and refused) again.
  std::string OldExpression = std::move(FExpression);
  TRegExStates OldStates = std::move(FStates);
  const bool OldCaseSensitive = FCaseSensitive, OldAnchorStart = FAnchorStart, OldAnchorEnd = FAnchorEnd,
             OldParseFailed = FParseFailed;
  const int32_t OldStartState = FStartState, OldIndex = FIndex;
  FExpression = std::move(Text);  // Text may have been a copy of FExpression: taken by value
  FCaseSensitive = CaseSensitive;
  try {
    ParseExpression();
  } catch (...) {
    DropEngine();
    FExpression = std::move(OldExpression);
    FStates = std::move(OldStates);
    FCaseSensitive = OldCaseSensitive;
    FAnchorStart = OldAnchorStart;
    FAnchorEnd = OldAnchorEnd;
    FParseFailed = OldParseFailed;
    FStartState = OldStartState;
    FIndex = OldIndex;
    throw;
  }
}

void TGRegularExpression::SetMaxExamples(int32_t Value) { FMaxExamples = std::max<int32_t>(Value, 1); }

void TGRegularExpression::ParseExpression() {
  DropEngine();
  FStates.clear();
  FAnchorStart = false;
  FAnchorEnd = false;
  FStartState = 0;
  FIndex = 0;
  FParseFailed = false;
  if (FExpression.empty()) return;

  try {
    TParser(*this, FExpression).Run();
  } catch (...) {
    // A failed expression leaves no automaton behind: the instance matches nothing.
    FStates.clear();
    FAnchorStart = false;
    FAnchorEnd = false;
    FStartState = 0;
    FParseFailed = true;
    throw;
  }
  OptimizeStates();
}

void TGRegularExpression::OptimizeStates() {
  if (FStates.empty()) return;
  const size_t last = FStates.size() - 1;
  const auto n = static_cast<intptr_t>(FStates.size());
  auto bypassable = [&](intptr_t s) {
    return s >= 0 && s < n && FStates[static_cast<size_t>(s)].MatchType == TRegExMatchType::reNone &&
           FStates[static_cast<size_t>(s)].NextState2 == -1 && static_cast<size_t>(s) != last;
  };
  auto follow = [&](intptr_t s) {
    // Chains of single-exit empty states always point forwards; the bound guards against a
    // cycle all the same.
    for (intptr_t guard = 0; bypassable(s) && guard < n; ++guard) s = FStates[static_cast<size_t>(s)].NextState1;
    return s;
  };
  for (size_t i = 0; i < last; ++i) {
    FStates[i].NextState1 = follow(FStates[i].NextState1);
    if (FStates[i].NextState2 != -1) FStates[i].NextState2 = follow(FStates[i].NextState2);
  }
  for (size_t i = 0; i < last; ++i)
    if (FStates[i].MatchType == TRegExMatchType::reNone && FStates[i].NextState2 == -1)
      FStates[i].MatchType = TRegExMatchType::reUnused;
}

TRXStringArray TGRegularExpression::Examples() {
  if (FStates.empty()) return {};
  return Examples(std::string(), FStartState, {}, {});
}

TRXStringArray TGRegularExpression::Examples(const std::string& Prefix, int32_t State, const TRXIntegerArray& Visited,
                                             const TRXStringArray& Results) {
  // A depth-first walk in which a state is not entered again while it is on the current path;
  // done with an explicit stack so long expressions cannot exhaust the call stack. Once the
  // result is full nothing more can be added, so the walk stops there.
  TRXStringArray result = Results;
  const auto ns = static_cast<intptr_t>(FStates.size());
  if (State < 0 || State >= ns) return result;
  const auto limit = static_cast<size_t>(FMaxExamples);
  std::vector<int32_t> onPath(static_cast<size_t>(ns), 0);
  for (int32_t v : Visited)
    if (v >= 0 && v < ns) ++onPath[static_cast<size_t>(v)];

  struct TFrame {
    intptr_t State;
    size_t PrefixLen;
    int Phase;
  };
  std::string prefix = Prefix;
  std::vector<TFrame> frames;
  int64_t steps = 0;

  auto enter = [&](intptr_t s) {
    ++steps;
    ++onPath[static_cast<size_t>(s)];
    frames.push_back({s, prefix.size(), 0});
    if (result.size() >= limit) return;
    const TRegExState& st = FStates[static_cast<size_t>(s)];
    switch (st.MatchType) {
      case TRegExMatchType::reAnyChar:
        prefix += static_cast<char>(Random(65535) & 0xFF);
        break;
      case TRegExMatchType::reChar:
        prefix += st.Character;
        break;
      case TRegExMatchType::reCharSet:
      case TRegExMatchType::reNotCharSet: {
        // A class: its lowest member; a complement: the first character it takes from the
        // exclamation mark up, then the codes below it. Either as matching reads the text (a
        // case-blind complement does not take a small letter whose capital it holds). A class
        // that takes no character ends the path: it has no example.
        const unsigned first = st.MatchType == TRegExMatchType::reCharSet ? 0 : 33;
        bool found = false;
        for (unsigned j = 0; j < 256 && !found; ++j) {
          const auto c = static_cast<char>((first + j) & 0xFF);
          if (detail::Takes(st, FCaseSensitive ? c : detail::UpCase8(c))) {
            prefix += c;
            found = true;
          }
        }
        if (!found) frames.back().Phase = 2;
        break;
      }
      case TRegExMatchType::reTerminal:
        if (std::find(result.begin(), result.end(), prefix) == result.end()) result.push_back(prefix);
        frames.back().Phase = 2;  // the final state has no successors
        break;
      default:
        break;
    }
  };

  enter(State);
  while (!frames.empty() && steps <= MaxExampleSteps) {
    TFrame& f = frames.back();
    if (f.Phase < 2 && result.size() < limit) {
      const TRegExState& st = FStates[static_cast<size_t>(f.State)];
      const intptr_t succ = f.Phase == 0 ? st.NextState1 : st.NextState2;
      ++f.Phase;
      if (succ >= 0 && succ < ns && onPath[static_cast<size_t>(succ)] == 0) enter(succ);
      continue;
    }
    --onPath[static_cast<size_t>(f.State)];
    prefix.resize(f.PrefixLen);
    frames.pop_back();
  }
  return result;
}

void TGRegularExpression::DoAssign(TPersistent* Source) {
  auto* source = dynamic_cast<TGRegularExpression*>(Source);
  if (!source) {
    TPersistent::DoAssign(Source);
    return;
  }
  DropEngine();
  FStates = source->FStates;
  FExpression = source->FExpression;
  FIndex = source->FIndex;
  FAnchorEnd = source->FAnchorEnd;
  FAnchorStart = source->FAnchorStart;
  FCaseSensitive = source->FCaseSensitive;
  FStartState = source->FStartState;
  FParseFailed = source->FParseFailed;
}

String TGRegularExpression::GetExpressionText() const {
  String text;
  text.reserve(FExpression.size());
  for (char c : FExpression) text += static_cast<char16_t>(static_cast<uint8_t>(c));
  return text;
}

void TGRegularExpression::SetExpressionText(const String& Value) {
  std::string text;
  text.reserve(Value.size());
  for (char16_t c : Value) {
    // A wider code unit cannot occur in the 8-bit text matched, and a stand-in character would
    // change what the pattern means ('?' is an operator): the text is refused as it stands.
    if (c > 0xFF) throw ERXException(String(SUnexpectedMeta));
    text += static_cast<char>(c);
  }
  SetExpression(text);
}

const TPropList& TGRegularExpression::GetPropList() const {
  static const TPropList props({
      Property<TGRegularExpression>(u"CaseSensitive", &TGRegularExpression::GetCaseSensitive,
                                    &TGRegularExpression::SetCaseSensitive)
          .Default(true),
      Property<TGRegularExpression>(u"Expression", &TGRegularExpression::GetExpressionText,
                                    &TGRegularExpression::SetExpressionText),
  });
  return props;
}

}  // namespace kv
