/*
 * Turns UTF-8 bytes into UTF-16, or only checks them, by calling DecodeUtf8Char until the source
 * is at its end.
 */
#include "platform/rtl/Utf8.h"

namespace kv {

void AppendUtf16(String& Out, char32_t Code) {
  // Tested first because the marker 0xFFFFFFFF would also pass the 0x10000 test below.
  if (Code == Utf8IllFormed) {
    Out.push_back(ReplacementCharacter);
  } else if (Code >= 0x10000) {
    Code -= 0x10000;
    Out.push_back(static_cast<Char>(0xD800 + (Code >> 10)));
    Out.push_back(static_cast<Char>(0xDC00 + (Code & 0x3FF)));
  } else {
    Out.push_back(static_cast<Char>(Code));
  }
}

bool IsWellFormedUtf8(std::string_view Bytes) {
  TUtf8Bytes source(Bytes);
  while (!source.AtEnd())
    if (DecodeUtf8Char(source) == Utf8IllFormed) return false;
  return true;
}

String Utf8ToString(std::string_view s) {
  String out;
  // Enough for any input, since no sequence yields more units than it has bytes.
  out.reserve(s.size());
  TUtf8Bytes source(s);
  while (!source.AtEnd()) AppendUtf16(out, DecodeUtf8Char(source));
  return out;
}

}  // namespace kv
