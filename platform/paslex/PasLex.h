// TmwPasLex: a small tokenizer for Object Pascal source text.
//
// It is good enough for finding class and interface declarations in a unit and no more: it
// knows blanks, line breaks, identifiers, reserved words (without letter case), numbers,
// quoted strings, the three comment forms ({ }, (* *) and //) and single punctuation marks,
// and it never fails. It does not know compiler directives (they read as brace comments),
// context-sensitive directives such as "read" or "abstract" (they read as identifiers),
// multi-line strings, or the escaped-identifier form "&name".
#pragma once

#include <cstdint>

#include "platform/rtl/Objects.h"
#include "platform/rtl/Types.h"

namespace kv {

enum class TmwTokenKind : uint8_t {
  tkNull,             // past the end of the text
  tkSpace,            // a run of blanks, tabs and other control characters (not line breaks)
  tkCRLF,             // one line break: CR LF, CR or LF
  tkBorComment,       // { ... }
  tkAnsiComment,      // (* ... *)
  tkSlashesComment,   // // ... up to the end of the line
  tkIdentifier,       // a name that is not a reserved word
  tkKey,              // a reserved word (class, interface, of, begin, ...), any letter case
  tkNumber,           // 12, 1.5e3, $FF, %101
  tkString,           // 'text' (quotes doubled inside) or a character code such as #13 or #$0D
  tkSemiColon,        // ;
  tkRoundOpen,        // (
  tkRoundClose,       // )
  tkEqual,            // =
  tkComma,            // ,
  tkColon,            // :
  tkPoint,            // .
  tkSymbol,           // any other mark: < > [ ] + - * / ^ @ := <= >= <> .. and so on
  tkUnknown           // a character that starts no token (a lone surrogate, ...)
};

// Whether Word is a reserved word of the language, letters A to Z without case.
bool IsPascalKeyword(StringView Word);

// Reads one token at a time from a text it keeps its own copy of. One thread at a time.
class TmwPasLex : public TObject {
  KV_CLASS(TmwPasLex, TObject)
 public:
  TmwPasLex() = default;

  // Takes a copy of Text and moves to its first token. Raises EArgumentOutOfRangeException
  // for a text of 2^31 characters or more.
  void SetOrigin(StringView Text);
  const String& GetOrigin() const { return FOrigin; }

  // Moves to the next token; past the last one the token is tkNull with empty text.
  void Next();
  // Moves back to the first token.
  void Init();

  TmwTokenKind GetTokenID() const { return FTokenID; }
  // The token's text as it stands in the source.
  String GetToken() const { return FOrigin.substr(static_cast<size_t>(FTokenPos), static_cast<size_t>(FRun - FTokenPos)); }
  // The token's first character, from 0, and its line, from 0.
  Integer GetTokenPos() const { return FTokenPos; }
  Integer GetLineNumber() const { return FLineNumber; }
  bool GetIsEof() const { return FTokenID == TmwTokenKind::tkNull; }

 private:
  Char At(Integer Index) const { return Index < FLength ? FOrigin[static_cast<size_t>(Index)] : u'\0'; }
  bool More(Integer Index) const { return Index < FLength; }
  void ScanToken();

  String FOrigin;
  Integer FLength = 0;
  Integer FRun = 0;         // the position after the current token
  Integer FTokenPos = 0;    // the current token's first position
  Integer FLineNumber = 0;  // the current token's line
  Integer FNextLine = 0;    // the line of the position FRun
  TmwTokenKind FTokenID = TmwTokenKind::tkNull;
};

}  // namespace kv
