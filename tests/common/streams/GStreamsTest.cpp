#include "common/streams/GStreams.h"

#include <gtest/gtest.h>

#include <numeric>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/StringList.h"
#include "tests/RoundTripKit.h"
#include "tests/Utf8CasesKit.h"

namespace kv {
namespace {

TBytes Bytes(std::string_view s) { return TBytes(s.begin(), s.end()); }

String Text(const TBytesStream& s) {
  return Utf8ToString(std::string_view(reinterpret_cast<const char*>(s.Bytes().data()), s.Bytes().size()));
}

// A stream that accepts at most Limit bytes in all.
class TShortStream : public TMemoryStream {
 public:
  explicit TShortStream(int64_t Limit) : FLimit(Limit) {}
  int64_t Write(const void* Buffer, int64_t Count) override {
    const int64_t n = std::min(Count, FLimit);
    FLimit -= n;
    return TMemoryStream::Write(Buffer, n);
  }

 private:
  int64_t FLimit;
};

// ---- buffered stream -------------------------------------------------------------------------

TEST(TGBufferStreamTest, EmptyInnerStreamReadsNothing) {
  TMemoryStream inner;
  TGBufferStream s(&inner);
  uint8_t b[4];
  EXPECT_EQ(s.Read(b, 4), 0);
  EXPECT_EQ(s.GetState(), TBufferState::bsUnknown);
}

TEST(TGBufferStreamTest, ReadsInBlocksAndFiresFill) {
  TBytes data(10000);
  std::iota(data.begin(), data.end(), 0);
  TBytesStream inner(data);
  TGBufferStream s(&inner);
  int fills = 0;
  s.SetOnFillBuffer([&](TObject* Sender) {
    EXPECT_EQ(Sender, &s);
    ++fills;
  });
  TBytes out(10000);
  EXPECT_EQ(s.Read(out.data(), 10000), 10000);
  EXPECT_EQ(out, data);
  EXPECT_EQ(fills, 2);
  EXPECT_EQ(s.GetState(), TBufferState::bsRead);
  EXPECT_EQ(s.GetPosition(), 10000);
  EXPECT_EQ(inner.GetPosition(), 10000);
}

TEST(TGBufferStreamTest, SeekRules) {
  TBytesStream inner(TBytes(100, 7));
  TGBufferStream s(&inner);
  uint8_t b[5];
  s.Read(b, 5);
  int fills = 0;
  s.SetOnFillBuffer([&](TObject*) { ++fills; });
  EXPECT_EQ(s.Seek(0, Word{1}), 5);          // reports without refilling
  EXPECT_EQ(s.GetState(), TBufferState::bsRead);
  EXPECT_EQ(s.Seek(10, Word{2}), 90);        // counts back from the end
  EXPECT_EQ(s.Seek(-5, Word{1}), 85);
  EXPECT_EQ(s.Seek(3, Word{0}), 3);
  EXPECT_EQ(s.Seek(-3, TSeekOrigin::soEnd), 97);  // the platform's origin adds to the size
  EXPECT_EQ(fills, 0);
  try {
    s.Seek(0, Word{3});
    FAIL();
  } catch (const EStreamError& e) {
    EXPECT_EQ(e.Message(), u"Invalid Origin Point specified: 3");
  }
}

TEST(TGBufferStreamTest, WriteThenReadFlushesFirst) {
  TBytesStream inner(Bytes("abcdefgh"));
  {
    TGBufferStream s(&inner);
    s.WriteBuffer("XYZ", 3);
    EXPECT_EQ(s.GetState(), TBufferState::bsWrite);
    EXPECT_EQ(Text(inner), u"abcdefgh");  // still in the block
    char out[3];
    EXPECT_EQ(s.Read(out, 3), 3);
    EXPECT_EQ(std::string(out, 3), "def");
    EXPECT_EQ(Text(inner), u"XYZdefgh");
    // Writing after reading goes to the logical position, not after the block.
    s.WriteBuffer("12", 2);
    EXPECT_EQ(s.GetPosition(), 8);
  }  // destruction flushes
  EXPECT_EQ(Text(inner), u"XYZdef12");
}

TEST(TGBufferStreamTest, DestructionFlushesPendingWrites) {
  TMemoryStream inner;
  int flushes = 0;
  {
    TGBufferStream s(&inner);
    s.SetOnFlushBuffer([&](TObject*) { ++flushes; });
    s.WriteBuffer("hello", 5);
    EXPECT_EQ(inner.GetSize(), 0);
  }
  EXPECT_EQ(inner.GetSize(), 5);
  EXPECT_EQ(flushes, 1);
}

TEST(TGBufferStreamTest, SeekFromEndCountsPendingBytes) {
  TMemoryStream inner;
  TGBufferStream s(&inner);
  s.WriteBuffer("0123456789", 10);
  EXPECT_EQ(s.GetSize(), 10);
  EXPECT_EQ(s.Seek(0, Word{2}), 10);
  EXPECT_EQ(s.Seek(4, Word{2}), 6);
  EXPECT_EQ(inner.GetSize(), 10);
  char c;
  s.ReadBuffer(&c, 1);
  EXPECT_EQ(c, '6');
}

TEST(TGBufferStreamTest, ShortFlushRaisesAndKeepsTheRest) {
  TShortStream inner(4);
  TGBufferStream s(&inner);
  s.SetBufferSize(8);
  EXPECT_THROW(s.WriteBuffer("0123456789", 10), EWriteError);
  EXPECT_EQ(inner.GetSize(), 4);
  EXPECT_EQ(s.GetState(), TBufferState::bsWrite);
  EXPECT_THROW(s.Close(), EWriteError);
  TShortStream inner2(2);
  TGBufferStream s2(&inner2);
  s2.WriteBuffer("abc", 3);
  try {
    s2.Seek(0, Word{0});
    FAIL();
  } catch (const EStreamError& e) {
    EXPECT_EQ(e.Message(), u"Error seeking in buffer");
  }
}

TEST(TGBufferStreamTest, PutBackRulesAndErrors) {
  TBytesStream inner(Bytes("abc"));
  TGBufferStream s(&inner);
  EXPECT_THROW(s.PutBack(Byte{'x'}), EStreamError);  // nothing read yet
  char c;
  s.ReadBuffer(&c, 1);
  s.PutBack(Byte{'z'});
  s.ReadBuffer(&c, 1);
  EXPECT_EQ(c, 'z');
  s.PutBack(Byte{'a'});
  try {
    s.PutBack(Byte{'a'});
    FAIL();
  } catch (const EStreamError& e) {
    EXPECT_EQ(e.Message(), u"Overflow on push back");
  }
  s.ReadBuffer(&c, 1);
  s.ReadBuffer(&c, 1);
  s.PutBack(Char{0x4241});  // low byte first
  char two[2];
  s.ReadBuffer(two, 2);
  EXPECT_EQ(std::string(two, 2), "AB");
  s.PutBack(Byte{'B'});
  EXPECT_THROW(s.PutBack(Char{1}), EStreamError);  // one byte of room left
}

TEST(TGBufferStreamTest, BufferSizeChanges) {
  TBytesStream inner(Bytes("abcdef"));
  TGBufferStream s(&inner);
  char c;
  s.ReadBuffer(&c, 1);
  s.SetBufferSize(2);  // the unread bytes are read again
  char rest[5];
  EXPECT_EQ(s.Read(rest, 5), 5);
  EXPECT_EQ(std::string(rest, 5), "bcdef");
  try {
    s.SetBufferSize(0);
    FAIL();
  } catch (const EStreamError& e) {
    EXPECT_EQ(e.Message(), u"Invalid buffer size specified: 0");
  }
}

// ---- text stream -------------------------------------------------------------------------

TEST(TGTextStreamTest, ByteOrderMarks) {
  struct Case {
    TBytes data;
    TEncoding* expected;
  };
  const Case cases[] = {
      {{0xEF, 0xBB, 0xBF, 'A', 'B'}, TEncoding::UTF8()},
      {{0xFF, 0xFE, 'A', 0, 'B', 0}, TEncoding::Unicode()},
      {{0xFE, 0xFF, 0, 'A', 0, 'B'}, TEncoding::BigEndianUnicode()},
      {{'A', 'B'}, TEncoding::Default()},
  };
  for (const Case& c : cases) {
    TBytesStream inner(c.data);
    TGTextStream s(&inner);
    EXPECT_EQ(s.GetChar(), u'A');
    EXPECT_EQ(s.GetChar(), u'B');
    EXPECT_EQ(s.GetChar(), 0);
    EXPECT_EQ(s.GetEncoding(), c.expected);
  }
}

TEST(TGTextStreamTest, ExplicitEncodingKeepsMarkUnlessRearmed) {
  const TBytes data{0xEF, 0xBB, 0xBF, 'A'};
  TBytesStream inner(data);
  {
    TGTextStream s(&inner, TEncoding::UTF8());
    EXPECT_EQ(s.GetChar(), Char{0xFEFF});  // the mark is read as text
    EXPECT_EQ(s.GetChar(), u'A');
  }
  inner.SetPosition(0);
  TGTextStream s(&inner, TEncoding::UTF8());
  s.SetPosition(0);  // re-arms detection
  EXPECT_EQ(s.GetChar(), u'A');
}

TEST(TGTextStreamTest, WritingPutsThePreambleFirstAndAgainAtZero) {
  TMemoryStream inner;
  {
    TGTextStream s(&inner, TEncoding::Unicode());
    s.SetPosition(0);
    s.Put(StringView(u"hi"));
    EXPECT_EQ(s.PreambleSize(), 2);
  }
  const TBytes expected{0xFF, 0xFE, 'h', 0, 'i', 0};
  ASSERT_EQ(inner.GetSize(), 6);
  EXPECT_EQ(TBytes(inner.Memory(), inner.Memory() + 6), expected);
  TGTextStream r(&inner);
  r.SetPosition(0);
  EXPECT_EQ(r.SeekExcludePreamble(0, Word{0}), 0);  // nothing dealt with yet
  EXPECT_EQ(r.GetLine(), u"hi");
  EXPECT_EQ(r.SeekExcludePreamble(0, Word{0}), 2);
  EXPECT_EQ(r.GetChar(), u'h');
}

TEST(TGTextStreamTest, TokensAndDelimiters) {
  TStringStream inner(u"ab cd");
  TGTextStream s(&inner);
  EXPECT_EQ(s.GetToken(), u"ab");
  EXPECT_EQ(s.GetToken(), u"");
  EXPECT_EQ(s.GetChar(), u' ');
  EXPECT_EQ(s.GetToken(), u"cd");
  EXPECT_EQ(s.GetToken(), u"");
  s.SetDelimiters(u",");
  EXPECT_EQ(s.GetDelimiters(), u", ");

  TStringStream inner2(u"x,y;z w");
  TGTextStream t(&inner2);
  EXPECT_EQ(t.GetToken(u",", true), u"x");
  EXPECT_EQ(t.GetDelimiters(), WhiteSpaceDelimiters);
  t.GetChar();
  EXPECT_EQ(t.GetToken(u";", false), u"y");
  EXPECT_EQ(t.GetDelimiters(), u"; ");
  t.GetChar();
  EXPECT_EQ(t.GetToken(), u"z");
  EXPECT_EQ(PunctuationDelimiters.size(), 31u);
}

TEST(TGTextStreamTest, Lines) {
  TStringStream inner(u"a\r\nb\nc\n\rd\re");
  TGTextStream s(&inner);
  for (const char16_t* line : {u"a", u"b", u"c", u"", u"d", u"e", u"", u""}) EXPECT_EQ(s.GetLine(), line);
}

TEST(TGTextStreamTest, InLineSpaces) {
  struct Case {
    const char16_t* text;
    bool result;
    Char next;
  };
  const Case cases[] = {
      {u"  \tx", false, u'x'}, {u" \r\nx", true, u'x'}, {u" \rx", true, u'x'},
      {u"\nx", true, u'x'},    {u"   ", false, 0},      {u" \r", true, 0},
  };
  for (const Case& c : cases) {
    TStringStream inner(c.text);
    TGTextStream s(&inner);
    EXPECT_EQ(s.SkipInLineSpaces(), c.result) << StringToUtf8(c.text);
    EXPECT_EQ(s.GetChar(), c.next) << StringToUtf8(c.text);
  }
}

TEST(TGTextStreamTest, NumbersStopAtTheEndOfData) {
  TStringStream inner(u"  12\n\t-7 2.5   ");
  TGTextStream s(&inner);
  EXPECT_EQ(s.GetInteger(), 12);
  EXPECT_EQ(s.GetInteger(), -7);
  EXPECT_DOUBLE_EQ(s.GetFloat(), 2.5);
  s.SkipSpaces();  // ends at the end of the data
  EXPECT_TRUE(s.EndOfData());
  EXPECT_THROW(s.GetInteger(), EConvertError);

  TStringStream cut(u"1 42");  // the data ends inside the number
  TGTextStream t(&cut);
  EXPECT_EQ(t.GetInteger(), 1);
  EXPECT_EQ(t.GetInteger(), 42);
  TStringStream word(u" abc");
  TGTextStream w(&word);
  EXPECT_THROW(w.GetFloat(), EConvertError);
}

TEST(TGTextStreamTest, CharactersAcrossTheBlockBoundary) {
  // A two-, a three- and a four-byte character, each straddling a block boundary.
  for (const std::string tail : {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}) {
    std::string text(8191, 'a');
    text += tail;
    text += "z";
    TBytesStream inner(Bytes(text));
    TGTextStream s(&inner, TEncoding::UTF8());
    for (int i = 0; i < 8191; ++i) ASSERT_EQ(s.GetChar(), u'a');
    const String expected = Utf8ToString(tail);
    for (Char c : expected) EXPECT_EQ(s.GetChar(), c);
    EXPECT_EQ(s.GetChar(), u'z');
    EXPECT_EQ(s.GetChar(), 0);
  }
  // UTF-16 with its mark through a block of seven bytes: every other code unit straddles
  // two blocks.
  TBytes data{0xFF, 0xFE};
  for (Char c : String(u"abcdef\u20ac")) data.insert(data.end(), {uint8_t(c & 0xFF), uint8_t(c >> 8)});
  TBytesStream inner(data);
  TGTextStream s(&inner);
  s.SetBufferSize(7);
  EXPECT_EQ(s.GetLine(), u"abcdef\u20ac");
  EXPECT_EQ(s.GetEncoding(), TEncoding::Unicode());
}

TEST(TGTextStreamTest, MalformedAndCutOffBytesReadAsReplacement) {
  TBytesStream inner(Bytes("a\xFF" "b\xE2\x82"));
  TGTextStream s(&inner, TEncoding::UTF8());
  EXPECT_EQ(s.GetChar(), u'a');
  EXPECT_EQ(s.GetChar(), Char{0xFFFD});
  EXPECT_EQ(s.GetChar(), u'b');
  EXPECT_EQ(s.GetChar(), Char{0xFFFD});
  EXPECT_EQ(s.GetChar(), 0);
  TBytesStream odd(TBytes{'a', 0, 'b'});
  TGTextStream u(&odd, TEncoding::Unicode());
  EXPECT_EQ(u.GetChar(), u'a');
  EXPECT_EQ(u.GetChar(), Char{0xFFFD});
  EXPECT_EQ(u.GetChar(), 0);
}

// A NUL is a character: lines and tokens run on past it to the end of the data, as the string
// lists read the same bytes. Tokens are cut at each delimiter (space, CR, LF, tab).
TEST(TGTextStreamTest, NulIsACharacterForEveryReader) {
  using Strings = std::vector<String>;
  struct TCase {
    TBytes Bytes;
    Strings Lines;
    Strings Tokens;
  };
  const String nul(1, Char{0});
  const TCase cases[] = {
      {Bytes(std::string("ab\0cd\n", 6)), {u"ab" + nul + u"cd"}, {u"ab" + nul + u"cd", u""}},
      {Bytes(std::string("a\r\0b", 4)), {u"a", nul + u"b"}, {u"a", nul + u"b"}},
      {Bytes(std::string(1, '\0')), {nul}, {nul}},
      {Bytes(std::string("\0\0 x\0\n\0", 7)), {nul + nul + u" x" + nul, nul}, {nul + nul, u"x" + nul, nul}},
      {{0xFF, 0xFE, 'a', 0, 0, 0, 'b', 0, '\r', 0, '\n', 0}, {u"a" + nul + u"b"}, {u"a" + nul + u"b", u"", u""}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    TBytesStream linesInner(c.Bytes);
    TGTextStream lines(&linesInner);
    Strings read;
    for (String line = lines.GetLine(); !line.empty() || !lines.EndOfData(); line = lines.GetLine())
      read.push_back(line);
    EXPECT_EQ(read, c.Lines);

    TBytesStream tokensInner(c.Bytes);
    TGTextStream tokens(&tokensInner);
    Strings cut;
    do cut.push_back(tokens.GetToken());
    while (tokens.GetChar(), !tokens.EndOfData());
    EXPECT_EQ(cut, c.Tokens);

    TBytesStream listInner(c.Bytes);
    TStringList list;
    list.LoadFromStream(&listInner);
    Strings listed;
    for (int32_t i = 0; i < list.GetCount(); ++i) listed.push_back(list.Get(i));
    EXPECT_EQ(listed, c.Lines);
  }
}

// Ill-formed UTF-8 reads as the decoder every reader shares makes it, also when the bytes come
// a block of one to five bytes at a time; every character put back and read again ends at the
// same place (the bytes of a character a block cannot hold are sought back).
TEST(TGTextStreamTest, Utf8ReadsAlikeInEveryBlockSize) {
  for (const utf8cases::TCase& c : utf8cases::Cases())
    for (uint32_t block : {8192u, 1u, 2u, 3u, 4u, 5u}) {
      SCOPED_TRACE(testing::Message() << "case " << (&c - utf8cases::Cases().data()) << ", block " << block);
      TBytesStream inner(Bytes(c.Bytes));
      TGTextStream s(&inner, TEncoding::UTF8());
      s.SetBufferSize(block);
      String read;
      for (Char ch = s.GetChar(); !s.EndOfData(); ch = s.GetChar()) {
        const int64_t after = s.GetPosition();
        s.PutBack(ch);
        ASSERT_EQ(s.GetChar(), ch);
        ASSERT_EQ(s.GetPosition(), after);
        read += ch;
      }
      EXPECT_EQ(read, c.Text);
    }
}

TEST(TGTextStreamTest, PutBackOfMultiByteCharacters) {
  TStringStream inner(u"\u00e9\u20ac!");
  TGTextStream s(&inner);
  const Char e = s.GetChar();
  s.PutBack(e);
  EXPECT_EQ(s.GetChar(), e);
  EXPECT_EQ(s.GetChar(), Char{0x20AC});
  s.PutBack(Char{0x20AC});
  EXPECT_EQ(s.GetToken(u"!", true), u"\u20ac");
  EXPECT_EQ(s.GetChar(), u'!');
}

TEST(TGTextStreamTest, WritingTextAndArguments) {
  TMemoryStream inner;
  {
    TGTextStream s(&inner);
    s.WriteArgs({1, u'a', u"b"});
    s.PutEOL();
    s.WriteLn({true, 2.5, String(u"x"), -3LL});
    s.Put('q').Put(u'r').Put(7).Put(0.25).PutSpace().PutTab().PutLine(u"end");
    s.FormatLn(u"%d-%s", {4, u"z"});
  }
  TBytesStream copy;
  copy.CopyFrom(&inner, 0);
  EXPECT_EQ(Text(copy), u"1 ab\r\nTrue 2.5 x -3\r\nqr70.25 \tend\r\n4-z\r\n");
}

TEST(TGTextStreamTest, OwnsItsFile) {
  const String name = Utf8ToString(::testing::TempDir()) + u"kv_text_stream.txt";
  {
    TGTextStream s(name, fmCreate, TEncoding::UTF8());
    s.SetPosition(0);
    s.PutLine(u"h\u00e9");
  }
  TGTextStream r(name, fmOpenRead);
  EXPECT_EQ(r.GetLine(), u"h\u00e9");
  EXPECT_EQ(r.GetEncoding(), TEncoding::UTF8());
  EXPECT_THROW(TGTextStream(name + u".missing", fmOpenRead), EFOpenError);
}


// ---- hostile input -------------------------------------------------------------------------

// Four bytes a character, little endian; a cut-off group decodes to nothing. The stream knows
// no such encoding and grows each character's bytes until they decode.
class TQuadEncoding : public TEncoding {
 public:
  using TEncoding::GetString;
  TBytes GetBytes(StringView S) const override {
    TBytes out;
    for (Char c : S) out.insert(out.end(), {uint8_t(c & 0xFF), uint8_t(c >> 8), 0, 0});
    return out;
  }
  String GetString(const uint8_t* Bytes, size_t Count) const override {
    String out;
    for (size_t i = 0; i + 4 <= Count; i += 4) {
      const uint32_t code = Bytes[i] | Bytes[i + 1] << 8 | Bytes[i + 2] << 16 | uint32_t(Bytes[i + 3]) << 24;
      out += code > 0xFFFF ? Char{0xFFFD} : static_cast<Char>(code);
    }
    return out;
  }
  TBytes GetPreamble() const override { return {}; }
};

// Lines as GetLine cuts them: at CR, LF or CR LF.
std::vector<String> SplitLines(const String& Text) {
  std::vector<String> lines;
  String line;
  for (size_t i = 0; i < Text.size(); ++i) {
    const Char c = Text[i];
    if (c != u'\r' && c != u'\n') {
      line += c;
      continue;
    }
    if (c == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n') ++i;
    // A CR looks at the next character: a CR at the very end leaves the data at its end, so
    // the empty line it closes reads like the end of the data.
    if (c == u'\r' && i + 1 == Text.size() && line.empty()) break;
    lines.push_back(std::exchange(line, String()));
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Short, malformed inputs (each read in every encoding, through every reading routine, with
// small blocks too) stay inside the block and read as sane text: GetChar returns no more
// characters than there are bytes, and tokens, lines and numbers read the same characters.
TEST(TGTextStreamTest, HostileBytesReadSafelyThroughEveryRoutine) {
  const std::vector<TBytes> inputs = {
      {0x80},                          // a lone continuation byte
      {0xFF, 0xFE, 0x41},              // UTF-16 LE mark, one odd byte
      {0xFE, 0xFF, 0x41},              // UTF-16 BE mark, one odd byte
      {0xEF, 0xBB, 0xBF, 0x80},        // UTF-8 mark, a continuation byte
      {0x80, 0xBF, 0x80, 0x20, 0x31},  // continuation bytes before a number
      {0xED, 0xA0, 0x80},              // an encoded surrogate
      {0xED, 0xB0, 0x80, 0x0A, 0xC0, 0x80},  // a low surrogate, an overlong NUL
      {0xF4, 0x90, 0x80, 0x80},        // past U+10FFFF
      {0xF0, 0x9F, 0x98},              // a four-byte character cut off
      {0xF0, 0x9F, 0x98, 0x80, 0x20},  // a four-byte character and a space
      {0xFF, 0xFE, 0x00, 0xD8, 0x0D},  // a lone high surrogate, a cut-off code unit
      {0xFF, 0xFE},                    // a mark alone
      {0xEF, 0xBB},                    // a cut-off mark
      {0x0D, 0x80, 0x0D, 0x0A, 0x0D},  // line ends around a bad byte
      {0x31, 0x32, 0xE2, 0x82},        // digits, then a cut-off character
      {0x00, 0x80, 0x00, 0x20, 0x09},  // NULs, blanks and a bad byte
  };
  TQuadEncoding quad;
  TEncoding* const encodings[] = {nullptr, TEncoding::UTF8(), TEncoding::Unicode(), TEncoding::BigEndianUnicode(),
                                  TEncoding::Default(), &quad};
  for (const TBytes& input : inputs)
    for (TEncoding* const& encoding : encodings)
      for (uint32_t block : {8192u, 1u, 2u, 3u}) {
        SCOPED_TRACE(testing::Message() << "input " << (&input - inputs.data()) << ", encoding "
                                        << (&encoding - encodings) << ", block " << block);
        auto open = [&](TBytesStream& inner) {
          auto s = std::make_unique<TGTextStream>(&inner, encoding);
          s->SetBufferSize(block);
          return s;
        };
        TBytesStream charsInner(input);
        const auto chars = open(charsInner);
        String all;
        for (Char c = chars->GetChar(); !chars->EndOfData(); c = chars->GetChar()) {
          all += c;
          ASSERT_LE(all.size(), input.size());
        }
        EXPECT_EQ(chars->GetChar(), 0);

        TBytesStream tokensInner(input);
        const auto tokens = open(tokensInner);
        String joined;
        for (size_t step = 0; step <= input.size() * 2 + 2; ++step) {
          const String token = tokens->GetToken();
          if (!token.empty()) {
            joined += token;
            continue;
          }
          const Char c = tokens->GetChar();  // the delimiter that ended it
          if (tokens->EndOfData()) break;
          joined += c;
        }
        EXPECT_TRUE(tokens->EndOfData());
        EXPECT_EQ(joined, all);

        TBytesStream linesInner(input);
        const auto lines = open(linesInner);
        std::vector<String> read;
        for (size_t step = 0; step <= input.size(); ++step) {
          String line = lines->GetLine();
          if (line.empty() && lines->EndOfData()) break;
          read.push_back(line);
        }
        EXPECT_EQ(read, SplitLines(all));

        TBytesStream skipInner(input);
        const auto skip = open(skipInner);
        String visible;
        for (size_t step = 0; step <= input.size() + 1 && !skip->EndOfData(); ++step) {
          skip->SkipInLineSpaces();
          skip->SkipSpaces();
          const Char c = skip->GetChar();
          if (c > 32) visible += c;
        }
        EXPECT_TRUE(skip->EndOfData());
        String above;
        for (Char c : all)
          if (c > 32) above += c;
        EXPECT_EQ(visible, above);

        for (bool floats : {false, true}) {
          TBytesStream numbersInner(input);
          const auto numbers = open(numbersInner);
          for (size_t step = 0; step <= input.size() + 1 && !numbers->EndOfData(); ++step) {
            try {
              floats ? numbers->GetFloat() : numbers->GetInteger();
            } catch (const EConvertError&) {
            }
          }
          EXPECT_TRUE(numbers->EndOfData());
        }
      }
}

// A character read and put back returns as the bytes it was read from, also when they do not
// encode it (a replacement character): reading it again ends at the same position. Asking for
// the position between the halves of a surrogate pair keeps the second half.
TEST(TGTextStreamTest, PutBackReturnsTheBytesRead) {
  struct TCase {
    TBytes Bytes;
    TEncoding* Encoding;
    String Chars;  // what GetChar returns, character by character
  };
  const TCase cases[] = {
      {{0x80, 0x41}, TEncoding::UTF8(), u"\uFFFDA"},
      {{0xFF, 0xFE, 0x41}, nullptr, u"\uFFFD"},
      {{0xFE, 0xFF, 0x41}, nullptr, u"\uFFFD"},
      {{0xED, 0xA0, 0x80}, TEncoding::UTF8(), u"\uFFFD\uFFFD\uFFFD"},
      {{0xE2, 0x82, 0x41}, TEncoding::UTF8(), u"\uFFFDA"},
      {{0xF0, 0x9F, 0x98, 0x80, 0x41}, TEncoding::UTF8(), u"\U0001F600A"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    TBytesStream inner(c.Bytes);
    TGTextStream s(&inner, c.Encoding);
    for (Char expected : c.Chars) {
      ASSERT_EQ(s.GetChar(), expected);
      const int64_t after = s.GetPosition();
      s.PutBack(expected);
      ASSERT_EQ(s.GetChar(), expected);
      EXPECT_EQ(s.GetPosition(), after);  // the same bytes were read again
    }
    EXPECT_EQ(s.GetChar(), 0);
    EXPECT_TRUE(s.EndOfData());
  }

  // SkipSpaces and GetInteger meet the bad byte, put it back and read it again.
  TBytesStream bad(TBytes{0x80});
  TGTextStream t(&bad, TEncoding::UTF8());
  t.SkipSpaces();
  EXPECT_EQ(t.GetPosition(), 0);
  EXPECT_THROW(t.GetInteger(), EConvertError);
  EXPECT_TRUE(t.GetChar() == 0 && t.EndOfData());

  // Another character than the one read needs room for its own bytes: none before the block.
  TBytesStream one(TBytes{0x80});
  TGTextStream u(&one, TEncoding::UTF8());
  EXPECT_EQ(u.GetChar(), Char{0xFFFD});
  try {
    u.PutBack(Char{0x20AC});  // three bytes, one byte of room
    FAIL();
  } catch (const EStreamError& e) {
    EXPECT_EQ(e.Message(), u"Overflow on push back");
  }
  EXPECT_EQ(u.GetChar(), 0);  // nothing was stored
}

// An encoding the stream does not know, with a block too small for one character: the
// decoder never looks past the bytes the block holds.
TEST(TGTextStreamTest, UnknownEncodingInSmallBlocks) {
  TQuadEncoding quad;
  TBytesStream inner(quad.GetBytes(u"ab"));
  TGTextStream s(&inner, &quad);
  EXPECT_EQ(s.GetToken(), u"ab");
  TBytesStream small(quad.GetBytes(u"ab"));
  TGTextStream t(&small, &quad);
  t.SetBufferSize(3);
  String read;
  for (Char c = t.GetChar(); !t.EndOfData(); c = t.GetChar()) read += c;
  EXPECT_EQ(read.size(), 8u);  // no character fits: every byte reads as a replacement
  EXPECT_EQ(read.find_first_not_of(Char{0xFFFD}), String::npos);
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// Every character a text stream reads, until the end of the data (a #0 that is not the end is
// a character of the text).
String ReadAll(TGTextStream& S) {
  String out;
  for (;;) {
    const Char c = S.GetChar();
    if (c == 0 && S.EndOfData()) return out;
    out.push_back(c);
  }
}

}  // namespace

// Text written to a new stream in each encoding reads back as itself with the encoding
// detected from the data, a first character U+FEFF included; a second write gives the same
// bytes. UTF-8 cannot hold a lone surrogate: writing one raises.
TEST(TGTextStreamTest, EveryTextRoundTripsInEveryEncoding) {
  for (TEncoding* encoding : {TEncoding::UTF8(), TEncoding::Unicode(), TEncoding::BigEndianUnicode(),
                              TEncoding::Default()}) {
    const bool utf16 = encoding == TEncoding::Unicode() || encoding == TEncoding::BigEndianUnicode();
    for (const String& text : roundtrip::EdgeTexts(11, {}, 30)) {
      SCOPED_TRACE(StringToUtf8(text));
      const auto write = [&](StringView Text) {
        TMemoryStream inner;
        {
          TGTextStream s(&inner, encoding);
          s.SetPosition(0);
          s.Put(Text);
        }
        return TBytes(inner.Memory(), inner.Memory() + inner.GetSize());
      };
      if (!utf16 && roundtrip::HasLoneSurrogate(text)) {
        EXPECT_THROW(write(text), EEncodingError);
        continue;
      }
      const TBytes bytes = write(text);
      TBytesStream inner(bytes);
      TGTextStream r(&inner);
      const String back = ReadAll(r);
      EXPECT_EQ(back, text);
      EXPECT_EQ(write(back), bytes);
    }
  }
}

}  // namespace kv
