#include "platform/rtl/Currency.h"

#include <cmath>

#include "platform/rtl/Exceptions.h"

namespace kv {

Currency Currency::FromDouble(double Value) {
  // nearbyint in the default rounding mode rounds halves to even.
  const double r = std::nearbyint(Value * static_cast<double>(Scale));
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
    throw EConvertError(u"Error converting value");
  return FromScaled(static_cast<int64_t>(r));
}

}  // namespace kv
