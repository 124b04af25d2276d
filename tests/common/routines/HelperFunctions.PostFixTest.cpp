/*
 * Converts infix token lists to postfix and checks the result as text. Convert makes one token per
 * letter or sign and gives PostFix the callbacks that classify a token and rank it; Show prints
 * each resulting expression in brackets. Blanks are dropped before the conversion, so they only
 * separate letters for the reader.
 */
#include "common/routines/HelperFunctions.PostFix.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/Exceptions.h"

namespace kv {
namespace {

class TToken : public TInterfacedObject {
 public:
  explicit TToken(char AText) : Text(AText) {}
  char Text;
};

// The cast gives null for any other object, so the lists handed to these helpers must hold TToken
// objects alone.
char TextOf(IInterface* t) { return dynamic_cast<TToken*>(t)->Text; }

// Operands are letters; + and - bind with 2, * with 1; "(" waits with 9 and arrives with 0.
TIntf<IInterfaceList> Convert(const std::string& infix) {
  TIntf<IInterfaceList> tokens(new TInterfaceList());
  for (char c : infix)
    if (c != ' ') tokens->Add(TIntf<IInterface>(new TToken(c)).Get());
  // A lower number binds tighter. In "a - b - c" the waiting minus has 2 and so does the arriving
  // one, and the first goes out first: ab-c-. A waiting parenthesis with 9 stays below the
  // operators that follow it.
  auto precedence = [](IInterface* t, bool onStack) -> int32_t {
    switch (TextOf(t)) {
      case '(':
        return onStack ? 9 : 0;
      case '*':
        return 1;
      default:
        return 2;
    }
  };
  return PostFix(tokens.Get(), [](IInterface* t) { return TextOf(t) == '('; },
                 [](IInterface* t) { return TextOf(t) == ')'; },
                 [](IInterface* t) { return TextOf(t) >= 'a' && TextOf(t) <= 'z'; },
                 [&](IInterface* t) { return precedence(t, true); }, [&](IInterface* t) { return precedence(t, false); });
}

// "[...][...]": the expressions' tokens in postfix order.
std::string Show(const TIntf<IInterfaceList>& result) {
  std::string s;
  for (int32_t i = 0; i < result->GetCount(); ++i) {
    TIntf<IInterfaceList> expr;
    EXPECT_TRUE(Supports(result->Get(i), expr));
    s += '[';
    for (int32_t j = 0; j < expr->GetCount(); ++j) s += TextOf(expr->Get(j).Get());
    s += ']';
  }
  return s;
}

TEST(PostFix, ConvertsTheExamples) {
  // Two operands side by side begin a new expression, a stray closing parenthesis is dropped, and
  // empty input still gives one empty expression.
  const struct {
    const char* Infix;
    const char* Postfix;
  } cases[] = {
      {"a + b * c", "[abc*+]"}, {"a * b + c", "[ab*c+]"}, {"( a + b ) * c", "[ab+c*]"},
      {"a - b - c", "[ab-c-]"}, {"a b", "[a][b]"},        {"( a + b ) c", "[ab+][c]"},
      {"a )", "[a]"},           {"", "[]"},
  };
  for (const auto& c : cases) EXPECT_EQ(Show(Convert(c.Infix)), c.Postfix) << c.Infix;
}

TEST(PostFix, UnclosedParenthesisRaises) {
  for (const char* infix : {"( a b", "a + ( b"}) {
    try {
      Convert(infix);
      ADD_FAILURE() << infix;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), u"Missing close parenthesis");
    }
  }
}

TEST(PostFix, QueryErrorsPassThrough) {
  TIntf<IInterfaceList> tokens(new TInterfaceList());
  tokens->Add(TIntf<IInterface>(new TToken('a')).Get());
  // The return type is spelled out because a body that only throws would be deduced as void.
  auto fail = [](IInterface*) -> bool { throw EConvertError(String(u"query failed")); };
  EXPECT_THROW(PostFix(tokens.Get(), fail, fail, fail, [](IInterface*) { return 0; }, [](IInterface*) { return 0; }),
               EConvertError);
}

}  // namespace
}  // namespace kv
