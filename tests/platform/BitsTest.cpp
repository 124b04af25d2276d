/*
 * Exercises TBits, a bit array that writing past the end extends with false bits, while reading
 * there raises EBitsError. Resizing must not bring dropped bits back, and OpenBit gives the lowest
 * false index, or the size if there is none. Expected errors go through BitsErrorOf, which turns
 * the exception into its message for comparison.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/rtl/Bits.h"
#include "platform/rtl/Exceptions.h"

using namespace kv;

namespace {
// The fallback text equals no expected message, so an operation that raises nothing shows up as a
// mismatch; exceptions of other types pass through.
template <class F>
String BitsErrorOf(F f) {
  try {
    f();
  } catch (const EBitsError& e) {
    return e.Message();
  }
  return u"<no EBitsError>";
}
}  // namespace

TEST(Bits, SetBitGrowsAndReadsOutsideSizeRaise) {
  TBits b;
  EXPECT_EQ(b.GetSize(), 0);
  b.SetBit(70, true);
  EXPECT_EQ(b.GetSize(), 71);
  for (Integer i = 0; i < 70; ++i) ASSERT_FALSE(b.GetBit(i)) << i;
  EXPECT_TRUE(b.GetBit(70));
  b.SetBit(100, false);
  EXPECT_EQ(b.GetSize(), 101);

  struct Case { std::function<void()> Op; const char16_t* Message; } cases[] = {
      {[&] { b.GetBit(101); }, u"Bits index out of range (101)"},
      {[&] { b.GetBit(-1); }, u"Bits index out of range (-1)"},
      {[&] { b.SetBit(-5, true); }, u"Bits index out of range (-5)"},
      {[&] { b.SetSize(-1); }, u"Bits index out of range (-1)"},
  };
  for (auto& c : cases) EXPECT_EQ(BitsErrorOf(c.Op), c.Message);
  EXPECT_EQ(b.GetSize(), 101);
}

TEST(Bits, ShrinkThenGrowReadsDroppedBitsAsFalse) {
  TBits b;
  for (Integer i = 0; i < 130; ++i) b.SetBit(i, true);
  // Bits 65 to 129 are true when cut off, so stale storage would read as true after growing to
  // 200.
  b.SetSize(65);
  EXPECT_TRUE(b.GetBit(64));
  b.SetSize(200);
  for (Integer i = 65; i < 200; ++i) ASSERT_FALSE(b.GetBit(i)) << i;
  for (Integer i = 0; i < 65; ++i) ASSERT_TRUE(b.GetBit(i)) << i;
}

TEST(Bits, OpenBitIsFirstFalseBitOrSize) {
  TBits b;
  EXPECT_EQ(b.OpenBit(), 0);
  for (Integer i = 0; i < 64; ++i) b.SetBit(i, true);
  EXPECT_EQ(b.OpenBit(), 64);  // every bit set: Size
  b.SetBit(66, true);
  EXPECT_EQ(b.OpenBit(), 64);
  b.SetBit(64, true);
  b.SetBit(65, true);
  EXPECT_EQ(b.OpenBit(), 67);
  b.SetBit(3, false);
  EXPECT_EQ(b.OpenBit(), 3);
}
