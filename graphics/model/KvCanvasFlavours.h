// The two canvas flavours of the graphics model and their canvas conversions.
//
// The graphics model is one source compiled once per flavour. What differs between the two
// is gathered here as traits (coordinate, point, rectangle and colour types) and as the
// conversion routines that every canvas coordinate goes through: the integer canvas rounds
// half to even and divides with truncation, the float canvas passes single-precision values
// through and divides exactly. The routines are members of TCanvasConversion<Flavour>, a
// template specialised by constraint, so each build instantiates exactly one set and no call
// can be ambiguous between an integer and a float overload. This header does not depend on a
// build: tests check both flavours side by side. Stateless: safe from any thread.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <type_traits>
#include <utility>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Geometry.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Types.h"

namespace kv::gfx {

// The integer canvas: coordinates are Integers, colours $00BBGGRR.
struct TVclFlavour {
  using TCoord = Integer;
  using TCanvasPoint = TPoint;
  using TCanvasRect = TRect;
  using TRounded = Int64;  // what CanvasRound, CanvasTrunc and CanvasDiv return
  using TColor = int32_t;
  static constexpr const char* Name = "vcl";
  static constexpr TColor FromRGB(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<TColor>(r | (g << 8) | (b << 16));
  }
};

// The float canvas: coordinates are Singles, colours opaque $AARRGGBB.
struct TFmxFlavour {
  using TCoord = Single;
  using TCanvasPoint = TPointF;
  using TCanvasRect = TRectF;
  using TRounded = Double;
  using TColor = uint32_t;
  static constexpr const char* Name = "fmx";
  static constexpr TColor FromRGB(uint8_t r, uint8_t g, uint8_t b) {
    return 0xFF000000u | (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
  }
};

template <class F>
concept IntegerCanvas = std::same_as<typename F::TCoord, Integer>;
template <class F>
concept FloatCanvas = std::same_as<typename F::TCoord, Single>;

// Numbers that a conversion accepts: integers and floats, not Booleans or characters.
template <class T>
concept CanvasNumber = std::is_arithmetic_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char16_t> &&
                       !std::is_same_v<T, char>;
template <class... T>
concept AllIntegral = (std::integral<T> && ...);

namespace detail {
// An integer into the Integer range; outside it raises EIntOverflow instead of wrapping.
template <std::integral T>
Integer CheckedInteger(T v) {
  if (!std::in_range<Integer>(v)) throw EIntOverflow(String(rtlconsts::SIntOverflow));
  return static_cast<Integer>(v);
}
// Any number into the Integer range: integers checked, floats first narrowed to Single (the
// canvas routines take Singles) and rounded half to even.
template <CanvasNumber T>
Integer RoundCoord(T v) {
  if constexpr (std::integral<T>) return CheckedInteger(v);
  else return RoundToInteger(static_cast<Single>(v));
}
template <CanvasNumber T>
Single SingleCoord(T v) {
  return static_cast<Single>(v);
}
[[noreturn]] inline void ZeroDivide() { throw EZeroDivide(String(rtlconsts::SZeroDivide)); }
}  // namespace detail

template <class F>
struct TCanvasConversion;

template <class F>
  requires IntegerCanvas<F>
struct TCanvasConversion<F> {
  static TRect Rect(const TRectF& R) {
    return {RoundToInteger(R.Left), RoundToInteger(R.Top), RoundToInteger(R.Right), RoundToInteger(R.Bottom)};
  }
  static TRect Rect(const TRect& R) { return R; }
  template <CanvasNumber A, CanvasNumber B, CanvasNumber C, CanvasNumber D>
  static TRect Rect(A Left, B Top, C Right, D Bottom) {
    return {detail::RoundCoord(Left), detail::RoundCoord(Top), detail::RoundCoord(Right), detail::RoundCoord(Bottom)};
  }
  template <CanvasNumber A, CanvasNumber B>
  static TPoint Point(A X, B Y) {
    return {detail::RoundCoord(X), detail::RoundCoord(Y)};
  }
  static Int64 Round(double X) { return kv::Round(X); }
  static Int64 Trunc(double X) { return kv::Trunc(X); }
  // Integer division truncating towards zero; EDivByZero for a zero divisor.
  static Int64 IntDiv(Int64 A, Int64 B) { return CheckedDiv(A, B); }
  // Round(A / B); EZeroDivide for a zero divisor.
  static Int64 FloatDiv(double A, double B) {
    if (B == 0) detail::ZeroDivide();
    return kv::Round(A / B);
  }
  // Two integers divide as integers, any float makes it the float division.
  template <CanvasNumber A, CanvasNumber B>
  static auto Div(A X, B Y) {
    if constexpr (AllIntegral<A, B>) return IntDiv(static_cast<Int64>(X), static_cast<Int64>(Y));
    else return FloatDiv(static_cast<double>(X), static_cast<double>(Y));
  }
  // The largest and smallest value; 0 for an empty list.
  static Integer Max(std::initializer_list<Integer> Values) {
    return Values.size() == 0 ? 0 : std::max(Values);
  }
  static Integer Min(std::initializer_list<Integer> Values) {
    return Values.size() == 0 ? 0 : std::min(Values);
  }
  static TPoint CenterPoint(const TRect& R) {
    return {detail::CheckedInteger((Int64{R.Right} - R.Left) / 2 + R.Left),
            detail::CheckedInteger((Int64{R.Bottom} - R.Top) / 2 + R.Top)};
  }
  static TPoint FromKvPoint(const TPointF& P) { return {RoundToInteger(P.X), RoundToInteger(P.Y)}; }
};

template <class F>
  requires FloatCanvas<F>
struct TCanvasConversion<F> {
  static TRectF Rect(const TRectF& R) { return R; }
  static TRectF Rect(const TRect& R) {
    return {static_cast<Single>(R.Left), static_cast<Single>(R.Top), static_cast<Single>(R.Right),
            static_cast<Single>(R.Bottom)};
  }
  template <CanvasNumber A, CanvasNumber B, CanvasNumber C, CanvasNumber D>
  static TRectF Rect(A Left, B Top, C Right, D Bottom) {
    return {detail::SingleCoord(Left), detail::SingleCoord(Top), detail::SingleCoord(Right),
            detail::SingleCoord(Bottom)};
  }
  template <CanvasNumber A, CanvasNumber B>
  static TPointF Point(A X, B Y) {
    return {detail::SingleCoord(X), detail::SingleCoord(Y)};
  }
  static Double Round(double X) { return X; }
  static Double Trunc(double X) { return X; }
  // A / B in floating point; EZeroDivide for a zero divisor, as the integer canvas raises.
  static Double IntDiv(Int64 A, Int64 B) {
    if (B == 0) detail::ZeroDivide();
    return static_cast<double>(A) / static_cast<double>(B);
  }
  static Double FloatDiv(double A, double B) {
    if (B == 0) detail::ZeroDivide();
    return A / B;
  }
  // Two integers divide as integers, any float makes it the float division.
  template <CanvasNumber A, CanvasNumber B>
  static auto Div(A X, B Y) {
    if constexpr (AllIntegral<A, B>) return IntDiv(static_cast<Int64>(X), static_cast<Int64>(Y));
    else return FloatDiv(static_cast<double>(X), static_cast<double>(Y));
  }
  static Single Max(std::initializer_list<Single> Values) { return Values.size() == 0 ? 0.0f : std::max(Values); }
  static Single Min(std::initializer_list<Single> Values) { return Values.size() == 0 ? 0.0f : std::min(Values); }
  static TPointF CenterPoint(const TRectF& R) {
    return {static_cast<Single>((double{R.Right} - R.Left) / 2 + R.Left),
            static_cast<Single>((double{R.Bottom} - R.Top) / 2 + R.Top)};
  }
  static TPointF FromKvPoint(const TPointF& P) { return P; }
};

}  // namespace kv::gfx
