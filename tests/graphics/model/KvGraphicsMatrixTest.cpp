/*
 * Checks the vector and 3 x 3 matrix helpers against hand-calculated results and algebraic
 * identities. Points are row vectors multiplied from the left, so in a product the left matrix
 * acts first, and the translation and fitting tests depend on that order. Vectors carry a third
 * component, W, which the length and angle functions leave out. Results that pass through
 * trigonometry or inversion are compared with a tolerance, and simple arithmetic is compared
 * exactly. Zero vectors, singular matrices and sources without area have defined results here and
 * raise nothing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "graphics/model/KvGraphicsMatrix.h"
#include "tests/graphics/GeometryPrinters.h"

using namespace kv;
using namespace kv::gfx::vcl;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
float Rad(float deg) { return deg * kPi / 180.0f; }

TEST(KvGraphicsMatrix, VectorAlgebra) {
  // W is not summed: 5 and 7 give 1. Scaling, checked below, keeps the vector's own W.
  EXPECT_EQ(KvVectorAdd({1, 2, 5}, {3, 4, 7}), (TVector{4, 6, 1}));
  EXPECT_EQ(KvVectorSubtract({1, 2, 5}, {3, 4, 7}), (TVector{-2, -2, 1}));
  EXPECT_EQ(KvVectorMultiply({1, 2, 5}, 2), (TVector{2, 4, 5}));
  EXPECT_EQ(KvVectorMultiply(2, {1, 2, 5}), (TVector{2, 4, 5}));
  // Division by 0 returns the vector unchanged.
  EXPECT_EQ(KvVectorDivide({1, 2, 5}, 0), (TVector{1, 2, 5}));
  EXPECT_EQ(KvVectorDivide({1, 2, 5}, 4), (TVector{0.25f, 0.5f, 5}));
  // A vector of length 0 has no direction, so it comes back as it was and no NaN appears.
  EXPECT_EQ(KvVectorNormalize({0, 0, 3}), (TVector{0, 0, 3}));
  EXPECT_EQ(KvVectorNormalize({3, 4, 2}), (TVector{0.6f, 0.8f, 2}));
  // The norm is the squared length, 3 * 3 + 4 * 4 = 25, with no root taken.
  EXPECT_FLOAT_EQ(KvVectorNorm({3, 4, 9}), 25);
  EXPECT_FLOAT_EQ(KvVectorLength({3, 4, 9}), 5);
  EXPECT_FLOAT_EQ(KvVectorDotProduct({1, 2, 0}, {3, 4, 0}), 11);
  EXPECT_FLOAT_EQ(KvVectorCrossProductZ({1, 0, 0}, {0, 1, 0}), 1);
  // The vector is mirrored by v - 2 (v . n) n: the dot product is -1, so (1, -1) gains 2 * (0, 1)
  // and becomes (1, 1).
  EXPECT_EQ(KvVectorReflect({1, -1, 1}, {0, 1, 1}), (TVector{1, 1, 1}));
  EXPECT_EQ(KvPoint(TVector{1, 2, 3}), (TPointF{1, 2}));
  EXPECT_EQ(KvVector(TPointF{1, 2}, 3), (TVector{1, 2, 3}));
}

TEST(KvGraphicsMatrix, VectorAngles) {
  // The sign is opposite to that of the cross product: turning from (1, 0) to (0, 1) gives -90,
  // though the cross product of those vectors is +1.
  EXPECT_FLOAT_EQ(KvVectorAngle({1, 0, 1}, {0, 1, 1}), -90);
  EXPECT_FLOAT_EQ(KvVectorAngle({0, 1, 1}, {1, 0, 1}), 90);
  EXPECT_FLOAT_EQ(KvVectorAngleCosine({0, 0, 1}, {1, 0, 1}), 0);
  // Opposite vectors: the cosine stays within -1 and the angle is defined.
  EXPECT_FLOAT_EQ(KvVectorAngleCosine({0.1f, 0.7f, 1}, {-0.1f, -0.7f, 1}), -1);
  EXPECT_FALSE(std::isnan(KvVectorAngle({0.1f, 0.7f, 1}, {-0.1f, -0.7f, 1})));
  EXPECT_FLOAT_EQ(std::fabs(KvVectorAngle({0.1f, 0.7f, 1}, {-0.1f, -0.7f, 1})), 180);
}

TEST(KvGraphicsMatrix, RotationsAndAngles) {
  const TPointF p = KvMatrixMultiply(TPointF{1, 0}, CreateRotationKvMatrix(kPi / 2));
  EXPECT_NEAR(p.X, 0, 1e-6);
  EXPECT_NEAR(p.Y, 1, 1e-6);
  // Angles come back in degrees within one positive turn: -30 becomes 330 and 390 becomes 30.
  const struct {
    float Degrees;
    float Expected;
  } cases[] = {{30, 30}, {-30, 330}, {0, 0}, {90, 90}, {180, 180}, {270, 270}, {-90, 270}, {390, 30}};
  for (const auto& c : cases)
    EXPECT_NEAR(KvMatrixRotationAngle(CreateRotationKvMatrix(Rad(c.Degrees))), c.Expected, 1e-3) << c.Degrees;
  EXPECT_EQ(KvMatrixRotationAngle(KvIdentityMatrix), 0);
  // A rotation about a centre keeps the centre.
  const TPointF c = KvMatrixMultiply(TPointF{5, 7}, CreateRotationKvMatrix(TPointF{5, 7}, 1.0f));
  EXPECT_NEAR(c.X, 5, 1e-5);
  EXPECT_NEAR(c.Y, 7, 1e-5);
  const TVector e = KvMatrixEulerAngles(CreateRotationKvMatrix(Rad(30)));
  EXPECT_NEAR(e.X, 0, 1e-6);
  EXPECT_NEAR(e.Y, 0, 1e-6);
  EXPECT_NEAR(e.W, Rad(-30), 1e-6);  // atan2(m21, m11) of a 30-degree rotation
}

TEST(KvGraphicsMatrix, ProductsApplyTheLeftMatrixFirst) {
  // The scale acts before the move: 1 * 2 + 10 = 12 and 1 * 3 + 20 = 23. In the reverse order x
  // would be (1 + 10) * 2 = 22.
  const TMatrix m = KvMatrixMultiply(CreateScaleKvMatrix(2, 3), CreateTranslateKvMatrix(10, 20));
  EXPECT_EQ(KvMatrixMultiply(TPointF{1, 1}, m), (TPointF{12, 23}));
  EXPECT_EQ(KvMatrixMultiply(TVector{1, 1, 1}, m), (TVector{12, 23, 1}));
  EXPECT_EQ(KvMatrixTransform(m, TVector{1, 1, 0}), (TVector{2, 3, 1}));  // W 0: no translation
  EXPECT_EQ(KvMatrixTransform(m, TRectF{0, 0, 1, 1}), (TRectF{10, 20, 12, 23}));
  // A plain number is scaled but not moved: 5 becomes 5 * 3 = 15, with neither 10 nor 20 added.
  EXPECT_FLOAT_EQ(KvMatrixMultiply(5.0f, m), 15);
  EXPECT_FLOAT_EQ(KvMatrixMultiply(0.0f, m), 0);
  EXPECT_EQ(KvMatrixTranslationVector(m), (TPointF{10, 20}));
  EXPECT_EQ(KvMatrixScaleVector(m), (TPointF{2, 3}));
}

TEST(KvGraphicsMatrix, Inversion) {
  TMatrix t = CreateTranslateKvMatrix(5, 7);
  InvertKvMatrix(t);
  EXPECT_EQ(t, CreateTranslateKvMatrix(-5, -7));
  // The middle three elements are zero, so the determinant is 0 and no inverse exists. The matrix
  // is then overwritten with the identity, and callers that need to know must test the determinant
  // beforehand.
  TMatrix singular = {1, 2, 3, 0, 0, 0, 4, 5, 6};
  InvertKvMatrix(singular);
  EXPECT_TRUE(IsIdentityMatrix(singular));
  const TMatrix a = KvMatrixMultiply(CreateRotationKvMatrix(0.7f), KvMatrixMultiply(CreateScaleKvMatrix(2, 0.5f),
                                                                                      CreateTranslateKvMatrix(3, -4)));
  TMatrix inv = a;
  InvertKvMatrix(inv);
  EXPECT_TRUE(KvMatrixEquals(KvMatrixMultiply(a, inv), KvIdentityMatrix, 1e-5f));
  EXPECT_FLOAT_EQ(KvMatrixDeterminant(CreateScaleKvMatrix(2, 3)), 6);
  TMatrix adj = CreateScaleKvMatrix(2, 3);
  AdjointKvMatrix(adj);
  // For the diagonal 2, 3, 1 the cofactors are 3 * 1, 2 * 1 and 2 * 3. No division by the
  // determinant takes place.
  EXPECT_EQ(adj, (TMatrix{3, 0, 0, 0, 2, 0, 0, 0, 6}));
  TMatrix s = KvIdentityMatrix;
  // Multiplies the whole matrix, its last diagonal element included, so this differs from a matrix
  // made by CreateScaleKvMatrix.
  ScaleKvMatrix(s, 2);
  EXPECT_EQ(s, (TMatrix{2, 0, 0, 0, 2, 0, 0, 0, 2}));
}

TEST(KvGraphicsMatrix, Comparison) {
  TMatrix m = KvIdentityMatrix;
  m.m12 = 1e-7f;
  EXPECT_FALSE(IsIdentityMatrix(m));
  // A tolerance of 0 does not mean an exact comparison: 1e-7 still passes, while 0.01 below fails.
  // IsIdentityMatrix is the stricter test.
  EXPECT_TRUE(KvMatrixEquals(m, KvIdentityMatrix, 0));
  m.m12 = 0.01f;
  EXPECT_FALSE(KvMatrixEquals(m, KvIdentityMatrix, 0));
  EXPECT_TRUE(KvMatrixEquals(m, KvIdentityMatrix, 0.1f));
}

TEST(KvGraphicsMatrix, FitRect) {
  // The factors are taken per axis, 20 / 10 = 2 and 40 / 10 = 4, so the proportions are not kept.
  EXPECT_EQ(FitRect(KvIdentityMatrix, TRectF{0, 0, 10, 10}, TRectF{20, 20, 40, 60}), (TRectF{20, 20, 40, 60}));
  // A source without area is only moved.
  EXPECT_EQ(FitRect(KvIdentityMatrix, TRectF{0, 0, 0, 10}, TRectF{20, 20, 40, 60}), (TRectF{20, 20, 20, 30}));
  // The passed matrix applies last.
  EXPECT_EQ(FitRect(CreateTranslateKvMatrix(1, 1), TRectF{0, 0, 10, 10}, TRectF{20, 20, 40, 60}),
            (TRectF{21, 21, 41, 61}));
}

}  // namespace
