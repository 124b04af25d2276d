/*
 * Computes with 2-D vectors and 3x3 matrices by chaining small steps: the creators start from the
 * identity or fill in rows, and KvMatrixMultiply joins them, as the rotation about a centre and
 * FitRect do. Each step widens its inputs to double and narrows its result through S, so a long
 * chain rounds once per link. Lengths, normalising and angles build on KvVectorNorm. Inversion
 * works in place and in a fixed order: determinant, adjugate, then scaling.
 */
#include "graphics/model/KvGraphicsMatrix.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/model/KvGraphicsGeometry.h"
#include "platform/rtl/SysUtils.h"

namespace kv::gfx::KV_GFX_NS {

namespace {
// Marks the places where a double is rounded to Single. The scalar parameters below are called S_
// so that they do not hide it.
Single S(double v) { return static_cast<Single>(v); }
constexpr double kDegPerRad = 180.0 / std::numbers::pi;
}  // namespace

// --- vectors ---

TVector KvVectorAdd(const TVector& V1, const TVector& V2) {
  return {S(double{V1.X} + V2.X), S(double{V1.Y} + V2.Y), 1};
}

TVector KvVectorSubtract(const TVector& V1, const TVector& V2) {
  return {S(double{V1.X} - V2.X), S(double{V1.Y} - V2.Y), 1};
}

TVector KvVectorMultiply(const TVector& V, Single S_) { return {S(double{V.X} * S_), S(double{V.Y} * S_), V.W}; }
TVector KvVectorMultiply(Single S_, const TVector& V) { return KvVectorMultiply(V, S_); }

TVector KvVectorDivide(const TVector& V, Single S_) {
  if (S_ == 0) return V;
  // The reciprocal is itself rounded to Single before it multiplies, so a quotient may differ in
  // the last bit from a direct division.
  const Single r = S(1.0 / S_);
  return {S(double{V.X} * r), S(double{V.Y} * r), V.W};
}

Single KvVectorNorm(const TVector& V) { return S(double{V.X} * V.X + double{V.Y} * V.Y); }
Single KvVectorLength(const TVector& V) { return S(std::sqrt(double{KvVectorNorm(V)})); }

TVector KvVectorNormalize(const TVector& V) {
  const Single l = KvVectorLength(V);
  // Written as a negated comparison so that a NaN length also returns V unchanged, not just a zero
  // one.
  if (!(l > 0)) return V;
  return {S(double{V.X} / l), S(double{V.Y} / l), V.W};
}

Single KvVectorDotProduct(const TVector& V1, const TVector& V2) {
  return S(double{V1.X} * V2.X + double{V1.Y} * V2.Y);
}

Single KvVectorCrossProductZ(const TVector& V1, const TVector& V2) {
  return S(double{V1.X} * V2.Y - double{V1.Y} * V2.X);
}

Single KvVectorAngleCosine(const TVector& V1, const TVector& V2) {
  const Single l1 = KvVectorLength(V1), l2 = KvVectorLength(V2);
  if (l1 == 0 || l2 == 0) return 0;
  // Rounding can push the cosine of (anti-)parallel vectors just past +-1, where the arc
  // cosine is undefined: cut at both ends.
  return S(std::clamp(double{KvVectorDotProduct(V1, V2)} / (double{l1} * l2), -1.0, 1.0));
}

// The arc cosine gives 0 to 180 degrees and the cross product supplies the sign. From (1, 0) to
// (0, 1) the cross product is 1, so the result is -90. When it is 0 the negative branch applies:
// opposite vectors give -180, and a vector without length (cosine 0) gives -90.
Single KvVectorAngle(const TVector& V1, const TVector& V2) {
  const double theta = std::acos(double{KvVectorAngleCosine(V1, V2)}) * kDegPerRad;
  return S(KvVectorCrossProductZ(V1, V2) < 0 ? theta : -theta);
}

// Takes twice the part of V along N away from V. For V = (1, -1) and N = (0, 1), d is 2 and the
// result is (1, 1).
TVector KvVectorReflect(const TVector& V, const TVector& N) {
  const double d = -2.0 * (double{V.X} * N.X + double{V.Y} * N.Y);
  return {S(V.X + N.X * d), S(V.Y + N.Y * d), 1};
}

// --- matrices ---

TMatrix CreateTranslateKvMatrix(Single DX, Single DY) {
  TMatrix m = KvIdentityMatrix;
  m.m31 = DX;
  m.m32 = DY;
  return m;
}

TMatrix CreateScaleKvMatrix(Single SX, Single SY) {
  TMatrix m = KvIdentityMatrix;
  m.m11 = SX;
  m.m22 = SY;
  return m;
}

TMatrix CreateRotationKvMatrix(Single Angle) {
  const Single c = S(std::cos(double{Angle})), s = S(std::sin(double{Angle}));
  // A quarter turn takes (1, 0) to (0, 1), apart from the rounding of sine and cosine.
  return {c, s, 0, -s, c, 0, 0, 0, 1};
}

TMatrix CreateRotationKvMatrix(const TPointF& Center, Single Angle) {
  return KvMatrixMultiply(KvMatrixMultiply(CreateTranslateKvMatrix(-Center.X, -Center.Y), CreateRotationKvMatrix(Angle)),
                          CreateTranslateKvMatrix(Center.X, Center.Y));
}

TMatrix KvMatrixMultiply(const TMatrix& A, const TMatrix& B) {
  TMatrix r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      r.At(i, j) = S(double{A.At(i, 0)} * B.At(0, j) + double{A.At(i, 1)} * B.At(1, j) + double{A.At(i, 2)} * B.At(2, j));
  return r;
}

// The third column counts here, so W of the result is computed and not set to 1 as in
// KvMatrixTransform.
TVector KvMatrixMultiply(const TVector& V, const TMatrix& M) {
  TVector r;
  for (int j = 0; j < 3; ++j) r[j] = S(double{V.X} * M.At(0, j) + double{V.Y} * M.At(1, j) + double{V.W} * M.At(2, j));
  return r;
}

// The point is taken with W = 1 and the third column is ignored; there is no division by W.
TPointF KvMatrixMultiply(const TPointF& P, const TMatrix& M) {
  return {S(double{P.X} * M.m11 + double{P.Y} * M.m21 + M.m31), S(double{P.X} * M.m12 + double{P.Y} * M.m22 + M.m32)};
}

Single KvMatrixMultiply(Single Length, const TMatrix& M) {
  if (Length == 0) return 0;
  // (0, Length, 1) x M - (0, 0, 1) x M, then its length.
  const double x1 = double{Length} * M.m21 + M.m31, y1 = double{Length} * M.m22 + M.m32;
  // Taking the moved origin off again removes the translation, so only m21 and m22 matter. Under a
  // scale of (2, 3) a Length of 5 becomes 15, and a negative Length gives a positive result too.
  const double dx = x1 - M.m31, dy = y1 - M.m32;
  return S(std::sqrt(dx * dx + dy * dy));
}

TVector KvMatrixTransform(const TMatrix& M, const TVector& V) {
  return {S(double{V.X} * M.m11 + double{V.Y} * M.m21 + double{V.W} * M.m31),
          S(double{V.X} * M.m12 + double{V.Y} * M.m22 + double{V.W} * M.m32), 1};
}

// Not a bounding box once M turns the rectangle: a quarter turn takes (0, 0, 2, 1) to (0, 0, -1,
// 2).
TRectF KvMatrixTransform(const TMatrix& M, const TRectF& R) {
  const TVector a = KvMatrixTransform(M, TVector{R.Left, R.Top, 1});
  const TVector b = KvMatrixTransform(M, TVector{R.Right, R.Bottom, 1});
  return {a.X, a.Y, b.X, b.Y};
}

Single KvMatrixDeterminant(const TMatrix& M) {
  const double m11 = M.m11, m12 = M.m12, m13 = M.m13, m21 = M.m21, m22 = M.m22, m23 = M.m23, m31 = M.m31,
               m32 = M.m32, m33 = M.m33;
  // Expansion along the first row; with a third column of (0, 0, 1) it comes down to m11 * m22 -
  // m12 * m21.
  return S(m11 * (m22 * m33 - m32 * m23) - m12 * (m21 * m33 - m31 * m23) + m13 * (m21 * m32 - m31 * m22));
}

void AdjointKvMatrix(TMatrix& M) {
  const double m11 = M.m11, m12 = M.m12, m13 = M.m13, m21 = M.m21, m22 = M.m22, m23 = M.m23, m31 = M.m31,
               m32 = M.m32, m33 = M.m33;
  M = {S(m22 * m33 - m23 * m32), S(-(m12 * m33 - m13 * m32)), S(m12 * m23 - m13 * m22),
       S(-(m21 * m33 - m23 * m31)), S(m11 * m33 - m13 * m31), S(-(m11 * m23 - m13 * m21)),
       S(m21 * m32 - m22 * m31), S(-(m11 * m32 - m12 * m31)), S(m11 * m22 - m12 * m21)};
}

void ScaleKvMatrix(TMatrix& M, Single S_) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) M.At(i, j) = S(double{M.At(i, j)} * S_);
}

void InvertKvMatrix(TMatrix& M) {
  // Must be read before AdjointKvMatrix overwrites M. For a scale of (2, 4) it is 8, the adjugate
  // has the diagonal (4, 2, 8), and multiplying by 1 / 8 gives (0.5, 0.25, 1).
  const Single d = KvMatrixDeterminant(M);
  if (std::fabs(d) < 1E-40f) {
    M = KvIdentityMatrix;
    return;
  }
  AdjointKvMatrix(M);
  ScaleKvMatrix(M, S(1.0 / d));
}

bool KvMatrixEquals(const TMatrix& A, const TMatrix& B, Single Epsilon) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (!detail::SameValue(A.At(i, j), B.At(i, j), Epsilon)) return false;
  return true;
}

bool IsIdentityMatrix(const TMatrix& M) { return M == KvIdentityMatrix; }

TPointF KvMatrixTranslationVector(const TMatrix& M) { return {M.m31, M.m32}; }
TPointF KvMatrixScaleVector(const TMatrix& M) { return {M.m11, M.m22}; }

Single KvMatrixRotationAngle(const TMatrix& M) {
  // m21 holds minus the sine, so the arc tangent is minus the angle. A turn by 30 degrees gives
  // 360 + 30 = 390, which the next line brings back to 30; the identity gives 360 and becomes 0.
  Single a = S(360.0 - std::atan2(double{M.m21}, double{M.m11}) * kDegPerRad);
  if (a / 360.0 >= 1) a = S(a - static_cast<double>(kv::Trunc(a / 360.0)) * 360.0);
  return a;
}

// The third component has the opposite sign to the angle given to CreateRotationKvMatrix, since
// m21 is minus the sine.
TVector KvMatrixEulerAngles(const TMatrix& M) {
  const double m32 = M.m32, m33 = M.m33;
  return {S(std::atan2(m32, m33)), S(std::atan2(-double{M.m31}, std::sqrt(m32 * m32 + m33 * m33))),
          S(std::atan2(double{M.m21}, double{M.m11}))};
}

TRectF FitRect(const TMatrix& M, const TRectF& Source, const TRectF& Dest) {
  TMatrix m = KvMatrixMultiply(CreateTranslateKvMatrix(Dest.Left, Dest.Top), M);
  const double sw = double{Source.Right} - Source.Left, sh = double{Source.Bottom} - Source.Top;
  // Without an area there is no scale to divide out, so Source is then only moved and taken
  // through M.
  if (sw * sh != 0) {
    const double dw = double{Dest.Right} - Dest.Left, dh = double{Dest.Bottom} - Dest.Top;
    // Multiplied on the left so that scaling comes before the move to Dest's corner. With M the
    // identity, Source (0, 0, 10, 10) and Dest (5, 5, 25, 45), the scale is (2, 4) and the move
    // adds 5 to each coordinate.
    m = KvMatrixMultiply(CreateScaleKvMatrix(S(dw / sw), S(dh / sh)), m);
  }
  return KvMatrixTransform(m, Source);
}

}  // namespace kv::gfx::KV_GFX_NS
