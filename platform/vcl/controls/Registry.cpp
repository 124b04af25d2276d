/*
 * Stores registry keys in a map and reads them through a cursor-like TRegistry object. Each store
 * call turns its path into one normalised, upper-cased identifier, so different spellings reach
 * the same entry. TRegistry remembers only a root, a path and an open flag, and asks the store
 * again for each value it reads.
 */
#include "platform/vcl/controls/Registry.h"

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace kv::vcl {

String NormalizeRegistryPath(StringView Key) {
  String out;
  out.reserve(Key.size());
  for (Char c : Key) {
    // Drops a separator at the start or after another one. For example, "\Software\\App\" becomes
    // "Software\App\" here, and the loop below strips the last separator.
    if (c == u'\\' && (out.empty() || out.back() == u'\\')) continue;
    out.push_back(c);
  }
  while (!out.empty() && out.back() == u'\\') out.pop_back();
  return out;
}

String TMemoryRegistry::KeyId(HKEY Root, StringView Key) {
  // The root number comes before the colon, so equal paths below different roots stay apart:
  // "Software\App" below root 5 gives "5:SOFTWARE\APP".
  return UIntToStr(Root) + u":" + UpperCase(NormalizeRegistryPath(Key));
}

// The map's operator[] adds a missing key, readable and without values, so each setter also
// creates the key it names.
TMemoryRegistry::TKey& TMemoryRegistry::Ensure(HKEY Root, StringView Key) { return FKeys[KeyId(Root, Key)]; }

void TMemoryRegistry::CreateKey(HKEY Root, StringView Key) { Ensure(Root, Key); }

void TMemoryRegistry::WriteString(HKEY Root, StringView Key, StringView Name, const String& Value) {
  Ensure(Root, Key).Values[UpperCase(Name)] = Value;
}

void TMemoryRegistry::WriteInteger(HKEY Root, StringView Key, StringView Name, Integer Value) {
  Ensure(Root, Key).Values[UpperCase(Name)] = Value;
}

void TMemoryRegistry::DenyAccess(HKEY Root, StringView Key) { Ensure(Root, Key).Readable = false; }

bool TMemoryRegistry::CanOpenKey(HKEY Root, StringView Key) const {
  const auto it = FKeys.find(KeyId(Root, Key));
  return it != FKeys.end() && it->second.Readable;
}

const TRegValue* TMemoryRegistry::FindValue(HKEY Root, StringView Key, StringView Name) const {
  const auto it = FKeys.find(KeyId(Root, Key));
  // A key that is denied looks the same as a missing one. The pointer returned below refers to the
  // stored value itself, so a later write to that name shows through it.
  if (it == FKeys.end() || !it->second.Readable) return nullptr;
  const auto v = it->second.Values.find(UpperCase(Name));
  return v == it->second.Values.end() ? nullptr : &v->second;
}

// --- TRegistry ---

TRegistry::TRegistry() : FStore(CurrentRegistryStore()) {}
TRegistry::TRegistry(const TRegistryStore& Store) : FStore(Store) {}

void TRegistry::SetRootKey(HKEY Value) {
  // The current path belongs to the old root, so it is dropped before the root changes.
  CloseKey();
  FRootKey = Value;
}

bool TRegistry::OpenKeyReadOnly(StringView Key) {
  // Closing first means that a failed open leaves no key open, not the earlier one.
  CloseKey();
  if (!FStore.CanOpenKey(FRootKey, Key)) return false;
  FOpen = true;
  FCurrentPath = NormalizeRegistryPath(Key);
  return true;
}

void TRegistry::CloseKey() {
  FOpen = false;
  FCurrentPath.clear();
}

const TRegValue* TRegistry::Find(StringView Name) const {
  // Nothing is cached from the open, so a key denied afterwards reads as having no values.
  return FOpen ? FStore.FindValue(FRootKey, FCurrentPath, Name) : nullptr;
}

bool TRegistry::ValueExists(StringView Name) const { return Find(Name) != nullptr; }

String TRegistry::ReadString(StringView Name) const {
  const TRegValue* v = Find(Name);
  if (!v) return String();
  if (const auto* s = std::get_if<String>(v)) return *s;
  throw ERegistryException(Format(u"Invalid data type for '%s'", {String(Name)}));
}

Integer TRegistry::ReadInteger(StringView Name) const {
  const TRegValue* v = Find(Name);
  if (v)
    if (const auto* i = std::get_if<Integer>(v)) return *i;
  throw ERegistryException(Format(u"Invalid data type for '%s'", {String(Name)}));
}

TServiceSlot<TRegistryStore>& RegistryStoreSlot() {
  static TServiceSlot<TRegistryStore> slot(std::make_unique<TMemoryRegistry>());
  return slot;
}

}  // namespace kv::vcl
