/*
 * Cuts a string into the runs of characters between delimiters, moving one shared cursor either
 * way. Next and Previous measure the delimiters at the cursor, then the token beyond them, through
 * SkipCharacters, which stops on whatever test SkipTest holds at that moment. FChanged marks the
 * cached token count as stale after a new text or delimiter set.
 */
#include "common/text/GParser.h"

#include <algorithm>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace kv {

TGCustomParser::TGCustomParser(const String& AString) : FDelimiters(u" \r\n") { SetText(AString); }

void TGCustomParser::SetText(const String& Value) {
  if (Value != FText) {
    // Keeps length + 1, the highest position, within int32_t. Throwing before the first assignment
    // leaves the old text and cursor intact.
    if (Value.size() >= static_cast<size_t>(INT32_MAX)) throw ERangeError(u"Text too long for the tokenizer");
    FText = Value;
    FChanged = true;
  }
  FPosition = 1;
  FRestOfText = Value;
  FToken.clear();
}

void TGCustomParser::SetDelimiters(const String& Value) {
  if (Value == FDelimiters) return;
  FDelimiters = Value.empty() ? String(u" ") : Value;
  FChanged = true;
}

void TGCustomParser::SetPosition(int32_t Value) {
  if (Value == FPosition) return;
  FPosition = std::clamp(Value, 0, Length() + 1);
}

bool TGCustomParser::IsADelimiter(Char Character) const { return FDelimiters.find(Character) != String::npos; }

bool TGCustomParser::IsAToken(Char Character) const { return !IsADelimiter(Character); }

int32_t TGCustomParser::SkipCharacters(int32_t Direction) {
  if (Direction == 0) return 0;
  int32_t count = 0;
  const int32_t step = Direction < 0 ? -Direction : Direction;
  for (int64_t i = FPosition; i >= 1 && i <= Length(); i += Direction) {
    // SkipTest picks the character that ends the run, so SkipDelimiters installs IsAToken and
    // SkipText installs IsADelimiter.
    if ((this->*SkipTest)(FText[static_cast<size_t>(i - 1)])) break;
    count += step;
  }
  return count;
}

int32_t TGCustomParser::SkipDelimiters(int32_t Direction) {
  SkipTest = &TGCustomParser::IsAToken;
  return SkipCharacters(Direction);
}

int32_t TGCustomParser::SkipText(int32_t Direction) {
  SkipTest = &TGCustomParser::IsADelimiter;
  return SkipCharacters(Direction);
}

bool TGCustomParser::Next() {
  const int32_t length = Length();
  // Before the first character, reading starts at the first one (never an empty token).
  if (FPosition < 1 && length > 0) FPosition = 1;
  if (FPosition < length) {
    FPosition += SkipDelimiters(1);
    // Only delimiters were left: the cursor now stands past the end, while the token and rest keep
    // their earlier values.
    if (FPosition > length) return false;
    const int32_t n = SkipText(1);
    FToken = FText.substr(static_cast<size_t>(FPosition - 1), static_cast<size_t>(n));
    FPosition += n;
    FRestOfText = FText.substr(static_cast<size_t>(FPosition - 1));
    return true;
  }
  // A one-character text never has a position below its length, so its token is taken here.
  if (FPosition == 1 && length == 1 && !IsADelimiter(FText[0])) {
    FToken = FText;
    FPosition = 2;
    FRestOfText.clear();
    return true;
  }
  return false;
}

bool TGCustomParser::Previous() {
  // After the last character, reading starts at the last one (never an empty token).
  if (FPosition > Length()) FPosition = Length();
  if (FPosition <= 0) return false;
  FPosition -= SkipDelimiters(-1);
  if (FPosition <= 0) return false;
  const int32_t n = SkipText(-1);
  // With "ab cd" and the cursor on 5, n is 2: the token is "cd", the rest is empty and the cursor
  // ends on 3, the space. The cursor moves last because both substrings are computed from its old
  // value.
  FToken = FText.substr(static_cast<size_t>(FPosition - n), static_cast<size_t>(n));
  FRestOfText = FText.substr(static_cast<size_t>(FPosition));
  FPosition -= n;
  return true;
}

bool TGCustomParser::First() {
  SetPosition(1);
  return Next();
}

bool TGCustomParser::Last() {
  SetPosition(Length());
  return Previous();
}

int32_t TGCustomParser::GetTokenCount() {
  if (!FChanged) return FTokenCount;
  // The position comes back also when counting raises.
  struct TRestore {
    int32_t& Target;
    int32_t Value;
    ~TRestore() { Target = Value; }
  } restore{FPosition, FPosition};
  SetPosition(1);
  int32_t count = 0;
  while (Next()) ++count;
  FTokenCount = count;
  // Cleared only after a full count, so an exception on the way leaves the next call to count
  // again.
  FChanged = false;
  return count;
}

}  // namespace kv
