// A read-only registry: keys below a few roots, each key holding named values (strings or
// 32-bit integers; the empty name is the key's default value). Key paths and value names
// are compared ignoring letter case, with "\" between the levels.
//
// TRegistryStore is where the keys live: TMemoryRegistry is filled in code (tests),
// TFileRegistry (FileRegistry.h) reads a registry file. TRegistry is the object code uses:
// pick a root, open a key read-only, read its values, close it; it reads the installed store
// unless it is given one.
//
// Thread-safety: a store is safe for concurrent readers once filled; a TRegistry object is
// used by one thread at a time.
#pragma once

#include <map>
#include <memory>
#include <variant>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/controls/ServiceSlot.h"
#include "platform/vcl/controls/WinTypes.h"

namespace kv::vcl {

inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002;
inline constexpr HKEY HKEY_USERS = 0x80000003;
inline constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005;

// Failures of the registry layer (a value of another data type).
KV_DECLARE_EXCEPTION(ERegistryException, Exception);

// A stored value: a string or a 32-bit integer.
using TRegValue = std::variant<String, Integer>;

class TRegistryStore {
 public:
  TRegistryStore() = default;
  TRegistryStore(const TRegistryStore&) = delete;
  TRegistryStore& operator=(const TRegistryStore&) = delete;
  virtual ~TRegistryStore() = default;
  // Whether the key exists and may be read.
  virtual bool CanOpenKey(HKEY Root, StringView Key) const = 0;
  // The value, or nil when the key or the value does not exist.
  virtual const TRegValue* FindValue(HKEY Root, StringView Key, StringView Name) const = 0;
};

// Keys kept in memory, filled through the setters.
class TMemoryRegistry : public TRegistryStore {
 public:
  // Creates the key (and its parents' paths need not exist).
  void CreateKey(HKEY Root, StringView Key);
  void WriteString(HKEY Root, StringView Key, StringView Name, const String& Value);
  void WriteInteger(HKEY Root, StringView Key, StringView Name, Integer Value);
  // A key that exists but may not be read (as one whose access rights refuse the reader).
  void DenyAccess(HKEY Root, StringView Key);

  bool CanOpenKey(HKEY Root, StringView Key) const override;
  const TRegValue* FindValue(HKEY Root, StringView Key, StringView Name) const override;
  Integer KeyCount() const { return static_cast<Integer>(FKeys.size()); }

 private:
  struct TKey {
    bool Readable = true;
    std::map<String, TRegValue> Values;  // by upper-cased name
  };
  static String KeyId(HKEY Root, StringView Key);
  TKey& Ensure(HKEY Root, StringView Key);

  std::map<String, TKey> FKeys;  // by root and upper-cased path
};

// The key path as stored: without leading and trailing "\", doubled "\" made single.
String NormalizeRegistryPath(StringView Key);

class TRegistry {
 public:
  // Reads the installed store.
  TRegistry();
  // Reads Store, which must outlive this object.
  explicit TRegistry(const TRegistryStore& Store);

  HKEY GetRootKey() const { return FRootKey; }
  // Closes an open key first.
  void SetRootKey(HKEY Value);
  // Opens Key below the root for reading; false (and no key open) when it does not exist
  // or may not be read.
  bool OpenKeyReadOnly(StringView Key);
  void CloseKey();
  bool KeyIsOpen() const { return FOpen; }
  const String& GetCurrentPath() const { return FCurrentPath; }
  bool ValueExists(StringView Name) const;
  // "" when no key is open or the value does not exist; ERegistryException
  // "Invalid data type for '%s'" when the value is not a string.
  String ReadString(StringView Name) const;
  // ERegistryException "Invalid data type for '%s'" when the value is missing or not an
  // integer.
  Integer ReadInteger(StringView Name) const;

 private:
  const TRegValue* Find(StringView Name) const;

  const TRegistryStore& FStore;
  HKEY FRootKey = HKEY_CURRENT_USER;
  bool FOpen = false;
  String FCurrentPath;
};

// The installed store (by default an empty TMemoryRegistry).
TServiceSlot<TRegistryStore>& RegistryStoreSlot();
inline TRegistryStore& CurrentRegistryStore() { return RegistryStoreSlot().Get(); }
class TRegistryStoreScope : public TServiceScope<TRegistryStore> {
 public:
  explicit TRegistryStoreScope(TRegistryStore& Store) : TServiceScope(RegistryStoreSlot(), Store) {}
};

}  // namespace kv::vcl
