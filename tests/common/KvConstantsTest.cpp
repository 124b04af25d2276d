/*
 * Checks the message text of the root exception, the encoding, position and ownership rules of the
 * string stream, and the layout of a message record copied from raw words.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "common/KvConstants.h"
#include "common/KvMessages.h"

using namespace kv;

TEST(KvConstants, RootExceptionCarriesPlainAndFormattedMessages) {
  try {
    throw EKvException(u"No %s defined (%d)", {u"fitness", 3});
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"No fitness defined (3)");
    EXPECT_STREQ(e.what(), "No fitness defined (3)");
  }
  // Without arguments the text is taken as it stands, so the percent sign is not read as a format.
  EXPECT_EQ(EKvException(String(u"plain %s")).Message(), u"plain %s");
  EXPECT_EQ(IndentString, u"    ");
}

TEST(KvStringStream, NilEncodingHoldsUtf8) {
  const String text = u"Gr\u00FC\u00DFe \u20AC";
  TKvStringStream s(text, nullptr, true);  // "owns" nil: nothing to free
  EXPECT_EQ(s.Encoding(), TEncoding::UTF8());
  const TBytes want = {'G', 'r', 0xC3, 0xBC, 0xC3, 0x9F, 'e', ' ', 0xE2, 0x82, 0xAC};
  EXPECT_EQ(s.Bytes(), want);
  EXPECT_EQ(s.DataString(), text);
  EXPECT_EQ(s.ReadString(s.GetSize()), text);
}

TEST(KvStringStream, GivenEncodingAndPosition) {
  TKvStringStream one(u"\u00E9t\u00E9");
  EXPECT_EQ(one.GetPosition(), 0);
  EXPECT_EQ(one.GetSize(), 5);
  // The count is in bytes: the first letter takes two of the 2 + 1 + 2 = 5.
  EXPECT_EQ(one.ReadString(2), u"\u00E9");

  TKvStringStream wide(u"ab", TEncoding::BigEndianUnicode(), true);
  EXPECT_EQ(wide.Bytes(), (TBytes{0, 'a', 0, 'b'}));
  EXPECT_EQ(wide.GetPosition(), 0);

  bool freed = false;
  struct TTracked : TUnicodeEncoding {
    bool* Freed;
    explicit TTracked(bool* f) : Freed(f) {}
    // The flag lives outside the encoding, so it can be read after the stream has deleted the
    // object.
    ~TTracked() override { *Freed = true; }
  };
  { TKvStringStream owned(u"x", new TTracked(&freed), true); }
  EXPECT_TRUE(freed);
}

TEST(KvMessages, InvalidatePropertyOverlaysSixWords) {
  // The record is read straight from a message's words.
  const uint32_t words[6] = {KM_INVALIDATEPROPERTY, 7, 0, 0xDEAD, 0, 0};
  TKvInvalidateProperty m;
  static_assert(sizeof m == sizeof words);
  // Different values in words 1 and 3 show that Index and UnusedLParam lie exactly there.
  std::memcpy(&m, words, sizeof m);
  EXPECT_EQ(m.Msg, KM_INVALIDATEPROPERTY);
  EXPECT_EQ(m.Index, 7);
  EXPECT_EQ(m.UnusedLParam, 0xDEADu);
}
