/*
 * Checks the character set at the edges of the byte range, at compile time as well as at run time,
 * together with its range, exclusion, union and equality operations.
 */
#include <gtest/gtest.h>

#include "platform/rtl/SysCharSet.h"

using namespace kv;

TEST(SysCharSet, MembersOverTheWholeByteRange) {
  constexpr TSysCharSet digits = TSysCharSet::Range('0', '9');
  static_assert(digits.Contains('5') && !digits.Contains('a'));
  TSysCharSet s{'\0', static_cast<char>(0x7F), static_cast<char>(0x80), static_cast<char>(0xFF)};
  for (unsigned c : {0u, 0x7Fu, 0x80u, 0xFFu}) EXPECT_TRUE(s.ContainsCode(c)) << c;
  // 0x100 and 0x17F would be taken for the members 0 and 0x7F if the code were cut to eight bits.
  for (unsigned c : {1u, 0x3Fu, 0x40u, 0xFEu, 0x100u, 0x17Fu}) EXPECT_FALSE(s.ContainsCode(c)) << c;
  s.Exclude(static_cast<char>(0x80));
  EXPECT_FALSE(s.Contains(static_cast<char>(0x80)));
  EXPECT_TRUE(TSysCharSet::Range('z', 'a').Empty());
  EXPECT_EQ(TSysCharSet::Range(static_cast<char>(0xFE), static_cast<char>(0xFF)),
            (TSysCharSet{static_cast<char>(0xFE), static_cast<char>(0xFF)}));
  EXPECT_EQ(TSysCharSet{'a'} + TSysCharSet{'b'}, (TSysCharSet{'b', 'a'}));
}
