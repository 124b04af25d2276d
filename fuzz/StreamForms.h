// What the stream and document fuzz targets share: a check that stops the run when it fails,
// the written forms they compare (a component, a persistent object as the root of a stream)
// and a component's saved document as text.
#pragma once

#include <cstdlib>
#include <string>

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

template <class C>
std::string SaveText(C& Component) {
  kv::TBytesStream stream;
  Component.SaveToStream(&stream);
  const uint8_t* bytes = stream.Memory();
  return std::string(bytes, bytes + stream.GetSize());
}

template <class C>
void LoadText(C& Component, const std::string& Text) {
  kv::TBytesStream stream(kv::TBytes(Text.begin(), Text.end()));
  Component.LoadFromStream(&stream);
}

}  // namespace kvfuzz
