/*
 * Holds the process-wide screen slot, created with a default TScreen on first use.
 */
#include "platform/vcl/controls/Screen.h"

namespace kv::vcl {

TServiceSlot<TScreen>& ScreenSlot() {
  static TServiceSlot<TScreen> slot(std::make_unique<TScreen>());
  return slot;
}

}  // namespace kv::vcl
