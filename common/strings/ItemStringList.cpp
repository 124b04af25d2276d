/*
 * Maps a compare mode to the routine that item string lists sort and search by.
 */
#include "common/strings/ItemStringList.h"

#include "platform/rtl/StrUtils.h"

namespace kv {

TCompareTextProc StringOpsCompareProc(TStringOpsType Value) {
  switch (Value) {
    case TStringOpsType::soCaseSensitive:
      return &CompareStr;
    case TStringOpsType::soCaseInsensitive:
      return &CompareText;
    case TStringOpsType::soCaseSensitiveLocale:
      return &AnsiCompareStr;
    // Shares the final return with any value outside the enumeration.
    case TStringOpsType::soCaseInsensitiveLocale:
      break;
  }
  return &AnsiCompareText;
}

}  // namespace kv
