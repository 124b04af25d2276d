// Writing text to byte streams and copying string lists through their stream form.
#include "common/routines/HelperFunctions.h"

#include <limits>

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Streams.h"

namespace kv {

namespace {

void CheckArgument(const void* Argument) {
  if (!Argument) throw EArgumentNilException(String(rtlconsts::SArgumentNil));
}

Integer WriteBytes(TStream* Stream, const TBytes& Bytes) {
  // Checked before anything is written, so a size that the Integer result cannot hold leaves the
  // stream untouched.
  if (Bytes.size() > static_cast<size_t>(std::numeric_limits<Integer>::max()))
    throw EIntOverflow(String(rtlconsts::SIntOverflow));
  // An encoding without a byte-order mark or an empty text gives no bytes; the stream is then not
  // called and the result is 0.
  if (!Bytes.empty()) Stream->WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  return static_cast<Integer>(Bytes.size());
}

}  // namespace

Integer WritePreambleToStream(TStream* Stream, TEncoding* Encoding) {
  CheckArgument(Stream);
  return WriteBytes(Stream, (Encoding ? Encoding : TEncoding::Default())->GetPreamble());
}

Integer WriteStringToStream(TStream* Stream, StringView S, TEncoding* Encoding) {
  CheckArgument(Stream);
  // The result counts bytes, not characters: "é" counts as 2 in UTF-8.
  return WriteBytes(Stream, (Encoding ? Encoding : TEncoding::Default())->GetBytes(S));
}

void CopyFormattedStrings(const TStrings* Source, TStrings* Dest) {
  CheckArgument(Source);
  CheckArgument(Dest);
  TMemoryStream stream;
  Source->SaveToStream(&stream);
  // Saving leaves the position behind the last byte written; without the rewind Dest would start
  // reading at the end.
  stream.SetPosition(0);
  Dest->LoadFromStream(&stream);
}

}  // namespace kv
