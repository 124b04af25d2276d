/*
 * Scan runs the inherited tokenizer over the text and stores its tokens; FindPattern tokenizes the
 * pattern with a separate lexer and compares the two lists token by token. Scan must run first,
 * and again after a new SetOrigin, or the search sees the old list.
 */
#include "platform/paslex/CachedPasLex.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/StrUtils.h"

namespace kv {

const TmwToken& TmwTokenList::GetItem(Integer Index) const {
  if (Index < 0 || Index >= GetCount()) throw EListError(rtlconsts::SListIndexError, {Index});
  return FItems[static_cast<size_t>(Index)];
}

void TmwCachedPasLex::Scan() {
  FTokenList.Clear();
  // Init goes back to the start and reads the first token, so Scan works from any position; it
  // leaves the lexer at the end.
  for (Init(); !GetIsEof(); Next())
    FTokenList.Add(TmwToken{GetTokenID(), GetToken(), GetTokenPos(), GetLineNumber()});
}

Integer TmwCachedPasLex::FindPattern(Integer Start, StringView Pattern, bool CaseSensitive) const {
  std::vector<TmwToken> pattern;
  TmwPasLex lex;
  for (lex.SetOrigin(Pattern); !lex.GetIsEof(); lex.Next())
    pattern.push_back(TmwToken{lex.GetTokenID(), lex.GetToken(), lex.GetTokenPos(), lex.GetLineNumber()});
  if (pattern.empty()) return -1;

  auto matches = [&](const TmwToken& text, const TmwToken& want) {
    if (text.Kind != want.Kind) return false;
    // "= class" finds "=   class" but not "=class", nor a line break in place of the blank.
    if (want.Kind == TmwTokenKind::tkSpace) return true;
    if (CaseSensitive && want.Kind != TmwTokenKind::tkKey) return text.Text == want.Text;
    return SameText(text.Text, want.Text);
  };
  const Integer count = FTokenList.GetCount();
  const auto length = static_cast<Integer>(pattern.size());
  // A pattern longer than the list makes the bound negative, so the loop does not run.
  for (Integer i = Start < 0 ? 0 : Start; i <= count - length; ++i) {
    Integer j = 0;
    while (j < length && matches(FTokenList.GetItem(i + j), pattern[static_cast<size_t>(j)])) ++j;
    if (j == length) return i;
  }
  return -1;
}

}  // namespace kv
