// Helpers of the structures units and the item string-list template (not for users; installed
// because the template's inline code uses them): the update batch their bulk changes run in, and
// the backward walk of the string lists' ForEach.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/UpdateScope.h"

namespace kv::detail {

// Runs Work inside Target's BeginUpdate/EndUpdate (a string list or a collection) and returns
// what Work returns.
template <class T, class F>
decltype(auto) InUpdateBatch(T& Target, F&& Work) {
  TUpdateScope<T> update(Target);
  return std::forward<F>(Work)();
}

// ForEach of the string lists: from the last index to the first, Filter (when given) decides
// whether Proc sees the item. After each call the walk goes on at the next lower index that
// still exists, so Proc may delete its item or any others.
template <class TProc, class TFilter>
void ForEachBackwards(TStrings& List, const TProc& Proc, const TFilter& Filter, int32_t ATag) {
  if (!Proc) throw EArgumentNilException(String(rtlconsts::SArgumentNil));
  for (int32_t i = List.GetCount() - 1; i >= 0; i = std::min(i - 1, List.GetCount() - 1)) {
    const String s = List.Get(i);
    TObject* const object = List.GetObject(i);
    if (Filter && !Filter(&List, i, s, object, ATag)) continue;
    Proc(&List, i, s, object, ATag);
  }
}

}  // namespace kv::detail
