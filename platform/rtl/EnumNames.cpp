/*
 * Maps ordinals to names and back by position in a table, and owns the Boolean table, which
 * Filer.cpp recognises by its address.
 */
#include "platform/rtl/EnumNames.h"

#include "platform/rtl/StrUtils.h"

namespace kv {

namespace {
constexpr const char16_t* kBooleanNames[] = {u"False", u"True"};
constexpr TEnumTypeInfo kBooleanTypeInfo{u"Boolean", kBooleanNames};
}  // namespace

const TEnumTypeInfo& BooleanTypeInfo() { return kBooleanTypeInfo; }

String GetEnumName(const TEnumTypeInfo& TypeInfo, Integer Value) {
  if (Value < 0 || static_cast<size_t>(Value) >= TypeInfo.Names.size()) return String();
  return String(TypeInfo.Names[static_cast<size_t>(Value)]);
}

Integer GetEnumValue(const TEnumTypeInfo& TypeInfo, StringView Name) {
  // The first match wins; for Boolean, "TRUE" fails against "False" at 0 and returns 1.
  for (size_t i = 0; i < TypeInfo.Names.size(); ++i)
    if (SameText(Name, TypeInfo.Names[i])) return static_cast<Integer>(i);
  return -1;
}

}  // namespace kv
