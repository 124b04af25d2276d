/*
 * Class references form a chain through their parent pointers, which ancestry tests walk, and
 * carry the factories that creation calls. Both creation paths check for a factory, construct,
 * then run AfterConstruction. A separate process-wide map under one mutex finds class references
 * by name; it stores bare pointers, so a class reference must outlive its entry.
 */
#include "platform/rtl/Objects.h"

#include <map>
#include <mutex>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/StrUtils.h"

namespace kv {

TMetaClass::TMetaClass(const char16_t* name, TClass parent, TCreateFn create, TCreateWithFn createWith,
                       const std::type_info* argType)
    : FName(name), FParent(parent), FCreate(create), FCreateWith(createWith), FArgType(argType) {}

bool TMetaClass::InheritsFrom(TClass ancestor) const {
  // The walk starts at the class itself, so a class inherits from itself; a null ancestor gives
  // false.
  for (TClass c = this; c; c = c->FParent)
    if (c == ancestor) return true;
  return false;
}

std::unique_ptr<TObject> TMetaClass::Create() const {
  if (!FCreate) throw EAbstractError(String(rtlconsts::SAbstractError) + u": " + FName);
  // Owned before AfterConstruction runs, so an override that throws does not leak the object.
  std::unique_ptr<TObject> o(FCreate());
  o->AfterConstruction();
  return o;
}

std::unique_ptr<TObject> TMetaClass::CreateWithRaw(void* arg, const std::type_info& argType) const {
  if (!FCreateWith || !FArgType) throw EAbstractError(String(rtlconsts::SAbstractError) + u": " + FName);
  // A derived pointer type is accepted where the family expects its base; the cast through
  // void* is only sound for the exact type, so callers pass the family's argument type.
  if (*FArgType != argType) throw EInvalidCast(String(rtlconsts::SInvalidCast));
  std::unique_ptr<TObject> o(FCreateWith(arg));
  o->AfterConstruction();
  return o;
}

TClass TObject::StaticClass() {
  static const TMetaClass meta(u"TObject", nullptr, []() -> TObject* { return new TObject(); }, nullptr, nullptr);
  return &meta;
}

void RaiseInvalidCast() { throw EInvalidCast(String(rtlconsts::SInvalidCast)); }

namespace {
struct TRegistry {
  std::mutex Lock;
  std::map<String, TClass> ByName;  // keys upper-cased A..Z: names match without case
};
TRegistry& Registry() {
  // Built on first use, so registrations made during static initialisation find a constructed map.
  static TRegistry r;
  return r;
}
String Key(StringView s) { return UpperCase(s); }
}  // namespace

void RegisterClass(TClass c) {
  std::lock_guard lock(Registry().Lock);
  Registry().ByName[Key(c->ClassName())] = c;
}

void UnRegisterClass(TClass c) {
  std::lock_guard lock(Registry().Lock);
  auto it = Registry().ByName.find(Key(c->ClassName()));
  // The pointer test protects a replacement: if A registers as TFoo and B then as TFOO, their
  // shared key holds B, and unregistering A leaves it.
  if (it != Registry().ByName.end() && it->second == c) Registry().ByName.erase(it);
}

TClass GetClass(StringView name) {
  std::lock_guard lock(Registry().Lock);
  auto it = Registry().ByName.find(Key(name));
  return it == Registry().ByName.end() ? nullptr : it->second;
}

TClass FindClass(StringView name) {
  TClass c = GetClass(name);
  if (!c) throw EClassNotFound(rtlconsts::SClassNotFound, {String(name)});
  return c;
}

}  // namespace kv
