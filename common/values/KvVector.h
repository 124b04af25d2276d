// A three-component single-precision vector that is a persistent object, a reference-counted
// interface object (IVector, ILocation, ICloneable) and a change source, and a locked list of
// vector references.
//
// Every computation reads the single components, works in double precision and rounds each
// stored component back to single. Mutating operations change the vector itself and fire
// OnChange.
#pragma once

#include <array>
#include <atomic>
#include <vector>

#include "common/interfaces/CommonInterfaces.h"
#include "platform/rtl/Events.h"
#include "platform/rtl/InterfaceList.h"
#include "platform/rtl/Interfaces.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/Types.h"

namespace kv {

using TVectorOperationNames = std::array<StringView, 6>;
// The names of the TVectorOperation values, indexed by the value.
inline constexpr TVectorOperationNames VectorOperationNames{u"Add",      u"CrossProduct", u"Divide",
                                                            u"Multiply", u"Subtract",     u"Normalize"};

// A 3-D vector. A vector made with new starts at reference count 0 and is freed with its last
// interface reference; the ILocation overloads of the arithmetic return such a reference to
// the vector itself, so vectors used through them are held through interfaces (NewIntf). The
// TKvVector* overloads return the plain object and take no reference.
// Thread-safety: one thread at a time; only the reference count is atomic.
class TKvVector : public TPersistent, public IVector {
  KV_CLASS(TKvVector, TPersistent)
 public:
  TKvVector() = default;
  TKvVector(Single X, Single Y, Single Z) : FX(X), FY(Y), FZ(Z) {}
  explicit TKvVector(const TKvVector* Vector);
  explicit TKvVector(ILocation* Vector);

  // IInterface
  HRESULT QueryInterface(const TGUID& IID, void** Obj) override;
  int32_t _AddRef() override;
  int32_t _Release() override;

  // ICloneable
  void Assign(IInterface* Source) override;
  void Assign(TPersistent* Source) override { TPersistent::Assign(Source); }
  void AssignTo(TPersistent* Dest) override { TPersistent::AssignTo(Dest); }
  TIntf<IInterface> Clone() override;
  bool Equals(IInterface* Obj) override;
  int32_t GetTag() override { return FTag; }
  void SetTag(int32_t Value) override { FTag = Value; }

  // ILocation
  Single GetX() override { return FX; }
  Single GetY() override { return FY; }
  Single GetZ() override { return FZ; }
  void SetX(Single Value) override;
  void SetY(Single Value) override;
  void SetZ(Single Value) override;
  void SetXYZ(Single X, Single Y, Single Z) override;

  // IVector
  Single GetAngle(T2DAxis Axis) override;
  Single GetAngleInRad(T2DAxis Axis) override;
  void SetAngle(T2DAxis Axis, Single Value) override;
  void SetAngleInRad(T2DAxis Axis, Single Value) override;
  TIntf<IVector> Add(ILocation* Vector) override;
  void Add(Single Value) override;
  TIntf<IVector> Apply(TVectorOperation Operation, ILocation* Vector) override;
  void Clear() override;
  TIntf<IVector> CrossProduct(ILocation* Vector) override;
  TIntf<IVector> CrossProduct(Single X, Single Y, Single Z) override;
  TIntf<IVector> Divide(ILocation* Vector) override;
  // A divisor of 0 changes nothing and fires nothing.
  void Divide(Single Value) override;
  Single DotProduct(ILocation* Vector) override;
  Single DotProduct(Single X, Single Y, Single Z) override;
  Single DistanceTo(ILocation* Vector) override;
  Single DistanceTo(Single X, Single Y, Single Z) override;
  double DistanceSqrTo(ILocation* Vector) override;
  double DistanceSqrTo(Single X, Single Y, Single Z) override;
  // Every component within 0.0001 of the other's.
  bool Equals(ILocation* Vector) override;
  bool Equals(Single X, Single Y, Single Z) override;
  // The same direction: normalised copies compared with Equals.
  bool EqualsStar(ILocation* Vector) override;
  bool EqualsStar(Single X, Single Y, Single Z) override;
  Single GetMagnitude() override { return Length(); }
  Single Length() override;
  TIntf<IVector> Multiply(ILocation* Vector) override;
  void Multiply(Single Value) override;
  void Normalize() override;
  void SetMagnitude(Single Value) override;
  TIntf<IVector> Subtract(ILocation* Vector) override;
  void Subtract(Single Value) override;
  // "%f, %f, %f" of X, Y and Z.
  String ToCommaString() override;

  // The same operations on a plain vector object, returning it without a reference.
  TKvVector* Add(TKvVector* Vector);
  TKvVector* Subtract(TKvVector* Vector);
  TKvVector* Multiply(TKvVector* Vector);
  TKvVector* Divide(TKvVector* Vector);
  TKvVector* CrossProduct(TKvVector* Vector);
  TKvVector* Apply(TVectorOperation Operation, TKvVector* Vector);

  const TNotifyEvent& GetOnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

 protected:
  void DoAssign(TPersistent* Source) override;
  // Fires OnChange.
  virtual void Change();

 private:
  void Store(double X, double Y, double Z);
  void DoAdd(ILocation* V);
  void DoSubtract(ILocation* V);
  void DoMultiply(ILocation* V);
  void DoDivide(ILocation* V);
  void DoCrossProduct(double X, double Y, double Z);
  void DoApply(TVectorOperation Operation, ILocation* V);
  bool PlaneComponents(T2DAxis Axis, Single*& P, Single*& Q);

  Single FX = 0, FY = 0, FZ = 0;
  int32_t FTag = 0;
  TNotifyEvent FOnChange;
  std::atomic<int32_t> FRefCount{0};
};

namespace detail {
// Gives the vector list's typed Get, First and Last their own names, since the platform's
// interface list declares the same operations with interface results.
struct TVectorListAccess : IVectorList {
  virtual TIntf<IVector> GetVector(int32_t Index) = 0;
  virtual TIntf<IVector> FirstVector() = 0;
  virtual TIntf<IVector> LastVector() = 0;
  TIntf<IVector> Get(int32_t Index) final { return GetVector(Index); }
  TIntf<IVector> First() final { return FirstVector(); }
  TIntf<IVector> Last() final { return LastVector(); }
};
}  // namespace detail

// A list of vector references on the platform's interface list; every single operation takes
// the list's lock. Through the class, the typed Get, First and Last are GetVector,
// FirstVector and LastVector (IVectorList names them Get, First and Last).
// Thread-safety: synchronised.
class TKvVectorList : public TInterfaceList, public detail::TVectorListAccess {
  KV_CLASS(TKvVectorList, TInterfaceList)
  KV_INTERFACES(TInterfaceList, IVectorList)
 public:
  TKvVectorList() = default;

  // Replaces the entries with clones of List's entries (an empty entry stays empty).
  // Assigning a list to itself changes nothing.
  void Assign(IVectorList* List) override;
  TIntf<IVectorList> Clone() override;
  // Same count and every entry Equals (within 0.0001) the entry at the same index.
  bool Equals(IVectorList* List) override;
  // EListError "List index out of bounds (%d)" outside the list; EIntfCastError for an
  // entry that is no vector.
  TIntf<IVector> GetVector(int32_t Index) override;
  TIntf<IVector> FirstVector() override;
  TIntf<IVector> LastVector() override;
  int32_t GetCapacity() override { return TInterfaceList::GetCapacity(); }
  int32_t GetCount() override { return TInterfaceList::GetCount(); }
  void Put(int32_t Index, IVector* Item) override { TInterfaceList::Put(Index, Item); }
  void SetCapacity(int32_t Value) override { TInterfaceList::SetCapacity(Value); }
  void SetCount(int32_t Value) override { TInterfaceList::SetCount(Value); }
  void Clear() override { TInterfaceList::Clear(); }
  void Delete(int32_t Index) override { TInterfaceList::Delete(Index); }
  void Exchange(int32_t Index1, int32_t Index2) override { TInterfaceList::Exchange(Index1, Index2); }
  int32_t IndexOf(IVector* Item) override { return TInterfaceList::IndexOf(Item); }
  // Appends a new zero vector and returns it.
  TIntf<IVector> Add() override;
  int32_t Add(IVector* Item) override { return TInterfaceList::Add(Item); }
  void Insert(int32_t Index, IVector* Item) override { TInterfaceList::Insert(Index, Item); }
  int32_t Remove(IVector* Item) override { return TInterfaceList::Remove(Item); }
  void Lock() override { TInterfaceList::Lock(); }
  void Unlock() override { TInterfaceList::Unlock(); }

  using TInterfaceList::Add;
  using TInterfaceList::IndexOf;
  using TInterfaceList::Insert;
  using TInterfaceList::Put;
  using TInterfaceList::Remove;
};

}  // namespace kv
