// Line indexes and character offsets of multi-line text in edit controls.
#include "common/routines/HelperFunctions.h"

#include <cstdint>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/StringList.h"

namespace kv {

namespace {

// The length of a line plus its two break characters. Offsets are summed from these in 64
// bits, so that only an answer (not a line on the way to it) can leave the 32-bit range.
int64_t LineSpan(const TStrings* Lines, Integer Index) {
  return static_cast<int64_t>(Lines->Get(Index).size()) + 2;
}

// Walks Text counting characters with each line break (CR LF or CR) as one. Visit(offset,
// breaks) is called at every character boundary, before the character at that offset; the
// walk stops when Visit returns true.
template <class F>
void WalkText(StringView Text, F Visit) {
  int64_t offset = 0;
  int64_t breaks = 0;
  for (size_t i = 0; i < Text.size(); ++offset) {
    if (Visit(offset, breaks)) return;
    if (Text[i] == u'\r') {
      ++breaks;
      i += (i + 1 < Text.size() && Text[i + 1] == u'\n') ? 2 : 1;
    } else {
      ++i;
    }
  }
  Visit(offset, breaks);
}

}  // namespace

Integer GetSelStart(const TStrings* Lines, Integer LineIndex) {
  if (LineIndex <= 0 || !Lines) return 0;
  const Integer last = LineIndex < Lines->GetCount() ? LineIndex : Lines->GetCount();
  int64_t result = 0;
  for (Integer i = 0; i < last; ++i) result += LineSpan(Lines, i);
  if (result > INT32_MAX) throw EIntOverflow(String(rtlconsts::SIntOverflow));
  return static_cast<Integer>(result);
}

Integer GetSelStart(StringView Text, Integer LineIndex) {
  if (LineIndex <= 0) return 0;
  int64_t result = 0;
  WalkText(Text, [&](int64_t offset, int64_t breaks) {
    if (breaks != LineIndex) return false;
    result = offset;
    return true;
  });
  if (result > INT32_MAX) throw EIntOverflow(String(rtlconsts::SIntOverflow));
  return static_cast<Integer>(result);
}

Integer GetSelStartIndex(StringView Text, Integer SelStart) {
  if (SelStart <= 0) return 0;
  int64_t result = 0;
  WalkText(Text, [&](int64_t offset, int64_t breaks) {
    result = breaks;
    return offset >= SelStart;
  });
  // Stops at SelStart at the latest, so there are no more breaks than SelStart.
  return static_cast<Integer>(result);
}

Integer GetSelStartIndex(const TStrings* Lines, Integer SelStart) {
  if (!Lines || Lines->GetCount() == 0) return -1;
  int64_t end = 0;
  for (Integer i = 0; i < Lines->GetCount(); ++i) {
    end += LineSpan(Lines, i);
    if (SelStart < end) return i;
  }
  return Lines->GetCount() - 1;
}

}  // namespace kv
