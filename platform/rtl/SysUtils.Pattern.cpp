// FormatFloat: numbers written through a digit pattern ("0.##", "#,##0.00", "0.0E+00").
#include <charconv>
#include <cmath>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"

namespace kv {

namespace {

// The value's 15 significant digits: value = 0.Digits * 10^Exp10 (Digits without trailing
// zeros; "" for zero).
struct TDigits {
  std::string Digits;
  int Exp10 = 0;
};

TDigits SignificantDigits(double a) {
  TDigits d;
  if (a == 0.0) return d;
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 14);
  std::string_view s(buf, r.ptr - buf);
  const size_t e = s.find('e');
  int exp = 0;
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exp);
  for (char c : s.substr(0, e))
    if (c != '.') d.Digits.push_back(c);
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
  d.Exp10 = exp + 1;
  return d;
}

// Keeps the first `keep` digits, rounding the rest half away from zero (the digits are a
// magnitude). A carry out of the first digit adds one to the exponent.
void RoundDigits(TDigits& d, int keep) {
  if (keep < 0) { d.Digits.clear(); return; }
  if (keep >= static_cast<int>(d.Digits.size())) return;
  const bool up = d.Digits[keep] >= '5';
  d.Digits.resize(keep);
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.Digits[i] == '9') d.Digits[i--] = '0';
    if (i >= 0) ++d.Digits[i];
    else { d.Digits.insert(d.Digits.begin(), '1'); ++d.Exp10; }
  }
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
}

struct TSection {
  StringView Text;
  int IntPlaceholders = 0;  // "0" and "#" before the decimal point (or the exponent)
  int IntZeros = 0;         // placeholders from the first "0" of the integer part on
  int MaxDecimals = 0;      // placeholders after the point
  int MinDecimals = 0;      // up to the last "0" after the point
  bool Grouping = false;
  bool Exponent = false;
  bool ExpAlwaysSign = false;
  Char ExpChar = u'E';
  int ExpDigits = 0;
};

TSection Analyse(StringView t) {
  TSection s;
  s.Text = t;
  bool afterPoint = false, seenZero = false;
  for (size_t i = 0; i < t.size(); ++i) {
    const Char c = t[i];
    if (c == u'\'' || c == u'"') {
      const size_t close = t.find(c, i + 1);
      i = close == StringView::npos ? t.size() : close;
    } else if (s.Exponent) {
      continue;
    } else if (c == u'0' || c == u'#') {
      if (afterPoint) {
        ++s.MaxDecimals;
        if (c == u'0') s.MinDecimals = s.MaxDecimals;
      } else {
        ++s.IntPlaceholders;
        if (c == u'0') seenZero = true;
        if (seenZero) ++s.IntZeros;
      }
    } else if (c == u'.') {
      afterPoint = true;
    } else if (c == u',' && !afterPoint) {
      s.Grouping = true;
    } else if ((c == u'E' || c == u'e') && i + 1 < t.size() && (t[i + 1] == u'+' || t[i + 1] == u'-')) {
      s.Exponent = true;
      s.ExpChar = c;
      s.ExpAlwaysSign = t[i + 1] == u'+';
      size_t k = i + 2;
      while (k < t.size() && t[k] == u'0') { ++s.ExpDigits; ++k; }
    }
  }
  return s;
}

String Group(const String& digits, Char sep) {
  String out;
  const int n = static_cast<int>(digits.size());
  for (int i = 0; i < n; ++i) {
    out += digits[i];
    const int left = n - 1 - i;
    if (left > 0 && left % 3 == 0 && sep != 0) out += sep;
  }
  return out;
}

// Writes the number through the section: integer digits go to the integer placeholders (the
// first one takes every surplus digit), fraction digits to the placeholders after the point.
String Emit(const TSection& s, const String& intDigits, const String& fracDigits, const String& expText,
            const TFormatSettings& fs) {
  String out;
  const StringView t = s.Text;
  const String intText = s.Grouping ? Group(intDigits, fs.ThousandSeparator) : intDigits;
  const int surplus = static_cast<int>(intDigits.size()) - s.IntPlaceholders;
  int intSeen = 0, fracSeen = 0;
  bool afterPoint = false, pointWritten = false, expDone = false;
  for (size_t i = 0; i < t.size(); ++i) {
    const Char c = t[i];
    if (c == u'\'' || c == u'"') {
      const size_t close = t.find(c, i + 1);
      const size_t end = close == StringView::npos ? t.size() : close;
      out.append(t.substr(i + 1, end - i - 1));
      i = end;
    } else if (expDone && (c == u'0' || c == u'#')) {
      continue;  // the exponent's digit placeholders, written with the exponent
    } else if (c == u'0' || c == u'#') {
      if (!afterPoint) {
        if (s.Grouping) {
          if (intSeen == 0) out += intText;
        } else {
          // Placeholder k (from 0) stands for digit k + surplus of the padded digits.
          const int idx = intSeen + surplus;
          if (intSeen == 0 && surplus > 0) out.append(intDigits.substr(0, static_cast<size_t>(surplus)));
          if (idx >= 0 && idx < static_cast<int>(intDigits.size())) out += intDigits[idx];
        }
        ++intSeen;
      } else {
        if (fracSeen < static_cast<int>(fracDigits.size())) {
          if (!pointWritten) { out += fs.DecimalSeparator; pointWritten = true; }
          out += fracDigits[fracSeen];
        }
        ++fracSeen;
      }
    } else if (c == u'.') {
      if (!afterPoint && s.IntPlaceholders == 0 && !intDigits.empty()) out += intText;
      afterPoint = true;
    } else if (c == u',' && !afterPoint) {
      continue;
    } else if ((c == u'E' || c == u'e') && s.Exponent && !expDone && i + 1 < t.size() &&
               (t[i + 1] == u'+' || t[i + 1] == u'-')) {
      out += expText;
      expDone = true;
      ++i;
    } else {
      out += c;
    }
  }
  // A pattern without integer placeholders still shows a non-zero integer part.
  if (!afterPoint && s.IntPlaceholders == 0 && !intDigits.empty() && !s.Grouping) out = intText + out;
  return out;
}

// The section for a magnitude, with the digits it shows; false when they round to zero.
bool Render(const TSection& s, double magnitude, String& text, const TFormatSettings& fs) {
  TDigits d = SignificantDigits(magnitude);
  String intDigits, fracDigits, expText;
  int exponent = 0;
  if (s.Exponent) {
    const int intCount = std::max(1, s.IntPlaceholders);
    if (!d.Digits.empty()) {
      RoundDigits(d, intCount + s.MaxDecimals);
      exponent = d.Exp10 - intCount;
    }
    std::string all = d.Digits;
    while (static_cast<int>(all.size()) < intCount) all.push_back('0');
    intDigits.assign(all.begin(), all.begin() + intCount);
    fracDigits.assign(all.begin() + intCount, all.end());
    const String e = UIntToStr(static_cast<uint64_t>(exponent < 0 ? -static_cast<int64_t>(exponent) : exponent));
    expText = String(1, s.ExpChar) + (exponent < 0 ? u"-" : (s.ExpAlwaysSign ? u"+" : u""));
    if (static_cast<int>(e.size()) < s.ExpDigits) expText.append(static_cast<size_t>(s.ExpDigits) - e.size(), u'0');
    expText += e;
  } else {
    RoundDigits(d, d.Exp10 + s.MaxDecimals);
    if (!d.Digits.empty()) {
      const int n = static_cast<int>(d.Digits.size());
      if (d.Exp10 >= 0) {
        for (int i = 0; i < d.Exp10; ++i) intDigits += i < n ? static_cast<Char>(d.Digits[i]) : u'0';
        for (int i = d.Exp10; i < n; ++i) fracDigits += static_cast<Char>(d.Digits[i]);
      } else {
        fracDigits = String(static_cast<size_t>(-d.Exp10), u'0');
        for (char c : d.Digits) fracDigits += static_cast<Char>(c);
      }
    }
  }
  // Trailing fraction zeros beyond the required ones go; leading integer zeros pad to "0"s.
  while (static_cast<int>(fracDigits.size()) > s.MinDecimals && !fracDigits.empty() && fracDigits.back() == u'0')
    fracDigits.pop_back();
  if (static_cast<int>(fracDigits.size()) < s.MinDecimals)
    fracDigits.append(static_cast<size_t>(s.MinDecimals) - fracDigits.size(), u'0');
  if (!s.Exponent && static_cast<int>(intDigits.size()) < s.IntZeros)
    intDigits.insert(0, static_cast<size_t>(s.IntZeros) - intDigits.size(), u'0');
  // Emit writes at most the section's text, the integer digits with their separators, the
  // fraction and the exponent.
  const uint64_t intLength = intDigits.size() + (s.Grouping && !intDigits.empty() ? (intDigits.size() - 1) / 3 : 0);
  CheckStringLength(uint64_t{s.Text.size()} + intLength + fracDigits.size() + expText.size());
  text = Emit(s, intDigits, fracDigits, expText, fs);
  return !d.Digits.empty();
}

std::vector<StringView> Sections(StringView f) {
  std::vector<StringView> out;
  size_t start = 0;
  for (size_t i = 0; i < f.size(); ++i) {
    const Char c = f[i];
    if (c == u'\'' || c == u'"') {
      const size_t close = f.find(c, i + 1);
      i = close == StringView::npos ? f.size() - 1 : close;
    } else if (c == u';') {
      out.push_back(f.substr(start, i - start));
      start = i + 1;
    }
  }
  out.push_back(f.substr(start));
  return out;
}

}  // namespace

String FormatFloat(StringView Format, double value) { return FormatFloat(Format, value, FormatSettings()); }

String FormatFloat(StringView Format, double value, const TFormatSettings& fs) {
  if (std::isnan(value)) return u"NAN";
  if (std::isinf(value)) return value > 0 ? u"INF" : u"-INF";
  if (Format.empty()) return FloatToStr(value, fs);
  const std::vector<StringView> sections = Sections(Format);
  auto pick = [&](size_t i) { return i < sections.size() && !sections[i].empty() ? sections[i] : sections[0]; };
  const bool negative = value < 0;
  const bool ownNegative = negative && sections.size() > 1 && !sections[1].empty();
  const TSection s = Analyse(negative ? pick(1) : sections[0]);
  String text;
  const bool nonZero = Render(s, std::fabs(value), text, fs);
  if (!nonZero) {
    if (sections.size() > 2 && !sections[2].empty()) Render(Analyse(sections[2]), 0.0, text, fs);
    else if (negative && !ownNegative) Render(Analyse(sections[0]), 0.0, text, fs);
    return text;
  }
  return negative && !ownNegative ? u"-" + text : text;
}

}  // namespace kv
