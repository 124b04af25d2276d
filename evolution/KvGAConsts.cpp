#include "evolution/KvGAConsts.h"

namespace kv::detail {

namespace {
Char UpperAscii(Char c) { return c >= u'a' && c <= u'z' ? static_cast<Char>(c - (u'a' - u'A')) : c; }
}  // namespace

bool SameEnumName(StringView a, StringView b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

}  // namespace kv::detail
