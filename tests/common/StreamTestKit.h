// Helpers for the suites that check stream reads: the written form of a component or of a
// persistent object written as the root of a stream, and reading such a root stream back.
#pragma once

#include "common/streams/FilerHelper.h"
#include "platform/rtl/Components.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Streams.h"

namespace streamtest {

using namespace kv;

// What WriteComponent writes for Component.
inline TBytes WrittenForm(TComponent* Component) {
  TBytesStream out;
  WriteComponent(&out, Component);
  return out.Bytes();
}

// What WriteRootPersistent writes for Object.
inline TBytes RootForm(TPersistent* Object) {
  TBytesStream out;
  {
    TWriter writer(&out);
    TWriterHelper(&writer).WriteRootPersistent(Object);
  }
  return out.Bytes();
}

// Reads Bytes into Object with ReadRootPersistent.
inline void ReadRoot(const TBytes& Bytes, TPersistent* Object) {
  TBytesStream in(Bytes);
  TReader reader(&in);
  TReaderHelper(&reader).ReadRootPersistent(Object);
}

}  // namespace streamtest
