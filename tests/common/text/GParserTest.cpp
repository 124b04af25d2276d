/*
 * Walks a tokenizer over short texts in both directions and checks tokens, cursor position and
 * token count after each step. Two helpers drain a parser into a vector, one from the front and
 * one from the back, so a test can compare whole token lists. The other tests move the cursor by
 * hand, where positions count from 1, with 0 before the text and length + 1 after it.
 */
#include "common/text/GParser.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv {
namespace {

std::vector<String> Forwards(TGParser& p) {
  std::vector<String> tokens;
  // The token is read before the loop advances, because each successful step replaces it. A text
  // without tokens fails at First and gives an empty vector.
  for (bool ok = p.First(); ok; ok = p.Next()) tokens.push_back(p.GetToken());
  return tokens;
}

std::vector<String> Backwards(TGParser& p) {
  std::vector<String> tokens;
  for (bool ok = p.Last(); ok; ok = p.Previous()) tokens.push_back(p.GetToken());
  return tokens;
}

TEST(GParser, TokensBothWaysAndRestOfText) {
  TGParser p(u"a  bc\nd");
  EXPECT_EQ(Forwards(p), (std::vector<String>{u"a", u"bc", u"d"}));
  EXPECT_EQ(p.GetTokenCount(), 3);
  EXPECT_EQ(Backwards(p), (std::vector<String>{u"d", u"bc", u"a"}));
  EXPECT_EQ(p.GetPosition(), 0);
  EXPECT_FALSE(p.Previous());

  ASSERT_TRUE(p.First());
  ASSERT_TRUE(p.Next());
  EXPECT_EQ(p.GetToken(), u"bc");
  EXPECT_EQ(p.GetRestOfText(), u"\nd");
  // Position 6 is the line feed that ended "bc" (characters 4 and 5), so the rest of the text
  // still begins with that delimiter.
  EXPECT_EQ(p.GetPosition(), 6);
  ASSERT_TRUE(p.Previous());  // reads backwards from the character at the position
  EXPECT_EQ(p.GetToken(), u"bc");
  EXPECT_EQ(p.GetPosition(), 3);
}

TEST(GParser, TableOfTexts) {
  struct {
    String Text;
    String Delimiters;
    std::vector<String> Tokens;
  } cases[] = {
      {u"x", u" \r\n", {u"x"}},
      {u" ", u" \r\n", {}},
      {u"   \r\n ", u" \r\n", {}},
      {u"", u" \r\n", {}},
      {u"a,b;;c", u",;", {u"a", u"b", u"c"}},
      {u"a b,c", u"", {u"a", u"b,c"}},  // an empty delimiter list is a single space
      {u",a,", u",", {u"a"}},
  };
  for (const auto& c : cases) {
    TGParser p(c.Text);
    p.SetDelimiters(c.Delimiters);
    EXPECT_EQ(Forwards(p), c.Tokens) << StringToUtf8(c.Text);
    EXPECT_EQ(p.GetTokenCount(), static_cast<int32_t>(c.Tokens.size())) << StringToUtf8(c.Text);
    // Expected tokens are listed in forward order; the backward walk must give the same ones
    // mirrored, with runs of delimiters still yielding no empty tokens.
    std::vector<String> reversed(c.Tokens.rbegin(), c.Tokens.rend());
    EXPECT_EQ(Backwards(p), reversed) << StringToUtf8(c.Text);
  }
  TGParser p;
  p.SetDelimiters(u"");
  EXPECT_EQ(p.GetDelimiters(), u" ");
}

TEST(GParser, PositionClampsAndLastCharacterRule) {
  TGParser p(u"abcdefghij");
  p.SetPosition(-5);
  EXPECT_EQ(p.GetPosition(), 0);
  p.SetPosition(100);
  // Ten characters, so the upper limit is 10 + 1.
  EXPECT_EQ(p.GetPosition(), 11);
  TGParser q(u"ab c");
  q.SetPosition(4);  // directly on the last character of a longer text
  EXPECT_FALSE(q.Next());
}

TEST(GParser, CursorEndsStopInsteadOfYieldingEmptyTokens) {
  TGParser p(u"ab cd");
  p.SetPosition(0);
  ASSERT_TRUE(p.Next());
  EXPECT_EQ(p.GetToken(), u"ab");
  ASSERT_TRUE(p.Next());
  EXPECT_EQ(p.GetToken(), u"cd");
  EXPECT_EQ(p.GetPosition(), 6);
  EXPECT_FALSE(p.Next());
  ASSERT_TRUE(p.Previous());  // from after the last character
  EXPECT_EQ(p.GetToken(), u"cd");
  ASSERT_TRUE(p.Previous());
  EXPECT_EQ(p.GetToken(), u"ab");
  EXPECT_FALSE(p.Previous());
  ASSERT_TRUE(p.Next());  // from before the first character
  EXPECT_EQ(p.GetToken(), u"ab");
}

TEST(GParser, CountIsCachedUntilTextOrDelimitersChange) {
  TGParser p(u"a b c");
  ASSERT_TRUE(p.First());
  EXPECT_EQ(p.GetTokenCount(), 3);
  // First left the cursor on the space after "a"; counting walks the text but restores that 2,
  // though not the token.
  EXPECT_EQ(p.GetPosition(), 2);  // put back
  EXPECT_EQ(p.GetToken(), u"c");  // as the last successful Next of the count left it
  EXPECT_EQ(p.GetTokenCount(), 3);
  p.SetText(u"a b");
  EXPECT_EQ(p.GetPosition(), 1);
  EXPECT_EQ(p.GetRestOfText(), u"a b");
  EXPECT_EQ(p.GetTokenCount(), 2);
  p.SetDelimiters(u",");
  // Without a comma in "a b" the whole text is one token, so the earlier count of 2 must have been
  // discarded.
  EXPECT_EQ(p.GetTokenCount(), 1);
}

}  // namespace
}  // namespace kv
