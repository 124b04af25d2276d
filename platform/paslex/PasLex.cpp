/*
 * Splits Pascal text into tokens, one per call of Next. SetOrigin copies the text and calls Init,
 * which rewinds and reads the first token, so a token is current at once. Next notes where the
 * token starts and on which line, then ScanToken moves FRun past it and sets its kind. FRun and
 * FNextLine carry over from token to token, and the tokens follow each other without gaps, blanks
 * and comments included.
 */
#include "platform/paslex/PasLex.h"

#include <algorithm>
#include <array>
#include <limits>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/StrUtils.h"

namespace kv {

namespace {

// Reserved words, lower case, sorted.
constexpr std::array<StringView, 65> kKeywords = {
    u"and",          u"array",       u"as",            u"asm",       u"begin",     u"case",
    u"class",        u"const",       u"constructor",   u"destructor", u"dispinterface", u"div",
    u"do",           u"downto",      u"else",          u"end",       u"except",    u"exports",
    u"file",         u"finalization", u"finally",      u"for",       u"function",  u"goto",
    u"if",           u"implementation", u"in",         u"inherited", u"initialization", u"inline",
    u"interface",    u"is",          u"label",         u"library",   u"mod",       u"nil",
    u"not",          u"object",      u"of",            u"or",        u"out",       u"packed",
    u"procedure",    u"program",     u"property",      u"raise",     u"record",    u"repeat",
    u"resourcestring", u"set",       u"shl",           u"shr",       u"string",    u"then",
    u"threadvar",    u"to",          u"try",           u"type",      u"unit",      u"until",
    u"uses",         u"var",         u"while",         u"with",      u"xor",
};

bool IsAsciiLetter(Char c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsDecimal(Char c) { return c >= u'0' && c <= u'9'; }
bool IsHex(Char c) { return IsDecimal(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }
bool IsIdentStart(Char c) { return IsAsciiLetter(c) || c == u'_' || (c >= 0x80 && IsLetter(c)); }
bool IsIdentChar(Char c) { return IsIdentStart(c) || IsDecimal(c) || (c >= 0x80 && IsDigit(c)); }
bool IsLineBreak(Char c) { return c == u'\r' || c == u'\n'; }

}  // namespace

bool IsPascalKeyword(StringView Word) {
  // The longest reserved words, such as "implementation", have 14 letters; the limit must grow if
  // a longer one is added. The binary search needs the table sorted and in lower case.
  if (Word.empty() || Word.size() > 14) return false;
  String lower = LowerCase(Word);
  return std::binary_search(kKeywords.begin(), kKeywords.end(), StringView(lower));
}

void TmwPasLex::SetOrigin(StringView Text) {
  // Keeping the length below the largest Integer lets FRun + 1 be formed even at the end without
  // overflow. The check comes before the copy, so a refused text leaves the old one in place.
  if (Text.size() >= static_cast<size_t>(std::numeric_limits<Integer>::max()))
    throw EArgumentOutOfRangeException(String(rtlconsts::SArgumentOutOfRange));
  FOrigin.assign(Text);
  FLength = static_cast<Integer>(FOrigin.size());
  Init();
}

void TmwPasLex::Init() {
  FRun = 0;
  FNextLine = 0;
  Next();
}

void TmwPasLex::Next() {
  FTokenPos = FRun;
  // A token gets the line it starts on; breaks inside a comment count only for the tokens after
  // it.
  FLineNumber = FNextLine;
  ScanToken();
}

// The order of the tests matters: line breaks come before blanks, as both are below the space
// character, and comments before single symbols, or "(" and "/" would be split off. Look-ahead may
// ask At for a position past the last character, so At must accept that and return something that
// is no digit.
void TmwPasLex::ScanToken() {
  using enum TmwTokenKind;
  // FRun stays put at the end, so further calls of Next keep giving tkNull.
  if (!More(FRun)) {
    FTokenID = tkNull;
    return;
  }
  const Char c = At(FRun);
  // Line breaks: CR LF, CR or LF, each one token.
  if (IsLineBreak(c)) {
    FTokenID = tkCRLF;
    FRun += (c == u'\r' && At(FRun + 1) == u'\n') ? 2 : 1;
    ++FNextLine;
    return;
  }
  if (c <= u' ') {
    FTokenID = tkSpace;
    while (More(FRun) && At(FRun) <= u' ' && !IsLineBreak(At(FRun))) ++FRun;
    return;
  }
  // Comments that may span lines: count the breaks inside them.
  auto skipTo = [this](StringView close) {
    // An unclosed comment runs to the end of the text and keeps its comment kind.
    while (More(FRun)) {
      if (StringView(FOrigin).substr(static_cast<size_t>(FRun), close.size()) == close) {
        FRun += static_cast<Integer>(close.size());
        return;
      }
      const Char ch = At(FRun);
      // For CR LF this steps onto the LF while ch still holds the CR, so the pair counts as one
      // line.
      if (ch == u'\r' && At(FRun + 1) == u'\n') ++FRun;
      if (IsLineBreak(ch)) ++FNextLine;
      ++FRun;
    }
  };
  if (c == u'{') {
    FTokenID = tkBorComment;
    ++FRun;
    skipTo(u"}");
    return;
  }
  if (c == u'(' && At(FRun + 1) == u'*') {
    FTokenID = tkAnsiComment;
    // Both opening characters are passed first, so the star in "(*)" cannot also serve as the
    // closing one.
    FRun += 2;
    skipTo(u"*)");
    return;
  }
  if (c == u'/' && At(FRun + 1) == u'/') {
    FTokenID = tkSlashesComment;
    while (More(FRun) && !IsLineBreak(At(FRun))) ++FRun;
    return;
  }
  if (IsIdentStart(c)) {
    while (More(FRun) && IsIdentChar(At(FRun))) ++FRun;
    FTokenID = IsPascalKeyword(StringView(FOrigin).substr(static_cast<size_t>(FTokenPos),
                                                          static_cast<size_t>(FRun - FTokenPos)))
                   ? tkKey
                   : tkIdentifier;
    return;
  }
  if (IsDecimal(c)) {
    FTokenID = tkNumber;
    while (IsDecimal(At(FRun))) ++FRun;
    // A fraction, but not the range mark "..".
    if (At(FRun) == u'.' && IsDecimal(At(FRun + 1))) {
      // "1.5" is one number, while "1..5" gives "1", ".." and "5".
      ++FRun;
      while (IsDecimal(At(FRun))) ++FRun;
    }
    // The exponent is taken only if a digit follows: "2e+5" is one number, but "2e" gives the
    // number "2" and the identifier "e". The step of 2 passes the letter and the sign or first
    // digit.
    if ((At(FRun) == u'e' || At(FRun) == u'E') &&
        (IsDecimal(At(FRun + 1)) || ((At(FRun + 1) == u'+' || At(FRun + 1) == u'-') && IsDecimal(At(FRun + 2))))) {
      FRun += 2;
      while (IsDecimal(At(FRun))) ++FRun;
    }
    return;
  }
  if (c == u'$' || c == u'%') {
    FTokenID = tkNumber;
    ++FRun;
    while (c == u'$' ? IsHex(At(FRun)) : (At(FRun) == u'0' || At(FRun) == u'1')) ++FRun;
    // The token ends at the first digit outside its base: "%102" gives "%10" and then "2".
    return;
  }
  if (c == u'#') {
    // Each character code is a token of its own, so #13#10 gives two tkString tokens and is not
    // joined to a quoted string beside it.
    FTokenID = tkString;
    ++FRun;
    if (At(FRun) == u'$') {
      ++FRun;
      while (IsHex(At(FRun))) ++FRun;
    } else {
      while (IsDecimal(At(FRun))) ++FRun;
    }
    return;
  }
  if (c == u'\'') {
    // A string ends at its closing quote (a doubled quote stands for one) or, unterminated,
    // at the end of the line.
    FTokenID = tkString;
    ++FRun;
    while (More(FRun) && !IsLineBreak(At(FRun))) {
      if (At(FRun) == u'\'') {
        if (At(FRun + 1) == u'\'') {
          // Stepping over both quotes keeps 'it''s' one token of seven characters.
          FRun += 2;
          continue;
        }
        ++FRun;
        break;
      }
      ++FRun;
    }
    return;
  }
  // The character is consumed before the switch, so At(FRun) below is the one after it.
  ++FRun;
  switch (c) {
    case u';': FTokenID = tkSemiColon; return;
    case u'(': FTokenID = tkRoundOpen; return;
    case u')': FTokenID = tkRoundClose; return;
    case u'=': FTokenID = tkEqual; return;
    case u',': FTokenID = tkComma; return;
    case u':':
      FTokenID = tkColon;
      if (At(FRun) == u'=') {
        // ":=" becomes tkSymbol, so tkColon means a lone colon; ".." is kept apart from tkPoint in
        // the same way.
        FTokenID = tkSymbol;
        ++FRun;
      }
      return;
    case u'.':
      FTokenID = tkPoint;
      if (At(FRun) == u'.') {
        FTokenID = tkSymbol;
        ++FRun;
      }
      return;
    case u'<':
      FTokenID = tkSymbol;
      if (At(FRun) == u'=' || At(FRun) == u'>') ++FRun;
      return;
    case u'>':
      FTokenID = tkSymbol;
      if (At(FRun) == u'=') ++FRun;
      return;
    default:
      // Surrogates are handled one code unit at a time, so a pair that gets here gives two
      // tkUnknown tokens.
      FTokenID = (c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFF || c == 0xFFFE ? tkUnknown : tkSymbol;
      return;
  }
}

}  // namespace kv
