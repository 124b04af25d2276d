/*
 * Builds and combines 3x3 matrices for row-vector points, computing in double and rounding to
 * Single when a result is stored. The translation, scaling and rotation builders start from the
 * identity and overwrite the elements they need.
 */
#include "platform/fmx/Types.h"

#include <cmath>

#include "platform/rtl/Exceptions.h"

namespace kv::fmx {

TMatrix MatrixIdentity() {
  TMatrix m;
  // Only the diagonal is set, so this relies on a new TMatrix holding zeros elsewhere.
  m.m11 = m.m22 = m.m33 = 1;
  return m;
}

TMatrix MatrixTranslation(Single DX, Single DY) {
  TMatrix m = MatrixIdentity();
  m.m31 = DX;
  m.m32 = DY;
  return m;
}

TMatrix MatrixScaling(Single SX, Single SY) {
  TMatrix m = MatrixIdentity();
  m.m11 = SX;
  m.m22 = SY;
  return m;
}

TMatrix MatrixRotation(Single Angle) {
  const double c = std::cos(double{Angle});
  const double s = std::sin(double{Angle});
  TMatrix m = MatrixIdentity();
  m.m11 = static_cast<Single>(c);
  // With these signs a quarter turn takes (1, 0) to about (0, 1), from right to down.
  m.m12 = static_cast<Single>(s);
  m.m21 = static_cast<Single>(-s);
  m.m22 = static_cast<Single>(c);
  return m;
}

TMatrix MatrixMultiply(const TMatrix& A, const TMatrix& B) {
  TMatrix r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Order matters: translation by (10, 0) times scaling by 2 takes x = 1 to 22, the reverse
      // order to 12.
      double s = 0;
      for (int k = 0; k < 3; ++k) s += double{A.At(i, k)} * B.At(k, j);
      r.At(i, j) = static_cast<Single>(s);
    }
  return r;
}

TPointF MatrixTransform(const TMatrix& M, const TPointF& P) {
  const double x = double{P.X} * M.m11 + double{P.Y} * M.m21 + M.m31;
  const double y = double{P.X} * M.m12 + double{P.Y} * M.m22 + M.m32;
  const double w = double{P.X} * M.m13 + double{P.Y} * M.m23 + M.m33;
  // Affine matrices give w = 1 and need no division; at w = 0 the undivided x and y are returned.
  if (w != 0 && w != 1) return {static_cast<Single>(x / w), static_cast<Single>(y / w)};
  return {static_cast<Single>(x), static_cast<Single>(y)};
}

TMatrix MatrixInverse(const TMatrix& M) {
  const double a = M.m11, b = M.m12, c = M.m13, d = M.m21, e = M.m22, f = M.m23, g = M.m31, h = M.m32, i = M.m33;
  const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  // Only an exact zero counts as singular, as for MatrixScaling(2, 0); the second test catches
  // infinite or NaN elements.
  if (det == 0 || !std::isfinite(det)) throw EInvalidOp(u"Matrix is not invertible");
  TMatrix r;
  r.m11 = static_cast<Single>((e * i - f * h) / det);
  r.m12 = static_cast<Single>((c * h - b * i) / det);
  r.m13 = static_cast<Single>((b * f - c * e) / det);
  r.m21 = static_cast<Single>((f * g - d * i) / det);
  r.m22 = static_cast<Single>((a * i - c * g) / det);
  r.m23 = static_cast<Single>((c * d - a * f) / det);
  r.m31 = static_cast<Single>((d * h - e * g) / det);
  r.m32 = static_cast<Single>((b * g - a * h) / det);
  r.m33 = static_cast<Single>((a * e - b * d) / det);
  return r;
}

}  // namespace kv::fmx
