// Homogeneous 2-D vectors and 3x3 affine matrices of the graphics model: building
// translation, scale and rotation matrices, multiplying, inverting, comparing and decomposing
// them, and transforming points, vectors, lengths and rectangles.
//
// Points are row vectors multiplied on the left (P' = P x M), so a translation sits in the
// third row and KvMatrixMultiply(A, B) applied to a point applies A first, then B. Angles
// given to the constructors are radians; KvVectorAngle and KvMatrixRotationAngle return
// degrees. Arithmetic is done in double precision and results are narrowed to Single.
// Stateless: safe from any thread.
#pragma once

#include <array>

#include "graphics/model/KvGraphicsTypes.h"
#include "platform/rtl/Geometry.h"

namespace kv::gfx::KV_GFX_NS {

// Views of a vector's components and of a matrix's rows.
using TKvVectorArray = std::array<Single, 3>;
using TKvMatrixArray = std::array<TVector, 3>;

// Vectors.
inline TVector KvVector(Single X, Single Y, Single W) { return {X, Y, W}; }
inline TVector KvVector(const TPointF& P, Single W) { return {P.X, P.Y, W}; }
inline TVector KvVector(const TVector& V) { return V; }
inline TVector Vector(const TVector& V) { return V; }
inline TPointF KvPoint(const TVector& V) { return {V.X, V.Y}; }
// (X1 + X2, Y1 + Y2, 1) and (X1 - X2, Y1 - Y2, 1).
TVector KvVectorAdd(const TVector& V1, const TVector& V2);
TVector KvVectorSubtract(const TVector& V1, const TVector& V2);
// X and Y times S, W unchanged.
TVector KvVectorMultiply(const TVector& V, Single S);
TVector KvVectorMultiply(Single S, const TVector& V);
// X and Y times 1 / S; a zero S leaves X and Y as they are. W unchanged.
TVector KvVectorDivide(const TVector& V, Single S);
Single KvVectorNorm(const TVector& V);    // X^2 + Y^2
Single KvVectorLength(const TVector& V);  // the square root of the norm
// X and Y divided by the length; a zero vector comes back as it is. W unchanged.
TVector KvVectorNormalize(const TVector& V);
Single KvVectorDotProduct(const TVector& V1, const TVector& V2);
Single KvVectorCrossProductZ(const TVector& V1, const TVector& V2);
// The cosine of the angle between the vectors, cut to -1..1; 0 when either has no length.
Single KvVectorAngleCosine(const TVector& V1, const TVector& V2);
// The angle in degrees: positive when V2 lies clockwise of V1 on the screen (cross product Z
// negative), negative otherwise.
Single KvVectorAngle(const TVector& V1, const TVector& V2);
// V mirrored at the line whose unit normal is N; W is 1.
TVector KvVectorReflect(const TVector& V, const TVector& N);

// Matrices.
inline TMatrix KvMatrix(const TMatrix& M) { return M; }
inline TMatrix Matrix(const TMatrix& M) { return M; }
TMatrix CreateTranslateKvMatrix(Single DX, Single DY);
TMatrix CreateScaleKvMatrix(Single SX, Single SY);
// Rows (cos, sin, 0), (-sin, cos, 0), (0, 0, 1).
TMatrix CreateRotationKvMatrix(Single Angle);
// A rotation about Center: translation by -Center, the rotation, translation by Center.
TMatrix CreateRotationKvMatrix(const TPointF& Center, Single Angle);
TMatrix KvMatrixMultiply(const TMatrix& A, const TMatrix& B);
TVector KvMatrixMultiply(const TVector& V, const TMatrix& M);
TPointF KvMatrixMultiply(const TPointF& P, const TMatrix& M);
// How long a vertical distance of Length becomes through M (0 for Length 0).
Single KvMatrixMultiply(Single Length, const TMatrix& M);
// (X m11 + Y m21 + W m31, X m12 + Y m22 + W m32, 1).
TVector KvMatrixTransform(const TMatrix& M, const TVector& V);
// The two corners (top-left, bottom-right) transformed, in that order, not normalised.
TRectF KvMatrixTransform(const TMatrix& M, const TRectF& R);
Single KvMatrixDeterminant(const TMatrix& M);
// M becomes its adjugate (the transpose of its cofactor matrix).
void AdjointKvMatrix(TMatrix& M);
void ScaleKvMatrix(TMatrix& M, Single S);
// M becomes its inverse; a singular M (|determinant| < 1E-40) becomes the identity, without
// an error.
void InvertKvMatrix(TMatrix& M);
// All nine pairs equal within Epsilon (0: the default single-precision tolerance).
bool KvMatrixEquals(const TMatrix& A, const TMatrix& B, Single Epsilon = 0);
// All nine elements exactly those of the identity.
bool IsIdentityMatrix(const TMatrix& M);
TPointF KvMatrixTranslationVector(const TMatrix& M);  // (m31, m32)
TPointF KvMatrixScaleVector(const TMatrix& M);        // (m11, m22)
// The rotation in degrees, in [0, 360).
Single KvMatrixRotationAngle(const TMatrix& M);
// (atan2(m32, m33), atan2(-m31, sqrt(m32^2 + m33^2)), atan2(m21, m11)) in radians.
TVector KvMatrixEulerAngles(const TMatrix& M);
// Source mapped onto Dest (scaled when Source has an area, moved to Dest's corner) and then
// taken through M.
TRectF FitRect(const TMatrix& M, const TRectF& Source, const TRectF& Dest);

}  // namespace kv::gfx::KV_GFX_NS
