#include "common/text/GRegularExpression.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/rtl/Random.h"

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
        // the rest after an unmatched right parenthesis or a second operator is ignored
        TMatchCase{"a)b", "xab", true, false, 2, 1}, TMatchCase{"a**", "b", true, false, 1, 0},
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

TEST(GRegularExpression, AfterAParseErrorMatchesNothing) {
  TGRegularExpression rx("ab");
  EXPECT_THROW(rx.SetExpression("(ab"), ERXException);
  EXPECT_EQ(rx.GetExpression(), "(ab");
  EXPECT_TRUE(rx.GetStates().empty());
  int32_t len = 5;
  EXPECT_EQ(rx.Match("ab", len, false), 0);
  EXPECT_EQ(len, 0);
  EXPECT_FALSE(rx.ExactMatch("(ab"));
  EXPECT_TRUE(rx.Examples().empty());
  rx.SetExpression("b");  // a valid expression brings it back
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
  EXPECT_EQ(TGRegularExpression("(a|a)(a|a)").Examples(), (TRXStringArray{"aa"}));
  EXPECT_TRUE(TGRegularExpression().Examples().empty());

  TScriptedRandom script{0x141};
  TRandomScope scope(script);
  EXPECT_EQ(TGRegularExpression("x.").Examples(), (TRXStringArray{"xA"}));

  TGRegularExpression limit;
  limit.SetMaxExamples(0);
  EXPECT_EQ(limit.GetMaxExamples(), 1);
}

TEST(GRegularExpression, ManyPathsToOneStringAndLongPatternsStayBounded) {
  std::string many;
  for (int i = 0; i < 40; ++i) many += "(a|a)";
  EXPECT_EQ(TGRegularExpression(many).Examples().size(), 1u);
  const std::string longPattern(100000, 'a');
  TGRegularExpression rx(longPattern);
  EXPECT_EQ(rx.Examples(), (TRXStringArray{longPattern}));
  EXPECT_TRUE(rx.ExactMatch(longPattern));
  EXPECT_THROW(TGRegularExpression(std::string(5000, '(') + "a" + std::string(5000, ')')), ERXException);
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
