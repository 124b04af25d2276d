// Format and number text: the platform's formatting and conversion routines on
// std::to_chars/from_chars and the process-wide TFormatSettings (never the C locale).
#pragma once

#include <initializer_list>

#include "platform/rtl/Types.h"
#include "platform/rtl/VarRec.h"

namespace kv {

// Thread safety: a value, safe for concurrent readers; a change needs one thread at a time.
struct TFormatSettings {
  Char DecimalSeparator = u'.';
  Char ThousandSeparator = u',';
  int CurrencyDecimals = 2;
  // The invariant settings: "." decimal point, "," thousands.
  static TFormatSettings Invariant() { return {}; }
};

// The process's number settings. Read at each conversion; set them before starting threads.
const TFormatSettings& FormatSettings();
void SetFormatSettings(const TFormatSettings& settings);

// The longest string, in UTF-16 characters (512 MiB), that a text routine builds from a count
// or width the caller gives (Format, IntToHex, FormatFloat, StringOfChar, bit texts, ...).
// A longer result is refused before it is built: CheckStringLength raises
// EArgumentOutOfRangeException "String length %d exceeds the limit of %d characters".
inline constexpr Integer MaxStringLength = Integer{1} << 28;
void CheckStringLength(uint64_t Length);

// Format with the platform's directives: %[index:][-][width][.precision]type where type is
// one of d u x s f g e n m p (upper case accepted) and width/precision may be "*".
// Raises EConvertError for a malformed format, a width or precision above 1000000 or a
// mismatched argument, and refuses a result longer than MaxStringLength before padding to it.
String Format(StringView fmt, std::initializer_list<TVarRec> args);
String Format(StringView fmt, std::initializer_list<TVarRec> args, const TFormatSettings& fs);

String IntToStr(int64_t value);
String UIntToStr(uint64_t value);
// At least `digits` hexadecimal digits, upper case, zero-padded; more than MaxStringLength
// digits are refused.
String IntToHex(uint64_t value, int digits);
int32_t StrToInt(StringView s);              // EConvertError "'%s' is not a valid integer value"
bool TryStrToInt(StringView s, int32_t& value);
int64_t StrToInt64(StringView s);
bool TryStrToInt64(StringView s, int64_t& value);
int32_t StrToIntDef(StringView s, int32_t def);

enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// General format with 15 significant digits, as the platform prints doubles.
String FloatToStr(double value);
String FloatToStr(double value, const TFormatSettings& fs);
// Precision is taken to 1..18. Digits is the least number of exponent digits for ffGeneral and
// ffExponent (taken to 0..4), the number of decimals for the fixed formats (taken to 0..18).
String FloatToStrF(double value, TFloatFormat format, int precision, int digits);
String FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& fs);
// The platform's pattern formatter. Format holds up to three sections separated by ";"
// (positive; negative; zero). In a section "0" is a digit that is always written, "#" a digit
// written only when it matters, "." the place of the decimal separator, a "," anywhere in the
// integer part groups thousands, "E+", "E-", "e+" or "e-" followed by "0"s asks for the
// exponent form, text in single or double quotes and any other character are copied.
// Rounding: the value is first taken to 15 significant digits (the digits FloatToStr shows),
// then rounded to the section's decimals with halves going away from zero, so 0.15 with
// "0.#" gives "0.2" and 1.25 gives "1.3". A value that rounds to zero is written without a
// sign ("-0" never appears) and uses the zero section when there is one. An empty section
// falls back to the first; a negative value formatted by the first section gets a "-".
// NaN and the infinities give "NAN", "INF" and "-INF". An empty Format gives FloatToStr.
// The time taken grows with the pattern's length, and a result that could pass MaxStringLength
// is refused before it is built.
String FormatFloat(StringView Format, double value);
String FormatFloat(StringView Format, double value, const TFormatSettings& fs);
// Accepts every FloatToStr output (and plain decimal/exponent text, surrounding blanks
// trimmed); rejects "", "abc", "nan", "inf".
double StrToFloat(StringView s);
double StrToFloat(StringView s, const TFormatSettings& fs);
bool TryStrToFloat(StringView s, double& value);
bool TryStrToFloat(StringView s, double& value, const TFormatSettings& fs);

String BoolToStr(bool b, bool useBoolStrs = false);

// The operating system's text for an error number (errno), as used in file error messages.
String SysErrorMessage(int errorCode);

// Half-to-even rounding, as the platform rounds; raises EIntOverflow out of Int64 range.
int64_t Round(double value);
int64_t Trunc(double value);
// The same into the 32-bit Integer range: NaN, the infinities and every value whose rounded or
// truncated result lies outside -2^31..2^31-1 raise EIntOverflow instead of wrapping.
int32_t RoundToInteger(double value);
int32_t TruncToInteger(double value);

// Integer arithmetic that raises EIntOverflow / EDivByZero where the platform raised.
int32_t CheckedAdd(int32_t a, int32_t b);
int32_t CheckedSub(int32_t a, int32_t b);
int32_t CheckedMul(int32_t a, int32_t b);
int32_t CheckedDiv(int32_t a, int32_t b);
int32_t CheckedMod(int32_t a, int32_t b);
int64_t CheckedAdd(int64_t a, int64_t b);
int64_t CheckedSub(int64_t a, int64_t b);
int64_t CheckedMul(int64_t a, int64_t b);
int64_t CheckedDiv(int64_t a, int64_t b);

String Trim(StringView s);
String TrimLeft(StringView s);
String TrimRight(StringView s);
// Count copies of c; a count above MaxStringLength is refused.
String StringOfChar(Char c, size_t count);
// Plain (ordinal) replace of every occurrence.
String StringReplaceAll(StringView s, StringView from, StringView to);

}  // namespace kv
