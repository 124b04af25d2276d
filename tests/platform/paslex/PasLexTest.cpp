/*
 * Runs the Pascal lexer over short texts and compares the complete token sequence, including
 * blanks, comments and line ends. The helper Lex collects kind, text and line of each token until
 * the end of the text. Separate tests cover unterminated forms, keywords and restarting.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/paslex/PasLex.h"
#include "platform/rtl/Types.h"

using namespace kv;

namespace {

using enum TmwTokenKind;

struct TTok {
  TmwTokenKind Kind;
  String Text;
  Integer Line;
  // Compares kind, text and line together, which lets whole vectors be compared at once.
  bool operator==(const TTok&) const = default;
};

std::vector<TTok> Lex(StringView Text) {
  std::vector<TTok> out;
  TmwPasLex lex;
  // SetOrigin already stands on the first token, so the loop stores before it advances, and an
  // empty text yields an empty list.
  for (lex.SetOrigin(Text); !lex.GetIsEof(); lex.Next())
    out.push_back({lex.GetTokenID(), lex.GetToken(), lex.GetLineNumber()});
  return out;
}

// GoogleTest finds this through the argument's namespace, so it must stay in the same one as TTok.
void PrintTo(const TTok& t, std::ostream* os) {
  *os << static_cast<int>(t.Kind) << ":'" << StringToUtf8(t.Text) << "'@" << t.Line;
}

}  // namespace

TEST(PasLex, TokenKinds) {
  // Lines count from 0, and a token carries the line on which it starts: the comment with a break
  // inside is on 1, the line end after it on 2. A lone CR, a lone LF and a CR LF pair each end one
  // line.
  const std::vector<TTok> want = {
      {tkIdentifier, u"TFoo", 0}, {tkSpace, u" \t", 0},      {tkEqual, u"=", 0},
      {tkSpace, u" ", 0},         {tkKey, u"Class", 0},      {tkRoundOpen, u"(", 0},
      {tkIdentifier, u"TBar", 0}, {tkComma, u",", 0},        {tkIdentifier, u"_x1", 0},
      {tkRoundClose, u")", 0},    {tkSemiColon, u";", 0},    {tkCRLF, u"\r\n", 0},
      {tkBorComment, u"{ a\nb }", 1}, {tkCRLF, u"\r", 2},    {tkAnsiComment, u"(* c *)", 3},
      {tkSlashesComment, u"// d", 3}, {tkCRLF, u"\n", 3},    {tkString, u"'it''s'", 4},
      {tkString, u"#$0A", 4},     {tkString, u"#13", 4},     {tkSemiColon, u";", 4},
      {tkNumber, u"1.5e3", 4},    {tkSymbol, u"..", 4},      {tkNumber, u"2", 4},
      {tkNumber, u"$FF", 4},      {tkSymbol, u":=", 4},      {tkColon, u":", 4},
      {tkPoint, u".", 4},         {tkSymbol, u"<>", 4},      {tkSymbol, u"<", 4},
      {tkIdentifier, u"\u00C4rger", 4}, {tkSymbol, u">", 4}, {tkUnknown, u"\xD800", 4},
  };
  // In 1.5e3..2 the number must stop before the two points, or the range symbol would be lost. The
  // last character is half of a surrogate pair and so becomes tkUnknown.
  EXPECT_EQ(Lex(u"TFoo \t= Class(TBar,_x1);\r\n{ a\nb }\r(* c *)// d\n'it''s'#$0A#13;1.5e3..2$FF:=:.<><\u00C4rger>\xD800"),
            want);
}

TEST(PasLex, UnterminatedFormsEndAtTheTextOrLineEnd) {
  EXPECT_EQ(Lex(u"{ open"), (std::vector<TTok>{{tkBorComment, u"{ open", 0}}));
  // An open comment swallows the line break and runs to the end of the text, whereas the open
  // string below stops before it.
  EXPECT_EQ(Lex(u"(* open\n"), (std::vector<TTok>{{tkAnsiComment, u"(* open\n", 0}}));
  EXPECT_EQ(Lex(u"'open\nx"),
            (std::vector<TTok>{{tkString, u"'open", 0}, {tkCRLF, u"\n", 0}, {tkIdentifier, u"x", 1}}));
  // Opening quote, a doubled quote for one character, closing quote: a single token.
  EXPECT_EQ(Lex(u"''''"), (std::vector<TTok>{{tkString, u"''''", 0}}));
  EXPECT_TRUE(Lex(u"").empty());
  // The length is given because a literal would end at the NUL. The character reads as a blank and
  // must not be taken for the end of the text.
  EXPECT_EQ(Lex(String(1, u'\0')), (std::vector<TTok>{{tkSpace, String(1, u'\0'), 0}}));
}

TEST(PasLex, KeywordsAndRestart) {
  EXPECT_TRUE(IsPascalKeyword(u"INTERFACE"));
  EXPECT_TRUE(IsPascalKeyword(u"of"));
  EXPECT_FALSE(IsPascalKeyword(u"abstract"));  // a directive, read as an identifier
  EXPECT_FALSE(IsPascalKeyword(u""));
  TmwPasLex lex;
  lex.SetOrigin(u"a b");
  // The first step lands on the blank and the second on b, at character offset 2.
  lex.Next();
  lex.Next();
  EXPECT_EQ(lex.GetToken(), u"b");
  EXPECT_EQ(lex.GetTokenPos(), 2);
  lex.Next();
  EXPECT_TRUE(lex.GetIsEof());
  EXPECT_EQ(lex.GetToken(), u"");
  // Init returns to the first token of the same text, even after the end was reached.
  lex.Init();
  EXPECT_EQ(lex.GetToken(), u"a");
}
