// Float comparison, protected division and the rectangle routines.
#include "common/routines/HelperFunctions.h"

#include <cmath>
#include <limits>

#include "platform/rtl/SysUtils.h"

namespace kv {

namespace {

constexpr double kTolerance = 0.0001;

bool WithinTolerance(long double A, double B) {
  if (std::isnan(A) || std::isnan(B)) return false;
  const double low = B - kTolerance;
  const double high = B + kTolerance;
  return A >= low && A <= high;
}

// Rounds to single precision as IEEE 754 does: a value past the largest single by half its
// last place or more becomes an infinity (spelled out, since C++ leaves that conversion open).
float ToSingle(double V) {
  constexpr double kMax = std::numeric_limits<float>::max();
  if (std::isfinite(V) && std::fabs(V) > kMax) {
    const double halfUlp = std::ldexp(1.0, 103);  // half the spacing of singles at the top
    const float limit = std::fabs(V) < kMax + halfUlp ? std::numeric_limits<float>::max()
                                                     : std::numeric_limits<float>::infinity();
    return std::signbit(V) ? -limit : limit;
  }
  return static_cast<float>(V);
}

float Divide(double A, double B, double Default) { return ToSingle(B == 0.0 ? Default : A / B); }

}  // namespace

bool FloatEquals(float A, float B, float) { return WithinTolerance(static_cast<double>(A), static_cast<double>(B)); }
bool FloatEquals(double A, double B, double) { return WithinTolerance(A, B); }
bool FloatEquals(long double A, long double B, long double) {
  return WithinTolerance(A, static_cast<double>(B));
}

float PDiv(float A, float B, float Default) {
  return Divide(static_cast<double>(A), static_cast<double>(B), static_cast<double>(Default));
}
float PDiv(double A, double B, double Default) { return Divide(A, B, Default); }
float PDiv(long double A, long double B, long double Default) {
  return Divide(static_cast<double>(A), static_cast<double>(B), static_cast<double>(Default));
}

bool RectsEqual(const TRect& R1, const TRect& R2) {
  return R1.Left == R2.Left && R1.Top == R2.Top && R1.Right == R2.Right && R1.Bottom == R2.Bottom;
}

bool ContainsRect(const TRect& R1, const TRect& R2) {
  TRect overlap;
  IntersectRect(overlap, R1, R2);
  return RectsEqual(overlap, R1);
}

TRect ScaleRect(const TRect& R, Integer DX, Integer DY) {
  const Integer dx = DX / 2;
  const Integer dy = DY / 2;
  return TRect{CheckedSub(R.Left, dx), CheckedSub(R.Top, dy), CheckedAdd(R.Right, dx), CheckedAdd(R.Bottom, dy)};
}

}  // namespace kv
