/*
 * Checks how a transform combines position, scale, skew and rotation into one matrix, when it
 * reports changes, and how it is copied and streamed. Matrices are mostly judged by sending a
 * point through them, with a small tolerance where rotation is involved. The parts are edited
 * through the objects the transform hands out, and such an edit reaches the transform's own change
 * handler.
 */
#include <gtest/gtest.h>

#include "graphics/model/KvGraphicsMatrix.h"
#include "graphics/vcl/KvTransform.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Streams.h"
#include "tests/graphics/GeometryPrinters.h"

using namespace kv;
using namespace kv::gfx::vcl;

namespace {

TPointF Through(const TKvTransform& T, TPointF P) { return KvMatrixMultiply(P, T.GetMatrix()); }

// Rotation goes through sines and cosines in floating point, so results are compared within 1e-5
// and not exactly.
void ExpectNear(TPointF A, TPointF B) {
  EXPECT_NEAR(A.X, B.X, 1e-5) << "x";
  EXPECT_NEAR(A.Y, B.Y, 1e-5) << "y";
}

// The handler captures this, so an instance must stay where it was built; a copy would go on
// counting in the first object.
struct TCounted {
  TKvTransform T;
  int Changes = 0;
  TCounted() {
    T.SetOnChanged([this](TObject*) { ++Changes; });
  }
};

TEST(KvTransform, MatrixFromItsParts) {
  TCounted C;
  EXPECT_TRUE(IsIdentityMatrix(C.T.GetMatrix()));
  EXPECT_EQ(C.T.GetScale()->GetPoint(), (TPointF{1, 1}));
  EXPECT_EQ(C.T.GetRotationCenter()->GetPoint(), (TPointF{0.5f, 0.5f}));

  C.T.GetPosition()->SetPoint({10, 20});
  EXPECT_EQ(C.Changes, 1);
  EXPECT_EQ(Through(C.T, {1, 1}), (TPointF{11, 21}));

  C.T.GetScale()->SetPoint({2, 3});  // scaled, then moved
  // Scaling comes first: 1 * 2 + 10 = 12 and 1 * 3 + 20 = 23. Moving first would give 22 and 63.
  EXPECT_EQ(Through(C.T, {1, 1}), (TPointF{12, 23}));

  TCounted S;
  S.T.GetSkew()->SetX(0.5f);  // the third-column cell only
  TMatrix Expected = KvIdentityMatrix;
  Expected.m13 = 0.5f;
  EXPECT_EQ(S.T.GetMatrix(), Expected);
  // The cell feeds only the third component of the product, and X and Y are not divided by it, so
  // the point stays put.
  EXPECT_EQ(Through(S.T, {1, 1}), (TPointF{1, 1}));
  S.T.GetRotationCenter()->SetPoint({9, 9});  // stored, not used
  EXPECT_EQ(S.T.GetMatrix(), Expected);
  EXPECT_EQ(S.Changes, 2);
}

TEST(KvTransform, RotationAboutOriginOrShapeCentre) {
  TCounted C;
  C.T.SetRotationAngle(90);
  EXPECT_EQ(C.Changes, 1);
  C.T.SetRotationAngle(90);  // unchanged: silent
  EXPECT_EQ(C.Changes, 1);
  ExpectNear(Through(C.T, {1, 0}), {0, 1});  // clockwise on the screen

  int Asked = 0;
  C.T.SetOnGetShapeRect([&Asked](TObject*, TRectF& R) {
    EXPECT_EQ(R, (TRectF{}));  // handed over zeroed
    R = {0, 0, 10, 10};
    ++Asked;
  });
  // Setting the same point still notifies. The count is checked before the matrix is read, so the
  // rectangle has been asked for by then.
  C.T.GetPosition()->SetPoint({0, 0});
  EXPECT_EQ(Asked, 1);
  // (10, 5) lies (5, 0) from the centre; a quarter turn makes that (0, 5), which lands on (5, 10).
  ExpectNear(Through(C.T, {10, 5}), {5, 10});  // about (5, 5)
}

TEST(KvTransform, CopyKeepsPositionsAndRotation) {
  TKvTransform Src;
  Src.GetPosition()->SetPoint({4, 5});
  Src.GetScale()->SetPoint({2, 2});
  Src.GetSkew()->SetPoint({0.1f, 0.2f});
  Src.GetRotationCenter()->SetPoint({1, 2});
  Src.SetRotationAngle(30);
  TCounted C;
  int PositionChanges = 0;
  C.T.GetPosition()->SetOnChange([&](TObject*) { ++PositionChanges; });
  // The parts are copied without firing their own handlers, and the transform then reports one
  // change for the whole copy.
  C.T.Assign(&Src);
  EXPECT_EQ(C.Changes, 1);
  EXPECT_EQ(PositionChanges, 0);
  EXPECT_EQ(C.T.GetRotationAngle(), 30);
  EXPECT_EQ(C.T.GetRotationCenter()->GetPoint(), (TPointF{1, 2}));
  EXPECT_EQ(C.T.GetMatrix(), Src.GetMatrix());

  // The setters copy the given position; the caller keeps its object.
  TKvPosition Mine({0, 0});
  Mine.SetPoint({7, 7});
  C.T.SetPosition(&Mine);
  EXPECT_EQ(C.T.GetPosition()->GetPoint(), (TPointF{7, 7}));
  EXPECT_NE(C.T.GetPosition(), &Mine);
}

TEST(KvTransform, StreamsOnlyWhatDiffers) {
  TKvTransform Src;
  Src.GetScale()->SetPoint({0, 1});  // X 0 against a default of 1
  Src.SetRotationAngle(45);
  TMemoryStream S;
  {
    TWriter W(&S);
    W.WriteProperties(&Src);
    W.WriteListEnd();
  }
  TMemoryStream Plain;
  {
    TKvTransform Fresh;
    TWriter W(&Plain);
    W.WriteProperties(&Fresh);
    W.WriteListEnd();
  }
  EXPECT_LT(Plain.GetSize(), S.GetSize());
  S.SetPosition(0);
  TKvTransform Back;
  {
    TReader R(&S);
    while (!R.EndOfList()) R.ReadProperty(&Back);
  }
  // A new transform starts with a scale of 1, so reading 0 here proves that the zero was really
  // written.
  EXPECT_EQ(Back.GetScale()->GetPoint(), (TPointF{0, 1}));
  EXPECT_EQ(Back.GetRotationAngle(), 45);
  EXPECT_EQ(Back.GetMatrix(), Src.GetMatrix());
}

}  // namespace
