// Filer support for collections whose items are of different classes: each item is written
// with its class name in a hidden leading property, "HiddenItemClass", and reading creates
// every item from that name.
// Threads: a filer object is used by one thread at a time, with its writer or reader.
#pragma once

#include "platform/rtl/Objects.h"

namespace kv {

class TCollection;
class TReader;
class TWriter;

namespace streammsg {
inline constexpr char16_t SNoWriter[] = u"No TWriter defined for filer";
inline constexpr char16_t SNoReader[] = u"No TReader defined for filer";
inline constexpr char16_t SHiddenItemClass[] = u"HiddenItemClass";
}  // namespace streammsg

// Writes and reads such collections through the writer or reader it is given.
// Threads: one thread at a time, with its writer or reader.
class TGSpecialFiler : public TObject {
  KV_CLASS(TGSpecialFiler, TObject)
 public:
  // Remembers the writer or the reader (neither is owned); the first form has neither.
  TGSpecialFiler() = default;
  explicit TGSpecialFiler(TWriter* Writer) : FWriter(Writer) {}
  explicit TGSpecialFiler(TReader* Reader) : FReader(Reader) {}

  TWriter* GetWriter() const { return FWriter; }
  TReader* GetReader() const { return FReader; }

  // Writes Value as a collection (nil: an empty one), each item led by its class name.
  // EStreamError "No TWriter defined for filer" without a writer (nothing is written).
  void WriteCollection(TCollection* Value);
  // Clears Collection and reads the items, each of its registered class, inside one update
  // bracket. EStreamError "No TReader defined for filer" without a reader (the collection is
  // untouched); EClassNotFound for an unregistered class and EReadError for a class that is
  // not of the collection's item class (the items read so far stay).
  void ReadCollection(TCollection* Collection);

 private:
  TWriter* FWriter = nullptr;
  TReader* FReader = nullptr;
};

}  // namespace kv
