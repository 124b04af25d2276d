// A square with a square hole, filled on either build's canvas and compared pixel by pixel
// with the picture its fill rule gives: the hole is filled under the non-zero rule when both
// squares run the same way round, and empty under the even-odd rule or when the inner square
// runs the other way. Shared by the drawing tests of both builds.
#pragma once

#include <gtest/gtest.h>

#include <sstream>

#include "platform/rtl/Types.h"

namespace kv::gfx::testkit {

struct TFillRuleCase {
  const char* Name;
  const char16_t* Text;
  bool NonZero;     // the path's FillMode is fmNonZero (else fmEvenOdd)
  bool HoleFilled;  // the picture it must give
};

inline constexpr TFillRuleCase FillRuleCases[] = {
    {"same way round, non-zero", u"M4 4H36V36H4Z M12 12H28V28H12Z", true, true},
    {"same way round, even-odd", u"M4 4H36V36H4Z M12 12H28V28H12Z", false, false},
    {"other way round, non-zero", u"M4 4H36V36H4Z M12 12V28H28V12Z", true, false},
};

// The picture is FillRulePictureSize pixels square; the squares' edges lie on pixel borders,
// so every pixel is wholly filled or wholly blank.
inline constexpr int FillRulePictureSize = 40;

// Compares every pixel (read by Pixel(x, y)) with Fill or Blank as the case's picture has it.
template <class TPixel, class TColour>
void ExpectFillRulePicture(const TFillRuleCase& Case, TPixel Pixel, TColour Fill, TColour Blank) {
  int Wrong = 0;
  std::ostringstream First;
  for (int y = 0; y < FillRulePictureSize; ++y)
    for (int x = 0; x < FillRulePictureSize; ++x) {
      const bool Outer = x >= 4 && x < 36 && y >= 4 && y < 36;
      const bool Hole = x >= 12 && x < 28 && y >= 12 && y < 28;
      const TColour Want = Outer && (!Hole || Case.HoleFilled) ? Fill : Blank;
      const TColour Got = Pixel(x, y);
      if (Got != Want && Wrong++ == 0) First << " first at (" << x << ", " << y << "): " << std::hex << Got;
    }
  EXPECT_EQ(Wrong, 0) << Case.Name << First.str();
}

}  // namespace kv::gfx::testkit
