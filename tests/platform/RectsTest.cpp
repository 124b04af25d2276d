/*
 * Checks rectangle intersection, emptiness and point construction, with right and bottom edges
 * treated as exclusive, so rectangles that merely touch do not overlap.
 */
#include <gtest/gtest.h>

#include "platform/rtl/Rects.h"

using namespace kv;

TEST(Rects, IntersectRect) {
  struct Case {
    TRect R1, R2;
    bool Overlap;
    TRect Want;
  } cases[] = {
      {Rect(0, 0, 10, 10), Rect(5, 5, 15, 15), true, Rect(5, 5, 10, 10)},
      {Rect(5, 5, 15, 15), Rect(0, 0, 10, 10), true, Rect(5, 5, 10, 10)},
      {Rect(0, 0, 10, 10), Rect(2, 3, 4, 5), true, Rect(2, 3, 4, 5)},
      {Rect(0, 0, 10, 10), Rect(10, 0, 20, 10), false, Rect(0, 0, 0, 0)},  // an edge only
      {Rect(0, 0, 10, 10), Rect(10, 10, 20, 20), false, Rect(0, 0, 0, 0)},  // a corner only
      {Rect(0, 0, 10, 10), Rect(-5, 20, 5, 30), false, Rect(0, 0, 0, 0)},
      {Rect(3, 3, 3, 9), Rect(0, 0, 10, 10), false, Rect(0, 0, 0, 0)},  // no width
  };
  for (const Case& c : cases) {
    // Starts from a value no case expects, so a call that left dest alone would fail: without an
    // overlap it must be overwritten with zeros.
    TRect dest = Rect(-1, -1, -1, -1);
    EXPECT_EQ(IntersectRect(dest, c.R1, c.R2), c.Overlap);
    EXPECT_EQ(dest, c.Want);
  }
  EXPECT_TRUE(IsRectEmpty(Rect(5, 5, 5, 6)));
  // Bottom 4 lies above top 5: an inverted rectangle counts as empty too.
  EXPECT_TRUE(IsRectEmpty(Rect(5, 5, 6, 4)));
  EXPECT_FALSE(IsRectEmpty(Rect(5, 5, 6, 6)));
  EXPECT_EQ(Point(1, 2), (TPoint{1, 2}));
}
