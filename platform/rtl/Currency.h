// Currency: a fixed-point amount, a 64-bit integer scaled by 10^4 (four decimal places).
//
// Thread-safety: a value; distinct values may be used from any threads.
#pragma once

#include <cstdint>

namespace kv {

class Currency {
 public:
  static constexpr int64_t Scale = 10000;

  constexpr Currency() = default;
  // The amount Value × 10^4 rounded to the nearest integer, halves to even. NaN, infinities
  // and amounts beyond the 64-bit range raise EConvertError "Error converting value".
  static Currency FromDouble(double Value);
  // The amount whose scaled integer is Scaled (1.2345 is FromScaled(12345)).
  static constexpr Currency FromScaled(int64_t Scaled) {
    Currency c;
    c.FScaled = Scaled;
    return c;
  }

  constexpr int64_t Scaled() const { return FScaled; }
  double ToDouble() const { return static_cast<double>(FScaled) / static_cast<double>(Scale); }

  friend constexpr bool operator==(Currency, Currency) = default;

 private:
  int64_t FScaled = 0;
};

}  // namespace kv
