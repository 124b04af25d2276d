/*
 * Tests a lexer that first scans a whole text into a token list and then searches that list for
 * token patterns. SetOrigin must come before Scan, and searches work with token indexes, not
 * character positions.
 */
#include <gtest/gtest.h>

#include "platform/paslex/CachedPasLex.h"
#include "platform/rtl/Exceptions.h"

using namespace kv;

TEST(CachedPasLex, ScanKeepsEveryTokenAndFindsPatterns) {
  TmwCachedPasLex lex;
  {
    const String text = u"A = class;  B =\tCLASS(C) D = class";
    lex.SetOrigin(text);
  }  // the lexer keeps its own copy of the text
  lex.Scan();
  const TmwTokenList& tokens = lex.GetTokenList();
  // Blanks count as tokens, and a run of them is one token: the two blanks before B are token 6.
  ASSERT_EQ(tokens.GetCount(), 21);
  EXPECT_EQ(tokens.GetItem(4).Text, u"class");
  EXPECT_EQ(tokens.GetItem(4).Kind, TmwTokenKind::tkKey);
  EXPECT_EQ(tokens.GetItem(4).Position, 4);

  // Start and Found are token indexes, and -1 means no match. From 3, the pattern "= class"
  // matches at 9, where a tab separates the tokens; "=class" finds nothing because the text always
  // has a blank there. A negative start searches from the beginning.
  struct Case {
    Integer Start;
    const char16_t* Pattern;
    bool CaseSensitive;
    Integer Found;
  } cases[] = {
      {0, u"= class", false, 2},   {3, u"= class", false, 9},  // a blank matches a run of blanks or tabs
      {10, u"= class", false, 18}, {19, u"= class", false, -1},
      {-5, u"= class", true, 2},   {0, u"B =", false, 7},
      {0, u"b =", false, 7},       {0, u"b =", true, -1},
      {0, u"(C)", false, 12},      {0, u"", false, -1},
      {0, u"=class", false, -1},   {19, u"class", false, 20},
      {21, u"class", false, -1},   {1000, u"class", false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Pattern) + " from " + std::to_string(c.Start));
    EXPECT_EQ(lex.FindPattern(c.Start, c.Pattern, c.CaseSensitive), c.Found);
  }
  // Valid indexes run from 0 to 20.
  EXPECT_THROW(tokens.GetItem(21), EListError);
  EXPECT_THROW(tokens.GetItem(-1), EListError);

  // A new origin and scan replace the tokens.
  lex.SetOrigin(u"x");
  lex.Scan();
  EXPECT_EQ(lex.GetTokenList().GetCount(), 1);
}
