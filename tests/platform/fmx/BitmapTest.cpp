/*
 * Pins down the edge cases of bitmap sizes and pixel access: sizes without area, size limits,
 * reads outside the bitmap, and whether Assign shares pixels. Most checks write or resize first
 * and then read back through the getters.
 */
#include "platform/fmx/Bitmap.h"

#include <gtest/gtest.h>

#include "platform/fmx/Canvas.h"

namespace kv::fmx {
namespace {

TEST(FmxBitmap, ZeroOrNegativeSizeGivesAnEmptyBitmap) {
  for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {-3, 4}, {4, -3}, {-1, -1}}) {
    TBitmap b(w, h);
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(b.GetPixel(0, 0), TAlphaColors::Null);
    // Drawing on an empty bitmap does nothing and does not fail.
    b.GetCanvas()->FillRect({0, 0, 10, 10}, 0, 0, AllCorners, 1);
    b.Clear(TAlphaColors::Red);
  }
}

TEST(FmxBitmap, LimitsAreCheckedBeforeAllocating) {
  TBitmap b;
  EXPECT_THROW(b.SetSize(TBitmap::MaxSide + 1, 1), EBitmapSizeTooBig);
  b.SetMaxPixels(100);
  // 11 x 10 is 110 pixels, over the limit of 100, while 10 x 10 meets it exactly and is accepted.
  EXPECT_THROW(b.SetSize(11, 10), EBitmapSizeTooBig);
  b.SetSize(10, 10);
  EXPECT_EQ(b.GetWidth(), 10);
}

TEST(FmxBitmap, PixelsAreStraightAlphaAndAssignCopies) {
  TBitmap b(3, 3);
  EXPECT_EQ(b.GetPixel(1, 1), TAlphaColors::Null);  // new bitmaps are transparent
  b.SetPixel(1, 1, 0x80FF0000u);
  EXPECT_EQ(b.GetPixel(1, 1), 0x80FF0000u);
  TBitmap c;
  c.Assign(&b);
  b.SetPixel(1, 1, TAlphaColors::Blue);
  // The source pixel turned blue after Assign, so the old colour here proves that the pixels are
  // not shared.
  EXPECT_EQ(c.GetPixel(1, 1), 0x80FF0000u);
  // The copy is 3 x 3, so (5, 5) lies outside it and reads as Null instead of failing.
  EXPECT_EQ(c.GetPixel(5, 5), TAlphaColors::Null);
}

}  // namespace
}  // namespace kv::fmx
