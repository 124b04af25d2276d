/*
 * Converts between numbers and text, and supplies the range-checked arithmetic and string helpers
 * around that. Number output starts from std::to_chars, and the digits are then rearranged to suit
 * the requested notation and the separators in a TFormatSettings record. Parsing trims the text
 * and reports failure through the Try functions, which the StrTo functions turn into
 * EConvertError. Overloads without a settings argument take the process-wide record, which is kept
 * behind a lock and copied per thread. Code that pads or repeats characters calls
 * CheckStringLength before it builds the long result.
 */
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <shared_mutex>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlConsts.h"

namespace kv {

namespace {

// The process's number settings: written rarely (start-up, tests), read everywhere.
struct TSettingsHolder {
  std::shared_mutex Lock;
  TFormatSettings Value;
};
// The function-local static is built on first use, in a thread-safe way, so the settings can be
// reached even from another file's static initialisers.
TSettingsHolder& Holder() {
  static TSettingsHolder h;
  return h;
}

// Widens byte by byte without decoding, which is right only for ASCII such as the output of
// to_chars. Text that may hold other characters needs a real conversion, as in SysErrorMessage.
String Ascii(std::string_view s) { return String(s.begin(), s.end()); }

// Being noreturn lets callers use it as the last branch of a choice without giving their variables
// a value there.
[[noreturn]] void BadFormat(StringView fmt) {
  throw EConvertError(rtlconsts::SInvalidFormat, {String(fmt)});
}

// Digits of |value| rounded to `precision` significant digits, and the decimal exponent
// of the first digit (value = 0.d1d2d3... * 10^exp10).
struct TDecimal {
  std::string Digits;  // no leading zeros unless value is 0 ("0")
  int Exp10 = 0;       // position of the decimal point relative to the digits
  bool Negative = false;
};

// Prints in scientific notation and takes the text apart. With precision 3, 1234.5 prints as
// "1.23e+03", giving Digits "123" and Exp10 4, since 0.123 * 10^4 is 1230. The value must be
// finite, because the text of an infinity has no exponent to find. Trailing zeros are kept;
// callers that don't want them use StripTrailingZeros.
TDecimal Decompose(double value, int precision) {
  TDecimal d;
  d.Negative = std::signbit(value) && value != 0.0;
  double a = std::fabs(value);
  if (a == 0.0) { d.Digits = "0"; d.Exp10 = 1; return d; }
  if (precision < 1) precision = 1;
  // 17 significant digits are enough to identify any double, so asking for more would add nothing
  // useful.
  if (precision > 17) precision = 17;
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, precision - 1);
  std::string_view s(buf, r.ptr - buf);
  double back;
  if (a > 1e308 && std::from_chars(s.data(), s.data() + s.size(), back).ec == std::errc::result_out_of_range) {
    // Rounding up near the largest double gave text that no longer reads back as a number:
    // cut the exact digits instead of rounding them.
    char exact[64];
    auto re = std::to_chars(exact, exact + sizeof exact, a, std::chars_format::scientific, 16);
    std::string_view es(exact, re.ptr - exact);
    size_t ee = es.find('e');
    // The extra character is the decimal point, which is absent when there is one digit. At
    // precision 15 the largest double would round to 1.79769313486232e+308, which is out of range;
    // the cut gives 1.79769313486231e+308.
    std::string cut(es.substr(0, precision == 1 ? 1 : static_cast<size_t>(precision) + 1));
    cut += es.substr(ee);
    std::copy(cut.begin(), cut.end(), buf);
    s = std::string_view(buf, cut.size());
  }
  size_t e = s.find('e');
  std::string_view mant = s.substr(0, e);
  int exp = 0;
  // from_chars accepts a minus sign but not a plus, so a "+" after the "e" is stepped over.
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exp);
  for (char c : mant) if (c != '.') d.Digits.push_back(c);
  // Scientific text has one digit before the point, while TDecimal puts the point before the first
  // digit, hence the one added.
  d.Exp10 = exp + 1;
  return d;
}

// Exp10 needs no change afterwards, because it is counted from the first digit. One digit is
// always left, so zero stays "0".
void StripTrailingZeros(std::string& digits) {
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

String Sign(const TDecimal& d) { return d.Negative ? u"-" : u""; }

// Pads the number, not the sign, to minDigits: 5 with three digits and alwaysSign gives "+005",
// and -7 gives "-007".
String ExponentText(int exp, int minDigits, bool alwaysSign) {
  String s;
  if (exp < 0) s += u'-';
  else if (alwaysSign) s += u'+';
  const String num = Ascii(std::to_string(exp < 0 ? -static_cast<long>(exp) : exp));
  if (static_cast<int>(num.size()) < minDigits) s.append(static_cast<size_t>(minDigits) - num.size(), u'0');
  return s + num;
}

// A separator goes in wherever the count of digits still to come is a multiple of three: in
// 1234567 that is after the "1" (6 left) and after the "4" (3 left). A separator of 0 turns
// grouping off.
String GroupThousands(const String& intPart, Char sep) {
  if (sep == 0) return intPart;
  String out;
  int n = static_cast<int>(intPart.size());
  for (int i = 0; i < n; ++i) {
    out += intPart[i];
    int left = n - 1 - i;
    if (left > 0 && left % 3 == 0) out += sep;
  }
  return out;
}

// Fixed notation of |value| with `decimals` digits after the point.
void FixedParts(double value, int decimals, String& intPart, String& fracPart) {
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed, decimals);
  std::string_view s(buf, r.ptr - buf);
  size_t dot = s.find('.');
  intPart = Ascii(s.substr(0, dot));
  fracPart = dot == std::string_view::npos ? String() : Ascii(s.substr(dot + 1));
}

// Looks at the digits as written, not at the value, so that -0.001 with two decimals comes out as
// "0.00" without a minus sign.
bool IsNegativeNonZero(double v, const String& intPart, const String& fracPart) {
  if (!std::signbit(v)) return false;
  for (Char c : intPart) if (c != u'0') return true;
  for (Char c : fracPart) if (c != u'0') return true;
  return false;
}

String SpecialText(double v) {
  if (std::isnan(v)) return u"NAN";
  return v > 0 ? u"INF" : u"-INF";
}

// The meaning of digits depends on the format: the least number of exponent digits for ffGeneral
// and ffExponent, the number of decimals for the other three. Out-of-range precision and digits
// are clamped, not refused.
String FormatFloat(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& fs) {
  // This must come first, since the code below picks apart digits and an exponent that NaN and
  // infinity don't have.
  if (!std::isfinite(value)) return SpecialText(value);
  if (precision < 1) precision = 1;
  if (precision > 18) precision = 18;
  const Char dsep = fs.DecimalSeparator;
  switch (format) {
    case TFloatFormat::ffGeneral: {
      TDecimal d = Decompose(value, std::min(precision, 17));
      StripTrailingZeros(d.Digits);
      if (d.Digits == "0") return u"0";
      const int n = static_cast<int>(d.Digits.size());
      // Plain notation is kept while the integer part fits in the precision and at most four zeros
      // follow the point. At precision 15, 0.00001 (Exp10 -4) stays plain, while 0.000001 (Exp10
      // -5) becomes "1E-6" and 1e15 (Exp10 16) becomes "1E15".
      if (d.Exp10 > precision || d.Exp10 < -4) {
        String s = Sign(d) + Ascii(d.Digits.substr(0, 1));
        if (n > 1) { s += dsep; s += Ascii(d.Digits.substr(1)); }
        s += u'E';
        s += ExponentText(d.Exp10 - 1, std::clamp(digits, 0, 4), false);
        return s;
      }
      String s = Sign(d);
      // Exp10 places the point before, after or inside the digits: 0.05 is "5" with Exp10 -1 and
      // needs one zero after "0.", 1200 is "12" with Exp10 4 and needs two zeros appended, and
      // 1234.5 is split after its fourth digit.
      if (d.Exp10 <= 0) {
        s += u'0'; s += dsep;
        s += String(static_cast<size_t>(-d.Exp10), u'0');
        s += Ascii(d.Digits);
      } else if (d.Exp10 >= n) {
        s += Ascii(d.Digits);
        s += String(static_cast<size_t>(d.Exp10 - n), u'0');
      } else {
        s += Ascii(d.Digits.substr(0, d.Exp10));
        s += dsep;
        s += Ascii(d.Digits.substr(d.Exp10));
      }
      return s;
    }
    case TFloatFormat::ffExponent: {
      // Decompose returns a single digit for zero and at most 17 for other values, so the digits
      // are filled up with zeros to the precision asked for.
      TDecimal d = Decompose(value, std::min(precision, 17));
      while (static_cast<int>(d.Digits.size()) < precision) d.Digits.push_back('0');
      String s = Sign(d) + Ascii(d.Digits.substr(0, 1));
      if (precision > 1) { s += dsep; s += Ascii(d.Digits.substr(1)); }
      s += u'E';
      s += ExponentText(value == 0.0 ? 0 : d.Exp10 - 1, std::clamp(digits, 0, 4), true);
      return s;
    }
    case TFloatFormat::ffFixed:
    case TFloatFormat::ffNumber:
    case TFloatFormat::ffCurrency: {
      // A value with more integer digits than the precision can't be shown faithfully in fixed
      // notation, so it switches to the exponent form: 123 with precision 2 gives "1.2E+002". This
      // also keeps the text in FixedParts short.
      if (std::fabs(value) >= std::pow(10.0, precision))
        return FormatFloat(value, TFloatFormat::ffExponent, precision, 3, fs);
      digits = std::clamp(digits, 0, 18);
      // The value keeps `precision` significant digits before it is written with `digits`
      // decimals: 98.6 with precision 2 is written from 99.
      if (value != 0.0) {
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, precision - 1);
        std::from_chars(buf, r.ptr, value);
      }
      String ip, fp;
      FixedParts(value, digits, ip, fp);
      String s = IsNegativeNonZero(value, ip, fp) ? u"-" : u"";
      s += format == TFloatFormat::ffFixed ? ip : GroupThousands(ip, fs.ThousandSeparator);
      if (digits > 0) { s += dsep; s += fp; }
      return s;
    }
  }
  return String();
}

// Accepts surrounding blanks, one sign and a "$" or "0x" prefix for hexadecimal. The magnitude is
// gathered unsigned and the sign applied at the end, so that the lowest int64 can be read. On
// failure out is left untouched.
bool ParseInt64(StringView s, int64_t& out) {
  String t = Trim(s);
  if (t.empty()) return false;
  size_t i = 0;
  bool neg = false;
  if (t[0] == u'+' || t[0] == u'-') { neg = t[0] == u'-'; i = 1; }
  if (i >= t.size()) return false;
  bool hex = false;
  if (t[i] == u'$') { hex = true; ++i; }
  else if (t.size() > i + 1 && t[i] == u'0' && (t[i + 1] == u'x' || t[i + 1] == u'X')) { hex = true; i += 2; }
  if (i >= t.size()) return false;
  uint64_t acc = 0;
  const uint64_t base = hex ? 16 : 10;
  for (; i < t.size(); ++i) {
    Char c = t[i];
    unsigned dig;
    if (c >= u'0' && c <= u'9') dig = c - u'0';
    else if (hex && c >= u'a' && c <= u'f') dig = c - u'a' + 10;
    else if (hex && c >= u'A' && c <= u'F') dig = c - u'A' + 10;
    else return false;
    // Tests before multiplying whether acc * base + dig would pass the uint64 limit. For
    // 18446744073709551615 the last step compares 1844674407370955161 with (max - 5) / 10, which
    // is equal, so it passes; a final 6 would be refused.
    if (acc > (std::numeric_limits<uint64_t>::max() - dig) / base) return false;
    acc = acc * base + dig;
  }
  if (hex && !neg) { out = static_cast<int64_t>(acc); return true; }  // hex may fill the sign bit
  if (neg) {
    if (acc > uint64_t{1} << 63) return false;
    // 2^63 has no positive int64 counterpart to negate, so the minimum is returned directly.
    out = acc == (uint64_t{1} << 63) ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(acc);
  } else {
    if (acc > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
    out = static_cast<int64_t>(acc);
  }
  return true;
}

}  // namespace

// The reference stays valid for the life of the calling thread, but each further call on that
// thread overwrites the record behind it. Copy the record to keep a setting across calls.
const TFormatSettings& FormatSettings() {
  // Callers read the settings while no one writes them (set-up happens before threads
  // start); the lock keeps a concurrent write from tearing the record.
  thread_local TFormatSettings copy;
  std::shared_lock lock(Holder().Lock);
  copy = Holder().Value;
  return copy;
}

// Replaces the whole record. Another thread sees the change at its next FormatSettings call; a
// reference it already holds keeps showing the old values until then.
void SetFormatSettings(const TFormatSettings& settings) {
  std::unique_lock lock(Holder().Lock);
  Holder().Value = settings;
}

String Format(StringView fmt, std::initializer_list<TVarRec> args) {
  return Format(fmt, args, FormatSettings());
}

// A directive is "%", an optional index with ":", an optional "-", a width, "." with a precision,
// and a type letter in either case. "%-6.2f" with 3.14159 yields "3.14" and pads two blanks on the
// right. A malformed directive, an absent argument or one of the wrong kind raises EConvertError
// through BadFormat.
String Format(StringView fmt, std::initializer_list<TVarRec> args, const TFormatSettings& fs) {
  String out;
  out.reserve(fmt.size() + 16);
  const TVarRec* argv = args.begin();
  const int argc = static_cast<int>(args.size());
  int next = 0;
  size_t i = 0;
  // Widths and precisions above this are refused, so a format never pads without bound.
  constexpr int64_t kMaxWidth = 1000000;
  auto readDigits = [&](int& v) -> bool {
    bool any = false;
    v = 0;
    while (i < fmt.size() && fmt[i] >= u'0' && fmt[i] <= u'9') {
      any = true;
      v = v * 10 + (fmt[i] - u'0');
      // Checking after each digit also keeps v far below the int limit, however long the run of
      // digits is.
      if (v > kMaxWidth) BadFormat(fmt);
      ++i;
    }
    return any;
  };
  // A width or precision: digits, or "*" taking the next argument.
  auto readNum = [&](int& v) -> bool {
    if (i < fmt.size() && fmt[i] == u'*') {
      ++i;
      if (next < 0 || next >= argc || argv[next].Kind() != TVarRec::TKind::vkInteger) BadFormat(fmt);
      const int64_t a = argv[next++].AsInt64();
      if (a > kMaxWidth) BadFormat(fmt);
      // Any negative argument becomes -1, the same value as "not given": no padding for a width,
      // the type's default for a precision.
      v = static_cast<int>(std::max<int64_t>(a, -1));
      return true;
    }
    return readDigits(v);
  };
  // One walk over the format. The measuring walk writes nothing: it adds up the literal
  // characters and the widths (a directive writes at least its width), so that a format whose
  // result must pass MaxStringLength is refused before any of it is built.
  auto walk = [&](bool measure) -> uint64_t {
    uint64_t least = 0;
    // Both walks share i and next with the reading lambdas, so each walk has to start them again
    // from zero.
    i = 0;
    next = 0;
    while (i < fmt.size()) {
      Char c = fmt[i++];
      if (c != u'%') {
        if (measure) ++least; else out += c;
        continue;
      }
      if (i >= fmt.size()) BadFormat(fmt);
      if (fmt[i] == u'%') {
        if (measure) ++least; else out += u'%';
        ++i;
        continue;
      }
      bool left = false;
      int width = -1, prec = -1;
      int num;
      // An argument index is digits followed by ":"; "*" is never an index, and reading it
      // here would consume an argument.
      size_t save = i;
      if (readDigits(num) && i < fmt.size() && fmt[i] == u':') {
        // Later directives go on from here: "%1:s %s" takes argument 1 and then argument 2.
        next = num;
        ++i;
      } else {
        i = save;
      }
      if (i < fmt.size() && fmt[i] == u'-') { left = true; ++i; }
      if (readNum(num)) width = num;
      if (i < fmt.size() && fmt[i] == u'.') {
        ++i;
        // A point with nothing after it means precision 0, which differs from leaving the
        // precision out.
        if (!readNum(num)) num = 0;
        prec = num;
      }
      if (i >= fmt.size()) BadFormat(fmt);
      Char type = fmt[i++];
      if (type >= u'a' && type <= u'z') type = static_cast<Char>(type - u'a' + u'A');
      if (next < 0 || next >= argc) BadFormat(fmt);
      if (measure) {
        // Steps over the argument just as the writing walk does, so that "*" and the indexes
        // resolve alike in both. Argument kinds are checked in the writing walk alone.
        ++next;
        least += static_cast<uint64_t>(std::max(width, 0));
        continue;
      }
      const TVarRec& a = argv[next++];
      using K = TVarRec::TKind;
      String piece;
      switch (type) {
        case u'D':
        case u'U': {
          String digits;
          bool neg = false;
          if (a.Kind() == K::vkInteger || a.Kind() == K::vkBoolean) {
            int64_t v = a.AsInt64();
            // Shows a negative integer as its unsigned 32-bit pattern, so -1 gives 4294967295.
            if (type == u'U' && v < 0) v = static_cast<int64_t>(static_cast<uint32_t>(v));
            neg = v < 0;
            // Subtracting in unsigned arithmetic gives the magnitude even for the lowest int64,
            // whose plain negation would overflow.
            digits = neg ? UIntToStr(0 - static_cast<uint64_t>(v)) : UIntToStr(static_cast<uint64_t>(v));
          } else if (a.Kind() == K::vkUnsigned) {
            digits = UIntToStr(a.AsUInt64());
          } else {
            BadFormat(fmt);
          }
          // For integers the precision is a least digit count, and the zeros go in before the sign
          // is added: -5 with "%.3d" gives "-005".
          if (prec > 0 && static_cast<int>(digits.size()) < prec) digits.insert(0, prec - digits.size(), u'0');
          piece = neg ? u"-" + digits : digits;
          break;
        }
        case u'X': {
          uint64_t v;
          if (a.Kind() == K::vkInteger) v = static_cast<uint64_t>(a.AsInt64());
          else if (a.Kind() == K::vkUnsigned) v = a.AsUInt64();
          else BadFormat(fmt);
          // A negative number that fits in 32 bits is shown in eight digits, not sixteen: -1 gives
          // FFFFFFFF.
          if (a.Kind() == K::vkInteger && a.AsInt64() >= INT32_MIN && a.AsInt64() < 0) v &= 0xFFFFFFFFu;
          piece = IntToHex(v, prec > 0 ? prec : 0);
          break;
        }
        case u'P': {
          if (a.Kind() != K::vkPointer) BadFormat(fmt);
          piece = IntToHex(reinterpret_cast<uintptr_t>(a.AsPointer()), static_cast<int>(sizeof(void*) * 2));
          break;
        }
        case u'S': {
          if (a.Kind() == K::vkString) piece = String(a.AsString());
          else if (a.Kind() == K::vkChar) piece = String(1, a.AsChar());
          else BadFormat(fmt);
          // For text the precision is a maximum length, so 0 gives an empty piece.
          if (prec >= 0 && static_cast<int>(piece.size()) > prec) piece.resize(prec);
          break;
        }
        case u'F': case u'G': case u'E': case u'N': case u'M': {
          double v;
          if (a.Kind() == K::vkFloat) v = a.AsFloat();
          else BadFormat(fmt);
          switch (type) {
            // Precision 18 is more than a double needs, so the rounding to significant digits
            // inside FormatFloat leaves the value as it is and the decimals alone decide the
            // result.
            case u'F': piece = FormatFloat(v, TFloatFormat::ffFixed, 18, prec < 0 ? 2 : prec, fs); break;
            case u'G': piece = FormatFloat(v, TFloatFormat::ffGeneral, prec < 0 ? 15 : std::max(prec, 1), 3, fs); break;
            case u'E': piece = FormatFloat(v, TFloatFormat::ffExponent, prec < 0 ? 15 : std::max(prec, 1), 3, fs); break;
            case u'N': piece = FormatFloat(v, TFloatFormat::ffNumber, 18, prec < 0 ? 2 : prec, fs); break;
            default: piece = FormatFloat(v, TFloatFormat::ffCurrency, 18, prec < 0 ? fs.CurrencyDecimals : prec, fs); break;
          }
          break;
        }
        default:
          BadFormat(fmt);
      }
      // The padded piece is checked against the limit before any padding is written.
      const size_t pad = width > static_cast<int>(piece.size()) ? static_cast<size_t>(width) - piece.size() : 0;
      CheckStringLength(uint64_t{out.size()} + piece.size() + pad);
      if (!left) out.append(pad, u' ');
      out += piece;
      if (left) out.append(pad, u' ');
    }
    return least;
  };
  // The measuring walk has to finish before the writing one, as its total is the early check on
  // the result's length.
  CheckStringLength(walk(true));
  walk(false);
  return out;
}

String IntToStr(int64_t value) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return Ascii(std::string_view(buf, r.ptr - buf));
}

String UIntToStr(uint64_t value) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return Ascii(std::string_view(buf, r.ptr - buf));
}

// digits is a minimum: 255 with 4 gives "00FF", and a longer number is never cut. The length check
// matters here because Format passes a precision straight from the format text.
String IntToHex(uint64_t value, int digits) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, value, 16);
  String s;
  const auto n = static_cast<size_t>(r.ptr - buf);
  if (digits > 0 && static_cast<size_t>(digits) > n) {
    CheckStringLength(static_cast<uint64_t>(digits));
    s.assign(static_cast<size_t>(digits) - n, u'0');
  }
  for (char* p = buf; p != r.ptr; ++p) s += static_cast<Char>(*p >= 'a' ? *p - 'a' + 'A' : *p);
  return s;
}

bool TryStrToInt64(StringView s, int64_t& value) { return ParseInt64(s, value); }

// Parses as 64-bit and then narrows. Hexadecimal may fill all 32 bits, so "$FFFFFFFF" gives -1,
// whereas the decimal 4294967295 is refused. The prefix is looked for separately because
// ParseInt64 doesn't report which base it used.
bool TryStrToInt(StringView s, int32_t& value) {
  int64_t v;
  const String t = Trim(s);
  const size_t d = !t.empty() && (t[0] == u'+' || t[0] == u'-') ? 1 : 0;  // first digit after a sign
  const bool hex = t.size() > d && (t[d] == u'$' || (t.size() > d + 1 && t[d] == u'0' && (t[d + 1] == u'x' || t[d + 1] == u'X')));
  if (!ParseInt64(s, v)) return false;
  if (hex && v >= 0 && v <= 0xFFFFFFFFLL) { value = static_cast<int32_t>(static_cast<uint32_t>(v)); return true; }
  if (v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<int32_t>(v);
  return true;
}

int32_t StrToInt(StringView s) {
  int32_t v;
  if (!TryStrToInt(s, v)) throw EConvertError(rtlconsts::SInvalidInteger, {String(s)});
  return v;
}

int64_t StrToInt64(StringView s) {
  int64_t v;
  if (!TryStrToInt64(s, v)) throw EConvertError(rtlconsts::SInvalidInteger, {String(s)});
  return v;
}

int32_t StrToIntDef(StringView s, int32_t def) {
  int32_t v;
  return TryStrToInt(s, v) ? v : def;
}

String FloatToStr(double value) { return FloatToStr(value, FormatSettings()); }
// Fifteen significant digits hide binary rounding noise, so 0.1 + 0.2 prints as "0.3". Reading the
// text back may therefore give a slightly different double.
String FloatToStr(double value, const TFormatSettings& fs) {
  return FormatFloat(value, TFloatFormat::ffGeneral, 15, 0, fs);
}

String FloatToStrF(double value, TFloatFormat format, int precision, int digits) {
  return FloatToStrF(value, format, precision, digits, FormatSettings());
}
String FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& fs) {
  return FormatFloat(value, format, precision, digits, fs);
}

bool TryStrToFloat(StringView s, double& value) { return TryStrToFloat(s, value, FormatSettings()); }

// Rewrites the text into the plain form from_chars reads, with "." for the separator in the
// settings, and rejects every other character, thousands separators and names such as "INF"
// included. On failure value is left untouched.
bool TryStrToFloat(StringView s, double& value, const TFormatSettings& fs) {
  String t = Trim(s);
  if (t.empty() || t.size() > 512) return false;
  std::string a;
  a.reserve(t.size());
  bool digit = false, sep = false, exp = false;
  for (size_t i = 0; i < t.size(); ++i) {
    Char c = t[i];
    if (c >= u'0' && c <= u'9') { digit = true; a.push_back(static_cast<char>(c)); }
    else if (c == fs.DecimalSeparator && !sep && !exp) { sep = true; a.push_back('.'); }
    else if ((c == u'e' || c == u'E') && digit && !exp) { exp = true; a.push_back('e'); }
    // A sign leads the text or directly follows the exponent's letter, once.
    else if ((c == u'+' || c == u'-') && (i == 0 || (exp && (t[i - 1] == u'e' || t[i - 1] == u'E')))) {
      // A plus sign is accepted but not copied, since from_chars refuses one at the start of a
      // number.
      if (c == u'-') a.push_back('-');
    } else return false;
  }
  // An exponent without digits, as in "1e" or "1e-", is refused here; from_chars would stop before
  // the "e" instead. The test on digit comes first and guarantees that a isn't empty when back()
  // is called.
  if (!digit || a.back() == 'e' || a.back() == '-') return false;
  double v;
  auto r = std::from_chars(a.data(), a.data() + a.size(), v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Overflow is an error; underflow reads as zero of the right sign.
    size_t e = a.find('e');
    bool negExp = e != std::string::npos && e + 1 < a.size() && a[e + 1] == '-';
    if (!negExp) return false;
    v = a[0] == '-' ? -0.0 : 0.0;
  } else if (r.ec != std::errc() || r.ptr != a.data() + a.size()) {
    return false;
  }
  value = v;
  return true;
}

double StrToFloat(StringView s) { return StrToFloat(s, FormatSettings()); }
double StrToFloat(StringView s, const TFormatSettings& fs) {
  double v;
  if (!TryStrToFloat(s, v, fs)) throw EConvertError(rtlconsts::SInvalidFloat, {String(s)});
  return v;
}

String BoolToStr(bool b, bool useBoolStrs) {
  if (useBoolStrs) return b ? u"True" : u"False";
  return b ? u"-1" : u"0";
}

String SysErrorMessage(int errorCode) {
  char buf[256];
  // GNU strerror_r returns the text, which may or may not live in buf.
  const char* text = strerror_r(errorCode, buf, sizeof buf);
  return Utf8ToString(text ? text : "");
}

// nearbyint follows the current rounding mode, by default half to even: 2.5 gives 2 and 3.5 gives
// 4.
int64_t Round(double value) {
  double r = std::nearbyint(value);
  // Written as a negated range test so that NaN, for which each comparison is false, also throws.
  // The upper bound is exclusive because 2^63 is exact as a double but one too large for int64.
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) throw EIntOverflow(String(rtlconsts::SIntOverflow));
  return static_cast<int64_t>(r);
}

int64_t Trunc(double value) {
  double r = std::trunc(value);
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) throw EIntOverflow(String(rtlconsts::SIntOverflow));
  return static_cast<int64_t>(r);
}

namespace {
// Expects a value already rounded to a whole number. Unlike the 64-bit check, the upper bound is
// inclusive, because 2147483647 is exact as a double.
int32_t ToInteger(double r) {
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) throw EIntOverflow(String(rtlconsts::SIntOverflow));
  return static_cast<int32_t>(r);
}
}  // namespace

int32_t RoundToInteger(double value) { return ToInteger(std::nearbyint(value)); }
int32_t TruncToInteger(double value) { return ToInteger(std::trunc(value)); }

namespace {
[[noreturn]] void Overflow() { throw EIntOverflow(String(rtlconsts::SIntOverflow)); }
[[noreturn]] void DivZero() { throw EDivByZero(String(rtlconsts::SDivByZero)); }
// The builtin reports overflow as its result, so the signed overflow that C++ leaves undefined
// never takes place.
template <class T> T Add(T a, T b) { T r; if (__builtin_add_overflow(a, b, &r)) Overflow(); return r; }
template <class T> T Sub(T a, T b) { T r; if (__builtin_sub_overflow(a, b, &r)) Overflow(); return r; }
template <class T> T Mul(T a, T b) { T r; if (__builtin_mul_overflow(a, b, &r)) Overflow(); return r; }
template <class T> T Div(T a, T b) {
  if (b == 0) DivZero();
  // The lowest value divided by -1 is the one quotient that doesn't fit: for int32 it would be
  // 2147483648.
  if (b == -1 && a == std::numeric_limits<T>::min()) Overflow();
  return a / b;
}
}  // namespace

int32_t CheckedAdd(int32_t a, int32_t b) { return Add(a, b); }
int32_t CheckedSub(int32_t a, int32_t b) { return Sub(a, b); }
int32_t CheckedMul(int32_t a, int32_t b) { return Mul(a, b); }
int32_t CheckedDiv(int32_t a, int32_t b) { return Div(a, b); }
int32_t CheckedMod(int32_t a, int32_t b) {
  if (b == 0) DivZero();
  // The remainder by -1 is always 0, and computing it for the lowest int32 would overflow in the
  // division behind it.
  if (b == -1) return 0;
  return a % b;
}
int64_t CheckedAdd(int64_t a, int64_t b) { return Add(a, b); }
int64_t CheckedSub(int64_t a, int64_t b) { return Sub(a, b); }
int64_t CheckedMul(int64_t a, int64_t b) { return Mul(a, b); }
int64_t CheckedDiv(int64_t a, int64_t b) { return Div(a, b); }

// Strips every character up to and including the space, so tabs, line breaks and other control
// characters go too. Text made up only of these gives an empty string, because the second loop
// stops at b.
String Trim(StringView s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] <= u' ') ++b;
  while (e > b && s[e - 1] <= u' ') --e;
  return String(s.substr(b, e - b));
}
String TrimLeft(StringView s) {
  size_t b = 0;
  while (b < s.size() && s[b] <= u' ') ++b;
  return String(s.substr(b));
}
String TrimRight(StringView s) {
  size_t e = s.size();
  while (e > 0 && s[e - 1] <= u' ') --e;
  return String(s.substr(0, e));
}
String StringOfChar(Char c, size_t count) {
  CheckStringLength(count);
  return String(count, c);
}

// Takes 64 bits so that callers can add up several lengths without wrapping. It has to run before
// the text is built, not after.
void CheckStringLength(uint64_t Length) {
  if (Length > static_cast<uint64_t>(MaxStringLength))
    throw EArgumentOutOfRangeException(rtlconsts::SStringLengthError, {Length, MaxStringLength});
}

// Works from left to right and doesn't search the inserted text again: replacing "aa" by "b" in
// "aaa" gives "ba". An empty from is returned early because it would match at the same place
// forever.
String StringReplaceAll(StringView s, StringView from, StringView to) {
  if (from.empty()) return String(s);
  String out;
  size_t pos = 0;
  for (;;) {
    size_t hit = s.find(from, pos);
    if (hit == StringView::npos) break;
    out.append(s.substr(pos, hit - pos));
    out.append(to);
    pos = hit + from.size();
  }
  out.append(s.substr(pos));
  return out;
}

}  // namespace kv
