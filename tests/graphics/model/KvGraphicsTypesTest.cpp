/*
 * Pins the constant tables of the graphics model and the exact number text it reads and writes.
 * The number tests pass USFormatSettings explicitly, so their results don't depend on the process
 * settings, which TCommaLocale changes for one test to prove it. Formatting and parsing are
 * checked apart first and then together, by a round trip through text.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/model/KvGraphicsTypes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

using namespace kv;
using namespace kv::gfx::vcl;

namespace {

// Installs process number settings with a "," decimal separator for one test.
class TCommaLocale {
 public:
  // The old settings are copied before new ones are installed, and the destructor puts them back
  // even when an assertion leaves the test early. Without that, later tests would see the comma.
  TCommaLocale() : FSaved(FormatSettings()) {
    TFormatSettings fs;
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = u'.';
    SetFormatSettings(fs);
  }
  ~TCommaLocale() { SetFormatSettings(FSaved); }

 private:
  TFormatSettings FSaved;
};

TEST(KvGraphicsTypes, ShapeStyles3DHoldsElevenBevelledStyles) {
  int count = 0;
  for (int i = 0; i < 24; ++i) count += ShapeStyles3D.Contains(static_cast<TKvShapeStyle>(i)) ? 1 : 0;
  EXPECT_EQ(count, 11);
  EXPECT_FALSE(ShapeStyles3D.Contains(TKvShapeStyle::ss3DImage));
  EXPECT_FALSE(ShapeStyles3D.Contains(TKvShapeStyle::ssRoundSquare));
  // Bytes of the set's bits, low first.
  EXPECT_EQ(ShapeStyles3D.Bits() & 0xFF, 0x00u);
  // 0xB0 has bits 4, 5 and 7 set, which are the styles 12, 13 and 15. With the eight styles 16 to
  // 23 of the next byte that makes the eleven counted above.
  EXPECT_EQ((ShapeStyles3D.Bits() >> 8) & 0xFF, 0xB0u);
  EXPECT_EQ((ShapeStyles3D.Bits() >> 16) & 0xFF, 0xFFu);
  EXPECT_EQ(static_cast<int>(TKvShapeStyle::ss3DRectangle), static_cast<int>(TKvShapeStyle::ssRectangle) + 12);
}

TEST(KvGraphicsTypes, ConstantTables) {
  for (int d = 0; d < 8; ++d) {
    // Every direction is a unit step that is not (0, 0).
    EXPECT_LE(std::abs(GradDirXDeltas[d]) + std::abs(GradDirYDeltas[d]), 2);
    EXPECT_GE(std::abs(GradDirXDeltas[d]) + std::abs(GradDirYDeltas[d]), 1);
  }
  EXPECT_EQ(GradDirXDeltas[static_cast<int>(TGradientDirection::gdUpLeft)], -1);
  EXPECT_EQ(GradDirYDeltas[static_cast<int>(TGradientDirection::gdUpLeft)], -1);
  EXPECT_EQ(GradDirYDeltas[static_cast<int>(TGradientDirection::gdDown)], 1);
  EXPECT_EQ(KvClosePolygon, (TPointF{65535.0f, 65535.0f}));
  EXPECT_EQ(KvIdentityMatrix.m11 + KvIdentityMatrix.m22 + KvIdentityMatrix.m33, 3.0f);
}

TEST(KvGraphicsTypes, ColourListsAreStoredBlueGreenRed) {
  EXPECT_EQ(DefaultColorList[0], 0x0000FF);  // red
  EXPECT_EQ(DefaultColorList[3], 0xFF0000);  // blue
  // The red and blue bytes trade places against the usual RRGGBB notation: AD D8 E6 is stored as
  // E6 D8 AD.
  EXPECT_EQ(PastelsColorList[0], 0xE6D8AD);  // LightBlue ADD8E6
  EXPECT_EQ(AntiqueColorList[9], 0x2222B2);  // FireBrick B22222
  for (int i = 0; i < 10; ++i) EXPECT_EQ(BWColorList[i], i % 2 == 0 ? 0x000000 : 0xFFFFFF);
  EXPECT_EQ(GraysColorList[9], GraysColorList[2]);
  EXPECT_EQ(VioletsColorList[0], 0xD30094);  // DarkViolet 9400D3
}

TEST(KvGraphicsTypes, UsNumberTextIgnoresTheProcessSettings) {
  TCommaLocale comma;
  // This shows that the comma settings are in force; otherwise the US results below would prove
  // nothing.
  EXPECT_EQ(FloatToStr(1.5), u"1,5");
  EXPECT_EQ(FloatToStr(1.5, USFormatSettings()), u"1.5");
  EXPECT_EQ(FormatFloat(u"0.00", 1234.5, USFormatSettings()), u"1234.50");
  EXPECT_EQ(FormatFloat(u"#,##0.0", 1234.5, USFormatSettings()), u"1,234.5");
  EXPECT_DOUBLE_EQ(StrToFloat(u"2.25", USFormatSettings()), 2.25);
  EXPECT_THROW(StrToFloat(u"2,25", USFormatSettings()), EConvertError);
}

// The number text the graphics model writes, pinned where the text is open to choice.
TEST(KvGraphicsTypes, FloatToStrTable) {
  struct TCase {
    double Value;
    const char16_t* Text;
  };
  // Text carries at most 15 significant digits, so the 16 digits ending in 3456 round to 346.
  // Fixed notation holds from 0.00001 up to 15 whole digits; 0.000001 and 1E15 lie just outside
  // and switch to an exponent. Negative zero loses its sign.
  const TCase cases[] = {
      {0.1f, u"0.100000001490116"},  // a Single widened: its own digits, not 0.1
      {0.1, u"0.1"},
      {1.5, u"1.5"},
      {std::ldexp(1.0, -10), u"0.0009765625"},
      {-1e-10, u"-1E-10"},
      {-0.0, u"0"},
      {0.00001, u"0.00001"},
      {0.000001, u"1E-6"},
      {999999999999999.0, u"999999999999999"},
      {1e15, u"1E15"},
      {1234567890123456.0, u"1.23456789012346E15"},
      {-2.0, u"-2"},
      {100.0, u"100"},
  };
  for (const TCase& c : cases) EXPECT_EQ(FloatToStr(c.Value, USFormatSettings()), c.Text) << c.Value;
}

TEST(KvGraphicsTypes, PatternTable) {
  struct TCase {
    const char16_t* Pattern;
    double Value;
    const char16_t* Text;
  };
  // Sections split by semicolons serve positive, negative and zero values. The choice follows the
  // rounded value: 0.01 under one decimal becomes 0 and takes the third section. A negative
  // section supplies its own sign, so -1.5 prints as (1.5). Optional # digits vanish when they are
  // zero, together with a point left bare, as in 99.999 giving 100.
  const TCase cases[] = {
      {u"0.##", 1.5, u"1.5"},
      {u"0.##", -2.0, u"-2"},
      {u"0.##", 0.125, u"0.13"},   // a tie at the last decimal goes away from zero
      {u"0.##", -0.125, u"-0.13"},
      {u"0.#", 0.15, u"0.2"},      // rounded from the 15-digit text, not the binary value
      {u"0.#", 1.25, u"1.3"},
      {u"0.##", -0.001, u"0"},     // never "-0"
      {u"0.00", 0.1f, u"0.10"},
      {u"#.##", 0.5, u".5"},
      {u"0", 2.5, u"3"},
      {u"0.000", std::ldexp(1.0, -10), u"0.001"},
      {u"0.##", -1e-10, u"0"},
      {u"000", 7, u"007"},
      {u"#,##0", 1234567, u"1,234,567"},
      {u"0.00E+00", 12345, u"1.23E+04"},
      {u"0.0E-0", 0.00012, u"1.2E-4"},
      {u"0.##;(0.##)", -1.5, u"(1.5)"},
      {u"0.#;-0.#;'zero'", 0.01, u"zero"},
      {u"'x='0.0", 2, u"x=2.0"},
      {u"0.##", 99.999, u"100"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(FormatFloat(c.Pattern, c.Value, USFormatSettings()), c.Text)
        << StringToUtf8(c.Pattern) << " " << c.Value;
}

TEST(KvGraphicsTypes, ParserReadsWholeTextOnly) {
  double v = 0;
  const char16_t* rejects[] = {u"", u"  ", u"1.2.3", u"1e", u"e5", u"--1", u"1,5", u"0x10", u"nan", u"inf",
                               u"1.5abc", u"+", u"."};
  for (const char16_t* t : rejects) EXPECT_FALSE(TryStrToFloat(t, v, USFormatSettings())) << StringToUtf8(t);
  EXPECT_TRUE(TryStrToFloat(u" -1.5E-3 ", v, USFormatSettings()));
  EXPECT_DOUBLE_EQ(v, -0.0015);
  EXPECT_TRUE(TryStrToFloat(u"1E15", v, USFormatSettings()));
  EXPECT_DOUBLE_EQ(v, 1e15);
  // Every text FloatToStr writes reads back to the same Single.
  for (float f : {0.1f, -2.5f, 1e-7f, 3.4e38f, 65535.0f}) {
    // A Single needs at most 9 significant digits to be told from its neighbours, so 15 digits
    // read back as a double and narrowed give the same value.
    EXPECT_EQ(static_cast<float>(StrToFloat(FloatToStr(f, USFormatSettings()), USFormatSettings())), f);
  }
}

}  // namespace
