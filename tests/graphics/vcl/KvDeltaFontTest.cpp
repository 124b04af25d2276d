/*
 * Checks a font that remembers which of its attributes differ from an original font. A change to
 * the delta font is compared with the original, which the font asks for through an event, and
 * recorded as a set of deltas. UpdateNonDelta then copies from the original whatever is not a
 * delta, while UpdateDeltas works the set out afresh. With no original to compare, the set stays
 * as it was.
 */
#include "graphics/vcl/KvDeltaFont.h"

#include <gtest/gtest.h>

namespace kv::gfx::vcl {
namespace {

using kv::vcl::TFont;
using kv::vcl::TFontStyle;
using kv::vcl::TFontStyles;
using D = TDeltaAttribute;

// A delta font that follows an original Arial 10 regular, starting equal to it.
class KvDeltaFontTest : public testing::Test {
 protected:
  KvDeltaFontTest() {
    FOriginal.SetName(u"Arial");
    FOriginal.SetSize(10);
    FFont.Assign(&FOriginal);
    FFont.SetOnGetOriginalFont([this](TObject*, TFont*& Font) { Font = &FOriginal; });
    // Connected last, so the Assign above isn't counted.
    FFont.SetOnChange([this](TObject*) { ++FChanges; });
  }
  // The event lends out a pointer to this font. Declared before FFont, it is destroyed after it,
  // so the pointer stays valid for the delta font's whole life.
  TFont FOriginal;
  TKvDeltaFont FFont;
  int FChanges = 0;
};

TEST_F(KvDeltaFontTest, ChangesRecordTheirDeltas) {
  EXPECT_TRUE(FFont.GetDeltas().Empty());
  FFont.SetSize(12);
  FFont.SetStyle({TFontStyle::fsBold});
  EXPECT_EQ(FFont.GetDeltas(), (TDeltaAttributes{D::daBold, D::daSize}));
  FFont.SetSize(10);  // back to the original's size
  EXPECT_EQ(FFont.GetDeltas(), (TDeltaAttributes{D::daBold}));
  // The new style set replaces the old one, so bold is gone. The original isn't bold either, and
  // daBold drops out of the deltas.
  FFont.SetStyle({TFontStyle::fsItalic, TFontStyle::fsUnderline, TFontStyle::fsStrikeOut});
  FFont.SetColor(kv::vcl::clRed);
  EXPECT_EQ(FFont.GetDeltas(), (TDeltaAttributes{D::daItalic, D::daUnderline, D::daStrikeOut, D::daColor}));
  EXPECT_TRUE(FFont.IsDeltasStored());
  FFont.SetDeltas({});
  EXPECT_FALSE(FFont.IsDeltasStored());
}

TEST_F(KvDeltaFontTest, FaceNamesCompareWithCase) {
  FFont.SetName(u"ARIAL");
  EXPECT_EQ(FFont.GetDeltas(), (TDeltaAttributes{D::daFace}));
}

TEST_F(KvDeltaFontTest, UpdateNonDeltaFollowsTheOriginalKeepingDeltas) {
  FFont.SetSize(12);
  FFont.SetStyle({TFontStyle::fsBold});
  FOriginal.SetName(u"Tahoma");
  FOriginal.SetSize(10);
  FOriginal.SetStyle({TFontStyle::fsItalic});
  FOriginal.SetColor(kv::vcl::clBlue);
  FChanges = 0;
  // Styles merge one by one: bold is a delta and stays, italic is not and comes from the original.
  // Size 12 is a delta too, so the original's 10 is ignored and no size event fires.
  FFont.UpdateNonDelta();
  EXPECT_EQ(FFont.GetName(), u"Tahoma");
  EXPECT_EQ(FFont.GetSize(), 12);
  EXPECT_EQ(FFont.GetStyle(), (TFontStyles{TFontStyle::fsBold, TFontStyle::fsItalic}));
  EXPECT_EQ(FFont.GetColor(), kv::vcl::clBlue);
  EXPECT_EQ(FFont.GetDeltas(), (TDeltaAttributes{D::daBold, D::daSize}));
  EXPECT_EQ(FChanges, 3);  // style, colour and face changed; the font's own event fired for each
}

TEST_F(KvDeltaFontTest, WithoutAnOriginalDeltasStay) {
  FFont.SetSize(14);
  const TDeltaAttributes before = FFont.GetDeltas();
  FFont.SetOnGetOriginalFont(TFontEvent());
  FFont.SetName(u"Courier");
  EXPECT_EQ(FFont.GetDeltas(), before);
  FFont.SetOnGetOriginalFont([](TObject*, TFont*&) {});  // leaves Font nil
  FFont.SetColor(kv::vcl::clGreen);
  EXPECT_EQ(FFont.GetDeltas(), before);
  FFont.UpdateNonDelta();  // no original: nothing
  EXPECT_EQ(FFont.GetName(), u"Courier");
  FFont.UpdateNonDelta(nullptr);
  FFont.UpdateDeltas(nullptr);
  EXPECT_EQ(FFont.GetDeltas(), before);
}

TEST_F(KvDeltaFontTest, AssigningDeltasStoresWithoutComparing) {
  FFont.SetDeltas({D::daFace, D::daColor});
  EXPECT_EQ(FFont.GetDeltas(), (TDeltaAttributes{D::daFace, D::daColor}));
  FOriginal.SetName(u"Verdana");
  FFont.UpdateNonDelta();
  EXPECT_EQ(FFont.GetName(), u"Arial");  // the face is a delta now
  // The face is still Arial against Verdana and remains a delta. The colour was marked by hand but
  // equals the original's, so daColor is dropped.
  FFont.UpdateDeltas();  // recomputed against the original
  EXPECT_EQ(FFont.GetDeltas(), (TDeltaAttributes{D::daFace}));
}

TEST_F(KvDeltaFontTest, OnChangedFollowsEveryChange) {
  int changed = 0;
  FFont.SetOnChanged([&](TObject* Sender) {
    EXPECT_EQ(Sender, &FFont);
    ++changed;
  });
  FFont.SetSize(20);
  FFont.SetSize(20);  // no change
  FFont.SetColor(kv::vcl::clRed);
  EXPECT_EQ(changed, 2);
}

}  // namespace
}  // namespace kv::gfx::vcl
