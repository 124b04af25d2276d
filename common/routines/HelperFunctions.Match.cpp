// The string-matching family.
#include "common/routines/HelperFunctions.h"

#include "platform/rtl/StrUtils.h"

namespace kv {

namespace {

// The text a word-skip match compares: for starts-with, what follows the first blank; for
// ends-with, what precedes the last blank.
StringView SkipWord(TCompareStringsOption Option, StringView AText, Integer WordSkip) {
  if (WordSkip <= 0) return AText;
  if (Option == TCompareStringsOption::csoStartsWith) {
    const size_t p = AText.find(u' ');
    // Only one word goes, whatever the value of WordSkip: "Save all files" becomes "all files" for
    // 1 and for 2 alike. A blank at the very start counts as the first, so " ab" becomes "ab".
    if (p != StringView::npos) return AText.substr(p + 1);
  } else if (Option == TCompareStringsOption::csoEndsWith) {
    const size_t p = AText.rfind(u' ');
    if (p != StringView::npos) return AText.substr(0, p);
  }
  // Reached with a positive WordSkip too, when the text holds no blank or the option is
  // csoContains or csoEquals; these compare the whole text.
  return AText;
}

bool IsMatch(bool CaseSensitive, TCompareStringsOption Option, StringView AText, StringView ASubText,
             Integer WordSkip) {
  const StringView text = SkipWord(Option, AText, WordSkip);
  // Lengths are compared after the skip and before the locale sees either text, so a collation
  // that treats texts of different length as equal cannot make a longer sub-text match.
  if (ASubText.size() > text.size()) return false;
  return GetStrCompareFunction(CaseSensitive, Option)(ASubText, text);
}

Integer FindMatch(bool CaseSensitive, TCompareStringsOption Option, StringView AText,
                  std::span<const String> Strings, Integer WordSkip) {
  // The order of Strings decides between several matches: for starts-with and the text "Button1",
  // the entries "But" and "Button" give 0. An empty entry matches there as well and hides those
  // after it.
  for (size_t i = 0; i < Strings.size(); ++i)
    if (IsMatch(CaseSensitive, Option, AText, Strings[i], WordSkip)) return static_cast<Integer>(i);
  return -1;
}

}  // namespace

bool KvAnsiContainsStr(StringView ASubText, StringView AText) { return AnsiPos(ASubText, AText) > 0; }

bool KvAnsiContainsText(StringView ASubText, StringView AText) {
  // The position found refers to the upper-cased copies, not to AText, so only whether it is above
  // zero is used.
  return AnsiPos(AnsiUpperCase(ASubText), AnsiUpperCase(AText)) > 0;
}

TCompareStringsFunction GetStrCompareFunction(bool CaseSensitive, TCompareStringsOption Option) {
  switch (Option) {
    case TCompareStringsOption::csoStartsWith: return CaseSensitive ? &AnsiStartsStr : &AnsiStartsText;
    case TCompareStringsOption::csoEndsWith: return CaseSensitive ? &AnsiEndsStr : &AnsiEndsText;
    case TCompareStringsOption::csoContains: return CaseSensitive ? &KvAnsiContainsStr : &KvAnsiContainsText;
    // Equality is handled after the switch, so the function returns a usable pointer for every
    // option.
    case TCompareStringsOption::csoEquals: break;
  }
  return CaseSensitive ? &AnsiSameStr : &AnsiSameText;
}

bool IsMatchStr(TCompareStringsOption Option, StringView AText, StringView ASubText, Integer WordSkip) {
  return IsMatch(true, Option, AText, ASubText, WordSkip);
}

bool IsMatchText(TCompareStringsOption Option, StringView AText, StringView ASubText, Integer WordSkip) {
  return IsMatch(false, Option, AText, ASubText, WordSkip);
}

Integer FindMatchStr(TCompareStringsOption Option, StringView AText, std::span<const String> Strings,
                     Integer WordSkip) {
  return FindMatch(true, Option, AText, Strings, WordSkip);
}

Integer FindMatchText(TCompareStringsOption Option, StringView AText, std::span<const String> Strings,
                      Integer WordSkip) {
  return FindMatch(false, Option, AText, Strings, WordSkip);
}

Integer FindMatchStr(TCompareStringsOption Option, StringView AText, std::initializer_list<String> Strings,
                     Integer WordSkip) {
  // The span only views the list's array, which lives until the call ends; FindMatch returns an
  // index and keeps no reference to it.
  return FindMatch(true, Option, AText, std::span<const String>(Strings.begin(), Strings.size()), WordSkip);
}

Integer FindMatchText(TCompareStringsOption Option, StringView AText, std::initializer_list<String> Strings,
                      Integer WordSkip) {
  return FindMatch(false, Option, AText, std::span<const String>(Strings.begin(), Strings.size()), WordSkip);
}

}  // namespace kv
