// The text stream: encodings and byte-order marks, character decoding on the block, tokens,
// lines, numbers and text writing.
#include <algorithm>
#include <cstring>

#include "common/streams/GStreams.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Utf8.h"

namespace kv {

const String WhiteSpaceDelimiters = u" \r\n\t";
const String PunctuationDelimiters = u",./?<>;:\"[{]}`~!@#$%^&*()-=+\\|'";

namespace {
constexpr char16_t SBomTooLong[] = u"Invalid stream encoding determination, EOF reached";
}  // namespace

TGTextStream::TGTextStream(TStream* Stream, TEncoding* Encoding)
    : TGBufferStream(Stream), FPreambleStreamed(Encoding != nullptr), FDelimiters(WhiteSpaceDelimiters) {
  SetEncoding(Encoding);
  SetDelimiters(WhiteSpaceDelimiters);
}

TGTextStream::TGTextStream(std::unique_ptr<TStream> Owned, TEncoding* Encoding)
    : TGTextStream(Owned.get(), Encoding) {
  FOwnedStream = std::move(Owned);
  FOwnStream = true;
}

TGTextStream::TGTextStream(const String& FileName, uint16_t Mode, TEncoding* Encoding)
    : TGTextStream(std::unique_ptr<TStream>(std::make_unique<TFileStream>(FileName, Mode)), Encoding) {}

TGTextStream::~TGTextStream() {
  try {
    Close();
  } catch (...) {
    // A destructor cannot report the failure; Close() before destruction shows it.
  }
  FreeStream();
}

void TGTextStream::FreeStream() {
  if (FOwnStream) {
    FOwnedStream.reset();
    FOwnStream = false;
  }
  ForgetStream();
}

void TGTextStream::SetEncoding(TEncoding* Value) {
  FEncoding = Value;
  if (!Value) return;
  if (dynamic_cast<const TUTF8Encoding*>(Value))
    FDecoder = TDecoder::dcUtf8;
  else if (dynamic_cast<const TBigEndianUnicodeEncoding*>(Value))
    FDecoder = TDecoder::dcUtf16BE;
  else if (dynamic_cast<const TUnicodeEncoding*>(Value))
    FDecoder = TDecoder::dcUtf16LE;
  else
    FDecoder = TDecoder::dcOther;
}

void TGTextStream::SetDelimiters(const String& Value) {
  if (Value != FDelimiters) {
    FDelimiters = Value;
    if (FDelimiters.find(u' ') == String::npos) FDelimiters += u' ';
  }
  std::memset(FDelimiterBits, 0, sizeof FDelimiterBits);
  for (Char c : FDelimiters)
    if (c < 256) FDelimiterBits[c >> 6] |= uint64_t{1} << (c & 63);
}

bool TGTextStream::IsDelimiter(Char C) const {
  if (C < 256) return (FDelimiterBits[C >> 6] >> (C & 63)) & 1;
  return FDelimiters.find(C) != String::npos;
}

// ---- encodings and positioning ------------------------------------------------------------

int64_t TGTextStream::FillBuffer() {
  const int64_t n = TGBufferStream::FillBuffer();
  if (n > 0 && !FPreambleStreamed) {
    TEncoding* encoding = FEncoding;
    if (!encoding)
      if (auto* ss = dynamic_cast<TStringStream*>(InnerStream())) encoding = ss->Encoding();
    const size_t skip = TEncoding::GetBufferEncoding(FBuffer.data() + FBufferPtr, FBufferEnd - FBufferPtr, encoding);
    if (skip > GetBufferSize()) throw EStreamError(String(SBomTooLong));
    SetEncoding(encoding);
    FBufferPtr += skip;
    FPreambleStreamed = true;
  }
  return n;
}

bool TGTextStream::PrepareBuffer() {
  TGBufferStream::PrepareBuffer();
  if (!FEncoding) {
    SetEncoding(TEncoding::Default());
    FPreambleStreamed = false;
  }
  if (!FPreambleStreamed) {
    FPreambleStreamed = true;
    const TBytes preamble = FEncoding->GetPreamble();
    if (!preamble.empty()) WriteBuffer(preamble.data(), static_cast<int64_t>(preamble.size()));
  }
  return true;
}

int64_t TGTextStream::PreambleSize() {
  EnsureEncoding();
  return static_cast<int64_t>(FEncoding->GetPreamble().size());
}

int64_t TGTextStream::Seek(int64_t Offset, Word Origin) {
  const int64_t current = InnerStream()->GetPosition() + GetBufferPosition();
  const int64_t result = TGBufferStream::Seek(Offset, Origin);
  FPreambleStreamed = result > 0;
  if (result != current) {
    // Moved: what was read ahead belongs to the old place. Asking for the position keeps it.
    FPendingLow = 0;
    FEndOfData = false;
    ForgetLastChar();
  }
  return result;
}

int64_t TGTextStream::SeekExcludePreamble(int64_t Offset, Word Origin) {
  int64_t result = TGBufferStream::Seek(Offset, Origin);
  if (FPreambleStreamed) {
    const int64_t size = PreambleSize();
    if (size > 0) result = TGBufferStream::Seek(size, Word{1});
  }
  FPendingLow = 0;
  FEndOfData = false;
  ForgetLastChar();
  return result;
}

// ---- reading characters -------------------------------------------------------------------

Char TGTextStream::GetChar() {
  FEndOfData = false;
  ForgetLastChar();
  if (FPendingLow) {
    FLastChar = std::exchange(FPendingLow, Char{0});
    FLastFromPending = true;
    return FLastChar;
  }
  if (FMode != TBlockMode::bmRead || FBufferPtr == FBufferEnd) {
    // Let the buffered read fill the block (and deal with a byte-order mark), then step back
    // onto the byte it handed out, which is still in the block.
    uint8_t first;
    if (Read(&first, 1) == 0) {
      FEndOfData = true;
      return 0;
    }
    --FBufferPtr;
  }
  EnsureEncoding();
  Char c = 0;
  switch (FDecoder) {
    case TDecoder::dcUtf8: c = DecodeUtf8(); break;
    case TDecoder::dcUtf16LE: c = DecodeUtf16(false); break;
    case TDecoder::dcUtf16BE: c = DecodeUtf16(true); break;
    case TDecoder::dcOther:
      c = DecodeOther();
      // This decoder leaves FCharStart on the character's first byte (in the block as it is now).
      FLastCount = std::min(FBufferPtr - FCharStart, MaxCharBytes);
      std::memcpy(FLastBytes, FBuffer.data() + FBufferPtr - FLastCount, FLastCount);
      FCharKept = true;
      break;
  }
  FLastChar = c;
  FLastLeftPending = FPendingLow != 0;
  return c;
}

bool TGTextStream::GetChar(Char& AChar) {
  AChar = GetChar();
  return AChar != 0;
}

// The byte source of the UTF-8 and UTF-16 decoders: the bytes of one character, taken from the
// block and kept in FLastBytes; the block is refilled when it runs out in the middle.
class TGTextStream::TCharBytes {
 public:
  explicit TCharBytes(TGTextStream& Stream) : FStream(Stream) {
    FStream.FCharStart = FStream.FBufferPtr;
    FStream.FCharKept = true;
    FStream.FLastCount = 0;
  }
  bool Peek(uint8_t& Byte) {
    if (FStream.FBufferPtr == FStream.FBufferEnd && !FStream.RefillCharBytes()) return false;
    Byte = FStream.FBuffer[FStream.FBufferPtr];
    return true;
  }
  void Take() { FStream.FLastBytes[FStream.FLastCount++] = FStream.FBuffer[FStream.FBufferPtr++]; }

 private:
  TGTextStream& FStream;
};

bool TGTextStream::RefillCharBytes() {
  // The bytes taken so far go to the start of the block with the new ones behind them, so that
  // a put back finds them in front of the current place; a block too small for them and one
  // more byte lets them go.
  if (FCharKept && FLastCount < FBuffer.size()) FBufferPtr = FCharStart;
  else FCharKept = false;
  Refill();
  if (FCharKept) {
    FCharStart = 0;
    FBufferPtr = FLastCount;
  }
  return FBufferPtr < FBufferEnd;
}

Char TGTextStream::DecodeUtf8() {
  TCharBytes bytes(*this);
  const char32_t code = DecodeUtf8Char(bytes);
  if (code == Utf8IllFormed) return ReplacementCharacter;
  if (code < 0x10000) return static_cast<Char>(code);
  FPendingLow = static_cast<Char>(0xDC00 | ((code - 0x10000) & 0x3FF));
  return static_cast<Char>(0xD800 | ((code - 0x10000) >> 10));
}

Char TGTextStream::DecodeUtf16(bool BigEndian) {
  TCharBytes bytes(*this);
  uint8_t first = 0, second = 0;
  bytes.Peek(first);
  bytes.Take();
  if (!bytes.Peek(second)) return ReplacementCharacter;  // an odd byte at the end of the data
  bytes.Take();
  return BigEndian ? static_cast<Char>(first << 8 | second) : static_cast<Char>(second << 8 | first);
}

Char TGTextStream::DecodeOther() {
  // An encoding this stream does not know: grow the byte sequence until it decodes to one
  // character, as far as a character's bytes can reach.
  for (size_t length = 1; length <= MaxCharBytes; ++length) {
    // Only bytes the block holds are offered to the encoding: a refill may bring fewer than
    // asked for (or none at the end of the data, or in a block smaller than a character).
    if (FBufferEnd - FBufferPtr < length) Refill();
    if (FBufferEnd - FBufferPtr < length) break;
    const String s = FEncoding->GetString(FBuffer.data() + FBufferPtr, length);
    if (s.size() == 1) {
      FCharStart = FBufferPtr;
      FBufferPtr += length;
      return s[0];
    }
  }
  FCharStart = FBufferPtr;
  ++FBufferPtr;
  return ReplacementCharacter;
}

void TGTextStream::PutBack(Char Value) {
  if (Value == FLastChar && (FLastCount || FLastFromPending)) {
    // The character just read goes back as what it was read from, whatever the encoding makes
    // of it: a replacement character returns its malformed bytes, a surrogate of a four-byte
    // character returns its four bytes (or waits again as the pending low half).
    if (FLastFromPending) {
      FPendingLow = Value;
    } else {
      if (FCharKept) PushBackBytes(FLastBytes, FLastCount);
      else TGBufferStream::Seek(-static_cast<int64_t>(FLastCount), Word{1});  // not in the block
      if (FLastLeftPending) FPendingLow = 0;
    }
    ForgetLastChar();
    FEndOfData = false;
    return;
  }
  ForgetLastChar();
  if (!FEncoding) {
    TGBufferStream::PutBack(Value);
    return;
  }
  uint8_t bytes[4] = {};
  size_t count = 0;
  bool joinsPending = false;
  switch (FDecoder) {
    case TDecoder::dcUtf8:
      if (FPendingLow && Value >= 0xD800 && Value < 0xDC00) {
        // The high half of a character beyond 16 bits: put back all four bytes.
        const uint32_t code = 0x10000 + ((uint32_t(Value) - 0xD800) << 10) + (FPendingLow - 0xDC00);
        joinsPending = true;
        bytes[0] = static_cast<uint8_t>(0xF0 | (code >> 18));
        bytes[1] = static_cast<uint8_t>(0x80 | ((code >> 12) & 0x3F));
        bytes[2] = static_cast<uint8_t>(0x80 | ((code >> 6) & 0x3F));
        bytes[3] = static_cast<uint8_t>(0x80 | (code & 0x3F));
        count = 4;
      } else if (Value < 0x80) {
        bytes[0] = static_cast<uint8_t>(Value);
        count = 1;
      } else if (Value < 0x800) {
        bytes[0] = static_cast<uint8_t>(0xC0 | (Value >> 6));
        bytes[1] = static_cast<uint8_t>(0x80 | (Value & 0x3F));
        count = 2;
      } else {
        bytes[0] = static_cast<uint8_t>(0xE0 | (Value >> 12));
        bytes[1] = static_cast<uint8_t>(0x80 | ((Value >> 6) & 0x3F));
        bytes[2] = static_cast<uint8_t>(0x80 | (Value & 0x3F));
        count = 3;
      }
      break;
    case TDecoder::dcUtf16LE:
      bytes[0] = static_cast<uint8_t>(Value & 0xFF);
      bytes[1] = static_cast<uint8_t>(Value >> 8);
      count = 2;
      break;
    case TDecoder::dcUtf16BE:
      bytes[0] = static_cast<uint8_t>(Value >> 8);
      bytes[1] = static_cast<uint8_t>(Value & 0xFF);
      count = 2;
      break;
    case TDecoder::dcOther: {
      const TBytes encoded = FEncoding->GetBytes(StringView(&Value, 1));
      PushBackBytes(encoded.data(), encoded.size());
      FEndOfData = false;
      return;
    }
  }
  PushBackBytes(bytes, count);
  if (joinsPending) FPendingLow = 0;
  FEndOfData = false;
}

// ---- tokens, lines and numbers --------------------------------------------------------------

String TGTextStream::GetToken() {
  String result;
  Char c;
  while (NextChar(c)) {
    if (IsDelimiter(c)) {
      PutBack(c);
      return result;
    }
    result += c;
  }
  return result;
}

String TGTextStream::GetToken(const String& Delimiters, bool RestoreOld) {
  if (!RestoreOld) {
    SetDelimiters(Delimiters);
    return GetToken();
  }
  const String old = FDelimiters;
  SetDelimiters(Delimiters);
  try {
    String result = GetToken();
    FDelimiters.clear();
    SetDelimiters(old);
    return result;
  } catch (...) {
    FDelimiters.clear();
    SetDelimiters(old);
    throw;
  }
}

String TGTextStream::GetLine() {
  String result;
  Char c;
  while (NextChar(c)) {
    if (c == u'\n') break;
    if (c == u'\r') {
      Char next;
      if (NextChar(next) && next != u'\n') PutBack(next);
      break;
    }
    result += c;
  }
  return result;
}

void TGTextStream::SkipSpaces() {
  Char c;
  while (NextChar(c)) {
    if (c > 32) {
      PutBack(c);
      return;
    }
  }
}

bool TGTextStream::SkipInLineSpaces() {
  Char c;
  while (NextChar(c)) {
    if (c > 32) {
      PutBack(c);
      return false;
    }
    if (c == u'\n') return true;
    if (c == u'\r') {
      Char next;
      if (NextChar(next) && next != u'\n') PutBack(next);
      return true;
    }
  }
  return false;
}

Integer TGTextStream::GetInteger() {
  SkipSpaces();
  return StrToInt(GetToken());
}

double TGTextStream::GetFloat() {
  SkipSpaces();
  return StrToFloat(GetToken());
}

// ---- writing ----------------------------------------------------------------------------------

TGTextStream& TGTextStream::Put(StringView Str) {
  EnsureEncoding();
  const TBytes bytes = FEncoding->GetBytes(Str);
  if (!FPreambleStreamed && !Str.empty() && FEncoding->GetPreamble().empty()) {
    // The first text at the start: when its first character would be read as a mark, a mark
    // goes in front of it (the preamble itself, empty here, follows from the first write).
    const TBytes mark = FEncoding->GetPreambleFor(Str);
    if (!mark.empty()) WriteBuffer(mark.data(), static_cast<int64_t>(mark.size()));
  }
  WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  return *this;
}

TGTextStream& TGTextStream::Put(char Ch) {
  const Char c = static_cast<Char>(static_cast<uint8_t>(Ch));
  return Put(StringView(&c, 1));
}

TGTextStream& TGTextStream::Put(Char WCh) { return Put(StringView(&WCh, 1)); }
TGTextStream& TGTextStream::Put(Integer Int) { return Put(StringView(IntToStr(Int))); }
TGTextStream& TGTextStream::Put(double Flt) { return Put(StringView(FloatToStr(Flt))); }

TGTextStream& TGTextStream::PutLine(StringView Str) {
  Put(Str);
  return PutEOL();
}

TGTextStream& TGTextStream::PutSpace() { return Put(Char{u' '}); }
TGTextStream& TGTextStream::PutTab() { return Put(Char{u'\t'}); }

TGTextStream& TGTextStream::PutEOL() {
  Put(Char{u'\r'});
  return Put(Char{u'\n'});
}

TGTextStream& TGTextStream::WriteArgs(std::initializer_list<TVarRec> Args) {
  size_t index = 0;
  for (const TVarRec& arg : Args) {
    bool character = false;
    switch (arg.Kind()) {
      case TVarRec::TKind::vkInteger: Put(StringView(IntToStr(arg.AsInt64()))); break;
      case TVarRec::TKind::vkUnsigned: Put(StringView(UIntToStr(arg.AsUInt64()))); break;
      case TVarRec::TKind::vkFloat: Put(arg.AsFloat()); break;
      case TVarRec::TKind::vkString: Put(arg.AsString()); break;
      case TVarRec::TKind::vkChar:
        Put(arg.AsChar());
        character = true;
        break;
      case TVarRec::TKind::vkPointer: Put(StringView(::kv::Format(u"%p", {arg.AsPointer()}))); break;
      case TVarRec::TKind::vkBoolean: Put(StringView(arg.AsInt64() ? u"True" : u"False")); break;
    }
    if (++index < Args.size() && !character) PutSpace();
  }
  return *this;
}

TGTextStream& TGTextStream::WriteLn(std::initializer_list<TVarRec> Args) {
  WriteArgs(Args);
  return PutEOL();
}

TGTextStream& TGTextStream::Format(StringView Fmt, std::initializer_list<TVarRec> Args) {
  return Put(StringView(::kv::Format(Fmt, Args)));
}

TGTextStream& TGTextStream::FormatLn(StringView Fmt, std::initializer_list<TVarRec> Args) {
  Format(Fmt, Args);
  return PutEOL();
}

}  // namespace kv
