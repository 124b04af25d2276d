// The component filer: TWriter and TReader put components, their published properties and
// the properties they define themselves (DefineProperties) into a binary stream and back.
//
// Stream format (all integers little endian):
//   stream     = signature component
//   signature  = the four bytes "KVF1"
//   component  = str(class name) str(component name) property* end child* end
//                (children are the components the component owns, each a component)
//   property   = str(property name) value
//   str        = the byte count as an unsigned LEB128 number (7 bits a byte, low bits first,
//                the high bit set on every byte but the last; at most 5 bytes), then that
//                many bytes of UTF-8. A non-empty str never starts with a 0 byte, so the end
//                of a list (the byte of vaNull) cannot be mistaken for a name.
//   end        = the byte of vaNull
//   value      = one tag byte (TValueType), then:
//     vaNull        nothing: ends a list, a property list or a child list
//     vaList        value* end
//     vaInt8/16/32/64  a signed integer of 1, 2, 4 or 8 bytes (writers use the smallest)
//     vaSingle      an IEEE 754 single (4 bytes)
//     vaDouble      an IEEE 754 double (8 bytes)
//     vaString      str
//     vaIdent       str: an identifier, such as an enumeration value's name
//     vaFalse, vaTrue   nothing
//     vaBinary      uint32 byte count, then the bytes
//     vaSet         str(element name)* str("") (the empty name ends the set)
//     vaCollection  (vaList property* end)* end: one list per item
//     vaNil         nothing: no object
// A class property is written in place as vaList property* end (a collection as
// vaCollection). It is read into a copy of the object (made by its class's parameterless
// constructor and Assign) that the object takes over by Assign once the whole list is read,
// and, for an object of a component inside ReadComponent, only once the whole component stream
// is read: a damaged stream leaves every such object as it was. An object whose class makes no copy, and a collection,
// is read in place. Published properties are written in table order when their stored rule
// holds and their value is not the default; event properties are never written.
//
// Reading checks every length against what the stream still holds and bounds the nesting of
// lists and components, so malformed input raises EReadError ("Stream read error",
// "Invalid stream format", "Invalid property value", "Property %s does not exist") rather
// than reading past its end or exhausting memory.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/rtl/Events.h"
#include "platform/rtl/Objects.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Types.h"

namespace kv {

class TStream;
class TPersistent;
class TComponent;
class TCollection;
class TReader;
class TWriter;

enum class TValueType : uint8_t {
  vaNull = 0,
  vaList = 1,
  vaInt8 = 2,
  vaInt16 = 3,
  vaInt32 = 4,
  vaInt64 = 5,
  vaSingle = 6,
  vaDouble = 7,
  vaString = 8,
  vaIdent = 9,
  vaFalse = 10,
  vaTrue = 11,
  vaBinary = 12,
  vaSet = 13,
  vaCollection = 14,
  vaNil = 15
};

using TReaderProc = TEvent<void(TReader* Reader)>;
using TWriterProc = TEvent<void(TWriter* Writer)>;
using TStreamProc = TEvent<void(TStream* Stream)>;

// What TWriter and TReader share: the stream, and the definition of the properties that an
// object streams itself (from its DefineProperties).
// Thread safety: one thread at a time.
class TFiler : public TObject {
  KV_CLASS(TFiler, TObject)
 public:
  explicit TFiler(TStream* Stream) : FStream(Stream) {}

  // A property that the object writes with WriteData when HasData holds, and reads with
  // ReadData (which may be empty for a property read through a published one).
  virtual void DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                              bool HasData) = 0;
  // The same for a block of bytes that the procedures write to and read from a stream.
  virtual void DefineBinaryProperty(const String& Name, const TStreamProc& ReadData,
                                    const TStreamProc& WriteData, bool HasData) = 0;

  TStream* GetStream() const { return FStream; }
  // The component at the top of the current read or write (nil outside one).
  TComponent* GetRoot() const { return FRoot; }

 protected:
  void SetRoot(TComponent* Value) { FRoot = Value; }

 private:
  TStream* FStream;
  TComponent* FRoot = nullptr;
};

// Thread safety: one thread at a time.
class TWriter : public TFiler {
  KV_CLASS(TWriter, TFiler)
 public:
  explicit TWriter(TStream* Stream) : TFiler(Stream) {}

  void DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                      bool HasData) override;
  void DefineBinaryProperty(const String& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                            bool HasData) override;

  void WriteSignature();
  // The component, its properties and its owned components (without a signature).
  void WriteComponent(TComponent* Component);
  // The published properties of Instance, then those it defines itself.
  void WriteProperties(TPersistent* Instance);
  // One published property: its name and value (nothing for an event or an unset object).
  void WriteProperty(TPersistent* Instance, const TPropInfo& PropInfo);
  // The items of a collection with their published properties (vaCollection).
  void WriteCollection(TCollection* Value);

  void WriteValue(TValueType Value);
  void WriteListBegin() { WriteValue(TValueType::vaList); }
  void WriteListEnd() { WriteValue(TValueType::vaNull); }
  void WritePropName(StringView Name) { WriteStr(Name); }
  // A tagged integer in the smallest form that holds it (so a 64-bit value within the 32-bit
  // range is written as a 32-bit one would be).
  void WriteInteger(int64_t Value);
  void WriteFloat(double Value);
  void WriteSingle(float Value);
  void WriteBoolean(bool Value);
  void WriteString(StringView Value);
  void WriteIdent(StringView Ident);
  // An untagged str (class and property names).
  void WriteStr(StringView Value);
  void WriteUTF8Str(StringView Value) { WriteStr(Value); }
  void Write(const void* Buffer, int64_t Count);

 private:
  void WritePropValue(TPersistent* Instance, const TPropInfo& PropInfo);
};

// Thread safety: one thread at a time.
class TReader : public TFiler {
  KV_CLASS(TReader, TFiler)
 public:
  // Reads from the stream's position; the lengths in the stream are checked against the
  // bytes left behind it.
  explicit TReader(TStream* Stream);

  void DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                      bool HasData) override;
  void DefineBinaryProperty(const String& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                            bool HasData) override;

  void ReadSignature();
  // Reads a component (not nil) and returns it. Its owned components are read too: those it
  // owns already (found by name) or new ones of their registered classes. Every component read
  // is in the loading state (Loading) until the outermost ReadComponent ends, which calls
  // Loaded on each, in the order read. When the read fails it frees the components the read
  // made, calls LoadFailed on the others instead (the last read first) and gives the component
  // its name back.
  TComponent* ReadComponent(TComponent* Component);
  // Reads one property (name and value) into Instance: a published property, else one that
  // Instance defines; EReadError "Property %s does not exist" otherwise.
  void ReadProperty(TPersistent* Instance);
  // Clears the collection and reads its items (vaCollection).
  void ReadCollection(TCollection* Collection);

  TValueType ReadValue();
  // The next tag, without consuming it.
  TValueType NextValue();
  // Reads a tag and raises EReadError "Invalid property value" unless it is Value.
  void CheckValue(TValueType Value);
  // True when the next byte is the end of a list (vaNull); it is not consumed. Works before a
  // tagged value and before a str (property and class names).
  bool EndOfList();
  void ReadListBegin() { CheckValue(TValueType::vaList); }
  void ReadListEnd() { CheckValue(TValueType::vaNull); }
  Integer ReadInteger();
  int64_t ReadInt64();
  // Any number: a float or an integer.
  double ReadFloat();
  float ReadSingle();
  bool ReadBoolean();
  String ReadString();
  // An identifier (vaIdent), or "False", "True" and "nil" for their own tags.
  String ReadIdent();
  // An untagged str.
  String ReadStr();
  // Skips one value of any kind.
  void SkipValue();
  void Read(void* Buffer, int64_t Count);

 private:
  struct TDepthGuard;
  int64_t Remaining() const;
  uint32_t ReadCount();
  void ReadPropValue(TPersistent* Instance, const TPropInfo& PropInfo);
  // The copy pending for Obj in this component read, else Obj.
  TPersistent* PendingFor(TPersistent* Obj) const;
  // Reads a property list into Instance; false when it was empty.
  bool ReadInto(TPersistent* Instance);
  TComponent* DoReadComponent(TComponent* Component, TComponent* Owner);
  [[noreturn]] void InvalidValue() const;

  int64_t FSize = 0;           // the stream's size when reading began
  String FPropName;            // the property waiting for a DefineProperties reader
  int FDepth = 0;              // nesting of lists and components
  std::vector<TComponent*> FLoaded;
  std::vector<TComponent*> FCreated;  // made by the current read, owned by their owners
  // Objects behind components' class properties with the copies read for them, taken over
  // when the outermost component read succeeds.
  std::vector<std::pair<TPersistent*, std::unique_ptr<TPersistent>>> FPending;
};

// Writes the signature and the component (WriteComponent) into Stream at its position.
void WriteComponent(TStream* Stream, TComponent* Component);
// Reads a component written by WriteComponent into Instance.
void ReadComponent(TStream* Stream, TComponent* Instance);
// Reads a component written by WriteComponent into a new component of its class, which must
// be registered (RegisterClass); the caller owns it.
std::unique_ptr<TComponent> ReadComponent(TStream* Stream);

}  // namespace kv
