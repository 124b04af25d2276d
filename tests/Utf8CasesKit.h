// UTF-8 bytes and the text every reader must make of them: one U+FFFD for each maximal subpart
// of an ill-formed sequence, well-formed text unchanged. Each expected text is what Python's
// bytes.decode('utf-8', 'replace') gives for the bytes.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/Types.h"

namespace kv::utf8cases {

struct TCase {
  std::string Bytes;
  String Text;
};

inline const std::vector<TCase>& Cases() {
  static const std::vector<TCase> cases = {
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                   // an overlong lead begins nothing
      {"\xC1\xBF", u"\uFFFD\uFFFD"},
      {"\xE2\x82", u"\uFFFD"},                         // cut off by the end of the data
      {"\xE2\x82" "A", u"\uFFFDA"},                    // cut off by a byte that leads
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},         // a surrogate: ED takes no A0
      {"\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},         // overlong: E0 takes no 80
      {"\xF0\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {"\x80\xE2\x82", u"\uFFFD\uFFFD"},               // a lone continuation byte, a cut-off one
      {"A\xF0\x9F\x98", u"A\uFFFD"},
      {"\xF0\x9F\x98" "A", u"\uFFFDA"},
      {"\xF1\x80\x80\xC0", u"\uFFFD\uFFFD"},
      {"\xE1\x80\xE2\x82\xAC", u"\uFFFD\u20AC"},       // the breaking byte begins the next one
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"\u00E9\u20AC\U0001F600"},  // well-formed
      {"\xEF\xBF\xBD\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF", u"\uFFFD\uD7FF\uE000\U0010FFFF"},
  };
  return cases;
}

// Whether the case's bytes are well-formed UTF-8 (its text is their exact decoding).
inline bool WellFormed(const TCase& Case) { return StringToUtf8(Case.Text) == Case.Bytes; }

}  // namespace kv::utf8cases
