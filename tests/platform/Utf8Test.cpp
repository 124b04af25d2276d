#include "platform/rtl/Utf8.h"

#include <gtest/gtest.h>

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Streams.h"
#include "tests/Utf8CasesKit.h"

using namespace kv;

// The run-time library's readers of UTF-8 bytes make the same text of them: the boundary
// conversion, the encodings, the string lists and the filer's strings.
TEST(Utf8, EveryReaderMakesTheSameTextOfTheBytes) {
  for (const utf8cases::TCase& c : utf8cases::Cases()) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - utf8cases::Cases().data()));
    const TBytes bytes(c.Bytes.begin(), c.Bytes.end());
    EXPECT_EQ(Utf8ToString(c.Bytes), c.Text);
    EXPECT_EQ(TEncoding::UTF8()->GetString(bytes), c.Text);
    EXPECT_EQ(IsWellFormedUtf8(c.Bytes), utf8cases::WellFormed(c));

    TBytesStream lines(bytes);
    TStringList list;
    list.LoadFromStream(&lines);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.Get(0), c.Text);

    TBytes stored{static_cast<uint8_t>(bytes.size())};  // the length, one byte below 128
    stored.insert(stored.end(), bytes.begin(), bytes.end());
    TBytesStream filed(stored);
    TReader reader(&filed);
    EXPECT_EQ(reader.ReadStr(), c.Text);
  }
}
