// Values for save -> load -> save tests of the stored formats: the edge doubles and singles,
// the 64-bit and 32-bit integer extremes, and seeded random texts drawn from the characters
// formats get wrong (every control character, every kind of white space, markup characters,
// characters outside the BMP, lone surrogates, very long runs).
#pragma once

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "platform/rtl/Types.h"

namespace kv::roundtrip {

inline std::vector<double> EdgeDoubles() {
  using L = std::numeric_limits<double>;
  return {0.0,          -0.0,        1.0 / 3,     -2.5,         0.1,          1e21,
          L::min(),     -L::min(),   L::denorm_min(), -L::denorm_min(), L::min() / 3, L::max(),
          -L::max(),    L::lowest(), L::epsilon(), 9007199254740993.0, 123456789.125, -1e-300};
}

inline std::vector<float> EdgeSingles() {
  using L = std::numeric_limits<float>;
  return {0.0f, -0.0f, 0.02f, 1.0f / 3, L::min(), L::denorm_min(), -L::denorm_min(), L::max(), L::lowest(), 16777217.0f};
}

inline std::vector<int64_t> EdgeInt64s() {
  using L = std::numeric_limits<int64_t>;
  return {0, -1, 1, L::min(), L::max(), L::min() + 1, INT32_MIN, INT32_MAX, int64_t{INT32_MAX} + 1, int64_t{1} << 53};
}

// What a format can hold of the texts below.
struct TTextKinds {
  bool LoneSurrogates = true;
  bool Nul = true;
};

// The characters a random text is made of; a lone surrogate is a single code unit.
inline std::vector<String> TextPieces(const TTextKinds& Kinds) {
  std::vector<String> pieces = {u" ", u"\t", u"\n", u"\r", u"\r\n", u"\v", u"\f", u"\u00a0", u"\u2028", u"\u3000",
                                u"\ufeff", u"&", u"<", u">", u"\"", u"'", u"]]>", u"&amp;", u"a", u"Z", u"0",
                                u"\u00fc", u"\u20ac", u"\ufffd", u"\ufffe", u"\uffff", u"\U0001F600", u"\U0010FFFF"};
  for (char16_t c = 1; c < 32; ++c) pieces.push_back(String(1, c));
  pieces.push_back(u"\x7f");
  if (Kinds.Nul) pieces.push_back(String(1, u'\0'));
  if (Kinds.LoneSurrogates) pieces.insert(pieces.end(), {String(1, char16_t(0xD800)), String(1, char16_t(0xDFFF))});
  return pieces;
}

// Seeded texts: the empty text, each piece alone, every piece around a letter, then random
// texts of up to 40 pieces and one long one.
inline std::vector<String> EdgeTexts(uint32_t Seed, const TTextKinds& Kinds = {}, int RandomCount = 60) {
  const std::vector<String> pieces = TextPieces(Kinds);
  std::vector<String> texts = {String()};
  for (const String& p : pieces) {
    texts.push_back(p);
    texts.push_back(p + u"x" + p);
  }
  std::mt19937 gen(Seed);
  std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
  for (int i = 0; i < RandomCount; ++i) {
    String t;
    for (size_t n = gen() % 41; n > 0; --n) t += pieces[pick(gen)];
    texts.push_back(t);
  }
  String longText;
  while (longText.size() < 100000) longText += pieces[pick(gen)];
  texts.push_back(longText);
  return texts;
}

// True when Text holds a surrogate that is not half of a pair.
inline bool HasLoneSurrogate(StringView Text) { return FindLoneSurrogate(Text) != StringView::npos; }

}  // namespace kv::roundtrip
