// String comparison, case conversion and character classes.
//
// Two families:
// - ordinal routines (CompareStr, CompareText, SameText, UpperCase, ...) work on UTF-16 code
//   units and touch only the ASCII letters when they fold case;
// - "Ansi" routines (AnsiCompareStr, AnsiCompareText, AnsiUpperCase, ...) follow the process's
//   user locale through ICU: collation for comparisons, full case mapping for conversions.
//
// The user locale is a process setting (default "en-US", a BCP 47 tag such as "de-DE" or
// "sv-SE"). Each thread keeps its own collators and rebuilds them when the setting changes,
// so comparisons never share mutable ICU state between threads.
//
// Compare routines return a negative number, 0 or a positive number as S1 sorts before, with
// or after S2.
#pragma once

#include <cstdint>

#include "platform/rtl/Types.h"

namespace kv {

// The process's user locale. SetUserLocale raises EArgumentException for a tag that is not
// well formed; an empty tag selects the root (language-neutral) rules. Threads pick up the
// change at their next locale-aware call.
void SetUserLocale(const String& LocaleName);
String UserLocale();

// Ordinal, by UTF-16 code units, case-sensitive.
int32_t CompareStr(StringView S1, StringView S2);
// Ordinal, with the ASCII letters A..Z folded to lower case before comparing.
int32_t CompareText(StringView S1, StringView S2);
bool SameStr(StringView S1, StringView S2);
bool SameText(StringView S1, StringView S2);

// By the user locale's collation, case-sensitive. Only canonically equivalent strings compare
// equal: strings the locale ranks alike are ordered by their code points.
int32_t AnsiCompareStr(StringView S1, StringView S2);
// By the user locale's collation, ignoring letter case (accents still count).
int32_t AnsiCompareText(StringView S1, StringView S2);
bool AnsiSameStr(StringView S1, StringView S2);
bool AnsiSameText(StringView S1, StringView S2);

// Full case mapping in the user locale: the result may be longer than the source
// ("straße" -> "STRASSE").
String AnsiUpperCase(StringView S);
String AnsiLowerCase(StringView S);
// Only the ASCII letters change.
String UpperCase(StringView S);
String LowerCase(StringView S);

// Whether AText starts (ends) with ASubText, compared as AnsiSameText. An empty ASubText
// always matches.
bool AnsiStartsText(StringView ASubText, StringView AText);
bool AnsiEndsText(StringView ASubText, StringView AText);
// The same case-sensitively, compared as AnsiSameStr. An empty ASubText always matches.
bool AnsiStartsStr(StringView ASubText, StringView AText);
bool AnsiEndsStr(StringView ASubText, StringView AText);

// The 1-based position of the first SubStr in S at or after the 1-based Offset, or 0 when
// there is none (also for an empty SubStr or an Offset outside S).
int32_t Pos(StringView SubStr, StringView S, int32_t Offset = 1);
// The 1-based position of the first Substr in S, by UTF-16 code units (as Pos from 1); 0 when
// there is none or Substr is empty.
int32_t AnsiPos(StringView Substr, StringView S);

// Character classes of one UTF-16 code unit, by Unicode properties. A lone surrogate is none
// of them.
bool IsLetter(Char C);
bool IsDigit(Char C);  // decimal digits of any script
bool IsLetterOrDigit(Char C);
bool IsWhiteSpace(Char C);
bool IsUpper(Char C);
bool IsLower(Char C);
// Simple (one-to-one) case mapping; characters without a mapping come back unchanged.
Char ToUpper(Char C);
Char ToLower(Char C);

}  // namespace kv
