// TmwCachedPasLex: the tokenizer with a token list that holds every token of a text, and a
// search in that list for a sequence of tokens given as text ("= class").
//
// Like TmwPasLex it is meant for finding class and interface declarations, not for parsing.
#pragma once

#include <vector>

#include "platform/paslex/PasLex.h"
#include "platform/rtl/Types.h"

namespace kv {

// One token of a text: its kind, its text as written, its first character (from 0) and its
// line (from 0). A value type.
struct TmwToken {
  TmwTokenKind Kind = TmwTokenKind::tkNull;
  String Text;
  Integer Position = 0;
  Integer LineNumber = 0;
};

// The tokens of a text in text order, blanks, line breaks and comments included, indexed
// from 0. Safe to share between threads for reading.
class TmwTokenList {
 public:
  Integer GetCount() const { return static_cast<Integer>(FItems.size()); }
  // EListError "List index out of bounds (%d)" when Index is out of range.
  const TmwToken& GetItem(Integer Index) const;
  void Clear() { FItems.clear(); }
  void Add(TmwToken Token) { FItems.push_back(std::move(Token)); }

 private:
  std::vector<TmwToken> FItems;
};

// One thread at a time.
class TmwCachedPasLex : public TmwPasLex {
  KV_CLASS(TmwCachedPasLex, TmwPasLex)
 public:
  TmwCachedPasLex() = default;

  // Reads the whole text given to SetOrigin, from its start, into the token list (replacing
  // what it held). The list keeps its own copies of the token texts.
  void Scan();
  const TmwTokenList& GetTokenList() const { return FTokenList; }

  // The index of the first token of the next occurrence of Pattern at or after Start, or -1
  // when there is none (also for an empty pattern). Pattern is tokenized like the text; a
  // blank in it matches one run of blanks in the text, and every other token matches a token
  // of the same kind and text (letter case ignored unless CaseSensitive; reserved words always
  // ignore it). A Start below 0 counts as 0.
  Integer FindPattern(Integer Start, StringView Pattern, bool CaseSensitive) const;

 private:
  TmwTokenList FTokenList;
};

}  // namespace kv
