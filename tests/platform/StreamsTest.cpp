/*
 * Exercises the memory, bytes, string and file streams through a shared base interface, checking
 * positions, sizes, contents and the exceptions raised. Two stub streams misbehave on purpose, one
 * accepting too little and one promising too much, so the base class's handling of short transfers
 * can be seen. Plain Read and Write report a short count, while ReadBuffer and WriteBuffer turn
 * one into an exception. Most content checks go through a helper that rewinds the stream, so it
 * also moves the position. File tests run in a temporary directory that is made and removed around
 * each test.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"

using namespace kv;

namespace {

// Rewinds first, so the result is the whole content wherever the position stood, and the position
// ends up at the end. ReadBuffer raises if fewer bytes arrive than GetSize announced.
String ReadAll(TStream& s) {
  s.SetPosition(0);
  std::string bytes(static_cast<size_t>(s.GetSize()), '\0');
  s.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  return Utf8ToString(bytes);
}

void WriteText(TStream& s, std::string_view text) { s.WriteBuffer(text.data(), static_cast<int64_t>(text.size())); }

// A stream over a fixed four-byte block: writes beyond it fall short.
class TFixedStream : public TCustomMemoryStream {
  KV_CLASS(TFixedStream, TCustomMemoryStream)
 public:
  TFixedStream() { SetPointer(FBlock, sizeof FBlock); }
  int64_t Write(const void* Buffer, int64_t Count) override {
    // The lower bound of 0 covers a position past the end. At position 2 with 3 bytes asked,
    // clamp(4 - 2, 0, 3) gives 2, and that short count is what makes WriteBuffer raise.
    const int64_t n = std::clamp<int64_t>(GetSize() - Position(), 0, Count);
    std::memcpy(FBlock + Position(), Buffer, static_cast<size_t>(n));
    SetPositionField(Position() + n);
    return n;
  }

 private:
  uint8_t FBlock[4] = {};
};

// Claims a terabyte but delivers ten bytes.
class TLyingStream : public TStream {
  KV_CLASS(TLyingStream, TStream)
 public:
  int64_t Read(void* Buffer, int64_t Count) override {
    const int64_t n = std::min<int64_t>(Count, 10 - FPos);
    // Covers both the end of the ten bytes and a negative Count, which would otherwise become a
    // huge size_t in memset.
    if (n <= 0) return 0;
    std::memset(Buffer, 'x', static_cast<size_t>(n));
    FPos += n;
    return n;
  }
  int64_t Write(const void*, int64_t) override { return 0; }
  // The origin is ignored, so each offset counts from the start.
  int64_t Seek(int64_t Offset, TSeekOrigin) override { return FPos = Offset; }
  int64_t GetSize() override { return int64_t{1} << 40; }

 private:
  int64_t FPos = 0;
};

class TTrackedEncoding : public TUTF8Encoding {
 public:
  // The flag is written by the destructor, so it must outlive the encoding.
  explicit TTrackedEncoding(bool* freed) : FFreed(freed) {}
  ~TTrackedEncoding() override { *FFreed = true; }

 private:
  bool* FFreed;
};

class StreamFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kvstreams-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so it needs a writable buffer, and tmpl holds
    // the real name only afterwards.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    FDir = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(FDir); }
  String Path(std::string_view name) const { return Utf8ToString((FDir / name).string()); }

  std::filesystem::path FDir;
};

}  // namespace

TEST(MemoryStream, ReadWriteSeekAndGrow) {
  TMemoryStream s;
  WriteText(s, "hello");
  EXPECT_EQ(s.GetPosition(), 5);
  EXPECT_EQ(s.GetSize(), 5);
  char buf[8] = {};
  EXPECT_EQ(s.Seek(1, TSeekOrigin::soBeginning), 1);
  EXPECT_EQ(s.Read(buf, 3), 3);
  EXPECT_EQ(std::string(buf, 3), "ell");
  // Two back from the end of 5 is 3, and one further is 4, so a single byte is left for the 8-byte
  // read below.
  EXPECT_EQ(s.Seek(-2, TSeekOrigin::soEnd), 3);
  EXPECT_EQ(s.Seek(1, TSeekOrigin::soCurrent), 4);
  EXPECT_EQ(s.Read(buf, 8), 1);
  EXPECT_EQ(s.Read(buf, 8), 0);
  EXPECT_EQ(s.Read(buf, -1), 0);

  s.SetPosition(7);  // past the end: the gap reads as zeros
  WriteText(s, "!");
  EXPECT_EQ(s.GetSize(), 8);
  EXPECT_EQ(std::memcmp(s.Memory(), "hello\0\0!", 8), 0);

  // Appending the stream's own bytes to itself survives the memory moving as it grows.
  s.Seek(0, TSeekOrigin::soEnd);
  s.WriteBuffer(s.Memory(), s.GetSize());
  EXPECT_EQ(std::memcmp(s.Memory(), "hello\0\0!hello\0\0!", 16), 0);

  // Shrinking below the position, which stood at 16, pulls it back to the new end.
  s.SetSize(2);
  EXPECT_EQ(s.GetPosition(), 2);
  EXPECT_EQ(ReadAll(s), u"he");
  // With a negative position both Read and Write transfer nothing instead of touching memory
  // before the block.
  s.SetPosition(-3);
  EXPECT_EQ(s.Read(buf, 1), 0);
  EXPECT_EQ(s.Write("a", 1), 0);
  s.Clear();
  EXPECT_EQ(s.GetSize(), 0);
  EXPECT_EQ(s.GetPosition(), 0);
}

TEST(MemoryStream, ShortTransfersRaise) {
  TMemoryStream s;
  WriteText(s, "abc");
  s.SetPosition(1);
  char buf[4];
  try {
    // From position 1 only "bc" remains, one byte short of the 3 asked.
    s.ReadBuffer(buf, 3);
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), u"Stream read error");
  }
  s.ReadBuffer(buf, 0);  // nothing asked, nothing missing

  TFixedStream fixed;
  fixed.WriteBuffer("abcd", 4);
  fixed.SetPosition(2);
  try {
    fixed.WriteBuffer("xyz", 3);
    FAIL();
  } catch (const EWriteError& e) {
    EXPECT_EQ(e.Message(), u"Stream write error");
  }
}

TEST(MemoryStream, CopyFrom) {
  TMemoryStream source;
  std::string big(200000, '\0');
  // The pattern repeats only every 256 bytes, so a block copied to a wrong offset shows up unless
  // it is off by a multiple of 256.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  WriteText(source, big);

  TMemoryStream whole;  // Count 0: everything, from position 0, whatever the source position
  // The source stands at its end after WriteText, so copying from the current position would yield
  // nothing.
  EXPECT_EQ(whole.CopyFrom(&source, 0), 200000);
  ASSERT_EQ(whole.GetSize(), 200000);
  EXPECT_EQ(std::memcmp(whole.Memory(), big.data(), big.size()), 0);

  TMemoryStream part;
  source.SetPosition(10);
  EXPECT_EQ(part.CopyFrom(&source, 5), 5);
  EXPECT_EQ(std::memcmp(part.Memory(), big.data() + 10, 5), 0);
  EXPECT_EQ(source.GetPosition(), 15);

  // Ten bytes remain and twenty are asked: an explicit count must be met in full.
  source.SetPosition(199990);
  EXPECT_THROW(part.CopyFrom(&source, 20), EReadError);
}

TEST(MemoryStream, LoadFromStreamTrustsOnlyDeliveredBytes) {
  TMemoryStream source;
  WriteText(source, "payload");
  TMemoryStream target;
  WriteText(target, "old contents");
  // The source stands at its end here too, yet all of it is loaded. The old text is longer than
  // the new, so a leftover tail would show.
  target.LoadFromStream(&source);
  EXPECT_EQ(target.GetPosition(), 0);
  EXPECT_EQ(ReadAll(target), u"payload");

  TLyingStream liar;
  EXPECT_THROW(target.LoadFromStream(&liar), EReadError);
  EXPECT_EQ(ReadAll(target), u"payload");  // a failed load keeps the old contents
}

TEST(BytesStream, BytesHaveTheStreamLength) {
  TBytesStream s(TBytes{1, 2, 3});
  EXPECT_EQ(s.GetPosition(), 0);
  // The stream starts at position 0, so without this seek the write would replace 1 and 2 instead
  // of appending.
  s.Seek(0, TSeekOrigin::soEnd);
  const uint8_t more[] = {4, 5};
  s.WriteBuffer(more, 2);
  EXPECT_EQ(s.Bytes(), (TBytes{1, 2, 3, 4, 5}));
  s.SetSize(1);
  EXPECT_EQ(s.Bytes(), TBytes{1});
}

TEST(StringStream, TextInItsEncoding) {
  TStringStream utf8(u"h\u00E9");
  EXPECT_EQ(utf8.Encoding(), TEncoding::Default());
  EXPECT_EQ(utf8.Bytes(), (TBytes{'h', 0xC3, 0xA9}));
  EXPECT_EQ(utf8.GetPosition(), 0);
  utf8.Seek(0, TSeekOrigin::soEnd);
  utf8.WriteString(u"!");
  EXPECT_EQ(utf8.DataString(), u"h\u00E9!");
  utf8.SetPosition(1);
  // The count is in bytes, not characters: the two bytes C3 A9 give one character, and "!" is left
  // for the next read.
  EXPECT_EQ(utf8.ReadString(2), u"\u00E9");
  EXPECT_EQ(utf8.ReadString(int64_t{1} << 60), u"!");  // clamped to what the stream holds
  EXPECT_EQ(utf8.ReadString(5), u"");

  TStringStream wide(u"ab", TEncoding::Unicode());
  EXPECT_EQ(wide.Bytes(), (TBytes{'a', 0, 'b', 0}));
  EXPECT_EQ(wide.DataString(), u"ab");

  TStringStream empty;
  EXPECT_EQ(empty.GetSize(), 0);
  EXPECT_EQ(empty.DataString(), u"");
}

TEST(StringStream, FreesOnlyOwnedNonStandardEncodings) {
  bool freed = false;
  {
    // Deriving from TUTF8Encoding does not make an encoding standard, so this owned instance is
    // freed with the stream.
    TStringStream owned(u"x", new TTrackedEncoding(&freed), true);
    EXPECT_EQ(owned.DataString(), u"x");
  }
  EXPECT_TRUE(freed);

  freed = false;
  // Declared after the flag, so it is destroyed first and its destructor still has a valid target.
  TTrackedEncoding mine(&freed);
  { TStringStream borrowed(u"x", &mine, false); }
  EXPECT_FALSE(freed);

  // The standard encodings survive streams that were told they own them.
  { TStringStream s(u"x", TEncoding::UTF8(), true); }
  { TStringStream s(u"x", TEncoding::Unicode(), true); }
  EXPECT_EQ(TEncoding::UTF8()->GetBytes(u"y"), TBytes{'y'});
  EXPECT_EQ(TEncoding::Unicode()->GetBytes(u"y"), (TBytes{'y', 0}));
}

TEST_F(StreamFiles, CreateWriteReopenRead) {
  // The literal is split because a hex escape takes every hex digit that follows, and the "e" of
  // "es" would join \xA9.
  const String name = Path("donn\xC3\xA9" "es.bin");
  {
    TFileStream f(name, fmCreate);
    WriteText(f, "0123456789");
    EXPECT_EQ(f.GetSize(), 10);
    EXPECT_EQ(f.Seek(-3, TSeekOrigin::soEnd), 7);
    EXPECT_EQ(f.Seek(-1, TSeekOrigin::soBeginning), -1);
    f.SetSize(6);
    EXPECT_EQ(f.FileName(), name);
  }
  EXPECT_TRUE(std::filesystem::exists(FDir / "donn\xC3\xA9" "es.bin"));
  {
    TFileStream f(name, fmOpenRead | fmShareDenyWrite);
    EXPECT_EQ(ReadAll(f), u"012345");
    EXPECT_EQ(f.Write("x", 1), 0);
    // The same refused write returns 0 from Write but raises through WriteBuffer.
    EXPECT_THROW(WriteText(f, "x"), EWriteError);
  }
  {
    TFileStream f(name, fmOpenReadWrite | fmShareExclusive);
    // Opening for read and write keeps the six bytes and starts before them, so the seek is what
    // makes this an append.
    f.Seek(0, TSeekOrigin::soEnd);
    WriteText(f, "ab");
  }
  TMemoryStream m;
  m.LoadFromFile(name);
  EXPECT_EQ(ReadAll(m), u"012345ab");
  m.SaveToFile(Path("copy.bin"));
  std::ifstream copy(FDir / "copy.bin", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), "012345ab");
}

TEST_F(StreamFiles, OpenErrorsNameTheFileAndTheSystemReason) {
  // A system call taking a C string would stop at the NUL and create "bad", so the name has to be
  // refused as a whole.
  const String withNul = Path("bad") + String(1, u'\0') + u"name";
  // Create tells which exception type, and so which message prefix, each case expects. The
  // directory case matters because POSIX lets a directory be opened read-only.
  struct Case { String Name; uint16_t Mode; bool Create; String Reason; } cases[] = {
      {Path("missing.bin"), fmOpenRead, false, u"No such file or directory"},
      {Path("no/such/dir/new.bin"), fmCreate, true, u"No such file or directory"},
      {Utf8ToString(FDir.string()), fmOpenRead, false, u"Is a directory"},
      {withNul, fmCreate, true, u"Invalid argument"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Name));
    try {
      TFileStream f(c.Name, c.Mode);
      FAIL() << "opened";
    } catch (const EFCreateError& e) {
      EXPECT_TRUE(c.Create);
      EXPECT_EQ(e.Message(), u"Cannot create file \"" + c.Name + u"\". " + c.Reason);
    } catch (const EFOpenError& e) {
      EXPECT_FALSE(c.Create);
      EXPECT_EQ(e.Message(), u"Cannot open file \"" + c.Name + u"\". " + c.Reason);
    }
  }
  TMemoryStream m;
  EXPECT_THROW(m.LoadFromFile(Path("missing.bin")), EFOpenError);
}
