/*
 * Writes component trees in a tagged binary form and reads them back. Both directions go through
 * an object's published properties and its DefineProperties, which calls back into DefineProperty
 * or DefineBinaryProperty of the filer it was given. A component is stored as class name, name,
 * property list and owned components, with an end mark after each of the two lists. While reading,
 * the reader's fields collect the components touched and the copies of nested objects, and the
 * outermost ReadComponent commits or undoes them. The free functions at the end put a signature in
 * front, which has to be consumed before anything else.
 */
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Filer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <typeinfo>

#include "platform/rtl/Collections.h"
#include "platform/rtl/Components.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/UpdateScope.h"

namespace kv {

namespace {

constexpr char kSignature[4] = {'K', 'V', 'F', '1'};
constexpr int kMaxDepth = 256;  // nesting of lists, objects and components in one stream

// Shifting the value instead of copying its memory gives the same bytes on any host: 0x1234 as
// uint16_t is written as 34 12.
template <class U>
void PutLE(TWriter& w, U v) {
  unsigned char b[sizeof(U)];
  for (size_t i = 0; i < sizeof(U); ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
  w.Write(b, sizeof(U));
}

template <class U>
U GetLE(TReader& r) {
  unsigned char b[sizeof(U)];
  r.Read(b, sizeof(U));
  U v = 0;
  // The inner cast widens the byte before the shift, as a shift by 32 or more would overflow int;
  // the outer one narrows the promoted result back to U.
  for (size_t i = 0; i < sizeof(U); ++i) v |= static_cast<U>(static_cast<U>(b[i]) << (8 * i));
  return v;
}

[[noreturn]] void RaiseInvalidImage() { throw EReadError(String(rtlconsts::SInvalidImage)); }

// Compares addresses, not names, so another enumeration that happens to have two values is still
// written by name.
bool IsBoolean(const TPropInfo& p) { return p.GetEnumType() == &BooleanTypeInfo(); }

}  // namespace

// ---------------------------------------------------------------------------------------
// TWriter

void TWriter::Write(const void* Buffer, int64_t Count) { GetStream()->WriteBuffer(Buffer, Count); }

void TWriter::WriteValue(TValueType Value) {
  const auto b = static_cast<uint8_t>(Value);
  Write(&b, 1);
}

void TWriter::WriteSignature() { Write(kSignature, sizeof kSignature); }

// Takes the narrowest width that holds the value: -1 becomes vaInt8 FF, while 200 exceeds 127 and
// becomes vaInt16 C8 00. The unsigned casts keep the two's complement bits, and ReadInt64 restores
// the sign from the width in the tag.
void TWriter::WriteInteger(int64_t Value) {
  if (Value >= INT8_MIN && Value <= INT8_MAX) {
    WriteValue(TValueType::vaInt8);
    PutLE(*this, static_cast<uint8_t>(Value));
  } else if (Value >= INT16_MIN && Value <= INT16_MAX) {
    WriteValue(TValueType::vaInt16);
    PutLE(*this, static_cast<uint16_t>(Value));
  } else if (Value >= INT32_MIN && Value <= INT32_MAX) {
    WriteValue(TValueType::vaInt32);
    PutLE(*this, static_cast<uint32_t>(Value));
  } else {
    WriteValue(TValueType::vaInt64);
    PutLE(*this, static_cast<uint64_t>(Value));
  }
}

// The bit pattern is stored, so the value comes back exactly, with no rounding through text.
void TWriter::WriteFloat(double Value) {
  WriteValue(TValueType::vaDouble);
  PutLE(*this, std::bit_cast<uint64_t>(Value));
}

void TWriter::WriteSingle(float Value) {
  WriteValue(TValueType::vaSingle);
  PutLE(*this, std::bit_cast<uint32_t>(Value));
}

// The tag itself is the value; no payload follows.
void TWriter::WriteBoolean(bool Value) { WriteValue(Value ? TValueType::vaTrue : TValueType::vaFalse); }

void TWriter::WriteString(StringView Value) {
  WriteValue(TValueType::vaString);
  WriteStr(Value);
}

void TWriter::WriteIdent(StringView Ident) {
  WriteValue(TValueType::vaIdent);
  WriteStr(Ident);
}

// Writes a string without a tag: a length in bytes, then UTF-8. Property names, class names,
// component names and set members use it directly because their place in the stream already tells
// the reader what they are.
void TWriter::WriteStr(StringView Value) {
  // A lone surrogate would be written as U+FFFD and read back as another text.
  if (const size_t at = FindLoneSurrogate(Value); at != StringView::npos)
    throw EWriteError(rtlconsts::SLoneSurrogate, {Integer{Value[at]}, static_cast<Integer>(at)});
  const std::string bytes = StringToUtf8(Value);
  // Checked before anything is written, and the same limit that ReadCount enforces.
  if (bytes.size() > std::numeric_limits<uint32_t>::max()) throw EWriteError(String(rtlconsts::SWriteError));
  uint8_t count[5];
  int n = 0;
  // Seven bits go out per byte, lowest first, with the top bit set while more follow. A size of
  // 300 gives AC 02: 300 & 0x7F is 2C, plus 80, then 300 >> 7 is 2. A 32-bit size needs at most
  // five bytes, hence count[5].
  for (auto v = static_cast<uint32_t>(bytes.size());; v >>= 7) {
    count[n++] = static_cast<uint8_t>((v & 0x7F) | (v > 0x7F ? 0x80 : 0));
    if (v <= 0x7F) break;
  }
  Write(count, n);
  Write(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// The writer's half of the callback from DefineProperties: the read procedure is ignored, and
// without data not even the name is written, so the reader never meets the property.
void TWriter::DefineProperty(const String& Name, const TReaderProc&, const TWriterProc& WriteData, bool HasData) {
  if (!HasData || !WriteData) return;
  WritePropName(Name);
  WriteData(this);
}

void TWriter::DefineBinaryProperty(const String& Name, const TStreamProc&, const TStreamProc& WriteData,
                                   bool HasData) {
  if (!HasData || !WriteData) return;
  // The data is collected in memory because its size goes in front of it. The name is written
  // after WriteData and the size check, so a throw from either leaves no part of this property in
  // the stream.
  TMemoryStream data;
  WriteData(&data);
  const int64_t size = data.GetSize();
  if (size > static_cast<int64_t>(std::numeric_limits<uint32_t>::max())) throw EWriteError(String(rtlconsts::SWriteError));
  WritePropName(Name);
  WriteValue(TValueType::vaBinary);
  PutLE(*this, static_cast<uint32_t>(size));
  Write(data.Memory(), size);
}

void TWriter::WriteComponent(TComponent* Component) {
  // A nil root marks the outermost call. It alone sets the root and, on both ways out, clears it,
  // so that a nested call made while properties are written keeps the outer root.
  const bool outer = GetRoot() == nullptr;
  if (outer) SetRoot(Component);
  try {
    // Each component, then its owned components in order, then the end of that list; the
    // owners whose lists are open wait on an explicit stack, so deep ownership is written in
    // flat stack space.
    const auto header = [this](TComponent* C) {
      WriteStr(C->ClassName());
      WriteStr(C->GetName());
      WriteProperties(C);
      WriteListEnd();
    };
    header(Component);
    std::vector<std::pair<TComponent*, Integer>> open{{Component, 0}};
    while (!open.empty()) {
      // For A owning B and C, the loop writes B, the end of B's list, C, the end of C's list, then
      // the end of A's list. That is the nesting DoReadComponent follows by recursion.
      auto& [owner, next] = open.back();
      if (next >= owner->GetComponentCount()) {
        WriteListEnd();
        open.pop_back();
        continue;
      }
      // next must be advanced before emplace_back below, which may move the vector's elements and
      // leave owner and next dangling.
      TComponent* c = owner->GetComponent(next++);
      header(c);
      open.emplace_back(c, 0);
    }
  } catch (...) {
    if (outer) SetRoot(nullptr);
    throw;
  }
  if (outer) SetRoot(nullptr);
}

// Published properties come first, then those the instance defines itself. A class without a
// property list still gets its DefineProperties call.
void TWriter::WriteProperties(TPersistent* Instance) {
  if (const TPropList* props = GetPropList(Instance))
    for (const TPropInfo& p : *props)
      if (p.GetKind() != TTypeKind::tkUnknown && p.GetKind() != TTypeKind::tkMethod && IsStoredProp(Instance, p))
        WriteProperty(Instance, p);
  Instance->DefineProperties(this);
}

void TWriter::WriteProperty(TPersistent* Instance, const TPropInfo& PropInfo) {
  switch (PropInfo.GetKind()) {
    case TTypeKind::tkUnknown:
    case TTypeKind::tkMethod:
      return;
    case TTypeKind::tkClass: {
      // Objects are written in place; references to components are not streamed.
      auto* obj = dynamic_cast<TPersistent*>(GetObjectProp(Instance, PropInfo));
      // Nothing is written for a nil object or a component, not even the name, so a read leaves
      // that property as it finds it.
      if (!obj || dynamic_cast<TComponent*>(obj)) return;
      WritePropName(PropInfo.GetName());
      if (auto* collection = dynamic_cast<TCollection*>(obj)) {
        WriteCollection(collection);
      } else {
        WriteListBegin();
        WriteProperties(obj);
        WriteListEnd();
      }
      return;
    }
    default:
      // A value equal to the default is left out, and reading then does not touch the property. A
      // property that can't be set is left out too, since ReadPropValue would reject it. Class
      // properties need no such test because their object is filled, not replaced.
      if (!PropInfo.IsWritable() || IsDefaultPropValue(Instance, PropInfo)) return;
      WritePropName(PropInfo.GetName());
      WritePropValue(Instance, PropInfo);
  }
}

void TWriter::WritePropValue(TPersistent* Instance, const TPropInfo& PropInfo) {
  switch (PropInfo.GetKind()) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkChar:
    case TTypeKind::tkWChar:
    case TTypeKind::tkInt64:
      WriteInteger(GetOrdProp(Instance, PropInfo));
      break;
    case TTypeKind::tkEnumeration: {
      const int64_t v = GetOrdProp(Instance, PropInfo);
      // Boolean is handled before the name lookup, so that it takes a single tag byte instead of
      // an identifier.
      if (IsBoolean(PropInfo)) {
        WriteBoolean(v != 0);
        break;
      }
      // The range is tested before the cast to Integer, so that a large ordinal can't be cut down
      // to a small one and take its name.
      const String name = PropInfo.GetEnumType() && v >= 0 && v <= INT32_MAX
                              ? GetEnumName(*PropInfo.GetEnumType(), static_cast<Integer>(v))
                              : String();
      if (name.empty()) throw EPropertyError(String(rtlconsts::SInvalidPropertyValue));
      WriteIdent(name);
      break;
    }
    case TTypeKind::tkSet: {
      if (!PropInfo.GetEnumType()) throw EPropertyError(String(rtlconsts::SInvalidPropertyValue));
      const auto bits = static_cast<uint64_t>(GetOrdProp(Instance, PropInfo));
      const auto& names = PropInfo.GetEnumType()->Names;
      WriteValue(TValueType::vaSet);
      // Names go out untagged and an empty string ends them. With names a, b, c and bits 5 (binary
      // 101), a and c are written. The limit of 64 keeps the shift within the width of bits.
      for (size_t i = 0; i < names.size() && i < 64; ++i)
        if (bits >> i & 1) WriteStr(names[i]);
      WriteStr(u"");
      break;
    }
    case TTypeKind::tkFloat:
      if (PropInfo.GetFloatType() == TFloatType::ftSingle)
        WriteSingle(static_cast<float>(GetFloatProp(Instance, PropInfo)));
      else
        WriteFloat(GetFloatProp(Instance, PropInfo));
      break;
    case TTypeKind::tkUString:
      WriteString(GetStrProp(Instance, PropInfo));
      break;
    default:
      throw EPropertyError(String(rtlconsts::SInvalidPropertyValue));
  }
}

// Each item is a property list of its own, without a class name, as the collection's Add makes the
// items on reading. A nil Value is written as an empty collection.
void TWriter::WriteCollection(TCollection* Value) {
  WriteValue(TValueType::vaCollection);
  if (Value)
    for (Integer i = 0; i < Value->GetCount(); ++i) {
      WriteListBegin();
      WriteProperties(Value->GetItem(i));
      WriteListEnd();
    }
  WriteListEnd();
}

// ---------------------------------------------------------------------------------------
// TReader

struct TReader::TDepthGuard {
  explicit TDepthGuard(TReader* r) : R(r) {
    if (++R->FDepth > kMaxDepth) {
      // A destructor does not run when its constructor throws, so the count is taken back here;
      // otherwise the reader would stay one level too deep.
      --R->FDepth;
      RaiseInvalidImage();
    }
  }
  ~TDepthGuard() { --R->FDepth; }
  TDepthGuard(const TDepthGuard&) = delete;
  TDepthGuard& operator=(const TDepthGuard&) = delete;
  TReader* R;
};

// The size is taken once, here; Remaining measures against it, so data appended to the stream
// later is not counted.
TReader::TReader(TStream* Stream) : TFiler(Stream), FSize(Stream->GetSize()) {}

int64_t TReader::Remaining() const {
  const int64_t left = FSize - GetStream()->GetPosition();
  return left > 0 ? left : 0;
}

void TReader::InvalidValue() const { throw EReadError(String(rtlconsts::SInvalidPropertyValue)); }

void TReader::Read(void* Buffer, int64_t Count) { GetStream()->ReadBuffer(Buffer, Count); }

void TReader::ReadSignature() {
  char sig[sizeof kSignature];
  Read(sig, sizeof sig);
  if (std::memcmp(sig, kSignature, sizeof sig) != 0) RaiseInvalidImage();
}

TValueType TReader::ReadValue() {
  uint8_t b;
  Read(&b, 1);
  // A byte above vaNil is no known tag; rejecting it here keeps the switches over TValueType
  // within its values.
  if (b > static_cast<uint8_t>(TValueType::vaNil)) RaiseInvalidImage();
  return static_cast<TValueType>(b);
}

// Looks at the next tag without consuming it by stepping back one byte, so the stream has to be
// seekable.
TValueType TReader::NextValue() {
  const TValueType v = ReadValue();
  GetStream()->Seek(-1, TSeekOrigin::soCurrent);
  return v;
}

void TReader::CheckValue(TValueType Value) {
  if (ReadValue() != Value) InvalidValue();
}

// Any integer width is accepted wherever an integer is expected. The cast to the signed type of
// the same width extends the sign: FF under vaInt8 becomes -1, C8 00 under vaInt16 becomes 200.
int64_t TReader::ReadInt64() {
  switch (ReadValue()) {
    case TValueType::vaInt8: return static_cast<int8_t>(GetLE<uint8_t>(*this));
    case TValueType::vaInt16: return static_cast<int16_t>(GetLE<uint16_t>(*this));
    case TValueType::vaInt32: return static_cast<int32_t>(GetLE<uint32_t>(*this));
    case TValueType::vaInt64: return static_cast<int64_t>(GetLE<uint64_t>(*this));
    default: InvalidValue();
  }
}

Integer TReader::ReadInteger() {
  const int64_t v = ReadInt64();
  if (v < INT32_MIN || v > INT32_MAX) InvalidValue();
  return static_cast<Integer>(v);
}

// Peeks first because integers are accepted as well, and ReadInt64 needs to read the tag itself.
double TReader::ReadFloat() {
  switch (NextValue()) {
    case TValueType::vaDouble:
      ReadValue();
      return std::bit_cast<double>(GetLE<uint64_t>(*this));
    case TValueType::vaSingle:
      ReadValue();
      return static_cast<double>(std::bit_cast<float>(GetLE<uint32_t>(*this)));
    default:
      return static_cast<double>(ReadInt64());
  }
}

float TReader::ReadSingle() {
  const double v = ReadFloat();
  // A finite double such as 1e39 has no float equivalent and is refused. Infinities and NaN pass
  // through, as float can hold them.
  if (std::isfinite(v) && std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) InvalidValue();
  return static_cast<float>(v);
}

bool TReader::ReadBoolean() {
  switch (ReadValue()) {
    case TValueType::vaTrue: return true;
    case TValueType::vaFalse: return false;
    default: InvalidValue();
  }
}

String TReader::ReadString() {
  CheckValue(TValueType::vaString);
  return ReadStr();
}

// The value tags that stand for a word are turned back into it. This lets a Boolean property go
// through the ordinary enumeration path: vaTrue gives "True", which GetEnumValue finds at 1.
String TReader::ReadIdent() {
  switch (ReadValue()) {
    case TValueType::vaIdent: return ReadStr();
    case TValueType::vaFalse: return u"False";
    case TValueType::vaTrue: return u"True";
    case TValueType::vaNil: return u"nil";
    default: InvalidValue();
  }
}

uint32_t TReader::ReadCount() {
  uint64_t v = 0;
  for (int shift = 0;; shift += 7) {
    uint8_t b;
    Read(&b, 1);
    v |= static_cast<uint64_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) break;
    // At shift 28 this was the fifth byte, and a further one could not belong to a 32-bit count.
    // Five bytes carry 35 bits, so the sum is kept in 64 bits and its range tested after the loop.
    if (shift >= 28) RaiseInvalidImage();
  }
  if (v > std::numeric_limits<uint32_t>::max()) RaiseInvalidImage();
  return static_cast<uint32_t>(v);
}

// Peeks at the raw byte instead of calling NextValue, because in a property list the next byte may
// be the length of a name, which ReadValue could reject as an unknown tag.
bool TReader::EndOfList() {
  uint8_t b;
  Read(&b, 1);
  GetStream()->Seek(-1, TSeekOrigin::soCurrent);
  return b == static_cast<uint8_t>(TValueType::vaNull);
}

String TReader::ReadStr() {
  const uint32_t size = ReadCount();
  // Tested before the allocation, so that a damaged length can't ask for gigabytes that the stream
  // doesn't hold.
  if (size > Remaining()) throw EReadError(String(rtlconsts::SReadError));
  std::string bytes(size, '\0');
  Read(bytes.data(), size);
  return Utf8ToString(bytes);
}

void TReader::SkipValue() {
  auto skip = [this](int64_t n) {
    // The length is compared with what is left before seeking, so a damaged length is reported
    // here and not at some later read.
    if (n > Remaining()) throw EReadError(String(rtlconsts::SReadError));
    GetStream()->Seek(n, TSeekOrigin::soCurrent);
  };
  switch (ReadValue()) {
    case TValueType::vaNull:
    case TValueType::vaFalse:
    case TValueType::vaTrue:
    case TValueType::vaNil:
      break;
    case TValueType::vaInt8: skip(1); break;
    case TValueType::vaInt16: skip(2); break;
    case TValueType::vaInt32:
    case TValueType::vaSingle: skip(4); break;
    case TValueType::vaInt64:
    case TValueType::vaDouble: skip(8); break;
    case TValueType::vaString:
    case TValueType::vaIdent: skip(ReadCount()); break;
    case TValueType::vaBinary: skip(GetLE<uint32_t>(*this)); break;
    case TValueType::vaSet:
      for (uint32_t n; (n = ReadCount()) != 0;) skip(n);
      break;
    case TValueType::vaList: {
      TDepthGuard guard(this);
      while (!EndOfList()) SkipValue();
      ReadListEnd();
      break;
    }
    case TValueType::vaCollection: {
      TDepthGuard guard(this);
      while (!EndOfList()) {
        ReadListBegin();
        // Inside an item the entries are pairs of an untagged name and a tagged value, so the name
        // is read with ReadStr and just the value is skipped.
        while (!EndOfList()) {
          ReadStr();
          SkipValue();
        }
        ReadListEnd();
      }
      ReadListEnd();
      break;
    }
  }
}

// The reader's half of the callback: ReadProperty puts the wanted name in FPropName and the
// instance offers its properties one after another. The match clears the name, which tells
// ReadProperty that the value was taken and makes the offers after it fall through.
void TReader::DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc&, bool) {
  if (FPropName.empty() || !ReadData || !SameText(Name, FPropName)) return;
  FPropName.clear();  // handled: a nested read starts with no pending name
  ReadData(this);
}

void TReader::DefineBinaryProperty(const String& Name, const TStreamProc& ReadData, const TStreamProc&, bool) {
  if (FPropName.empty() || !ReadData || !SameText(Name, FPropName)) return;
  FPropName.clear();
  CheckValue(TValueType::vaBinary);
  const uint32_t size = GetLE<uint32_t>(*this);
  // Checked before SetSize, so that memory is taken only for data the stream can still supply.
  if (size > Remaining()) throw EReadError(String(rtlconsts::SReadError));
  TMemoryStream data;
  data.SetSize(size);
  Read(data.Memory(), size);
  // ReadData gets a stream of its own positioned at the start; however much of it the procedure
  // reads, the main stream already stands behind the value.
  data.SetPosition(0);
  ReadData(&data);
}

void TReader::ReadProperty(TPersistent* Instance) {
  const String name = ReadStr();
  // An empty FPropName means "handled", so an empty name could not be told from a property that
  // was taken.
  if (name.empty()) RaiseInvalidImage();
  if (const TPropInfo* p = GetPropInfo(Instance, name);
      p && p->GetKind() != TTypeKind::tkMethod && p->GetKind() != TTypeKind::tkUnknown) {
    ReadPropValue(Instance, *p);
    return;
  }
  // Not published: one of the properties the instance defines itself takes it.
  String outer = std::exchange(FPropName, name);
  try {
    Instance->DefineProperties(this);
  } catch (...) {
    FPropName = std::move(outer);
    throw;
  }
  const bool handled = FPropName.empty();
  FPropName = std::move(outer);
  if (!handled) throw EReadError(rtlconsts::SUnknownProperty, {name});
}

// Each new copy starts from the one found here. If an object is named twice, the second copy holds
// both reads, and as the copies are assigned in the order read, it is the one that remains.
TPersistent* TReader::PendingFor(TPersistent* Obj) const {
  // The copy read last for Obj in this component read, so that an object named twice keeps
  // what both reads give it.
  for (auto it = FPending.rbegin(); it != FPending.rend(); ++it)
    if (it->first == Obj) return it->second.get();
  return Obj;
}

// Returns whether the list held any property, so that the caller can leave the object untouched
// after an empty list.
bool TReader::ReadInto(TPersistent* Instance) {
  TDepthGuard guard(this);
  ReadListBegin();
  bool any = false;
  for (; !EndOfList(); any = true) ReadProperty(Instance);
  ReadListEnd();
  return any;
}

namespace {

// A copy of Obj for a class property to be read into, so that a read that fails half way leaves
// Obj as it was: an instance of Obj's very class made by its parameterless constructor, given
// Obj's state by Assign. Nil when the class makes none (no such constructor, an Assign that
// does not take its own class, or a class that does not name itself): such an object is read
// in place.
std::unique_ptr<TPersistent> StandInFor(TPersistent* Obj) {
  std::unique_ptr<TPersistent> copy;
  try {
    copy = NewInstance<TPersistent>(Obj->ClassType());
    if (!copy) return nullptr;
    const TPersistent& made = *copy;
    const TPersistent& original = *Obj;
    // ClassType may name an ancestor; a copy of that class would lack the fields of the real one.
    if (typeid(made) != typeid(original)) return nullptr;
    copy->Assign(Obj);
  } catch (const EAbstractError&) {
    return nullptr;
  } catch (const EConvertError&) {
    return nullptr;
  }
  return copy;
}

}  // namespace

void TReader::ReadPropValue(TPersistent* Instance, const TPropInfo& PropInfo) {
  const TTypeKind kind = PropInfo.GetKind();
  if (kind == TTypeKind::tkClass) {
    auto* obj = dynamic_cast<TPersistent*>(GetObjectProp(Instance, PropInfo));
    // Mirrors WriteProperty, which writes neither nil objects nor components, so a value for one
    // of them can't be applied.
    if (!obj || dynamic_cast<TComponent*>(obj)) InvalidValue();
    if (auto* collection = dynamic_cast<TCollection*>(obj)) {
      ReadCollection(collection);
    } else if (std::unique_ptr<TPersistent> standIn = StandInFor(PendingFor(obj))) {
      // Read whole into the copy, then taken over: a damaged stream leaves the object alone
      // (and an empty list, its very contents). An object of a component takes it over only
      // when the whole component stream has been read (see ReadComponent); one inside another
      // object (an item, a copy) at once, as its holder may not outlive the read.
      if (ReadInto(standIn.get())) {
        // The copy waits only if a component read is under way and Instance is itself a component;
        // otherwise nothing would assign it later, or obj might be gone by then.
        if (GetRoot() && dynamic_cast<TComponent*>(Instance)) FPending.emplace_back(obj, std::move(standIn));
        else obj->Assign(standIn.get());
      }
    } else {
      ReadInto(obj);
    }
    return;
  }
  // Placed after the class branch, since an object property is filled through its object and needs
  // no setter.
  if (!PropInfo.IsWritable()) InvalidValue();
  switch (kind) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkChar:
    case TTypeKind::tkWChar:
    case TTypeKind::tkInt64: {
      const int64_t v = ReadInt64();
      // Checked against the property's own range before the setter is called, so that a value too
      // wide for the field is refused instead of cut.
      if (v < PropInfo.GetMinValue() || v > PropInfo.GetMaxValue()) InvalidValue();
      SetOrdProp(Instance, PropInfo, v);
      return;
    }
    case TTypeKind::tkEnumeration: {
      if (!PropInfo.GetEnumType()) InvalidValue();
      const Integer v = GetEnumValue(*PropInfo.GetEnumType(), ReadIdent());
      if (v < 0) InvalidValue();
      SetOrdProp(Instance, PropInfo, v);
      return;
    }
    case TTypeKind::tkSet: {
      if (!PropInfo.GetEnumType()) InvalidValue();
      CheckValue(TValueType::vaSet);
      uint64_t bits = 0;
      for (String name; !(name = ReadStr()).empty();) {
        const Integer i = GetEnumValue(*PropInfo.GetEnumType(), name);
        // Refuses unknown names, and ordinals that would shift past the 64 bits. Names a and c at
        // 0 and 2 give 1 | 4 = 5, the reverse of WritePropValue.
        if (i < 0 || i >= 64) InvalidValue();
        bits |= uint64_t{1} << i;
      }
      SetOrdProp(Instance, PropInfo, static_cast<int64_t>(bits));
      return;
    }
    case TTypeKind::tkFloat:
      SetFloatProp(Instance, PropInfo,
                   PropInfo.GetFloatType() == TFloatType::ftSingle ? static_cast<double>(ReadSingle()) : ReadFloat());
      return;
    case TTypeKind::tkUString:
      SetStrProp(Instance, PropInfo, ReadString());
      return;
    default:
      InvalidValue();
  }
}

void TReader::ReadCollection(TCollection* Collection) {
  CheckValue(TValueType::vaCollection);
  TDepthGuard guard(this);
  TUpdateScope update(*Collection);
  // The items in the stream replace those already present; they are not added to them.
  Collection->Clear();
  while (!EndOfList()) {
    TCollectionItem* item = Collection->Add();
    ReadInto(item);
  }
  ReadListEnd();
}

// Either Component or Owner must be given: without a component, Owner is searched by name and owns
// whatever is created. The class name from the stream is used only when a component has to be
// created.
TComponent* TReader::DoReadComponent(TComponent* Component, TComponent* Owner) {
  TDepthGuard guard(this);
  const String className = ReadStr();
  const String name = ReadStr();
  if (!Component) {
    if (!name.empty()) Component = Owner->FindComponent(name);
    if (!Component) {
      const TClass cls = FindClass(className);
      if (!cls->InheritsFrom(TComponent::StaticClass())) RaiseInvalidImage();
      // The owner owns the new component from its creation on.
      Component = NewInstance<TComponent>(cls, Owner).release();
      // Recorded before SetName, so that the component is still removed by ReadComponent's cleanup
      // if the name is refused.
      FCreated.push_back(Component);
      Component->SetName(name);
    }
  } else if (Component->GetName().empty() && !name.empty()) {
    // A component handed in that already has a name keeps it; the stream's name fills an empty
    // one.
    Component->SetName(name);
  }
  Component->Loading();
  // Added after Loading has succeeded, so the list holds components that entered the loading
  // state, owners ahead of the components they own.
  FLoaded.push_back(Component);
  while (!EndOfList()) ReadProperty(Component);
  ReadListEnd();
  while (!EndOfList()) DoReadComponent(nullptr, Component);
  ReadListEnd();
  return Component;
}

TComponent* TReader::ReadComponent(TComponent* Component) {
  if (!Component) throw EArgumentNilException(String(rtlconsts::SArgumentNil));
  const bool outer = GetRoot() == nullptr;
  // A nested call leaves the root, the lists and the cleanup to the outermost one, which finishes
  // or undoes the whole read at once.
  if (!outer) return DoReadComponent(Component, nullptr);
  SetRoot(Component);
  FLoaded.clear();
  FCreated.clear();
  const String oldName = Component->GetName();
  try {
    DoReadComponent(Component, nullptr);
    // The whole stream is read: the objects behind the components' class properties take
    // their copies over, in the order read.
    std::vector<std::pair<TPersistent*, std::unique_ptr<TPersistent>>> pending = std::move(FPending);
    FPending.clear();
    for (auto& [obj, copy] : pending) obj->Assign(copy.get());
  } catch (...) {
    FPending.clear();
    // The components the read made go again, the last made first (so that none is freed
    // twice through its owner); the top component gets its name back; every other component
    // read leaves the loading state and is told of the failure (LoadFailed, the last read
    // first) so that it can put back what the read changed. Nothing is touched after that: a
    // component may free itself in LoadFailed.
    std::vector<TComponent*> loaded = std::move(FLoaded);
    std::vector<TComponent*> created = std::move(FCreated);
    FLoaded.clear();
    FCreated.clear();
    SetRoot(nullptr);
    // Components about to be deleted are taken out first; otherwise LoadFailed would be called on
    // freed objects.
    std::erase_if(loaded, [&](TComponent* c) { return std::find(created.begin(), created.end(), c) != created.end(); });
    for (auto c = created.rbegin(); c != created.rend(); ++c) delete *c;
    try {
      if (Component->GetName() != oldName) Component->SetName(oldName);
    } catch (...) {
      // The read's own error is the one to report.
    }
    for (auto c = loaded.rbegin(); c != loaded.rend(); ++c) {
      // An exception from one LoadFailed must not keep the others from being told, nor replace the
      // error that is rethrown below.
      try {
        (*c)->LoadFailed();
      } catch (...) {
      }
    }
    throw;
  }
  std::vector<TComponent*> loaded = std::move(FLoaded);
  FLoaded.clear();
  FCreated.clear();
  SetRoot(nullptr);
  // Runs after the reader's state is cleared and outside the try block, so an exception from
  // Loaded reaches the caller without undoing the read. Owners are told before the components they
  // own.
  for (TComponent* c : loaded) c->Loaded();
  return Component;
}

// ---------------------------------------------------------------------------------------

void WriteComponent(TStream* Stream, TComponent* Component) {
  TWriter writer(Stream);
  writer.WriteSignature();
  writer.WriteComponent(Component);
}

void ReadComponent(TStream* Stream, TComponent* Instance) {
  TReader reader(Stream);
  reader.ReadSignature();
  reader.ReadComponent(Instance);
}

std::unique_ptr<TComponent> ReadComponent(TStream* Stream) {
  TReader reader(Stream);
  reader.ReadSignature();
  // The class name has to be known before an instance can be made, but ReadComponent reads it
  // again, so the stream returns to this position, just behind the signature.
  const int64_t start = Stream->GetPosition();
  const TClass cls = FindClass(reader.ReadStr());
  if (!cls->InheritsFrom(TComponent::StaticClass())) RaiseInvalidImage();
  Stream->SetPosition(start);
  // Created without an owner or a name, so it takes the name in the stream. It is not in FCreated,
  // so if the read fails the unique_ptr frees it, not the reader's cleanup.
  std::unique_ptr<TComponent> component = NewInstance<TComponent>(cls, static_cast<TComponent*>(nullptr));
  reader.ReadComponent(component.get());
  return component;
}

}  // namespace kv
