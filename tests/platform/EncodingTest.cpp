/*
 * Checks the standard encodings in both directions, the decoding of broken input and the detection
 * of byte order marks. The encodings are shared objects compared by address, which is how the
 * tests tell a detected encoding from a fallback. Detection works on a pointer passed by
 * reference: null asks for a search, while a preset one is merely checked.
 */
#include <gtest/gtest.h>

#include "platform/rtl/Encoding.h"

using namespace kv;

TEST(Encoding, StandardEncodingsConvertBothWays) {
  const String text = u"A\u00E9\u20AC\U0001D11E";  // ASCII, two-byte, three-byte and a surrogate pair
  // Default yields the same bytes as UTF-8 but has no preamble. The two UTF-16 rows differ in byte
  // order within each unit, so 0x20AC is AC 20 in one and 20 AC in the other.
  struct Case { TEncoding* Enc; TBytes Bytes; TBytes Preamble; } cases[] = {
      {TEncoding::UTF8(), {0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9D, 0x84, 0x9E}, {0xEF, 0xBB, 0xBF}},
      {TEncoding::Default(), {0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9D, 0x84, 0x9E}, {}},
      {TEncoding::Unicode(), {0x41, 0x00, 0xE9, 0x00, 0xAC, 0x20, 0x34, 0xD8, 0x1E, 0xDD}, {0xFF, 0xFE}},
      {TEncoding::BigEndianUnicode(), {0x00, 0x41, 0x00, 0xE9, 0x20, 0xAC, 0xD8, 0x34, 0xDD, 0x1E}, {0xFE, 0xFF}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Enc->ClassName()));
    EXPECT_EQ(c.Enc->GetBytes(text), c.Bytes);
    EXPECT_EQ(c.Enc->GetString(c.Bytes), text);
    EXPECT_EQ(c.Enc->GetPreamble(), c.Preamble);
    EXPECT_TRUE(TEncoding::IsStandardEncoding(c.Enc));
  }
}

TEST(Encoding, MalformedBytesDecodeToReplacementCharacters) {
  // A byte that cannot occur in UTF-8 becomes one replacement character and its neighbours
  // survive. The next two inputs end too early, one inside a two-byte sequence and one halfway
  // through a UTF-16 unit.
  EXPECT_EQ(TEncoding::UTF8()->GetString(TBytes{0x41, 0xFF, 0x42}), u"A\uFFFDB");
  EXPECT_EQ(TEncoding::UTF8()->GetString(TBytes{0xC3}), u"\uFFFD");
  EXPECT_EQ(TEncoding::Unicode()->GetString(TBytes{0x41, 0x00, 0x42}), u"A\uFFFD");
  EXPECT_EQ(TEncoding::UTF8()->GetString(TBytes{}), u"");
}

TEST(Encoding, GetBufferEncodingDetectsByteOrderMarks) {
  // A separate object, so its address cannot be mistaken for one of the shared encodings.
  TUTF8Encoding fallback(false);
  struct Case { TBytes Buffer; TEncoding* Want; size_t Length; } cases[] = {
      {{0xEF, 0xBB, 0xBF, 0x41}, TEncoding::UTF8(), 3},
      {{0xFF, 0xFE, 0x41, 0x00}, TEncoding::Unicode(), 2},
      {{0xFE, 0xFF, 0x00, 0x41}, TEncoding::BigEndianUnicode(), 2},
      {{0xEF, 0xBB}, &fallback, 0},  // a cut-off mark is no mark
      {{0x41, 0x42}, &fallback, 0},
      {{}, &fallback, 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    // Must be null on entry, or the call would check this encoding instead of searching for one.
    TEncoding* enc = nullptr;
    EXPECT_EQ(TEncoding::GetBufferEncoding(cases[i].Buffer, enc, &fallback), cases[i].Length);
    EXPECT_EQ(enc, cases[i].Want);
  }
  TEncoding* none = nullptr;
  // Without a mark and without a fallback the choice is Default.
  TEncoding::GetBufferEncoding(TBytes{0x41}, none);
  EXPECT_EQ(none, TEncoding::Default());

  // A given encoding is only checked for its own preamble and never replaced.
  TEncoding* given = TEncoding::Unicode();
  EXPECT_EQ(TEncoding::GetBufferEncoding(TBytes{0xEF, 0xBB, 0xBF}, given), 0u);
  EXPECT_EQ(given, TEncoding::Unicode());
  // The result is the length of the mark; the odd byte after it plays no part.
  EXPECT_EQ(TEncoding::GetBufferEncoding(TBytes{0xFF, 0xFE, 0x00}, given), 2u);
  TEncoding* noPreamble = TEncoding::Default();
  // An encoding with an empty preamble has nothing to skip, even in front of another encoding's
  // mark.
  EXPECT_EQ(TEncoding::GetBufferEncoding(TBytes{0xEF, 0xBB, 0xBF}, noPreamble), 0u);
}

TEST(Encoding, OnlyTheSingletonsAreStandard) {
  // The same class as the shared UTF-8 encoding, but an instance of its own, so it does not count
  // as standard.
  auto own = New<TUTF8Encoding>();
  EXPECT_FALSE(TEncoding::IsStandardEncoding(own.get()));
  EXPECT_FALSE(TEncoding::IsStandardEncoding(nullptr));
  EXPECT_EQ(TEncoding::UTF8(), TEncoding::UTF8());
  EXPECT_NE(TEncoding::UTF8(), TEncoding::Default());
}
