// The interfaces through which the library's collections, vectors and stream tokens are
// handled without knowing their classes: iterators, cloning, locations and vectors, stream
// tokens and token lists, and three declared interfaces that no class of the library
// implements.
//
// Conventions: interface arguments are raw, non-owning pointers; interface results are
// counted references (TIntf). The accessor aliases get_Count, get_Tag and set_Tag are inline
// forwarders to their accessors, so an implementing class maps both names to one behaviour
// by implementing the accessor only. Other aliases are not kept.
#pragma once

#include <cstdint>

#include "platform/rtl/Events.h"
#include "platform/rtl/Interfaces.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Types.h"

namespace kv {

class TFiler;
class TReader;
class TWriter;

// The plane in which a vector's angle is measured.
enum class T2DAxis { XYAxis, XZAxis, YXAxis, YZAxis, ZXAxis, ZYAxis };

// The operations of IVector::Apply.
enum class TVectorOperation { voAdd, voCrossProduct, voDivide, voMultiply, voSubtract, voNormalize };

// The notify event of interface-based objects.
using TINotifyEvent = TEvent<void(IInterface* Sender)>;

// Copy and compare through interface references, with an integer tag.
// Thread safety: that of the object that implements it (reference counting itself is atomic).
struct ICloneable : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{2D42CCDB-D296-11D3-B9BB-00C04F8EDA5F}");
  virtual void Assign(IInterface* Source) = 0;
  virtual void Assign(TPersistent* Source) = 0;
  virtual void AssignTo(TPersistent* Dest) = 0;
  virtual TIntf<IInterface> Clone() = 0;
  virtual bool Equals(IInterface* Obj) = 0;
  virtual int32_t GetTag() = 0;
  int32_t get_Tag() { return GetTag(); }
  virtual void SetTag(int32_t Value) = 0;
  void set_Tag(int32_t Value) { SetTag(Value); }
};

// A point with integer coordinates.
// Thread safety: that of the object that implements it (reference counting itself is atomic).
struct IIntegerLocation : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{A5F2D8D8-915C-4DCE-99C1-B0547D004D76}");
  virtual int32_t GetX() = 0;
  virtual int32_t GetY() = 0;
  virtual int32_t GetZ() = 0;
  virtual void SetX(int32_t Value) = 0;
  virtual void SetY(int32_t Value) = 0;
  virtual void SetZ(int32_t Value) = 0;
  virtual void SetXYZ(int32_t X, int32_t Y, int32_t Z) = 0;
};

// A point with single-precision coordinates.
// Thread safety: that of the object that implements it (reference counting itself is atomic).
struct ILocation : virtual ICloneable {
  static constexpr TGUID IID = TGUID::Parse("{5F9BAB2B-8390-4309-8BE9-8EDF14FED450}");
  virtual Single GetX() = 0;
  virtual Single GetY() = 0;
  virtual Single GetZ() = 0;
  virtual void SetX(Single Value) = 0;
  virtual void SetY(Single Value) = 0;
  virtual void SetZ(Single Value) = 0;
  virtual void SetXYZ(Single X, Single Y, Single Z) = 0;
};

// A 3-D vector. In each overloaded pair the operation with a location argument comes first.
// Thread safety: that of the object that implements it (reference counting itself is atomic).
struct IVector : virtual ILocation {
  static constexpr TGUID IID = TGUID::Parse("{980EFE02-AC52-4B90-B698-504F58C1F02C}");
  using ICloneable::Equals;
  virtual Single GetAngle(T2DAxis Axis) = 0;
  virtual Single GetAngleInRad(T2DAxis Axis) = 0;
  virtual void SetAngle(T2DAxis Axis, Single Value) = 0;
  virtual void SetAngleInRad(T2DAxis Axis, Single Value) = 0;
  virtual TIntf<IVector> Add(ILocation* Vector) = 0;
  virtual void Add(Single Value) = 0;
  virtual TIntf<IVector> Apply(TVectorOperation Operation, ILocation* Vector) = 0;
  virtual void Clear() = 0;
  virtual TIntf<IVector> CrossProduct(ILocation* Vector) = 0;
  virtual TIntf<IVector> CrossProduct(Single X, Single Y, Single Z) = 0;
  virtual TIntf<IVector> Divide(ILocation* Vector) = 0;
  virtual void Divide(Single Value) = 0;
  virtual Single DotProduct(ILocation* Vector) = 0;
  virtual Single DotProduct(Single X, Single Y, Single Z) = 0;
  virtual Single DistanceTo(ILocation* Vector) = 0;
  virtual Single DistanceTo(Single X, Single Y, Single Z) = 0;
  virtual double DistanceSqrTo(ILocation* Vector) = 0;
  virtual double DistanceSqrTo(Single X, Single Y, Single Z) = 0;
  virtual bool Equals(ILocation* Vector) = 0;
  virtual bool Equals(Single X, Single Y, Single Z) = 0;
  virtual bool EqualsStar(ILocation* Vector) = 0;
  virtual bool EqualsStar(Single X, Single Y, Single Z) = 0;
  virtual Single GetMagnitude() = 0;
  virtual Single Length() = 0;
  virtual TIntf<IVector> Multiply(ILocation* Vector) = 0;
  virtual void Multiply(Single Value) = 0;
  virtual void Normalize() = 0;
  virtual void SetMagnitude(Single Value) = 0;
  virtual TIntf<IVector> Subtract(ILocation* Vector) = 0;
  virtual void Subtract(Single Value) = 0;
  virtual String ToCommaString() = 0;
};

// A lockable list of vectors.
// Thread safety: that of the object that implements it (reference counting itself is atomic).
struct IVectorList : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{271EB3E0-BFE2-4B3E-BED4-D564E65A3F40}");
  virtual void Assign(IVectorList* Source) = 0;
  virtual TIntf<IVectorList> Clone() = 0;
  virtual bool Equals(IVectorList* Value) = 0;
  virtual TIntf<IVector> Get(int32_t Index) = 0;
  virtual int32_t GetCapacity() = 0;
  virtual int32_t GetCount() = 0;
  int32_t get_Count() { return GetCount(); }
  virtual void Put(int32_t Index, IVector* Item) = 0;
  virtual void SetCapacity(int32_t Value) = 0;
  virtual void SetCount(int32_t Value) = 0;
  virtual void Clear() = 0;
  virtual void Delete(int32_t Index) = 0;
  virtual void Exchange(int32_t Index1, int32_t Index2) = 0;
  virtual TIntf<IVector> First() = 0;
  virtual int32_t IndexOf(IVector* Item) = 0;
  // Appends a new vector and returns it.
  virtual TIntf<IVector> Add() = 0;
  // Appends Item and returns its index.
  virtual int32_t Add(IVector* Item) = 0;
  virtual void Insert(int32_t Index, IVector* Item) = 0;
  virtual TIntf<IVector> Last() = 0;
  virtual int32_t Remove(IVector* Item) = 0;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
};

// The one shape of the four iterator interfaces; they differ only in the element type.
// A fresh iterator stands before the first element. GetCount is an element count as the
// implementing class defines it.
// Thread safety: that of the object that implements it (reference counting itself is atomic).
template <class TElement>
struct IElementIterator : virtual IInterface {
  virtual TElement CurrentElement() = 0;
  virtual int32_t GetCount() = 0;
  int32_t get_Count() { return GetCount(); }
  virtual bool HasMoreElements() = 0;
  virtual TElement NextElement() = 0;
  virtual void Reset() = 0;
};

// Thread safety: that of the object that implements it (reference counting itself is atomic).
struct IIterator : IElementIterator<void*> {
  static constexpr TGUID IID = TGUID::Parse("{F83E4161-A296-11D3-B992-00C04F8EDA5F}");
};
struct IStringIterator : IElementIterator<String> {
  static constexpr TGUID IID = TGUID::Parse("{F83E4162-A296-11D3-B992-00C04F8EDA5F}");
};
// Thread safety: that of the object that implements it (reference counting itself is atomic).
struct IInterfaceIterator : IElementIterator<TIntf<IInterface>> {
  static constexpr TGUID IID = TGUID::Parse("{E1A337B7-D59B-11D3-B9BF-00C04F8EDA5F}");
};
struct IObjectIterator : IElementIterator<TObject*> {
  static constexpr TGUID IID = TGUID::Parse("{E1A337B8-D59B-11D3-B9BF-00C04F8EDA5F}");
};

// A token read from a text stream.
// Thread safety: that of the object that implements it (reference counting itself is atomic).
struct IBaseStreamToken : virtual ICloneable {
  static constexpr TGUID IID = TGUID::Parse("{CCE9541F-DBBC-42B9-B420-C6F5AAFA67D1}");
  virtual int32_t GetDataType() = 0;
  virtual int32_t GetLineNumber() = 0;
  virtual double GetNumber() = 0;
  virtual String GetText() = 0;
  virtual void SetDataType(int32_t Value) = 0;
  virtual void SetLineNumber(int32_t Value) = 0;
  virtual void SetNumber(double Value) = 0;
  virtual void SetText(const String& Value) = 0;
  // The white space that preceded the token.
  virtual String GetWhitespace() = 0;
  virtual void SetWhitespace(const String& Value) = 0;
  virtual String ToString() = 0;
};

// A list of stream tokens.
// Thread safety: that of the object that implements it (reference counting itself is atomic).
struct IBaseStreamTokenList : virtual ICloneable {
  static constexpr TGUID IID = TGUID::Parse("{B6310763-2490-4DF2-B478-8CCE8BEB8E86}");
  using ICloneable::Equals;
  virtual int32_t GetValueCount() = 0;
  virtual TIntf<IBaseStreamToken> Get(int32_t Index) = 0;
  virtual void Put(int32_t Index, IBaseStreamToken* Item) = 0;
  virtual bool Equals(IBaseStreamTokenList* List) = 0;
  virtual bool Equals(TObject* Obj) = 0;
  virtual int32_t Add(IBaseStreamToken* Item) = 0;
  virtual void Clear() = 0;
  virtual TIntf<IBaseStreamToken> First() = 0;
  virtual int32_t IndexOf(IBaseStreamToken* Item) = 0;
  virtual void Insert(int32_t Index, IBaseStreamToken* Item) = 0;
  virtual TIntf<IBaseStreamToken> Last() = 0;
  virtual void Delete(int32_t Index) = 0;
  virtual void Append(IBaseStreamTokenList* List) = 0;
  virtual int32_t Remove(IBaseStreamToken* Item) = 0;
  virtual String ToString() = 0;
};

// An object that saves itself to and loads itself from a stream.
// Thread safety: that of the object that implements it (reference counting itself is atomic).
struct IStreamable : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{B139B46D-3C87-11D4-BA0E-00C04F8EDA5F}");
  virtual void LoadFromStream(TStream* Stream) = 0;
  virtual void SaveToStream(TStream* Stream) = 0;
  // The number of bytes SaveToStream writes.
  virtual int64_t GetStreamSize() = 0;
};

// An object that streams itself through the component filer.
// Thread safety: that of the object that implements it (reference counting itself is atomic).
struct IDTStreamable : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{B139B46E-3C87-11D4-BA0E-00C04F8EDA5F}");
  virtual void DefineProperties(TFiler* Filer) = 0;
  virtual void ReadData(TReader* Reader) = 0;
  virtual void WriteData(TWriter* Writer) = 0;
};

}  // namespace kv
