// The library's root declarations: the root exception, a string stream with a choice of
// text encoding, the indentation string and a filler record for message layouts.
#pragma once

#include <cstdint>

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Types.h"

namespace kv {

// Root of the library's own exceptions (the genetic components' and the graphics packages').
// The general-purpose collections raise the platform's exceptions instead.
// Thread safety: immutable once made, safe for concurrent readers.
class EKvException : public Exception {
 public:
  using Exception::Exception;
};

// A string stream whose text encoding can be chosen, defaulting to UTF-8.
// Thread safety: one thread at a time.
class TKvStringStream : public TStringStream {
  KV_CLASS(TKvStringStream, TStringStream)
 public:
  // AString in the string stream's default encoding, positioned at 0.
  explicit TKvStringStream(const String& AString);
  // AString in AEncoding; a nil AEncoding means UTF-8, not owned by the stream. An owned
  // encoding is freed with the stream (the standard encodings never are).
  TKvStringStream(const String& AString, TEncoding* AEncoding, bool AOwnsEncoding);
};

// Four blanks, for callers that indent text.
inline const String IndentString = u"    ";

// A 32-bit field without meaning that pads message records.
// Thread safety: a value, safe for concurrent readers; a change needs one thread at a time.
struct TKvDWordFiller {
  uint32_t Filler;
};

}  // namespace kv
