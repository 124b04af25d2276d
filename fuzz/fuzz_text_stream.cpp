// Fuzz target: untrusted bytes read through the text stream. The first byte picks the encoding
// (detected from the byte-order mark, UTF-8, UTF-16 LE or BE, the default) and the block size;
// the rest is read to its end through characters, tokens, lines, blanks and numbers, with
// characters put back as the readers do. Every reader must stay inside the block (the
// sanitizers watch) and read no more characters than there are bytes.
#include <cstddef>
#include <cstdint>

#include "common/streams/GStreams.h"
#include "fuzz/StreamForms.h"
#include "platform/rtl/Exceptions.h"

using namespace kv;
using kvfuzz::Check;

namespace {

TEncoding* EncodingOf(uint8_t Mode) {
  switch (Mode % 5) {
    case 1: return TEncoding::UTF8();
    case 2: return TEncoding::Unicode();
    case 3: return TEncoding::BigEndianUnicode();
    case 4: return TEncoding::Default();
    default: return nullptr;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size == 0) return 0;
  const uint8_t mode = Data[0];
  const TBytes text(Data + 1, Data + Size);
  const uint32_t blocks[] = {TGBufferStream::DefaultBufferSize, 1, 2, 3, 5, 7, 64, 4096};
  const uint32_t block = blocks[(mode / 5) % 8];
  // Each reader gets a stream of its own; none may take more steps than there are bytes.
  const size_t steps = text.size() * 2 + 4;
  auto run = [&](auto&& Reader) {
    TBytesStream inner(text);
    TGTextStream s(&inner, EncodingOf(mode));
    s.SetBufferSize(block);
    size_t n = 0;
    for (; n < steps && !s.EndOfData(); ++n) {
      try {
        Reader(s);
      } catch (const EConvertError&) {
        // not a number: the reader goes on
      }
      Check(s.GetPosition() <= static_cast<int64_t>(text.size()));
    }
    Check(s.EndOfData());
  };
  size_t chars = 0;
  run([&](TGTextStream& s) {
    if (s.GetChar() != 0 || !s.EndOfData()) ++chars;
  });
  Check(chars <= text.size());
  run([](TGTextStream& s) {
    if (s.GetToken().empty()) s.GetChar();
  });
  run([](TGTextStream& s) {
    const String token = s.GetToken(PunctuationDelimiters, true);
    if (token.empty()) s.GetChar();
  });
  run([](TGTextStream& s) { s.GetLine(); });
  run([](TGTextStream& s) {
    s.SkipInLineSpaces();
    s.SkipSpaces();
    const Char c = s.GetChar();
    if (!s.EndOfData()) {
      // A character put back is read again, and ahead of it no more than it.
      s.PutBack(c);
      Check(s.GetChar() == c);
    }
  });
  run([](TGTextStream& s) { s.GetInteger(); });
  run([](TGTextStream& s) { s.GetFloat(); });
  return 0;
}
