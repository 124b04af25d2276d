// Character tests, case conversion, filters, words, hashes and copy names.
#include "common/routines/HelperFunctions.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace kv {

namespace {

bool IsDelimiter(Char C, StringView Chars) { return Chars.find(C) != StringView::npos; }

// The first character of the locale's mapping of C, or C when the mapping is empty.
Char FirstOfMapping(Char C, bool Upper) {
  const Char one[1] = {C};
  const String mapped = Upper ? AnsiUpperCase(StringView(one, 1)) : AnsiLowerCase(StringView(one, 1));
  return mapped.empty() ? C : mapped[0];
}

// The locale's mapping of C when it is a single character, else the one-to-one mapping.
Char MapChar(Char C, bool Upper) {
  const Char one[1] = {C};
  const String mapped = Upper ? AnsiUpperCase(StringView(one, 1)) : AnsiLowerCase(StringView(one, 1));
  // A mapping of several characters can't fit in one Char, so it is dropped for the one-to-one
  // mapping. FirstOfMapping keeps its first character instead.
  if (mapped.size() == 1) return mapped[0];
  return Upper ? ToUpper(C) : ToLower(C);
}

}  // namespace

bool KvIsDigit(Char C) { return IsDigit(C); }
bool KvIsLetterOrDigit(Char C) { return IsLetterOrDigit(C); }
bool KvIsWhiteSpace(Char C) { return IsWhiteSpace(C); }
bool KvIsLower(Char C) { return IsLower(C); }
bool KvIsUpper(Char C) { return IsUpper(C); }
Char KvToLower(Char C) { return MapChar(C, false); }
Char KvToUpper(Char C) { return MapChar(C, true); }

bool KvCharInSet(Char C, std::span<const Char> Chars) {
  for (Char c : Chars)
    if (c == C) return true;
  return false;
}

bool KvCharInSet(Char C, std::initializer_list<Char> Chars) {
  return KvCharInSet(C, std::span<const Char>(Chars.begin(), Chars.size()));
}

bool KvCharInSet(char C, const TSysCharSet& Chars) { return Chars.Contains(C); }

// Codes from 256 up count as absent without asking the set; the size test must stay first.
bool KvCharInSet(Char C, const TSysCharSet& Chars) { return C < 256 && Chars.ContainsCode(C); }

bool IsNumberSymbol(Char C) { return C == u'+' || C == u'-' || C == u'.'; }

bool IsNumberChar(Char C) { return KvIsDigit(C) || IsNumberSymbol(C); }

String KvUpperCase(StringView S) { return AnsiUpperCase(S); }
String KvLowerCase(StringView S) { return AnsiLowerCase(S); }

// Works in place, one character for one, so the length never changes. Anything that is not a
// letter ends the word, including digits and apostrophes: "DON'T" becomes "Don'T".
String TitleCase(StringView S) {
  String result(S);
  bool inWord = false;
  for (Char& c : result) {
    if (!IsLetter(c)) {
      inWord = false;
      continue;
    }
    c = FirstOfMapping(c, !inWord);
    inWord = true;
  }
  return result;
}

// Returns the 1-based position of the first match, leaving 0 to mean none: "ab-c" with "-" gives
// 3.
Integer ContainsCharacters(StringView S, StringView Chars) {
  const size_t p = S.find_first_of(Chars);
  if (p == StringView::npos) return 0;
  return CheckedAdd(static_cast<Integer>(p), Integer{1});
}

String StringFilter(StringView S, StringView Chars) {
  String result;
  result.reserve(S.size());
  for (Char c : S)
    if (!IsDelimiter(c, Chars)) result.push_back(c);
  return result;
}

bool StringFilter(StringView S, StringView Chars, String& Filtered) {
  const bool found = S.find_first_of(Chars) != StringView::npos;
  // The new text is complete before it is assigned, so S may be a view of Filtered itself.
  Filtered = found ? StringFilter(S, Chars) : String(S);
  return found;
}

// Words count from 0, and adjacent delimiters enclose an empty word. For "a,,b" split at ",",
// indexes 0 to 2 give "a", "" and "b"; index 3 is past the end and gives the whole text back.
String ExtractWord(StringView S, Integer WordIndex, StringView Delims) {
  if (WordIndex < 0) WordIndex = 0;
  Integer word = 0;
  size_t start = 0;
  // The extra pass at i == S.size() closes the last word, which no delimiter follows.
  for (size_t i = 0; i <= S.size(); ++i) {
    if (i < S.size() && !IsDelimiter(S[i], Delims)) continue;
    if (word == WordIndex) return String(S.substr(start, i - start));
    ++word;
    start = i + 1;
  }
  return String(S);
}

Cardinal CalculateHash(StringView S) {
  if (S.size() < 16) return CalculateHash(S, 1);
  // Long texts: about eight characters spread over the whole length.
  const size_t step = S.size() / 8;
  // Characters between the steps don't affect the result, so equal hashes don't prove equal texts.
  // At 16 characters the step is 2 and eight are read; at 23 it is still 2 and twelve are read.
  Cardinal hash = 0;
  for (size_t i = 0; i < S.size(); i += step) hash = hash * 31u + static_cast<Cardinal>(S[i]);
  return hash;
}

Cardinal CalculateHash(StringView S, Integer Step) {
  // A step below 1 would never advance the loop, so it becomes 1.
  const size_t step = Step < 1 ? 1 : static_cast<size_t>(Step);
  Cardinal hash = 0;
  for (size_t i = 0; i < S.size(); i += step) hash = hash * 31u + static_cast<Cardinal>(S[i]);
  return hash;
}

// Splits off the trailing digits and counts up from them, or from 0 without any: "Report" gives
// "ReportCopy1", then "ReportCopy2", while "File7" gives "FileCopy8". Leading zeros are lost:
// "Copy007" gives "Copy8".
String RenameCopy(StringView Name) {
  size_t digits = Name.size();
  while (digits > 0 && Name[digits - 1] >= u'0' && Name[digits - 1] <= u'9') --digits;
  const StringView stem = Name.substr(0, digits);
  const StringView number = Name.substr(digits);
  const Integer n = number.empty() ? 0 : StrToInt(number);
  String result(stem);
  if (!AnsiEndsText(u"Copy", stem)) result += u"Copy";
  result += IntToStr(CheckedAdd(n, Integer{1}));
  return result;
}

}  // namespace kv
