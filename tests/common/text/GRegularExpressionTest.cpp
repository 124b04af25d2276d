#include "common/text/GRegularExpression.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/text/GRegularExpressionDetail.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/TypInfo.h"
// The operators that feed the watch are those of the program's caller-size suite.
#define KV_ALLOCATION_WATCH_ELSEWHERE
#include "tests/AllocationWatchKit.h"
#include "tests/platform/SmallStackKit.h"

namespace kv {
namespace {

struct TMatchCase {
  const char* Pattern;
  std::string Text;
  bool CaseSensitive;
  bool All;
  int32_t Pos;
  int32_t Len;
};

class GRegularExpressionMatch : public ::testing::TestWithParam<TMatchCase> {};

TEST_P(GRegularExpressionMatch, PositionAndLength) {
  const TMatchCase& c = GetParam();
  TGRegularExpression rx;
  rx.SetCaseSensitive(c.CaseSensitive);
  rx.SetExpression(c.Pattern);
  int32_t len = -7;
  EXPECT_EQ(rx.Match(c.Text, len, c.All), c.Pos) << c.Pattern << " on " << c.Text;
  if (c.Pos != 0) {
    EXPECT_EQ(len, c.Len) << c.Pattern << " on " << c.Text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, GRegularExpressionMatch,
    ::testing::Values(
        TMatchCase{"ab", "xxab", true, false, 3, 2}, TMatchCase{"ab", "ba", true, false, 0, 0},
        TMatchCase{"a*", "bbb", true, false, 1, 0}, TMatchCase{"a+", "aaa", true, false, 1, 1},
        TMatchCase{"a*b", "aab", true, false, 1, 3}, TMatchCase{"a*b", "xxaab", true, false, 3, 3},
        // shortest match at the first start, whatever the order of the branches
        TMatchCase{"ab|a", "ab", true, false, 1, 1}, TMatchCase{"a|ab", "ab", true, true, 1, 2},
        TMatchCase{"(ab)+", "ababx", true, false, 1, 2}, TMatchCase{"x(ab)+y", "xababy", true, false, 1, 6},
        TMatchCase{"a?b", "cab", true, false, 2, 2}, TMatchCase{"c(a|b)*d", "xcabbad", true, false, 2, 6},
        // anchors at the ends
        TMatchCase{"^ab", "abc", true, false, 1, 2}, TMatchCase{"^ab", "cab", true, false, 0, 0},
        TMatchCase{"ab$", "xab", true, false, 2, 2}, TMatchCase{"ab$", "abx", true, false, 0, 0},
        TMatchCase{"ab$", "abxab", true, false, 4, 2}, TMatchCase{"^a*$", "aaa", true, false, 1, 3},
        TMatchCase{"^a*$", "aab", true, false, 0, 0},
        // carets and dollars inside the pattern are line feed and carriage return
        TMatchCase{"a$b", "a\rb", true, false, 1, 3}, TMatchCase{"a^b", "xa\nb", true, false, 2, 3},
        TMatchCase{"a\\$", "a$", true, false, 1, 2}, TMatchCase{"a\\^", "a^", true, false, 1, 2},
        TMatchCase{"[^a]", "aab", true, false, 3, 1}, TMatchCase{"[\\^a]", "x^", true, false, 2, 1},
        // classes, any character, escapes
        TMatchCase{"[a-c]+", "xxcb", true, false, 3, 1}, TMatchCase{"[z-a]", "Am", true, false, 2, 1},
        TMatchCase{"[\\]x]", "a]", true, false, 2, 1}, TMatchCase{"a.c", "abc", true, false, 1, 3},
        TMatchCase{"\\.", "ab.", true, false, 3, 1}, TMatchCase{"\\(a", "(a", true, false, 1, 2},
        // case folding of the pattern, its classes and the text
        TMatchCase{"[a-c]x", "BX", false, false, 1, 2}, TMatchCase{"[a-c]x", "BX", true, false, 0, 0},
        TMatchCase{"ABC", "xabc", false, false, 2, 3}, TMatchCase{"[^a]", "aAb", false, false, 3, 1},
        // escaped, the characters that stop a pattern outside a class are literal
        TMatchCase{"ERROR\\]", "ERROR ERROR]", true, false, 7, 6},
        TMatchCase{"svc\\-(1|2)[0-9] user", "svc svc-17 user", true, false, 5, 11},
        TMatchCase{"a\\)b", "ab a)b", true, false, 4, 3}, TMatchCase{"a*\\?", "b?", true, false, 2, 1},
        // MatchAllChars asks for the whole text
        TMatchCase{"a+", "aaa", true, true, 1, 3}, TMatchCase{"a+", "aab", true, true, 0, 0},
        TMatchCase{"a*", "", true, true, 1, 0}, TMatchCase{"a*", "", true, false, 0, 0}));

TEST(GRegularExpression, ExactMatchAndStartPosition) {
  TGRegularExpression rx("a+");
  EXPECT_TRUE(rx.ExactMatch("aaa"));
  EXPECT_FALSE(rx.ExactMatch("aab"));
  TGRegularExpression ab("ab");
  int32_t len = 0;
  EXPECT_EQ(ab.Match("abab", 2, len, false), 3);
  EXPECT_EQ(len, 2);
  EXPECT_EQ(ab.Match("abab", 5, len, false), 0);
  EXPECT_EQ(ab.Match("abab", 0, len, false), 0);
  EXPECT_EQ(ab.Match("abab", 3, len, true), 3);
  TGRegularExpression anchored("^ab");
  EXPECT_EQ(anchored.Match("abab", 3, len, false), 0);  // only the first character can start it
  TGRegularExpression star("a*");
  EXPECT_EQ(star.Match("aa", 9, len, true), 0);  // past the end: no match, no negative length
}

TEST(GRegularExpression, ParseErrorsAndTheirTexts) {
  struct {
    const char* Pattern;
    const char16_t* Message;
  } cases[] = {
      {"[]", u"Unexpected meta character found"},     {"()", u"Unexpected meta character found"},
      {"*a", u"Unexpected meta character found"},     {"a|*", u"Unexpected meta character found"},
      {"[-a]", u"Unexpected meta character found"},   {"(ab", u"Missing Close Parentheses"},
      {"(a|b]", u"Missing Close Parentheses"},        {"[a-c-e]", u"Missing Close Bracket"},
      {"a(", u"Unexpected end of regular expression"}, {"a|", u"Unexpected end of regular expression"},
      {"[ab", u"Unexpected end of regular expression"}, {"[\\", u"Unexpected end of regular expression"},
      {"^", u"Unexpected end of regular expression"},
  };
  for (const auto& c : cases) {
    try {
      TGRegularExpression rx(c.Pattern);
      ADD_FAILURE() << c.Pattern << " compiled";
    } catch (const ERXException& e) {
      EXPECT_EQ(e.Message(), c.Message) << c.Pattern;
    }
  }
}

// Where the top level cannot read on, the rest of the pattern is refused rather than dropped:
// each of these compiled before as the part in front of the character that stopped it.
TEST(GRegularExpression, PatternsThatCannotBeReadWholeRaise) {
  const std::string patterns[] = {
      "a)b",    "(a)b)", "ab|c)d", "a**",    "a*?", "a+*",  "a?+", "(ab)*+", "ERROR]", "a]b",
      "a-b",    "x-",    "a|b-",   "svc-(1|2)[0-9] user", "^ab)", "ab)$",  "[a-c]]", "a\\]]",
  };
  for (const std::string& p : patterns) {
    try {
      TGRegularExpression rx(p);
      ADD_FAILURE() << p << " compiled as " << rx.GetStates().size() << " states";
    } catch (const ERXException& e) {
      EXPECT_EQ(e.Message(), u"Unexpected meta character found") << p;
    }
  }
}

// What a caret, a dollar, a line feed, a carriage return and a code 0 mean where they stand (the
// header's table): each pattern against texts it must and must not match whole.
TEST(GRegularExpression, LineCharactersAndCodeZeroMeanWhatTheHeaderSays) {
  using namespace std::string_literals;
  struct TRow {
    std::string Pattern;
    std::vector<std::string> Accepted, Refused;  // texts it matches whole, and does not
  } rows[] = {
      // a line feed or carriage return written as itself is that character, escaped or not
      {"[\nb]", {"\n", "b"}, {"a"}},  // not a complement
      {"\\\n", {"\n"}, {"^"}},
      {"\\\r", {"\r"}, {"$"}},
      {"[\\\n]", {"\n"}, {}},
      {"a\\\\\r", {"a\\\r"}, {"a\\"}},  // an escaped backslash, then a carriage return: no anchor
      // after an escaped backslash a caret or dollar inside is a line feed or carriage return
      {"[\\\\$]", {"\\", "\r"}, {"$"}},
      {"a\\\\^b", {"a\\\nb"}, {}},
      {"a\\\\$b", {"a\\\rb"}, {}},
      {"a\\\\$", {"a\\"}, {}},  // ... and the last dollar is the end anchor
      {"a\\$", {"a$"}, {"a\r"}},
      // after an escaped left bracket a caret is a line feed, not a complement
      {"\\[^a", {"[\na"}, {"[a"}},
      // a caret after a left bracket that is a class member is a line feed
      {"[a[^]", {"\n"}, {"^"}},
      // carets and dollars in classes; escaped ones are themselves
      {"[^^]", {"^"}, {"\n"}},
      {"[a^$]", {"\r", "\n"}, {"^"}},
      {"[\\^\\$]", {"$", "^"}, {"\n"}},
      {"^^$$", {"\n\r"}, {}},  // anchor, line feed, carriage return, anchor
      {"$a", {"\ra"}, {}},
      // a code 0 is a literal wherever it stands, and nothing after it is dropped
      {"\0"s, {"\0"s}, {}},
      {"[\0]"s, {"\0"s}, {}},
      {"(\0)"s, {"\0"s}, {}},
      {"a\0"s, {"a\0"s}, {"a"}},
      {"a\0b"s, {"a\0b"s}, {"a"}},
      {"a\0*b"s, {"ab", "a\0\0b"s}, {}},
      {"x|\0\0"s, {"\0\0"s}, {}},
  };
  for (const TRow& row : rows) {
    TGRegularExpression rx;
    try {
      rx.SetExpression(row.Pattern);
    } catch (const ERXException& e) {
      ADD_FAILURE() << testing::PrintToString(row.Pattern) << " raised " << StringToUtf8(e.Message());
      continue;
    }
    for (const bool accepted : {true, false})
      for (const std::string& text : accepted ? row.Accepted : row.Refused)
        EXPECT_EQ(rx.ExactMatch(text), accepted)
            << testing::PrintToString(row.Pattern) << " on " << testing::PrintToString(text);
  }
}

TEST(GRegularExpression, PublishedTextWiderThanEightBitsIsRefused) {
  // Streamed expression text: each code unit up to 255 is one character of the pattern; a wider
  // one was turned into '?' (an operator), so "ab\u20AC" matched "a".
  TGRegularExpression rx("x");
  const TPropInfo* prop = GetPropInfo(&rx, u"Expression");
  ASSERT_NE(prop, nullptr);
  SetStrProp(&rx, *prop, u"caf\u00E9");
  EXPECT_EQ(GetStrProp(&rx, *prop), u"caf\u00E9");
  EXPECT_EQ(rx.Match(std::string("un caf\xE9"), false), 4);
  for (const char16_t* text : {u"ab\u20AC", u"\u0100", u"a\u4E2Db"}) {
    try {
      SetStrProp(&rx, *prop, text);
      ADD_FAILURE() << StringToUtf8(text);
    } catch (const ERXException& e) {
      EXPECT_EQ(e.Message(), u"Unexpected meta character found");
    }
    EXPECT_EQ(rx.GetExpression(), "caf\xE9");
  }
}

TEST(GRegularExpression, ARefusedExpressionIsNotStored) {
  // Set once or again, through either setter, an invalid expression raises every time and the
  // expression before it stays in force.
  TGRegularExpression rx("ab");
  const size_t states = rx.GetStates().size();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_THROW(rx.SetExpression("(ab"), ERXException);
    EXPECT_THROW(rx.ParseExpression("*a"), ERXException);
    EXPECT_EQ(rx.GetExpression(), "ab");
    EXPECT_EQ(rx.GetStates().size(), states);
    int32_t len = 5;
    EXPECT_EQ(rx.Match("xab", len, false), 2);
    EXPECT_EQ(len, 2);
    EXPECT_FALSE(rx.ExactMatch("(ab"));
    EXPECT_EQ(rx.Examples(), TRXStringArray{"ab"});
  }
  // With no expression before, the instance still matches nothing.
  TGRegularExpression empty;
  EXPECT_THROW(empty.SetExpression("(ab"), ERXException);
  EXPECT_THROW(empty.SetExpression("(ab"), ERXException);
  EXPECT_EQ(empty.GetExpression(), "");
  EXPECT_EQ(empty.Match("ab", false), 0);
  rx.SetExpression("b");  // a valid expression replaces it
  EXPECT_EQ(rx.Match("ab", false), 2);
}

TEST(GRegularExpression, ClassesAreSetsAndReversedRangesSwap) {
  TGRegularExpression forward("[a-z]"), reversed("[z-a]");
  ASSERT_EQ(forward.GetStates().size(), reversed.GetStates().size());
  EXPECT_EQ(forward.GetStates()[0].CharSet, reversed.GetStates()[0].CharSet);
  EXPECT_EQ(forward.GetStates()[0].MatchType, TRegExMatchType::reCharSet);
  TGRegularExpression backslashEnd("a\\");  // a trailing backslash stands for code 0
  EXPECT_EQ(backslashEnd.Match(std::string("a\0", 2), false), 1);
}

TEST(GRegularExpression, CaseSettingRecompiles) {
  TGRegularExpression rx("abc");
  EXPECT_EQ(rx.Match("ABC", false), 0);
  rx.SetCaseSensitive(false);
  EXPECT_EQ(rx.Match("xABC", false), 2);
  EXPECT_EQ(rx.GetExpression(), "abc");
  rx.SetCaseSensitive(true);
  EXPECT_EQ(rx.Match("ABC", false), 0);
}

TEST(GRegularExpression, LoopsWithEmptyBodiesFinishQuickly) {
  const std::string as(200000, 'a');
  const auto t0 = std::chrono::steady_clock::now();
  for (const char* p : {"(a*)*b", "(a|a)*b", "(a?)*b", "((a*)*)*b", "(a*|c*)*b"}) {
    TGRegularExpression rx(p);
    int32_t len = 0;
    EXPECT_EQ(rx.Match(as, false), 0) << p;
    EXPECT_EQ(rx.Match(as + "b", len, false), 1) << p;
    EXPECT_EQ(len, static_cast<int32_t>(as.size()) + 1) << p;
  }
  TGRegularExpression empties("(a*)*");
  int32_t len = 9;
  EXPECT_EQ(empties.Match("aaa", len, false), 1);
  EXPECT_EQ(len, 0);
  EXPECT_TRUE(empties.ExactMatch("aaa"));
  // Generous bound: the quadratic or exponential behaviour this guards against takes minutes.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(20));
}

TEST(GRegularExpression, ExamplesOrderAndLimit) {
  TGRegularExpression alt("ab|cd");
  EXPECT_EQ(alt.Examples(), (TRXStringArray{"ab", "cd"}));
  alt.SetMaxExamples(1);
  EXPECT_EQ(alt.Examples(), (TRXStringArray{"ab"}));
  EXPECT_EQ(TGRegularExpression("a*b").Examples(), (TRXStringArray{"b"}));
  EXPECT_EQ(TGRegularExpression("a+b").Examples(), (TRXStringArray{"ab"}));
  EXPECT_EQ(TGRegularExpression("^x[b-d][^!-z]?$").Examples(), (TRXStringArray{"xb{", "xb"}));
  // A case-blind complement gives no small letter whose capital it holds; a class that takes no
  // character leads to no example.
  TGRegularExpression blind;
  blind.SetCaseSensitive(false);
  blind.SetExpression("[^!-z]");
  EXPECT_EQ(blind.Examples(), (TRXStringArray{"{"}));
  EXPECT_EQ(TGRegularExpression(std::string("a|[^\x01-\xFF\\\0]|b", 12)).Examples(), (TRXStringArray{"a", "b"}));
  EXPECT_EQ(TGRegularExpression("(a|a)(a|a)").Examples(), (TRXStringArray{"aa"}));
  EXPECT_TRUE(TGRegularExpression().Examples().empty());

  TScriptedRandom script{0x141};
  TRandomScope scope(script);
  EXPECT_EQ(TGRegularExpression("x.").Examples(), (TRXStringArray{"xA"}));

  TGRegularExpression limit;
  limit.SetMaxExamples(0);
  EXPECT_EQ(limit.GetMaxExamples(), 1);
}

// Random case-blind and case-sensitive patterns over a small alphabet (classes, complements,
// ranges, escapes, any character, code 0): ExactMatch accepts every example.
TEST(GRegularExpression, ExactMatchAcceptsEveryExample) {
  std::mt19937 random(6114);
  TRandomGenerator dots(6114);  // the characters examples give for '.'
  TRandomScope scope(dots);
  auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  const std::string chars("aAzZ!`{@[_\0\xE9^$\n\r", 16);
  auto character = [&] {
    const char c = chars[pick(chars.size())];
    return c == '[' || pick(4) == 0 ? "\\" + std::string(1, c) : std::string(1, c);
  };
  std::function<std::string(int)> alternation = [&](int depth) -> std::string {
    std::string p;
    for (size_t t = 0, terms = 1 + pick(depth > 1 ? 1 : 3); t < terms; ++t) {
      if (t > 0) p += '|';
      for (size_t f = 0, factors = 1 + pick(3); f < factors; ++f) {
        switch (pick(depth > 2 ? 4 : 5)) {
          case 0: case 1: p += character(); break;
          case 2: p += '.'; break;
          case 3:
            p += pick(2) ? "[^" : "[";
            for (size_t r = 0, n = 1 + pick(3); r < n; ++r) p += pick(2) ? character() + "-" + character() : character();
            p += ']';
            break;
          default: p += "(" + alternation(depth + 1) + ")"; break;
        }
        if (pick(3) == 0) p += "*+?"[pick(3)];
      }
    }
    return p;
  };
  int checked = 0, blind = 0;
  for (int round = 0; round < 4000; ++round) {
    const std::string p = (pick(5) == 0 ? "^" : "") + alternation(0) + (pick(5) == 0 ? "$" : "");
    TGRegularExpression rx;
    rx.SetCaseSensitive(pick(3) == 0);
    try {
      rx.SetExpression(p);
    } catch (const ERXException&) {
      continue;
    }
    for (const std::string& example : rx.Examples()) {
      ASSERT_TRUE(rx.ExactMatch(example)) << testing::PrintToString(p) << (rx.GetCaseSensitive() ? "" : " case-blind")
                                          << " gave " << testing::PrintToString(example);
      ++checked;
      blind += !rx.GetCaseSensitive();
    }
  }
  EXPECT_GT(checked, 10000);
  EXPECT_GT(blind, checked / 2);
}

TEST(GRegularExpression, ManyPathsToOneStringAndLongPatternsStayBounded) {
  std::string many;
  for (int i = 0; i < 40; ++i) many += "(a|a)";
  EXPECT_EQ(TGRegularExpression(many).Examples().size(), 1u);
  // A literal compiles to a character state and a glue state per character, and a final state.
  const std::string longPattern(TGRegularExpression::MaxStates / 2, 'a');
  TGRegularExpression rx(longPattern);
  EXPECT_EQ(rx.GetStates().size(), static_cast<size_t>(TGRegularExpression::MaxStates));
  EXPECT_EQ(rx.Examples(), (TRXStringArray{longPattern}));
  EXPECT_TRUE(rx.ExactMatch(longPattern));
  EXPECT_THROW(TGRegularExpression(std::string(5000, '(') + "a" + std::string(5000, ')')), ERXException);
  try {
    TGRegularExpression(longPattern + "a");
    ADD_FAILURE() << "past the state limit";
  } catch (const ERXException& e) {
    EXPECT_EQ(e.Message(), u"Regular expression too long: more than 4096 states");
  }
}

// Nesting is checked before it goes deeper, and the parser keeps its open groups on the heap:
// on a thread with a small stack the deepest accepted nesting compiles and one more raises.
TEST(GRegularExpression, DeepNestingOnASmallStack) {
  const int32_t depth = TGRegularExpression::MaxGroupDepth;
  auto nested = [](int32_t d) { return std::string(static_cast<size_t>(d), '(') + "a" + std::string(static_cast<size_t>(d), ')') + "*b"; };
  struct TResult {
    bool AcceptedDeepest = false;
    int32_t Pos = -1, Len = -1;
    String Error;
  } result;
  auto body = [&] {
    TGRegularExpression ok(nested(depth));
    result.AcceptedDeepest = true;
    result.Pos = ok.Match("xaab", result.Len, false);
    try {
      TGRegularExpression tooDeep(nested(depth + 1));
    } catch (const ERXException& e) {
      result.Error = e.Message();
    }
  };
  stacktest::RunOnSmallStack(64 * 1024, body);
  EXPECT_TRUE(result.AcceptedDeepest);
  EXPECT_EQ(result.Pos, 2);
  EXPECT_EQ(result.Len, 3);
  EXPECT_EQ(result.Error, u"Groups nested too deeply");
}

// Expressions near the state limit on 100 KB of text: the answers (their speed is measured in
// bench_regex).
TEST(GRegularExpression, LargeExpressionsOnALongText) {
  std::string stars, dots, literal;
  for (int i = 0; i < 600; ++i) stars += "a*";
  for (int i = 0; i < 900; ++i) dots += ".*";
  std::mt19937 random(4711);
  std::string text(100000, 'a');
  for (char& c : text) c = random() % 2 ? 'a' : 'c';
  text.replace(49999, 5, "caaab");  // the only b, after a run of three a's
  literal = text.substr(text.size() - TGRegularExpression::MaxStates / 2);

  TGRegularExpression rx(stars + "b");
  int32_t len = 0;
  EXPECT_EQ(rx.Match(text, len, false), 50001);
  EXPECT_EQ(len, 4);
  EXPECT_EQ(rx.Match(std::string(100000, 'a'), false), 0);

  rx.SetExpression(dots + "z");
  EXPECT_EQ(rx.Match(text, false), 0);
  EXPECT_EQ(rx.Match(text + "z", len, false), 1);
  EXPECT_EQ(len, static_cast<int32_t>(text.size()) + 1);
  rx.SetExpression(dots + "c$");
  EXPECT_EQ(rx.Match(text + "c", len, false), 1);
  EXPECT_EQ(len, static_cast<int32_t>(text.size()) + 1);

  rx.SetExpression(literal);
  EXPECT_EQ(rx.GetStates().size(), static_cast<size_t>(TGRegularExpression::MaxStates));
  EXPECT_EQ(rx.Match(text, len, false), static_cast<int32_t>(text.size() - literal.size()) + 1);
  EXPECT_EQ(len, static_cast<int32_t>(literal.size()));
}

// ".*a" and 16 groups of 80 one-character alternatives on random a's and b's: the sets of live
// states outnumber what the bit-set matcher keeps, which then steps without keeping them. The
// whole text matches exactly when its 17th character from the end is an a; a search finds the
// first a followed by 16 characters.
TEST(GRegularExpression, WideAlternationsOnSetsBeyondTheCache) {
  std::string group = "(";
  for (int i = 0; i < 80; ++i) group += std::string(i > 0 ? "|" : "") + (i % 2 ? 'b' : 'a');
  std::string pattern = ".*a";
  for (int i = 0; i < 16; ++i) pattern += group + ")";
  TGRegularExpression rx(pattern);
  std::mt19937 random(99);
  std::string text(60000, 'a');
  for (char& c : text) c = random() % 2 ? 'a' : 'b';
  for (const char last : {'a', 'b', 'a'}) {
    text[text.size() - 17] = last;
    int32_t len = 0;
    EXPECT_EQ(rx.Match(text, len, true), last == 'a' ? 1 : 0) << last;
    EXPECT_EQ(len, last == 'a' ? static_cast<int32_t>(text.size()) : 0);
  }
  std::string bs(30000, 'b');
  const std::string tail = bs + "a" + std::string(16, 'b') + "a";
  int32_t len = 0;
  EXPECT_EQ(rx.Match(text.substr(0, 100) + tail, len, false), 1);
  EXPECT_EQ(rx.Match(bs + "a" + std::string(15, 'b'), len, false), 0);
  EXPECT_EQ(rx.Match(tail, len, false), 1);
  EXPECT_EQ(len, 30000 + 17);
}

// Expressions that make the state-by-state scan visit many states per character are searched
// with the bit-set matcher: the same answers as the plain expression, which is scanned state
// by state. Prefixing (z*) groups adds empty loops without changing what matches a text with
// no z. (The classes leave out d, which the texts start with.)
TEST(GRegularExpression, BitSetSearchAgreesWithTheStateScan) {
  std::mt19937 random(20261217);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::function<std::string(int)> pattern = [&](int depth) -> std::string {
    std::string p;
    const int factors = 1 + pick(3);
    for (int f = 0; f < factors; ++f) {
      const int kind = pick(depth > 2 ? 4 : 6);
      if (kind == 0) p += "abc"[pick(3)];
      else if (kind == 1) p += "[abc]";
      else if (kind == 2) p += pick(2) ? "[ab]" : "[^ad]";
      else if (kind == 3) p += "abc"[pick(3)];
      else p += "(" + pattern(depth + 1) + (pick(2) ? "|" + pattern(depth + 1) : "") + ")";
      if (pick(2)) p += "*+?"[pick(3)];
    }
    return p;
  };
  std::string loops;
  for (int i = 0; i < 200; ++i) loops += "(z*)";
  int compared = 0;
  for (int round = 0; round < 300; ++round) {
    std::string p = pattern(0);
    if (pick(4) == 0) p += "$";
    // A run of d's that only an empty match can match: the scan state by state uses up its
    // budget there and hands the search over to the bit-set matcher.
    std::string text(static_cast<size_t>(200 + pick(200)), 'd');
    for (size_t i = 100; i < text.size(); ++i) text[i] = "abc"[pick(3)];
    TGRegularExpression plain(p), looped(loops + p);
    for (int32_t start : {1, 7, 150, 190}) {
      for (bool all : {false, true}) {
        int32_t len1 = -1, len2 = -1;
        const int32_t pos1 = plain.Match(text, start, len1, all);
        const int32_t pos2 = looped.Match(text, start, len2, all);
        ASSERT_EQ(pos1, pos2) << p << " from " << start << " on " << text;
        if (pos1 != 0) {
          ASSERT_EQ(len1, len2) << p << " from " << start << " on " << text;
          ++compared;
        }
      }
    }
  }
  EXPECT_GT(compared, 200);
}

// Random patterns of the whole syntax on random texts (with an example of the pattern inside
// when it has one): every entry point answers as the plain state-by-state scan does, through the
// skipping scan (a fresh instance), through the remembered steps (an instance made to use them
// from the start) and, on long texts, through the hand-over to the backward search.
TEST(GRegularExpression, FastPathsAgreeWithThePlainScan) {
  std::mt19937 random(58);
  auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  const std::string letters = "abcAB";
  std::function<std::string(int)> alternation = [&](int depth) -> std::string {
    std::string p;
    const size_t terms = 1 + pick(depth > 1 ? 1 : 3);
    for (size_t t = 0; t < terms; ++t) {
      if (t > 0) p += '|';
      const size_t factors = 1 + pick(4);
      for (size_t f = 0; f < factors; ++f) {
        switch (pick(depth > 2 ? 6 : 8)) {
          case 0: case 1: case 2: p += letters[pick(letters.size())]; break;
          case 3: {
            // escaped meta characters, carets and dollars inside (line feed, carriage return),
            // a byte above 127
            static const char* const specials[] = {"\\-", "\\.", "\\$", "\\^", "\\]", "\\)", "x", "^", "$", "\xE9"};
            p += specials[pick(10)];
            break;
          }
          case 4: p += '.'; break;
          case 5: {
            p += pick(3) == 0 ? "[^" : "[";
            for (size_t r = 0, n = 1 + pick(2); r < n; ++r)
              p += pick(2) ? std::string(1, "abcAz"[pick(5)]) + "-" + "abcBZ"[pick(5)] : std::string(1, "aB\r"[pick(3)]);
            p += ']';
            break;
          }
          default: p += "(" + alternation(depth + 1) + ")"; break;
        }
        if (pick(3) == 0) p += "*+?"[pick(3)];
      }
    }
    return p;
  };
  auto randomText = [&](size_t n) {
    static const std::string alphabet = "abcABxz-.\r\n$^\xE9";
    std::string t;
    for (size_t i = 0; i < n; ++i) t += alphabet[pick(alphabet.size())];
    return t;
  };
  int compared = 0, matched = 0;
  for (int round = 0; round < 1500; ++round) {
    std::string p = (pick(6) == 0 ? "^" : "") + alternation(0) + (pick(5) == 0 ? "$" : "");
    const bool caseSensitive = pick(3) != 0;
    TGRegularExpression fresh, sets, plain;
    try {
      for (TGRegularExpression* rx : {&fresh, &sets, &plain}) {
        rx->SetCaseSensitive(caseSensitive);
        rx->SetExpression(p);
      }
    } catch (const ERXException&) {
      continue;
    }
    detail::TRegexTestAccess::UseSetMatcher(sets);
    const TRXStringArray examples = plain.Examples();
    for (int k = 0; k < 6; ++k) {
      std::string text = randomText(pick(k < 4 ? 12 : 300));
      if (!examples.empty() && pick(3) != 0) text.insert(pick(text.size() + 1), examples[pick(examples.size())]);
      const auto n = static_cast<int32_t>(text.size());
      for (const int32_t start : {0, 1, 2, 1 + static_cast<int32_t>(pick(static_cast<size_t>(n) + 2)), n + 1, n + 2}) {
        for (const bool all : {false, true}) {
          int32_t len0 = -1;
          const int32_t pos0 = detail::TRegexTestAccess::MatchStateByState(plain, text, start, len0, all);
          for (TGRegularExpression* rx : {&fresh, &sets}) {
            int32_t len = -1;
            ASSERT_EQ(rx->Match(text, start, len, all), pos0) << p << " from " << start << (all ? " all" : "") << " on " << text;
            ASSERT_EQ(len, len0) << p << " from " << start << (all ? " all" : "") << " on " << text;
          }
          ++compared;
          matched += pos0 != 0;
        }
      }
      int32_t len0 = -1, len = -1;
      const int32_t pos0 = detail::TRegexTestAccess::MatchStateByState(plain, text, 1, len0, false);
      int32_t whole0 = -1;
      const bool exact0 = detail::TRegexTestAccess::MatchStateByState(plain, text, 1, whole0, true) != 0;
      for (TGRegularExpression* rx : {&fresh, &sets}) {
        ASSERT_EQ(rx->Match(text, len, false), pos0) << p << " on " << text;
        ASSERT_EQ(len, len0) << p << " on " << text;
        ASSERT_EQ(rx->Match(text, false), pos0) << p << " on " << text;
        ASSERT_EQ(rx->Match(text, true), exact0 ? 1 : 0) << p << " on " << text;
        ASSERT_EQ(rx->ExactMatch(text), exact0) << p << " on " << text;
      }
    }
  }
  EXPECT_GT(compared, 50000);
  EXPECT_GT(matched, compared / 10);
}

// Once an expression has been used on some lines, matching them again allocates nothing, by
// every entry point, for literals, classes, alternations, anchors and folded case, through the
// state-by-state scan and through the remembered steps.
TEST(GRegularExpression, MatchingAgainAllocatesNothing) {
  {
    // The watch sees this program's allocations.
    allocationwatch::TAllocationWatch watch;
    auto block = std::make_unique<std::string>(100, 'x');
    ASSERT_GT(watch.Count(), 0);
  }
  std::vector<std::string> lines;
  std::mt19937 random(7);
  for (int i = 0; i < 200; ++i) {
    const char* const messages[] = {"connection timeout to db", "payment 4711 declined", "GET /api/orders/12 503",
                                    "Connection Refused by cache", "cache hit"};
    lines.push_back("2024-03-14T12:00:" + std::to_string(10 + i % 50) + " " + (i % 7 ? "INFO " : "ERROR ") +
                    messages[random() % 5]);
  }
  struct TCase {
    const char* Pattern;
    bool CaseSensitive;
  } cases[] = {{"timeout", true},
               {"ERROR.*connection (timeout|refused)", true},
               {"payment [0-9]+ declined", true},
               {"^2024.03.1[4-6]T12:", true},
               {"(GET|POST) /api/(orders|carts)/[0-9]+ 5[0-9][0-9]", true},
               {"connection refused", false},
               {"[0-9]+ declined$", true},
               {"a*", true}};
  for (const TCase& c : cases) {
    for (const bool sets : {false, true}) {
      TGRegularExpression rx;
      rx.SetCaseSensitive(c.CaseSensitive);
      rx.SetExpression(c.Pattern);
      if (sets) detail::TRegexTestAccess::UseSetMatcher(rx);
      auto pass = [&] {
        int64_t sum = 0;
        int32_t len = 0;
        for (const std::string& line : lines) {
          sum += rx.Match(line, 3, len, false) + len + rx.Match(line, len, true) + rx.Match(line, false);
          sum += rx.ExactMatch(line);
        }
        return sum;
      };
      // Memory is taken on first use and once more where the scan hands over to the remembered
      // steps (when its work has passed their cost), then never again.
      const int64_t first = pass();
      int allocating = 0, last = 0;
      for (int round = 0; round < 60; ++round) {
        allocationwatch::TAllocationWatch watch;
        EXPECT_EQ(pass(), first) << c.Pattern;
        watch.Stop();
        if (watch.Count() != 0) {
          ++allocating;
          last = round;
        }
      }
      EXPECT_LE(allocating, 1) << c.Pattern << (sets ? " with remembered steps" : "");
      EXPECT_LT(last, 50) << c.Pattern << (sets ? " with remembered steps" : "");
    }
  }
}

TEST(GRegularExpression, AssignCopiesAutomatonButNotMaxExamples) {
  TGRegularExpression source("^ab$"), dest("x");
  source.SetCaseSensitive(false);
  source.SetMaxExamples(3);
  dest.Assign(&source);
  EXPECT_EQ(dest.GetExpression(), "^ab$");
  EXPECT_FALSE(dest.GetCaseSensitive());
  EXPECT_EQ(dest.GetMaxExamples(), 10);
  EXPECT_TRUE(dest.GetAnchorStart());
  EXPECT_TRUE(dest.GetAnchorEnd());
  EXPECT_EQ(dest.Match("AB", false), 1);
}

}  // namespace
}  // namespace kv
