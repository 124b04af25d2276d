/*
 * Forwards string stream construction to the base class, settling encoding and ownership on the
 * way.
 */
#include "common/KvConstants.h"

namespace kv {

TKvStringStream::TKvStringStream(const String& AString) : TStringStream(AString) { SetPosition(0); }

// With a nil AEncoding, even a true AOwnsEncoding becomes false, so the stream never claims the
// standard UTF-8 object.
TKvStringStream::TKvStringStream(const String& AString, TEncoding* AEncoding, bool AOwnsEncoding)
    : TStringStream(AString, AEncoding ? AEncoding : TEncoding::UTF8(), AEncoding ? AOwnsEncoding : false) {}

}  // namespace kv
