// The text form of a recorded drawing call, shared by the recording canvases of the VCL and FMX
// stand-ins: Name(arg,...,(x,y),...,"text"), the arguments first, then the points, then the
// text when there is one; Num writes each number. Header-only; a stateless function: safe from
// any thread.
#pragma once

#include <string>

#include "platform/rtl/Types.h"

namespace kv {

template <class Args, class Points, class NumFn>
std::string RecordedCallText(const String& Name, const Args& CallArgs, const Points& CallPoints, const String& Text,
                             NumFn&& Num) {
  std::string s = StringToUtf8(Name) + "(";
  bool first = true;
  auto sep = [&] {
    if (!first) s += ",";
    first = false;
  };
  for (const auto& a : CallArgs) {
    sep();
    s += Num(a);
  }
  for (const auto& p : CallPoints) {
    sep();
    s += "(" + Num(p.X) + "," + Num(p.Y) + ")";
  }
  if (!Text.empty()) {
    sep();
    s += "\"" + StringToUtf8(Text) + "\"";
  }
  return s + ")";
}

}  // namespace kv
