// TRestoreOnExit: runs a restoring step when a drawing routine leaves its scope, by return or
// by exception, so pens, brushes and fonts are put back on every path. Header-only; a value
// of a single scope, not shared.
#pragma once

#include <utility>

namespace kv::gfx {

template <class F>
class TRestoreOnExit {
 public:
  explicit TRestoreOnExit(F Step) : FStep(std::move(Step)) {}
  ~TRestoreOnExit() { FStep(); }
  TRestoreOnExit(const TRestoreOnExit&) = delete;
  TRestoreOnExit& operator=(const TRestoreOnExit&) = delete;

 private:
  F FStep;
};

}  // namespace kv::gfx
