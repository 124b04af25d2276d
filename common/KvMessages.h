// The window-message record that asks a property editor to invalidate one property.
#pragma once

#include <cstdint>
#include <type_traits>

namespace kv {

namespace kvmessages {
// A 32-bit field without meaning that pads message records (the message unit's own copy).
// Thread safety: a value, safe for concurrent readers; a change needs one thread at a time.
struct TKvDWordFiller {
  uint32_t Filler;
};
}  // namespace kvmessages

// The message number of TKvInvalidateProperty, in the application's message range.
inline constexpr uint32_t KM_INVALIDATEPROPERTY = 0x8000 + 0x0100;

// Laid over a window message: the first parameter carries the property index, the second is
// not read.
// Thread safety: a value, safe for concurrent readers; a change needs one thread at a time.
struct TKvInvalidateProperty {
  uint32_t Msg;
  int32_t Index;
  kvmessages::TKvDWordFiller WParamFiller;
  uint32_t UnusedLParam;
  kvmessages::TKvDWordFiller LParamFiller;
  int32_t Result;
};
static_assert(std::is_standard_layout_v<TKvInvalidateProperty> && sizeof(TKvInvalidateProperty) == 24,
              "TKvInvalidateProperty is six consecutive 32-bit fields");

}  // namespace kv
