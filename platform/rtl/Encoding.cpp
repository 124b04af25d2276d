/*
 * Converts text to and from bytes and works out which encoding a buffer is in from the mark at its
 * start. Detection returns the mark's length, so a caller can skip that many bytes before
 * decoding; GetString itself strips nothing. The mark tables serve both detection and the
 * preambles, which keeps what is written and what is recognised in step. The shared instances are
 * told apart by address, not by class.
 */
#include "platform/rtl/Encoding.h"

#include <algorithm>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlConsts.h"

namespace kv {

namespace {
constexpr uint8_t kUtf8Bom[] = {0xEF, 0xBB, 0xBF};
constexpr uint8_t kUtf16LeBom[] = {0xFF, 0xFE};
constexpr uint8_t kUtf16BeBom[] = {0xFE, 0xFF};

template <size_t N>
bool StartsWith(const uint8_t* buffer, size_t count, const uint8_t (&bom)[N]) {
  return count >= N && std::equal(bom, bom + N, buffer);
}
}  // namespace

TEncoding* TEncoding::UTF8() {
  // Built on the first call; C++ makes that initialisation happen once even when threads race.
  // Default has a separate instance of the same class, differing only in the preamble flag.
  static TUTF8Encoding instance(true);
  return &instance;
}

TEncoding* TEncoding::Unicode() {
  static TUnicodeEncoding instance;
  return &instance;
}

TEncoding* TEncoding::BigEndianUnicode() {
  static TBigEndianUnicodeEncoding instance;
  return &instance;
}

TEncoding* TEncoding::Default() {
  static TUTF8Encoding instance(false);
  return &instance;
}

bool TEncoding::IsStandardEncoding(const TEncoding* AEncoding) {
  // Compares pointers, so a TUTF8Encoding made by the application gives false and remains its
  // creator's to free.
  return AEncoding != nullptr && (AEncoding == UTF8() || AEncoding == Unicode() ||
                                  AEncoding == BigEndianUnicode() || AEncoding == Default());
}

TBytes TEncoding::GetPreambleFor(StringView Text) const {
  TBytes preamble = GetPreamble();
  if (!preamble.empty() || Text.empty() || Text[0] != 0xFEFF) return preamble;
  // Encodes just the U+FEFF and runs detection on the result. With Default it becomes EF BB BF,
  // detection returns 3 and sets marked to UTF8(), whose preamble is returned. marked is read only
  // when the result is above 0, since otherwise it stays null.
  const TBytes first = GetBytes(Text.substr(0, 1));
  TEncoding* marked = nullptr;
  return GetBufferEncoding(first, marked, nullptr) > 0 ? marked->GetPreamble() : preamble;
}

size_t TEncoding::GetBufferEncoding(const uint8_t* Buffer, size_t Count, TEncoding*& AEncoding,
                                    TEncoding* ADefaultEncoding) {
  if (AEncoding) {
    const TBytes preamble = AEncoding->GetPreamble();
    // The size test must come first, because std::equal reads preamble.size() bytes from Buffer.
    if (!preamble.empty() && Count >= preamble.size() && std::equal(preamble.begin(), preamble.end(), Buffer))
      return preamble.size();
    return 0;
  }
  if (StartsWith(Buffer, Count, kUtf8Bom)) {
    AEncoding = UTF8();
    return sizeof kUtf8Bom;
  }
  if (StartsWith(Buffer, Count, kUtf16LeBom)) {
    AEncoding = Unicode();
    return sizeof kUtf16LeBom;
  }
  if (StartsWith(Buffer, Count, kUtf16BeBom)) {
    AEncoding = BigEndianUnicode();
    return sizeof kUtf16BeBom;
  }
  AEncoding = ADefaultEncoding;
  return 0;
}

TBytes TUTF8Encoding::GetBytes(StringView S) const {
  // A lone surrogate has no UTF-8 form: written as U+FFFD, it would read back as another text.
  if (const size_t at = FindLoneSurrogate(S); at != StringView::npos)
    throw EEncodingError(rtlconsts::SLoneSurrogate, {Integer{S[at]}, static_cast<Integer>(at)});
  const std::string utf8 = StringToUtf8(S);
  return TBytes(utf8.begin(), utf8.end());
}

String TUTF8Encoding::GetString(const uint8_t* Bytes, size_t Count) const {
  return Utf8ToString(std::string_view(reinterpret_cast<const char*>(Bytes), Count));
}

TBytes TUTF8Encoding::GetPreamble() const {
  return FEmitPreamble ? TBytes(std::begin(kUtf8Bom), std::end(kUtf8Bom)) : TBytes();
}

TBytes TUnicodeEncoding::GetBytes(StringView S) const {
  TBytes out(S.size() * 2);
  const bool be = BigEndian();
  for (size_t i = 0; i < S.size(); ++i) {
    const uint8_t lo = static_cast<uint8_t>(S[i] & 0xFF), hi = static_cast<uint8_t>(S[i] >> 8);
    out[2 * i] = be ? hi : lo;
    out[2 * i + 1] = be ? lo : hi;
  }
  return out;
}

String TUnicodeEncoding::GetString(const uint8_t* Bytes, size_t Count) const {
  String out;
  out.reserve(Count / 2 + 1);
  const bool be = BigEndian();
  // Writing i + 1 < Count avoids the unsigned wrap that Count - 1 would give for an empty buffer.
  // With 3 bytes, one pair is decoded and the last byte is left for the check below.
  for (size_t i = 0; i + 1 < Count; i += 2) {
    const unsigned first = Bytes[i], second = Bytes[i + 1];
    out.push_back(static_cast<Char>(be ? (first << 8) | second : (second << 8) | first));
  }
  if (Count % 2 != 0) out.push_back(u'\xFFFD');
  return out;
}

TBytes TUnicodeEncoding::GetPreamble() const {
  return BigEndian() ? TBytes(std::begin(kUtf16BeBom), std::end(kUtf16BeBom))
                     : TBytes(std::begin(kUtf16LeBom), std::end(kUtf16LeBom));
}

}  // namespace kv
