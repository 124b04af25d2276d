// A read-only registry store read from a registry text file:
//
//   ; a comment
//   [HKEY_CURRENT_USER\Software\Vendor\Product]
//   "InstallDir"="/opt/product"
//   "Count"=dword:0000000a
//   @="the key's default value"
//
// Section lines name a root (HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE,
// HKEY_USERS, HKEY_CURRENT_CONFIG or their short forms HKCR, HKCU, HKLM, HKU, HKCC) and a key
// path; value lines give a quoted name (or @) and a quoted string (with \\ and \" escapes) or
// dword: and up to eight hexadecimal digits. Blank lines and lines starting with ";" are
// skipped. The file is read once, when the store is made; it is never written.
//
// The file is outside input: a file above MaxFileSize bytes, an unknown root, a value line
// before any section or a malformed line raises ERegistryException naming the file and the
// line, and no store is made.
//
// Thread-safety: safe for concurrent readers.
#pragma once

#include "platform/vcl/controls/Registry.h"

namespace kv::vcl {

class TFileRegistry : public TRegistryStore {
 public:
  static constexpr Int64 MaxFileSize = Int64{16} << 20;

  explicit TFileRegistry(const String& FileName);
  bool CanOpenKey(HKEY Root, StringView Key) const override { return FKeys.CanOpenKey(Root, Key); }
  const TRegValue* FindValue(HKEY Root, StringView Key, StringView Name) const override {
    return FKeys.FindValue(Root, Key, Name);
  }

 private:
  TMemoryRegistry FKeys;
};

}  // namespace kv::vcl
