// TGParser: a cursor over a string that yields the tokens between delimiter characters,
// forwards (First, Next) and backwards (Last, Previous), with 1-based positions, the text
// after the current token, and a cached token count.
//
// The position runs from 0 to length + 1. After a successful Next it stands just after the
// token; after a successful Previous just before it (0 when the token starts the text).
//
// Thread safety: one thread at a time.
#pragma once

#include <cstdint>

#include "platform/rtl/Objects.h"
#include "platform/rtl/Types.h"

namespace kv {

class TGCustomParser : public TObject {
  KV_CLASS(TGCustomParser, TObject)
 public:
  // The character test used by SkipCharacters.
  using TSkipTest = bool (TGCustomParser::*)(Char Character) const;

  // Delimiters space, carriage return and line feed; then SetText(AString).
  explicit TGCustomParser(const String& AString = String());

  // Move to a token; true when one was found, and then Token and RestOfText describe it.
  virtual bool First();
  virtual bool Next();
  virtual bool Previous();
  virtual bool Last();

  bool IsADelimiter(Char Character) const;
  bool IsAToken(Char Character) const;
  // Number of delimiters (SkipDelimiters) or token characters (SkipText) from the position up
  // to the next character of the other sort, stepping by Direction (1 forwards, -1 backwards);
  // the position does not move.
  int32_t SkipDelimiters(int32_t Direction);
  virtual int32_t SkipText(int32_t Direction);

  // The number of tokens, counted again only after the text or the delimiters changed.
  // Counting leaves Token and RestOfText as the last successful Next left them; the position
  // is put back.
  int32_t GetTokenCount();
  const String& GetText() const { return FText; }
  // A new text resets the position to 1, the rest to the whole text and the token to empty.
  void SetText(const String& Value);

 protected:
  virtual int32_t SkipCharacters(int32_t Direction);
  void SetToken(const String& Value) { FToken = Value; }
  void SetRestOfText(const String& Value) { FRestOfText = Value; }

  const String& GetDelimiters() const { return FDelimiters; }
  // An empty value becomes a single space. Position and token stay as they were.
  void SetDelimiters(const String& Value);
  int32_t GetPosition() const { return FPosition; }
  // Clamped to 0 .. length + 1.
  void SetPosition(int32_t Value);
  const String& GetRestOfText() const { return FRestOfText; }
  const String& GetToken() const { return FToken; }

  bool FChanged = true;
  TSkipTest SkipTest = &TGCustomParser::IsAToken;

 private:
  int32_t Length() const { return static_cast<int32_t>(FText.size()); }
  String FDelimiters;
  int32_t FPosition = 1;
  String FRestOfText;
  String FText;
  String FToken;
  int32_t FTokenCount = 0;
};

class TGParser : public TGCustomParser {
  KV_CLASS(TGParser, TGCustomParser)
 public:
  using TGCustomParser::TGCustomParser;
  using TGCustomParser::GetDelimiters;
  using TGCustomParser::SetDelimiters;
  using TGCustomParser::GetPosition;
  using TGCustomParser::SetPosition;
  using TGCustomParser::GetRestOfText;
  using TGCustomParser::GetToken;
};

}  // namespace kv
