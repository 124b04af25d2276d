/*
 * Compares, converts and classifies UTF-16 text in two ways: by code unit with ASCII folding, or
 * through ICU under a process-wide user locale. The locale lives behind a mutex together with a
 * generation number, and each thread holds its own copy of the ICU id and its own collators. A
 * locale-aware call first compares generations, refreshes the thread's copy if they differ, and
 * builds a collator when one is first needed. The prefix and suffix tests rest on the collated
 * comparisons, while position search stays by code unit.
 */
#include "platform/rtl/StrUtils.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <mutex>
#include <string>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlConsts.h"

namespace kv {

namespace {

constexpr char16_t SInvalidLocale[] = u"'%s' is not a valid locale name";
constexpr char16_t SCollatorError[] = u"Cannot create a collator for locale '%s'";

// The process's user locale. The generation counter lets each thread notice a change without
// taking the lock on every comparison.
struct TUserLocale {
  // Guards Name and IcuId. Generation is changed under it too but may be read without it.
  std::mutex Lock;
  String Name = u"en-US";
  std::string IcuId = "en_US";
  // Starts at 1 while a thread's copy starts at 0, so a thread's first use loads the setting.
  std::atomic<uint64_t> Generation{1};
};

TUserLocale& UserLocaleSetting() {
  static TUserLocale setting;
  return setting;
}

// The ICU locale id of a BCP 47 tag ("de-DE" -> "de_DE"); "" is the root locale.
std::string IcuLocaleId(const String& Tag) {
  std::string tag = StringToUtf8(Tag);
  std::replace(tag.begin(), tag.end(), '_', '-');
  if (tag.empty()) return std::string();
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
  if (U_FAILURE(status) || locale.isBogus()) throw EArgumentException(SInvalidLocale, {Tag});
  return locale.getName();
}

// One thread's view of the user locale: its ICU id and collators made for it on first use.
struct TThreadLocale {
  uint64_t Generation = 0;
  std::string IcuId;
  std::unique_ptr<icu::Collator> CaseSensitive;
  std::unique_ptr<icu::Collator> CaseInsensitive;
};

// The returned reference stays valid for the thread's life, but a later call may replace the id
// and drop the collators in it.
TThreadLocale& ThreadLocale() {
  thread_local TThreadLocale current;
  TUserLocale& setting = UserLocaleSetting();
  if (current.Generation != setting.Generation.load(std::memory_order_acquire)) {
    std::lock_guard lock(setting.Lock);
    current.IcuId = setting.IcuId;
    // Relaxed is enough: the number changes only under the lock held here, so it matches the id
    // just copied.
    current.Generation = setting.Generation.load(std::memory_order_relaxed);
    // Collators are bound to the old id; Collator() builds new ones when next asked.
    current.CaseSensitive.reset();
    current.CaseInsensitive.reset();
  }
  return current;
}

std::unique_ptr<icu::Collator> NewCollator(const std::string& IcuId, icu::Collator::ECollationStrength Strength) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale(IcuId.c_str()), status));
  if (U_FAILURE(status) || !collator) throw Exception(SCollatorError, {Utf8ToString(IcuId)});
  collator->setStrength(Strength);
  return collator;
}

const icu::Collator& Collator(bool CaseSensitive) {
  TThreadLocale& t = ThreadLocale();
  if (CaseSensitive) {
    // Identical strength: case and accents count, and strings the locale ranks alike are
    // ordered by code point, so only canonically equivalent strings compare equal.
    if (!t.CaseSensitive) t.CaseSensitive = NewCollator(t.IcuId, icu::Collator::IDENTICAL);
    return *t.CaseSensitive;
  }
  // Secondary strength: base letters and accents count, letter case does not.
  if (!t.CaseInsensitive) t.CaseInsensitive = NewCollator(t.IcuId, icu::Collator::SECONDARY);
  return *t.CaseInsensitive;
}

// ICU takes lengths as int32_t, so longer strings are refused here rather than cut by the cast.
int32_t Length32(StringView S) {
  if (S.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    throw EArgumentOutOfRangeException(String(rtlconsts::SArgumentOutOfRange));
  return static_cast<int32_t>(S.size());
}

int32_t Collate(StringView S1, StringView S2, bool CaseSensitive) {
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult r =
      Collator(CaseSensitive).compare(S1.data(), Length32(S1), S2.data(), Length32(S2), status);
  // If ICU fails, the order falls back to code units instead of raising.
  if (U_FAILURE(status)) return CompareStr(S1, S2);
  return static_cast<int32_t>(r);
}

using TCaseMapFn = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

// Maps into a buffer as long as the source and repeats the call once if ICU reports that more is
// needed. For "straße" in upper case the first call has room for 6 units and reports 7, the second
// fills 7.
String CaseMap(StringView S, TCaseMapFn Map) {
  if (S.empty()) return String();
  const std::string& locale = ThreadLocale().IcuId;
  const int32_t length = Length32(S);
  String result(S.size(), u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t needed = Map(result.data(), length, S.data(), length, locale.c_str(), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    result.assign(static_cast<size_t>(needed), u'\0');
    // ICU functions return at once when handed a failure status, so it must be cleared before the
    // retry.
    status = U_ZERO_ERROR;
    needed = Map(result.data(), needed, S.data(), length, locale.c_str(), &status);
  }
  if (U_FAILURE(status)) return String(S);
  result.resize(static_cast<size_t>(needed));
  return result;
}

int32_t ToUpperFn(UChar* d, int32_t dc, const UChar* s, int32_t sl, const char* loc, UErrorCode* st) {
  return u_strToUpper(d, dc, s, sl, loc, st);
}
int32_t ToLowerFn(UChar* d, int32_t dc, const UChar* s, int32_t sl, const char* loc, UErrorCode* st) {
  return u_strToLower(d, dc, s, sl, loc, st);
}

constexpr Char AsciiLower(Char C) { return C >= u'A' && C <= u'Z' ? static_cast<Char>(C + 32) : C; }
constexpr Char AsciiUpper(Char C) { return C >= u'a' && C <= u'z' ? static_cast<Char>(C - 32) : C; }

int32_t Sign(int64_t V) { return V < 0 ? -1 : V > 0 ? 1 : 0; }

}  // namespace

void SetUserLocale(const String& LocaleName) {
  // Converted before the lock and before any change: an invalid tag raises here and leaves the old
  // setting in force.
  std::string id = IcuLocaleId(LocaleName);
  TUserLocale& setting = UserLocaleSetting();
  std::lock_guard lock(setting.Lock);
  setting.Name = LocaleName;
  setting.IcuId = std::move(id);
  setting.Generation.fetch_add(1, std::memory_order_release);
}

String UserLocale() {
  TUserLocale& setting = UserLocaleSetting();
  std::lock_guard lock(setting.Lock);
  return setting.Name;
}

int32_t CompareStr(StringView S1, StringView S2) { return Sign(S1.compare(S2)); }

// Folding goes to lower case, which decides where letters stand against the characters between Z
// and a: "Z" sorts after "_" (122 against 95).
int32_t CompareText(StringView S1, StringView S2) {
  const size_t n = std::min(S1.size(), S2.size());
  for (size_t i = 0; i < n; ++i) {
    const Char a = AsciiLower(S1[i]), b = AsciiLower(S2[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  // With equal prefixes the shorter string sorts first: "ab" against "abc" gives Sign(-1).
  return Sign(static_cast<int64_t>(S1.size()) - static_cast<int64_t>(S2.size()));
}

bool SameStr(StringView S1, StringView S2) { return S1 == S2; }

bool SameText(StringView S1, StringView S2) {
  return S1.size() == S2.size() && CompareText(S1, S2) == 0;
}

int32_t AnsiCompareStr(StringView S1, StringView S2) { return Collate(S1, S2, true); }
int32_t AnsiCompareText(StringView S1, StringView S2) { return Collate(S1, S2, false); }
bool AnsiSameStr(StringView S1, StringView S2) { return AnsiCompareStr(S1, S2) == 0; }
bool AnsiSameText(StringView S1, StringView S2) { return AnsiCompareText(S1, S2) == 0; }

String AnsiUpperCase(StringView S) { return CaseMap(S, ToUpperFn); }
String AnsiLowerCase(StringView S) { return CaseMap(S, ToLowerFn); }

String UpperCase(StringView S) {
  String r(S);
  for (Char& c : r) c = AsciiUpper(c);
  return r;
}

String LowerCase(StringView S) {
  String r(S);
  for (Char& c : r) c = AsciiLower(c);
  return r;
}

bool AnsiStartsText(StringView ASubText, StringView AText) {
  if (ASubText.empty()) return true;
  if (ASubText.size() > AText.size()) return false;
  return AnsiSameText(ASubText, AText.substr(0, ASubText.size()));
}

bool AnsiEndsText(StringView ASubText, StringView AText) {
  if (ASubText.empty()) return true;
  // Without this test the subtraction below would wrap below zero and substr would throw.
  if (ASubText.size() > AText.size()) return false;
  return AnsiSameText(ASubText, AText.substr(AText.size() - ASubText.size()));
}

bool AnsiStartsStr(StringView ASubText, StringView AText) {
  if (ASubText.empty()) return true;
  if (ASubText.size() > AText.size()) return false;
  return AnsiSameStr(ASubText, AText.substr(0, ASubText.size()));
}

bool AnsiEndsStr(StringView ASubText, StringView AText) {
  if (ASubText.empty()) return true;
  if (ASubText.size() > AText.size()) return false;
  return AnsiSameStr(ASubText, AText.substr(AText.size() - ASubText.size()));
}

int32_t AnsiPos(StringView Substr, StringView S) { return Pos(Substr, S, 1); }

// Converts between the 1-based positions of callers and the 0-based ones of find: for "b" in
// "abcb" with Offset 3 the search starts at 2, finds 3 and returns 4.
int32_t Pos(StringView SubStr, StringView S, int32_t Offset) {
  if (SubStr.empty() || Offset < 1 || static_cast<size_t>(Offset) > S.size()) return 0;
  const size_t p = S.find(SubStr, static_cast<size_t>(Offset - 1));
  // The result is p + 1, so p must stay below the int32_t maximum.
  if (p == StringView::npos || p >= static_cast<size_t>(std::numeric_limits<int32_t>::max())) return 0;
  return static_cast<int32_t>(p + 1);
}

bool IsLetter(Char C) { return u_isalpha(C); }
bool IsDigit(Char C) { return u_isdigit(C); }
bool IsLetterOrDigit(Char C) { return u_isalpha(C) || u_isdigit(C); }
bool IsWhiteSpace(Char C) { return u_isUWhiteSpace(C); }
bool IsUpper(Char C) { return u_isupper(C); }
bool IsLower(Char C) { return u_islower(C); }

Char ToUpper(Char C) {
  const UChar32 r = u_toupper(C);
  // A mapping beyond U+FFFF would not fit in one Char, so C is returned instead.
  return r <= 0xFFFF ? static_cast<Char>(r) : C;
}

Char ToLower(Char C) {
  const UChar32 r = u_tolower(C);
  return r <= 0xFFFF ? static_cast<Char>(r) : C;
}

}  // namespace kv
