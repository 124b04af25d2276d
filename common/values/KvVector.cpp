// The 3-D vector and the vector list.
#include "common/values/KvVector.h"

#include <cmath>
#include <numbers>

#include "platform/rtl/Lists.h"
#include "platform/rtl/SysUtils.h"

namespace kv {

namespace {
// Absolute tolerance for each component, inclusive, whatever the size of the numbers: 1.0 and
// 1.00005 are equal. Equality is therefore not transitive: 0 matches 0.00008 and that matches
// 0.00016, yet 0 and 0.00016 differ.
constexpr double kTolerance = 0.0001;
constexpr double kDegrees = 180.0 / std::numbers::pi;

bool Near(double A, double B) { return std::fabs(A - B) <= kTolerance; }
}  // namespace

// ---- vector -----------------------------------------------------------------------------------

TKvVector::TKvVector(const TKvVector* Vector) : FX(Vector->FX), FY(Vector->FY), FZ(Vector->FZ) {}

// The coordinates are copied once through the interface, so later changes to the source do not
// show here. Vector is dereferenced unchecked and must not be null.
TKvVector::TKvVector(ILocation* Vector) : FX(Vector->GetX()), FY(Vector->GetY()), FZ(Vector->GetZ()) {}

HRESULT TKvVector::QueryInterface(const TGUID& IID, void** Obj) {
  // Each cast selects the base subobject that belongs to the requested interface; storing a plain
  // this would hand out a pointer with the wrong method table.
  if (IID == IVector::IID) *Obj = static_cast<IVector*>(this);
  else if (IID == ILocation::IID) *Obj = static_cast<ILocation*>(this);
  else if (IID == ICloneable::IID) *Obj = static_cast<ICloneable*>(this);
  else if (IID == IInterface::IID) *Obj = static_cast<IInterface*>(this);
  else {
    *Obj = nullptr;
    return E_NOINTERFACE;
  }
  // A successful query counts one reference, which the caller must release. The failure branch
  // sets *Obj to null and counts none.
  _AddRef();
  return S_OK;
}

int32_t TKvVector::_AddRef() { return FRefCount.fetch_add(1, std::memory_order_relaxed) + 1; }

int32_t TKvVector::_Release() {
  // fetch_sub returns the old count, hence the - 1. The acquire-release order makes what other
  // threads did to the object before their own release visible to the thread that destroys it.
  const int32_t count = FRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  // The temporary owner deletes the object at the end of this statement. After that only the local
  // count may be used, no member.
  if (count == 0) std::unique_ptr<TKvVector> last(this);
  return count;
}

void TKvVector::Change() {
  if (FOnChange) FOnChange(this);
}

// Sets all three components before the single notification, so a handler never sees a half-written
// vector. Callers compute their arguments in full before the call, which keeps v.Add(v) correct
// although operand and target are the same object.
void TKvVector::Store(double X, double Y, double Z) {
  FX = static_cast<Single>(X);
  FY = static_cast<Single>(Y);
  FZ = static_cast<Single>(Z);
  Change();
}

// The old value is not compared, so setting an equal value notifies as well.
void TKvVector::SetX(Single Value) {
  FX = Value;
  Change();
}

void TKvVector::SetY(Single Value) {
  FY = Value;
  Change();
}

void TKvVector::SetZ(Single Value) {
  FZ = Value;
  Change();
}

void TKvVector::SetXYZ(Single X, Single Y, Single Z) { Store(X, Y, Z); }

void TKvVector::Clear() { Store(0, 0, 0); }

// Takes only the components, leaving this vector's own handler in place. A source of another class
// goes to the base class.
void TKvVector::DoAssign(TPersistent* Source) {
  if (auto* v = dynamic_cast<TKvVector*>(Source)) {
    Store(v->FX, v->FY, v->FZ);
    return;
  }
  TPersistent::DoAssign(Source);
}

void TKvVector::Assign(IInterface* Source) {
  TIntf<ILocation> location;
  // A source without ILocation leaves the vector as it is and raises no notification.
  if (Supports(Source, location)) SetXYZ(location->GetX(), location->GetY(), location->GetZ());
}

// Only the components are handed to the new object, not the change handler.
TIntf<IInterface> TKvVector::Clone() { return TIntf<IInterface>(NewIntf<TKvVector>(FX, FY, FZ)); }

bool TKvVector::Equals(IInterface* Obj) {
  TIntf<ILocation> location;
  return Supports(Obj, location) && Equals(location.Get());
}

// ---- arithmetic ---------------------------------------------------------------------------

void TKvVector::DoAdd(ILocation* V) {
  // The sums are formed in double and rounded to Single once, in Store.
  Store(double(FX) + V->GetX(), double(FY) + V->GetY(), double(FZ) + V->GetZ());
}

void TKvVector::DoSubtract(ILocation* V) {
  Store(double(FX) - V->GetX(), double(FY) - V->GetY(), double(FZ) - V->GetZ());
}

void TKvVector::DoMultiply(ILocation* V) {
  Store(double(FX) * V->GetX(), double(FY) * V->GetY(), double(FZ) * V->GetZ());
}

void TKvVector::DoDivide(ILocation* V) {
  // A component whose divisor is 0 stays as it is.
  const double x = V->GetX(), y = V->GetY(), z = V->GetZ();
  // For example (6, 4, 5) divided by (2, 0, 5) gives (3, 4, 1). The notification comes even if
  // every divisor is 0.
  Store(x != 0 ? FX / x : FX, y != 0 ? FY / y : FY, z != 0 ? FZ / z : FZ);
}

void TKvVector::DoCrossProduct(double X, double Y, double Z) {
  const double x = FX, y = FY, z = FZ;
  // The order of the operands matters: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1), and swapping them
  // gives (0, 0, -1).
  SetXYZ(static_cast<Single>(y * Z - z * Y), static_cast<Single>(z * X - x * Z), static_cast<Single>(x * Y - y * X));
}

void TKvVector::DoApply(TVectorOperation Operation, ILocation* V) {
  switch (Operation) {
    case TVectorOperation::voAdd: DoAdd(V); break;
    case TVectorOperation::voCrossProduct: DoCrossProduct(V->GetX(), V->GetY(), V->GetZ()); break;
    case TVectorOperation::voDivide: DoDivide(V); break;
    case TVectorOperation::voMultiply: DoMultiply(V); break;
    case TVectorOperation::voSubtract: DoSubtract(V); break;
    // The one operation that does not touch V, so V may be null here; the others dereference it.
    case TVectorOperation::voNormalize: Normalize(); break;
  }
}

// Like the other interface versions below, this changes the vector itself and returns it for
// chaining. Callers that need the old value must Clone first.
TIntf<IVector> TKvVector::Add(ILocation* Vector) {
  DoAdd(Vector);
  return TIntf<IVector>(this);
}

TIntf<IVector> TKvVector::Subtract(ILocation* Vector) {
  DoSubtract(Vector);
  return TIntf<IVector>(this);
}

TIntf<IVector> TKvVector::Multiply(ILocation* Vector) {
  DoMultiply(Vector);
  return TIntf<IVector>(this);
}

TIntf<IVector> TKvVector::Divide(ILocation* Vector) {
  DoDivide(Vector);
  return TIntf<IVector>(this);
}

TIntf<IVector> TKvVector::CrossProduct(ILocation* Vector) {
  DoCrossProduct(Vector->GetX(), Vector->GetY(), Vector->GetZ());
  return TIntf<IVector>(this);
}

TIntf<IVector> TKvVector::CrossProduct(Single X, Single Y, Single Z) {
  DoCrossProduct(X, Y, Z);
  return TIntf<IVector>(this);
}

TIntf<IVector> TKvVector::Apply(TVectorOperation Operation, ILocation* Vector) {
  DoApply(Operation, Vector);
  return TIntf<IVector>(this);
}

// The class-pointer versions return a plain this and leave the reference count alone, so the
// result lives no longer than the object it was called on.
TKvVector* TKvVector::Add(TKvVector* Vector) { DoAdd(Vector); return this; }
TKvVector* TKvVector::Subtract(TKvVector* Vector) { DoSubtract(Vector); return this; }
TKvVector* TKvVector::Multiply(TKvVector* Vector) { DoMultiply(Vector); return this; }
TKvVector* TKvVector::Divide(TKvVector* Vector) { DoDivide(Vector); return this; }
TKvVector* TKvVector::CrossProduct(TKvVector* Vector) {
  DoCrossProduct(Vector->FX, Vector->FY, Vector->FZ);
  return this;
}
TKvVector* TKvVector::Apply(TVectorOperation Operation, TKvVector* Vector) {
  DoApply(Operation, Vector);
  return this;
}

void TKvVector::Add(Single Value) { Store(double(FX) + Value, double(FY) + Value, double(FZ) + Value); }
void TKvVector::Subtract(Single Value) { Store(double(FX) - Value, double(FY) - Value, double(FZ) - Value); }
void TKvVector::Multiply(Single Value) { Store(double(FX) * Value, double(FY) * Value, double(FZ) * Value); }

void TKvVector::Divide(Single Value) {
  // Leaves without a notification, unlike division by a vector, which stores and notifies even for
  // zero divisors.
  if (Value == 0) return;
  Store(double(FX) / Value, double(FY) / Value, double(FZ) / Value);
}

Single TKvVector::Length() {
  const double x = FX, y = FY, z = FZ;
  // Squaring in double keeps large Single components from overflowing: 1e30 squared is beyond
  // Single but not beyond double. (3, 4, 12) gives 13.
  return static_cast<Single>(std::sqrt(x * x + y * y + z * z));
}

void TKvVector::Normalize() {
  const double length = std::sqrt(double(FX) * FX + double(FY) * FY + double(FZ) * FZ);
  if (length == 0) {
    Change();  // a zero vector stays zero
    return;
  }
  // For (3, 0, 4) the length is 5 and f is 0.2, giving (0.6, 0, 0.8).
  const double f = 1.0 / length;
  Store(FX * f, FY * f, FZ * f);
}

void TKvVector::SetMagnitude(Single Value) {
  const double length = std::sqrt(double(FX) * FX + double(FY) * FY + double(FZ) * FZ);
  // (3, 0, 4) with Value 10 gives f = 2 and (6, 0, 8); a negative Value also reverses the
  // direction. A zero vector has no direction to scale: the test avoids dividing by 0, and the
  // vector stays zero for any finite Value.
  const double f = length == 0 ? double(Value) : Value / length;
  Store(FX * f, FY * f, FZ * f);
}

Single TKvVector::DotProduct(ILocation* Vector) { return DotProduct(Vector->GetX(), Vector->GetY(), Vector->GetZ()); }

Single TKvVector::DotProduct(Single X, Single Y, Single Z) {
  return static_cast<Single>(double(FX) * X + double(FY) * Y + double(FZ) * Z);
}

double TKvVector::DistanceSqrTo(ILocation* Vector) {
  return DistanceSqrTo(Vector->GetX(), Vector->GetY(), Vector->GetZ());
}

double TKvVector::DistanceSqrTo(Single X, Single Y, Single Z) {
  // Kept in double: the squared distance is compared, not stored.
  const double dx = double(FX) - X, dy = double(FY) - Y, dz = double(FZ) - Z;
  return dx * dx + dy * dy + dz * dz;
}

Single TKvVector::DistanceTo(ILocation* Vector) { return DistanceTo(Vector->GetX(), Vector->GetY(), Vector->GetZ()); }

Single TKvVector::DistanceTo(Single X, Single Y, Single Z) {
  const double dx = double(FX) - X, dy = double(FY) - Y, dz = double(FZ) - Z;
  return static_cast<Single>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

bool TKvVector::Equals(ILocation* Vector) { return Equals(Vector->GetX(), Vector->GetY(), Vector->GetZ()); }

// Each component is tested by itself, so vectors may differ by the tolerance in all three at once.
// A NaN component makes the result false.
bool TKvVector::Equals(Single X, Single Y, Single Z) { return Near(FX, X) && Near(FY, Y) && Near(FZ, Z); }

bool TKvVector::EqualsStar(ILocation* Vector) { return EqualsStar(Vector->GetX(), Vector->GetY(), Vector->GetZ()); }

bool TKvVector::EqualsStar(Single X, Single Y, Single Z) {
  // Compares directions, not lengths: (2, 0, 0) matches (5, 0, 0) but not (-2, 0, 0), and a zero
  // vector matches only another zero vector. Normalizing local copies leaves this vector unchanged
  // and its handler uncalled. The copies live on the stack, so no counted reference to them may be
  // taken: the last _Release would delete them.
  TKvVector self(FX, FY, FZ), other(X, Y, Z);
  self.Normalize();
  other.Normalize();
  return self.Equals(other.FX, other.FY, other.FZ);
}

String TKvVector::ToCommaString() { return Format(u"%f, %f, %f", {FX, FY, FZ}); }

// ---- angles -------------------------------------------------------------------------------

bool TKvVector::PlaneComponents(T2DAxis Axis, Single*& P, Single*& Q) {
  // The first letter of the axis pair selects P, the direction of angle 0, and the second selects
  // Q, the direction of +90 degrees. The pointers lead into the fields themselves, so the angle
  // setters write through them.
  switch (Axis) {
    case T2DAxis::XYAxis: P = &FX; Q = &FY; return true;
    case T2DAxis::XZAxis: P = &FX; Q = &FZ; return true;
    case T2DAxis::YXAxis: P = &FY; Q = &FX; return true;
    case T2DAxis::YZAxis: P = &FY; Q = &FZ; return true;
    case T2DAxis::ZXAxis: P = &FZ; Q = &FX; return true;
    case T2DAxis::ZYAxis: P = &FZ; Q = &FY; return true;
  }
  // P and Q are not set here, so callers must test the result before they use them.
  return false;
}

Single TKvVector::GetAngleInRad(T2DAxis Axis) {
  Single *p, *q;
  if (!PlaneComponents(Axis, p, q)) return 0;
  // atan2 takes the quadrant from both signs and yields -pi to pi: for XYAxis, (1, 1, 0) gives
  // about 0.785 and (-1, 0, 0) gives pi.
  return static_cast<Single>(std::atan2(double(*q), double(*p)));
}

Single TKvVector::GetAngle(T2DAxis Axis) {
  Single *p, *q;
  if (!PlaneComponents(Axis, p, q)) return 0;
  // Returns the right angles exactly, free of conversion rounding, and 0 when both components are
  // 0.
  if (*p == 0) return *q > 0 ? 90.0f : *q < 0 ? -90.0f : 0.0f;
  return static_cast<Single>(std::atan2(double(*q), double(*p)) * kDegrees);
}

// Turns the vector within the chosen plane and leaves the third component alone: XYAxis with Value
// 0 turns (0, 5, 7) into (5, 0, 7).
void TKvVector::SetAngleInRad(T2DAxis Axis, Single Value) {
  Single *p, *q;
  if (!PlaneComponents(Axis, p, q)) {
    Change();
    return;
  }
  // An angle that already reads exactly as Value causes neither a rewrite, which could add
  // rounding error, nor a notification.
  if (Value == GetAngleInRad(Axis)) return;
  // The in-plane length is kept; a vector without one gets unit length so the angle shows.
  double length = std::hypot(double(*p), double(*q));
  if (length == 0) length = 1;
  *p = static_cast<Single>(length * std::cos(double(Value)));
  *q = static_cast<Single>(length * std::sin(double(Value)));
  Change();
}

void TKvVector::SetAngle(T2DAxis Axis, Single Value) {
  Single *p, *q;
  if (!PlaneComponents(Axis, p, q)) {
    Change();
    return;
  }
  if (Value == GetAngle(Axis)) return;
  // Degrees become radians here, 90 becoming about 1.5708; SetAngleInRad then does the writing and
  // notifies.
  SetAngleInRad(Axis, static_cast<Single>(Value / kDegrees));
}

// ---- vector list --------------------------------------------------------------------------

namespace {
// The entries of a list, read under its own lock.
std::vector<TIntf<IVector>> EntriesOf(IVectorList* List) {
  std::vector<TIntf<IVector>> entries;
  // Locked before the try block, so a Lock that throws is not followed by an Unlock.
  List->Lock();
  try {
    const int32_t count = List->GetCount();
    // The count comes from another implementation of the list: checked before it sizes memory.
    if (count < 0 || count > MaxListSize) RaiseListCountError(count);
    entries.reserve(static_cast<size_t>(count));
    // The collected entries hold their own references, so they stay usable after the unlock even
    // if the list drops them.
    for (int32_t i = 0; i < count; ++i) entries.push_back(List->Get(i));
  } catch (...) {
    List->Unlock();
    throw;
  }
  List->Unlock();
  return entries;
}

TIntf<IVector> AsVector(const TIntf<IInterface>& Entry) {
  // An empty slot stays a null reference instead of being cast.
  return Entry ? IntfCast<IVector>(Entry) : TIntf<IVector>();
}
}  // namespace

TIntf<IVector> TKvVectorList::GetVector(int32_t Index) { return AsVector(TInterfaceList::Get(Index)); }
TIntf<IVector> TKvVectorList::FirstVector() { return AsVector(TInterfaceList::First()); }
TIntf<IVector> TKvVectorList::LastVector() { return AsVector(TInterfaceList::Last()); }

void TKvVectorList::Assign(IVectorList* List) {
  // Without the self test the call would replace the list's own entries with clones of them.
  if (!List || List == static_cast<IVectorList*>(this)) return;
  // The other list's lock is held only while its entries are read, and never together with
  // this list's: two lists assigned to each other from two threads cannot wait on each other.
  std::vector<TIntf<IVector>> copies;
  // Every clone is made before this list is touched, so a failure while reading or cloning leaves
  // the old content intact. Null entries are kept, which preserves the positions.
  for (const TIntf<IVector>& entry : EntriesOf(List))
    copies.push_back(entry ? IntfCast<IVector>(entry->Clone()) : TIntf<IVector>());
  // Clearing and refilling happen under one lock, so a thread that locks the list never finds it
  // half filled. If an Add throws, the lock is released but the entries added so far remain.
  Lock();
  try {
    Clear();
    for (const TIntf<IVector>& copy : copies) Add(copy.Get());
  } catch (...) {
    Unlock();
    throw;
  }
  Unlock();
}

TIntf<IVectorList> TKvVectorList::Clone() {
  TIntf<TKvVectorList> list = NewIntf<TKvVectorList>();
  // Assign clones the entries, so the two lists share no vectors.
  list->Assign(this);
  return TIntf<IVectorList>(list.Get());
}

bool TKvVectorList::Equals(IVectorList* List) {
  if (!List) return false;
  if (List == static_cast<IVectorList*>(this)) return true;
  // The two snapshots are taken one after the other, so this list's lock and the other's are never
  // held together by this call. The comparison itself runs without a lock.
  const std::vector<TIntf<IVector>> other = EntriesOf(List);
  const std::vector<TIntf<IVector>> mine = EntriesOf(this);
  if (mine.size() != other.size()) return false;
  for (size_t i = 0; i < mine.size(); ++i) {
    // A null entry equals only a null entry at the same index.
    if (!mine[i] || !other[i]) {
      if (mine[i] || other[i]) return false;
      continue;
    }
    if (!mine[i]->Equals(static_cast<ILocation*>(other[i].Get()))) return false;
  }
  return true;
}

TIntf<IVector> TKvVectorList::Add() {
  TIntf<IVector> vector(NewIntf<TKvVector>());
  Add(vector.Get());
  // The caller receives the very object that was added, so changes made through it show in the
  // list.
  return vector;
}

}  // namespace kv
