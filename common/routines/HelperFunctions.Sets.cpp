// Sets over an enumeration and their text.
#include "common/routines/HelperFunctions.h"

#include <algorithm>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace kv {

namespace {

constexpr char16_t SInvalidSetItem[] = u"Invalid item for set: %s";
constexpr size_t kSetBits = 32;

bool IsSetDelimiter(Char C) { return C == u'[' || C == u']' || C == u',' || C == u' '; }

}  // namespace

String SetToString(const TEnumTypeInfo& TypeInfo, Integer Value, StringView Separator, bool Brackets,
                   Integer PrefixLen) {
  // Unsigned, so that the shifts below treat bit 31 like the others when Value is negative.
  const auto bits = static_cast<uint32_t>(Value);
  // Bits past the enumeration's last value name nothing.
  const size_t count = std::min(TypeInfo.Names.size(), kSetBits);
  String result;
  if (Brackets) result += u'[';
  bool first = true;
  for (size_t i = 0; i < count; ++i) {
    if ((bits >> i & 1u) == 0) continue;
    if (!first) result += Separator;
    first = false;
    StringView name = TypeInfo.Names[i];
    // The cut is limited to the name's length, since remove_prefix must not go past the end; a
    // short name becomes empty. With PrefixLen 2, "fsBold" gives "Bold".
    if (PrefixLen > 0) name.remove_prefix(std::min(name.size(), static_cast<size_t>(PrefixLen)));
    result += name;
  }
  if (Brackets) result += u']';
  return result;
}

Integer StringToSet(StringView Value, const TEnumTypeInfo& TypeInfo, StringView Prefix) {
  const String text = Trim(Value);
  uint32_t result = 0;
  size_t i = 0;
  while (i < text.size()) {
    const size_t start = i;
    while (i < text.size() && !IsSetDelimiter(text[i])) ++i;
    // A leading delimiter leaves an empty item, which is skipped: "[a, b]" passes "[" first, then
    // reads "a" and "b".
    if (i > start) {
      String name(Prefix);
      name.append(text, start, i - start);
      const Integer ordinal = GetEnumValue(TypeInfo, name);
      // Tested before the cast to size_t below, which would turn a negative ordinal into a huge
      // one and skip the unknown name silently.
      if (ordinal < 0) throw Exception(SInvalidSetItem, {name});
      // A shift by 32 or more is undefined for a 32-bit value, hence the bound.
      if (static_cast<size_t>(ordinal) < kSetBits) result |= uint32_t{1} << ordinal;
    }
    while (i < text.size() && IsSetDelimiter(text[i])) ++i;
  }
  return static_cast<Integer>(result);
}

}  // namespace kv
