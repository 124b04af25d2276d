/*
 * Loads a registry text file into an in-memory registry while the object is being constructed.
 * Each line is trimmed and is either skipped, taken as a key header that sets the current root and
 * path, or parsed as a value written under that key. The first malformed line throws with its
 * number, so no half-loaded object comes into being.
 */
#include "platform/vcl/controls/FileRegistry.h"

#include <memory>

#include "platform/rtl/Encoding.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

namespace kv::vcl {

namespace {

struct TRootName {
  const char16_t* Long;
  const char16_t* Short;
  HKEY Key;
};
constexpr TRootName RootNames[] = {
    {u"HKEY_CLASSES_ROOT", u"HKCR", HKEY_CLASSES_ROOT},   {u"HKEY_CURRENT_USER", u"HKCU", HKEY_CURRENT_USER},
    {u"HKEY_LOCAL_MACHINE", u"HKLM", HKEY_LOCAL_MACHINE}, {u"HKEY_USERS", u"HKU", HKEY_USERS},
    {u"HKEY_CURRENT_CONFIG", u"HKCC", HKEY_CURRENT_CONFIG}};

String Trim(StringView s) {
  // Carriage returns are cut only at the end, spaces and tabs at both ends.
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == u' ' || s[b] == u'\t')) ++b;
  while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t' || s[e - 1] == u'\r')) --e;
  return String(s.substr(b, e - b));
}

// Reads a quoted string starting at s[pos] == '"'; pos ends after the closing quote.
bool ReadQuoted(StringView s, size_t& pos, String& out) {
  if (pos >= s.size() || s[pos] != u'"') return false;
  ++pos;
  out.clear();
  while (pos < s.size()) {
    const Char c = s[pos++];
    if (c == u'"') return true;
    if (c == u'\\') {
      if (pos >= s.size() || (s[pos] != u'\\' && s[pos] != u'"')) return false;
      out.push_back(s[pos++]);
    } else {
      out.push_back(c);
    }
  }
  return false;
}

bool ParseDword(StringView s, Integer& value) {
  // At most eight hex digits fit the 32-bit accumulator, so it cannot overflow: 1a gives 26, and
  // ffffffff becomes -1 in the signed result.
  if (s.empty() || s.size() > 8) return false;
  uint32_t v = 0;
  for (Char c : s) {
    uint32_t d;
    if (c >= u'0' && c <= u'9') d = c - u'0';
    else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
    else return false;
    v = v * 16 + d;
  }
  value = static_cast<Integer>(v);
  return true;
}

}  // namespace

TFileRegistry::TFileRegistry(const String& FileName) {
  // Always throws, so the code after a call to it can rely on the check having passed.
  auto fail = [&](Integer line, const char16_t* what) -> void {
    throw ERegistryException(Format(u"Invalid registry file %s, line %d: %s", {FileName, line, String(what)}));
  };
  TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
  // The size is checked before loading, so an oversized file is never read into memory.
  if (stream.GetSize() > MaxFileSize)
    throw ERegistryException(Format(u"Registry file %s is larger than %d bytes", {FileName, MaxFileSize}));
  TStringList lines;
  lines.LoadFromStream(&stream);

  TMemoryRegistry& keys = FKeys;
  bool inKey = false;
  HKEY root = 0;
  String path;
  for (Integer i = 0; i < lines.GetCount(); ++i) {
    const Integer lineNo = i + 1;
    const String line = Trim(lines.Get(i));
    if (line.empty() || line[0] == u';') continue;
    if (line[0] == u'[') {
      // A lone "[" fails here as well, so the line has at least two characters when the brackets
      // are cut off.
      if (line.back() != u']') fail(lineNo, u"unclosed key name");
      const String full = line.substr(1, line.size() - 2);
      const size_t sep = full.find(u'\\');
      const String rootName = full.substr(0, sep);
      // Zero marks "not found", so a root from an earlier header cannot carry over to an unknown
      // name.
      root = 0;
      for (const auto& r : RootNames)
        if (SameText(rootName, r.Long) || SameText(rootName, r.Short)) root = r.Key;
      if (root == 0) fail(lineNo, u"unknown root key");
      // A header with just a root name has no separator and gets an empty path; otherwise
      // everything after the first backslash is the path.
      path = sep == String::npos ? String() : full.substr(sep + 1);
      // Creating the key here makes it exist even when no values follow.
      keys.CreateKey(root, path);
      inKey = true;
      continue;
    }
    if (!inKey) fail(lineNo, u"value outside a key");
    size_t pos = 0;
    String name;
    // An @ stands in place of a quoted name and leaves the name empty.
    if (line[0] == u'@') {
      pos = 1;
    } else if (!ReadQuoted(line, pos, name)) {
      fail(lineNo, u"malformed value name");
    }
    const String rest = Trim(StringView(line).substr(pos));
    if (rest.empty() || rest[0] != u'=') fail(lineNo, u"missing \"=\"");
    const String data = Trim(StringView(rest).substr(1));
    if (!data.empty() && data[0] == u'"') {
      size_t p = 0;
      String value;
      // The closing quote must end the data, so trailing text such as "a" b is refused.
      if (!ReadQuoted(data, p, value) || p != data.size()) fail(lineNo, u"malformed string value");
      keys.WriteString(root, path, name, value);
    } else if (AnsiStartsText(u"dword:", data)) {
      Integer value = 0;
      if (!ParseDword(StringView(data).substr(6), value)) fail(lineNo, u"malformed dword value");
      keys.WriteInteger(root, path, name, value);
    } else {
      fail(lineNo, u"unknown value type");
    }
  }
}

}  // namespace kv::vcl
