/*
 * Checks a font that records in which attributes it differs from an original font. The fixture
 * connects the two through a callback that supplies the original. Setting an attribute then
 * recomputes the recorded differences, and UpdateNonDelta copies over only the attributes that are
 * not marked as different.
 */
#include "graphics/fmx/KvFmxDeltaFont.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kv::gfx::fmx {
namespace {

using kv::fmx::TFont;
using kv::fmx::TFontStyle;
using kv::fmx::TFontStyles;
using D = TDeltaAttribute;

// A delta font following an original font, counting its change notices.
class KvFmxDeltaFontTest : public ::testing::Test {
 protected:
  // Both fonts are given equal values before the handlers are attached, so the setup itself is not
  // counted in FNotices.
  void SetUp() override {
    FOriginal.SetFamily(u"Arial");
    FOriginal.SetSize(10);
    FFont->SetFamily(u"Arial");
    FFont->SetSize(10);
    FFont->SetOnGetOriginalFont([this](TObject*, TFont*& F) { F = &FOriginal; });
    FFont->SetOnChanged([this](TObject* Sender) {
      EXPECT_EQ(Sender, FFont.get());
      ++FNotices;
    });
  }
  // Declared before FFont, whose callback hands out its address, so that it is destroyed later.
  TFont FOriginal;
  std::unique_ptr<TKvDeltaFont> FFont = New<TKvDeltaFont>();
  int FNotices = 0;
};

TEST_F(KvFmxDeltaFontTest, OneNoticePerChangeAndTheAttributeDeltas) {
  FFont->SetFamily(u"Tahoma");
  EXPECT_EQ(FNotices, 1);
  EXPECT_EQ(FFont->GetDeltas(), (TDeltaAttributes{D::daFace}));
  FFont->SetFamily(u"Tahoma");
  EXPECT_EQ(FNotices, 1) << "no change, no notice";

  FFont->SetFamily(u"arial");
  EXPECT_EQ(FFont->GetDeltas(), (TDeltaAttributes{D::daFace})) << "letter case counts";
  FFont->SetFamily(u"Arial");
  FFont->SetStyle({TFontStyle::fsBold, TFontStyle::fsUnderline});
  FFont->SetSize(10.5f);
  EXPECT_EQ(FFont->GetDeltas(), (TDeltaAttributes{D::daBold, D::daUnderline, D::daSize}));
  // Five real changes: Tahoma, arial, Arial, the style and the size. Setting two style flags in
  // one call counts once.
  EXPECT_EQ(FNotices, 5);
}

TEST_F(KvFmxDeltaFontTest, NaNSizesCountAsDifferent) {
  // A NaN is unequal even to itself, so the size stays marked although both fonts were given the
  // same value.
  FOriginal.SetSize(std::nanf(""));
  FFont->SetSize(std::nanf(""));
  EXPECT_TRUE(FFont->GetDeltas().Contains(D::daSize));
  FOriginal.SetSize(12);
  FFont->SetSize(12);
  EXPECT_FALSE(FFont->GetDeltas().Contains(D::daSize));
}

TEST_F(KvFmxDeltaFontTest, UpdateNonDeltaCopiesTheRestAndKeepsTheDeltas) {
  FFont->SetSize(12);
  FFont->SetStyle({TFontStyle::fsBold});
  ASSERT_EQ(FFont->GetDeltas(), (TDeltaAttributes{D::daBold, D::daSize}));
  FOriginal.SetFamily(u"Tahoma");
  FOriginal.SetStyle({TFontStyle::fsItalic});
  // Drops the notices from the two settings above, so that only those of UpdateNonDelta are
  // counted.
  FNotices = 0;
  FFont->UpdateNonDelta();
  EXPECT_EQ(FFont->GetFamily(), u"Tahoma");
  EXPECT_EQ(FFont->GetSize(), 12);
  // Bold is a recorded difference and stays; italic is not, so it comes from the original.
  EXPECT_EQ(FFont->GetStyle(), (TFontStyles{TFontStyle::fsBold, TFontStyle::fsItalic}));
  EXPECT_EQ(FFont->GetDeltas(), (TDeltaAttributes{D::daBold, D::daSize}));
  EXPECT_EQ(FNotices, 2) << "the style and the family changed; the size did not";
}

TEST_F(KvFmxDeltaFontTest, WithoutAnOriginalOrWithDirectDeltasNothingIsCompared) {
  // This callback leaves its argument alone, so there is no original to compare with or copy from.
  FFont->SetOnGetOriginalFont([](TObject*, TFont*&) {});
  FFont->SetDeltas({D::daColor});
  FFont->SetFamily(u"Courier");
  EXPECT_EQ(FFont->GetDeltas(), (TDeltaAttributes{D::daColor})) << "stored as given, not recomputed";
  FFont->UpdateNonDelta();
  EXPECT_EQ(FFont->GetFamily(), u"Courier");
  EXPECT_TRUE(FFont->IsDeltasStored());
  // A font differing in nothing the FMX font has never gets daColor.
  FFont->UpdateDeltas(&FOriginal);
  EXPECT_FALSE(FFont->GetDeltas().Contains(D::daColor));
}

}  // namespace
}  // namespace kv::gfx::fmx
