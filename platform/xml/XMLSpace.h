// XML's white space: the four characters that separate markup and that pretty-printers add
// around it (space, tab, carriage return, line feed), for text of any character type.
//
// Thread safety: pure functions; any thread.
#pragma once

#include <string_view>

namespace kv {

template <class C>
constexpr bool IsXMLSpace(C Ch) {
  return Ch == C(' ') || Ch == C('\t') || Ch == C('\r') || Ch == C('\n');
}

// True when Text is empty or holds only XML white space.
template <class C>
constexpr bool IsXMLBlank(std::basic_string_view<C> Text) {
  for (C ch : Text)
    if (!IsXMLSpace(ch)) return false;
  return true;
}

// Text without the XML white space at its start and its end.
template <class C>
constexpr std::basic_string_view<C> TrimXMLSpace(std::basic_string_view<C> Text) {
  while (!Text.empty() && IsXMLSpace(Text.front())) Text.remove_prefix(1);
  while (!Text.empty() && IsXMLSpace(Text.back())) Text.remove_suffix(1);
  return Text;
}

}  // namespace kv
