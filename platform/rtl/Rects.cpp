/*
 * Tests rectangles for emptiness and intersects them.
 */
#include "platform/rtl/Rects.h"

#include <algorithm>

namespace kv {

bool IsRectEmpty(const TRect& R) { return R.Right <= R.Left || R.Bottom <= R.Top; }

bool IntersectRect(TRect& Dest, const TRect& R1, const TRect& R2) {
  // Built in a local, so Dest may be the same object as R1 or R2.
  TRect r{std::max(R1.Left, R2.Left), std::max(R1.Top, R2.Top), std::min(R1.Right, R2.Right),
          std::min(R1.Bottom, R2.Bottom)};
  if (IsRectEmpty(r)) {
    Dest = TRect{};
    return false;
  }
  Dest = r;
  return true;
}

}  // namespace kv
