// Text encodings: conversion between String (UTF-16 code units) and bytes, byte-order marks
// (preambles) and their detection.
//
// The standard encodings (UTF8, Unicode, BigEndianUnicode, Default) are process-lifetime
// singletons. They are never freed: code that is told it "owns" an encoding checks
// IsStandardEncoding first and frees only the encodings created by the application.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/rtl/Objects.h"
#include "platform/rtl/Types.h"

namespace kv {

using TBytes = std::vector<uint8_t>;

// Thread safety: immutable, safe for concurrent use.
class TEncoding : public TObject {
  KV_CLASS(TEncoding, TObject)
 public:
  // The bytes of S in this encoding, without a preamble. UTF-8 refuses a lone surrogate with
  // EEncodingError (it has no UTF-8 form).
  virtual TBytes GetBytes(StringView S) const = 0;
  // The text of Count bytes. Malformed input decodes to U+FFFD; it never fails.
  virtual String GetString(const uint8_t* Bytes, size_t Count) const = 0;
  String GetString(const TBytes& Bytes) const { return GetString(Bytes.data(), Bytes.size()); }
  // The byte-order mark written in front of a text file in this encoding (may be empty).
  virtual TBytes GetPreamble() const = 0;
  // The mark to write in front of Text at the start of a file: the preamble, or, for an
  // encoding without one, the mark that Text's first bytes would be taken for (U+FEFF in UTF-8
  // or UTF-16 reads as a mark and would be dropped), so that a reader skips the mark and keeps
  // the character. Empty otherwise.
  TBytes GetPreambleFor(StringView Text) const;

  // UTF-8 with its byte-order mark as preamble.
  static TEncoding* UTF8();
  // UTF-16 little endian, preamble FF FE.
  static TEncoding* Unicode();
  // UTF-16 big endian, preamble FE FF.
  static TEncoding* BigEndianUnicode();
  // The system's default text encoding: UTF-8 without a preamble.
  static TEncoding* Default();

  static bool IsStandardEncoding(const TEncoding* AEncoding);

  // Byte-order-mark detection. When AEncoding is nil, it is set from the buffer's
  // byte-order mark (UTF-8, UTF-16 LE, UTF-16 BE) or to ADefaultEncoding when the buffer
  // has none. When AEncoding is given, the buffer is only checked for its preamble.
  // Returns the length of the preamble found at the start of the buffer (0 when none).
  static size_t GetBufferEncoding(const uint8_t* Buffer, size_t Count, TEncoding*& AEncoding,
                                  TEncoding* ADefaultEncoding = Default());
  static size_t GetBufferEncoding(const TBytes& Buffer, TEncoding*& AEncoding,
                                  TEncoding* ADefaultEncoding = Default()) {
    return GetBufferEncoding(Buffer.data(), Buffer.size(), AEncoding, ADefaultEncoding);
  }
};

class TUTF8Encoding : public TEncoding {
  KV_CLASS(TUTF8Encoding, TEncoding)
 public:
  // EmitPreamble: whether GetPreamble gives the UTF-8 byte-order mark.
  explicit TUTF8Encoding(bool EmitPreamble = true) : FEmitPreamble(EmitPreamble) {}
  using TEncoding::GetString;
  TBytes GetBytes(StringView S) const override;
  String GetString(const uint8_t* Bytes, size_t Count) const override;
  TBytes GetPreamble() const override;

 private:
  bool FEmitPreamble;
};

// Thread safety: immutable, safe for concurrent use.
class TUnicodeEncoding : public TEncoding {
  KV_CLASS(TUnicodeEncoding, TEncoding)
 public:
  using TEncoding::GetString;
  TBytes GetBytes(StringView S) const override;
  // An odd trailing byte decodes to U+FFFD.
  String GetString(const uint8_t* Bytes, size_t Count) const override;
  TBytes GetPreamble() const override;

 protected:
  virtual bool BigEndian() const { return false; }
};

// Thread safety: immutable, safe for concurrent use.
class TBigEndianUnicodeEncoding : public TUnicodeEncoding {
  KV_CLASS(TBigEndianUnicodeEncoding, TUnicodeEncoding)
 protected:
  bool BigEndian() const override { return true; }
};

}  // namespace kv
