// Editing written streams in tests: a form or document as bytes with one run of text replaced.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/rtl/Encoding.h"

namespace kvtest {

// Bytes with the first run of From replaced by To (From must occur).
inline kv::TBytes Patch(kv::TBytes Bytes, const std::string& From, const std::string& To) {
  const auto at = std::search(Bytes.begin(), Bytes.end(), From.begin(), From.end(),
                              [](uint8_t A, char B) { return A == static_cast<uint8_t>(B); });
  EXPECT_NE(at, Bytes.end()) << From;
  if (at == Bytes.end()) return Bytes;
  const auto offset = at - Bytes.begin();
  Bytes.erase(at, at + static_cast<std::ptrdiff_t>(From.size()));
  Bytes.insert(Bytes.begin() + offset, To.begin(), To.end());
  return Bytes;
}

}  // namespace kvtest
