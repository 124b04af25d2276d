// Enumeration value names: one table per enumeration, declared once beside it, serving both
// the published-property filer and the library's own documents and description texts.
//
//     enum class TShade : uint8_t { shLight, shDark };
//     KV_ENUM_NAMES(TShade, u"shLight", u"shDark");   // inside namespace kv, after the enum
//
//     GetEnumName(TShade::shDark)            -> u"shDark"
//     TryGetEnumValue(u"SHDARK", shade)      -> true, shade == TShade::shDark
//     EnumTypeInfo<TShade>()                 -> the table a published property refers to
// Names are matched with the letters A to Z taken without case (SameText).
//
// Thread safety: the tables are immutable; every function here is safe for concurrent callers.
#pragma once

#include <cstddef>
#include <span>

#include "platform/rtl/Types.h"

namespace kv {

// The value names of an enumeration, in ordinal order. Tables refer to it: keep it static.
// Thread safety: immutable once made, safe for concurrent readers.
struct TEnumTypeInfo {
  const char16_t* Name;
  std::span<const char16_t* const> Names;
};

// The names "False" and "True".
const TEnumTypeInfo& BooleanTypeInfo();
// The name of Value, or an empty string outside the enumeration.
String GetEnumName(const TEnumTypeInfo& TypeInfo, Integer Value);
// The value named Name (letters A to Z without case), or -1 when none has that name.
Integer GetEnumValue(const TEnumTypeInfo& TypeInfo, StringView Name);

// The names of enumeration E; KV_ENUM_NAMES declares them.
template <class E>
struct TEnumNames;

// Whether KV_ENUM_NAMES declared the names of E.
template <class E>
concept HasEnumNames = requires { TEnumNames<E>::Info; };

// Declares the value names of E (in ordinal order). Use it in namespace kv.
#define KV_ENUM_NAMES(E, ...)                                         \
  template <>                                                         \
  struct TEnumNames<E> {                                              \
    static constexpr const char16_t* Names[] = {__VA_ARGS__};         \
    static constexpr ::kv::TEnumTypeInfo Info{u"" #E, Names};         \
  }

// The name table of E.
template <HasEnumNames E>
constexpr const TEnumTypeInfo& EnumTypeInfo() {
  return TEnumNames<E>::Info;
}

// The number of values of E.
template <HasEnumNames E>
constexpr Integer EnumCount() {
  return static_cast<Integer>(std::size(TEnumNames<E>::Names));
}

// The name of Value, or an empty string for an ordinal outside the enumeration.
template <HasEnumNames E>
String GetEnumName(E Value) {
  return GetEnumName(EnumTypeInfo<E>(), static_cast<Integer>(Value));
}

// Looks Name up among the value names of E (letters A to Z without case); true and Value set
// when found, false and Value unchanged otherwise.
template <HasEnumNames E>
bool TryGetEnumValue(StringView Name, E& Value) {
  const Integer i = GetEnumValue(EnumTypeInfo<E>(), Name);
  if (i < 0) return false;
  Value = static_cast<E>(i);
  return true;
}

}  // namespace kv
