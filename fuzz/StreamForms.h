// What the stream fuzz targets share: a check that stops the run when it fails, and the
// written forms they compare (a component, a persistent object as the root of a stream).
#pragma once

#include <cstdlib>

#include "common/streams/FilerHelper.h"
#include "platform/rtl/Components.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Streams.h"

namespace kvfuzz {

// Ends the run (a crash the fuzzer reports with its input) unless Holds.
inline void Check(bool Holds) {
  if (!Holds) std::abort();
}

inline kv::TBytes WrittenForm(kv::TComponent* Component) {
  kv::TBytesStream out;
  kv::WriteComponent(&out, Component);
  return out.Bytes();
}

inline kv::TBytes RootForm(kv::TPersistent* Object) {
  kv::TBytesStream out;
  kv::TWriter writer(&out);
  kv::TWriterHelper(&writer).WriteRootPersistent(Object);
  return out.Bytes();
}

inline void ReadRoot(const kv::TBytes& Bytes, kv::TPersistent* Object) {
  kv::TBytesStream in(Bytes);
  kv::TReader reader(&in);
  kv::TReaderHelper(&reader).ReadRootPersistent(Object);
}

}  // namespace kvfuzz
