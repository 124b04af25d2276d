// Writer and reader helpers for persistent objects that are not components: an object written
// as the root of a stream (signature, class name, empty object name, properties, empty child
// list), or in place as a one-item collection.
// Threads: the helpers keep no state; use them on one writer or reader at a time.
#pragma once

#include "platform/rtl/Types.h"

namespace kv {

class TPersistent;
class TReader;
class TWriter;

namespace streammsg {
inline constexpr char16_t SClassNameMismatch[] = u"Stream read error: %s does not match expected %s class name";
}  // namespace streammsg

// Operations added to a writer; the writer is not owned.
// Threads: one thread at a time, with its writer.
class TWriterHelper {
 public:
  explicit TWriterHelper(TWriter* Writer) : FWriter(Writer) {}

  // The signature, the class name, an empty object name, the properties (WritePropertiesOnly)
  // and two list ends.
  void WriteRootPersistent(TPersistent* Instance);
  // The published properties whose stored rule holds (never events), then those the object
  // defines itself.
  void WritePropertiesOnly(TPersistent* Instance);
  // The shape of a collection with one item: the collection marker, the item's list of
  // properties and the list ends.
  void WritePersistent(TPersistent* Instance);

 private:
  TWriter* FWriter;
};

// Operations added to a reader; the reader is not owned.
// Threads: one thread at a time, with its reader.
class TReaderHelper {
 public:
  explicit TReaderHelper(TReader* Reader) : FReader(Reader) {}

  // Reads what WriteRootPersistent wrote into Instance. EReadError "Stream read error: %s does
  // not match expected %s class name" when the stream names another class (before any
  // property is read).
  // Both reads go into a copy of Instance (a new object of its class assigned from it), which
  // Instance is assigned from once the whole value has been read: a read that fails leaves
  // Instance as it was. A component, or an object whose class cannot be made and assigned that
  // way, is read in place.
  void ReadRootPersistent(TPersistent* Instance);
  // Reads what WritePersistent wrote into Instance (EReadError when the collection marker is
  // not next).
  void ReadPersistent(TPersistent* Instance);

 private:
  TReader* FReader;
};

}  // namespace kv
