// The values the heap tests put in the object heaps and the interface heaps.
#pragma once

#include "common/heaps/DataStructures.h"

namespace kvtest {

using namespace kv;

// An object with a value, carried by the object heaps.
class THeapValue : public TObject {
  KV_CLASS(THeapValue, TObject)
 public:
  explicit THeapValue(int V = 0) : Value(V) {}
  int Value;
};

// An interface-valued counterpart.
struct IHeapValue : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{6B1C2D3E-4F50-4A61-8B72-93A4B5C6D7E8}");
  virtual int Value() const = 0;
};

class THeapIntfValue : public TInterfacedObject, public IHeapValue {
  KV_CLASS(THeapIntfValue, TInterfacedObject)
  KV_INTERFACES(TInterfacedObject, IHeapValue)
 public:
  explicit THeapIntfValue(int V = 0) : FValue(V) {}
  int Value() const override { return FValue; }

 private:
  int FValue;
};

inline int HeapValueOf(TObject* O) { return static_cast<THeapValue*>(O)->Value; }
inline int HeapValueOf(IInterface* I) { return dynamic_cast<IHeapValue*>(I)->Value(); }

}  // namespace kvtest
