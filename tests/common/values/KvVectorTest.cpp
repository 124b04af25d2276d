/*
 * Checks vector arithmetic, angles, text, copying and lifetime, then the list that holds vectors.
 * Expected values sit in tables or are worked out step by step, and components are compared within
 * 1e-6 because they are single precision. Vectors on the stack are used directly, while those made
 * with NewIntf are reference counted and die with their last holder. Change handlers count
 * notifications, so a test also sees whether an operation reported itself.
 */
#include "common/values/KvVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace kv {
namespace {

void ExpectXYZ(TKvVector& V, Single X, Single Y, Single Z) {
  EXPECT_NEAR(V.GetX(), X, 1e-6);
  EXPECT_NEAR(V.GetY(), Y, 1e-6);
  EXPECT_NEAR(V.GetZ(), Z, 1e-6);
}

TEST(KvVectorTest, Arithmetic) {
  struct Case {
    TVectorOperation op;
    Single a[3], b[3], expected[3];
  };
  // Cross product: 2*6-3*5 = -3, 3*4-1*6 = 6, 1*5-2*4 = -3. A zero component in a divisor leaves
  // that component as it was, so 4 stays 4 while its neighbours are divided. Normalising ignores
  // the second operand: (3, 0, 4) has length 5 and gives (0.6, 0, 0.8), and a zero vector stays
  // zero.
  const Case cases[] = {
      {TVectorOperation::voCrossProduct, {1, 2, 3}, {4, 5, 6}, {-3, 6, -3}},
      {TVectorOperation::voDivide, {2, 4, 6}, {2, 0, 3}, {1, 4, 2}},
      {TVectorOperation::voAdd, {1, 2, 3}, {0.5f, -2, 1}, {1.5f, 0, 4}},
      {TVectorOperation::voSubtract, {1, 2, 3}, {1, 1, 1}, {0, 1, 2}},
      {TVectorOperation::voMultiply, {1, 2, 3}, {2, 3, -1}, {2, 6, -3}},
      {TVectorOperation::voNormalize, {3, 0, 4}, {9, 9, 9}, {0.6f, 0, 0.8f}},
      {TVectorOperation::voNormalize, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    TKvVector a(c.a[0], c.a[1], c.a[2]), b(c.b[0], c.b[1], c.b[2]);
    int changes = 0;
    a.SetOnChange([&](TObject* Sender) {
      EXPECT_EQ(Sender, &a);
      ++changes;
    });
    // Apply returns the vector itself and notifies once per call, even where normalising a zero
    // vector changes no value.
    EXPECT_EQ(a.Apply(c.op, &b), &a);
    ExpectXYZ(a, c.expected[0], c.expected[1], c.expected[2]);
    EXPECT_EQ(changes, 1) << StringToUtf8(VectorOperationNames[static_cast<size_t>(c.op)]);
  }
}

TEST(KvVectorTest, ScalarsMagnitudeAndQueries) {
  TKvVector v(2, 4, 6);
  int changes = 0;
  v.SetOnChange([&](TObject*) { ++changes; });
  // A zero scalar divisor cancels the whole operation, notification included.
  v.Divide(0.0f);
  EXPECT_EQ(changes, 0);
  ExpectXYZ(v, 2, 4, 6);
  // The steps return to the start: (2, 4, 6), (1, 2, 3), (2, 3, 4), (4, 6, 8), (2, 4, 6), with one
  // notification per step.
  v.Divide(2.0f);
  v.Add(1.0f);
  v.Multiply(2.0f);
  v.Subtract(2.0f);
  ExpectXYZ(v, 2, 4, 6);
  EXPECT_EQ(changes, 4);
  TKvVector m(3, 0, 4);
  EXPECT_FLOAT_EQ(m.Length(), 5);
  m.SetMagnitude(10);
  ExpectXYZ(m, 6, 0, 8);
  TKvVector zero;
  // A zero vector has no direction to scale along, so it stays zero.
  zero.SetMagnitude(10);
  ExpectXYZ(zero, 0, 0, 0);
  TKvVector a(1, 2, 3);
  EXPECT_FLOAT_EQ(a.DotProduct(4, 5, 6), 32);
  EXPECT_FLOAT_EQ(a.DistanceTo(1, 2, 6), 3);
  EXPECT_FLOAT_EQ(a.DistanceSqrTo(1, 2, 6), 9);
  // The squared distance stays a double: 4097² = 16785409 has no single-precision value.
  TIntf<IVector> far = NewIntf<TKvVector>(4098.0f, 0.0f, 0.0f);
  TIntf<IVector> near = NewIntf<TKvVector>(1.0f, 0.0f, 0.0f);
  static_assert(std::is_same_v<decltype(far->DistanceSqrTo(1, 0, 0)), double>);
  EXPECT_EQ(far->DistanceSqrTo(1, 0, 0), 16785409.0);
  EXPECT_EQ(far->DistanceSqrTo(static_cast<ILocation*>(near.Get())), 16785409.0);
  // The two checks bracket the tolerance: a difference of 0.00005 passes and 0.0002 does not.
  EXPECT_TRUE(TKvVector(1, 1, 1).Equals(1.00005f, 1, 1));
  EXPECT_FALSE(TKvVector(1, 1, 1).Equals(1.0002f, 1, 1));
  // A positive multiple of the vector matches, its opposite does not.
  EXPECT_TRUE(a.EqualsStar(2, 4, 6));
  EXPECT_FALSE(a.EqualsStar(-1, -2, -3));
  ExpectXYZ(a, 1, 2, 3);  // untouched by the comparison
}

TEST(KvVectorTest, Angles) {
  struct Case {
    Single v[3];
    T2DAxis axis;
    Single degrees;
  };
  // The axis letters name the base axis first, so (0, 1, 0) is 0 degrees in YX, and (-1, 0, 1) in
  // ZX is atan2(-1, 1) = -45. A zero vector yields 0.
  const Case cases[] = {
      {{0, -5, 0}, T2DAxis::XYAxis, -90}, {{1, 1, 0}, T2DAxis::XYAxis, 45}, {{1, 1, 0}, T2DAxis::YXAxis, 45},
      {{0, 1, 0}, T2DAxis::YXAxis, 0},    {{0, 0, 0}, T2DAxis::XZAxis, 0},  {{-1, 0, 1}, T2DAxis::ZXAxis, -45},
  };
  for (const Case& c : cases) {
    TKvVector v(c.v[0], c.v[1], c.v[2]);
    EXPECT_NEAR(v.GetAngle(c.axis), c.degrees, 1e-4);
  }
  TKvVector v(3, 4, 7);
  // Turning the pair (3, 4) keeps its length of 5 within the plane.
  v.SetAngle(T2DAxis::XYAxis, 30);
  EXPECT_NEAR(v.GetAngle(T2DAxis::XYAxis), 30, 1e-4);
  EXPECT_FLOAT_EQ(v.GetZ(), 7);  // the third component stays
  EXPECT_NEAR(std::hypot(v.GetX(), v.GetY()), 5, 1e-5);
  TKvVector z;
  // A zero vector has no length to keep, yet the angle must read back, so the setter has to leave
  // it nonzero.
  z.SetAngleInRad(T2DAxis::YZAxis, 1.0f);
  EXPECT_NEAR(z.GetAngleInRad(T2DAxis::YZAxis), 1.0f, 1e-6);
}

TEST(KvVectorTest, TextCopyAndInterfaces) {
  EXPECT_EQ(TKvVector(1, 2.5f, -3).ToCommaString(), u"1.00, 2.50, -3.00");
  TIntf<TKvVector> v = NewIntf<TKvVector>(1.0f, 2.0f, 3.0f);
  v->SetTag(7);
  TIntf<IInterface> copy = v->Clone();
  TIntf<IVector> cv = IntfCast<IVector>(copy);
  EXPECT_NE(static_cast<IVector*>(v.Get()), cv.Get());
  EXPECT_TRUE(v->Equals(copy.Get()));
  // The clone takes the coordinates but not the tag.
  EXPECT_EQ(cv->GetTag(), 0);
  cv->Add(static_cast<ILocation*>(v.Get()));  // returns a counted reference to cv itself
  EXPECT_FLOAT_EQ(cv->GetZ(), 6);
  TKvVector target;
  target.Assign(static_cast<IInterface*>(cv.Get()));
  ExpectXYZ(target, 2, 4, 6);
  target.Assign(static_cast<TPersistent*>(v.Get()));
  ExpectXYZ(target, 1, 2, 3);
  // A null persistent source raises, while an interface that is no vector leaves the target
  // unchanged.
  EXPECT_THROW(target.Assign(static_cast<TPersistent*>(nullptr)), EConvertError);
  TIntf<TKvVectorList> other = NewIntf<TKvVectorList>();
  target.Assign(static_cast<IInterface*>(static_cast<IVectorList*>(other.Get())));  // ignored
  ExpectXYZ(target, 1, 2, 3);
  EXPECT_FALSE(target.Equals(static_cast<IInterface*>(static_cast<IVectorList*>(other.Get()))));
}

// A vector that reports its destruction.
class TWatchedVector : public TKvVector {
 public:
  explicit TWatchedVector(bool& Freed) : FFreed(Freed) {}
  ~TWatchedVector() override { FFreed = true; }

 private:
  // Refers to the caller's flag, which must outlive the vector because the destructor writes to
  // it.
  bool& FFreed;
};

TEST(KvVectorTest, LastReleaseFrees) {
  bool freed = false;
  {
    TIntf<IVector> a = NewIntf<TWatchedVector>(freed);
    TIntf<IVector> b = a;
    a = nullptr;
    EXPECT_FALSE(freed);
  }
  EXPECT_TRUE(freed);
  freed = false;
  {
    TIntf<IVectorList> list = NewIntf<TKvVectorList>();
    // The temporary reference ends with this statement, so from here the list alone keeps the
    // vector alive.
    list->Add(NewIntf<TWatchedVector>(freed).Get());
    EXPECT_FALSE(freed);
    list->Delete(0);
    EXPECT_TRUE(freed);
  }
}

TEST(KvVectorListTest, AssignCloneEquals) {
  TIntf<TKvVectorList> owner = NewIntf<TKvVectorList>();
  TIntf<IVectorList> list(static_cast<IVectorList*>(owner.Get()));
  list->Add()->SetXYZ(1, 2, 3);
  list->Add(NewIntf<TKvVector>(4.0f, 5.0f, 6.0f).Get());
  list->SetCount(3);  // an empty entry
  TIntf<IVectorList> clone = list->Clone();
  ASSERT_EQ(clone->GetCount(), 3);
  EXPECT_TRUE(clone->Equals(list.Get()));
  EXPECT_TRUE(list->Equals(clone.Get()));
  EXPECT_NE(clone->Get(0).Get(), list->Get(0).Get());
  EXPECT_FALSE(clone->Get(2));
  // The clone holds its own vectors, so this edit leaves the original at 4.
  clone->Get(1)->SetX(4.001f);
  EXPECT_FALSE(clone->Equals(list.Get()));
  clone->Delete(2);
  EXPECT_FALSE(clone->Equals(list.Get()));

  list->Assign(list.Get());  // self-assignment changes nothing
  EXPECT_EQ(list->GetCount(), 3);
  EXPECT_FLOAT_EQ(list->First()->GetX(), 1);
  list->Assign(clone.Get());
  EXPECT_EQ(list->GetCount(), 2);
  EXPECT_FLOAT_EQ(list->Last()->GetX(), 4.001f);

  EXPECT_THROW(list->Get(2), EListError);
  // Capacity cannot fall below the count, which is 2 here.
  EXPECT_THROW(list->SetCapacity(1), EListError);
  // This reference keeps the vector alive after Remove, so that it can be inserted again.
  TIntf<IVector> first = list->First();
  list->Exchange(0, 1);
  EXPECT_EQ(list->IndexOf(first.Get()), 1);
  EXPECT_EQ(list->Remove(first.Get()), 1);
  EXPECT_EQ(list->IndexOf(first.Get()), -1);
  list->Insert(0, first.Get());
  EXPECT_EQ(list->First(), first);
  list->Clear();
  EXPECT_EQ(list->GetCount(), 0);
}

}  // namespace
}  // namespace kv
