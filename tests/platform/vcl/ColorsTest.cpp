/*
 * Checks colour values, their text forms and an image list. A colour is a plain integer, either an
 * RGB value or a system colour that ColorToRGB resolves through a scheme. The image list test
 * copies a bitmap in and reads it back, then draws it onto a recording canvas, whose log shows the
 * call, and onto a second bitmap, whose pixels can be checked.
 */
#include <gtest/gtest.h>

#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/RecordingCanvas.h"

using namespace kv;
using namespace kv::vcl;

namespace {

TEST(Colors, SystemColoursResolveToTheScheme) {
  EXPECT_EQ(clBtnHighlight, static_cast<TColor>(0xFF000014u));
  EXPECT_EQ(clBtnShadow, static_cast<TColor>(0xFF000010u));
  EXPECT_EQ(ColorToRGB(clBtnHighlight), clWhite);
  EXPECT_EQ(ColorToRGB(clBtnFace), RGB(0xF0, 0xF0, 0xF0));
  EXPECT_EQ(ColorToRGB(clWindowText), clBlack);
  EXPECT_EQ(ColorToRGB(clRed), clRed);  // RGB values pass through
  EXPECT_EQ(ColorToRGB(SysColor(200)), clBlack);  // an unknown index
  EXPECT_EQ(GetRValue(RGB(0x11, 0x22, 0x33)), 0x11);
  // Red sits in the low byte: 0x11 + (0x22 << 8) + (0x33 << 16) is 0x332211.
  EXPECT_EQ(RGB(0x11, 0x22, 0x33), 0x332211);
}

TEST(Colors, NamesAsText) {
  EXPECT_EQ(ColorToString(clRed), u"clRed");
  EXPECT_EQ(ColorToString(clBtnFace), u"clBtnFace");
  EXPECT_EQ(ColorToString(0x123456), u"$00123456");
  EXPECT_EQ(StringToColor(u"clblue"), clBlue);
  EXPECT_EQ(StringToColor(u"$00FF8000"), 0xFF8000);
  // Text without a $ is read as decimal: 255 is 0x0000FF, red alone.
  EXPECT_EQ(StringToColor(u"255"), clRed);
  EXPECT_THROW(StringToColor(u"clNoSuchColour"), EConvertError);
  int32_t c = 0;
  EXPECT_FALSE(IdentToColor(u"red", c));
  String ident;
  EXPECT_FALSE(ColorToIdent(0x010203, ident));
  EXPECT_TRUE(ColorToIdent(clInfoBk, ident));
  EXPECT_EQ(ident, u"clInfoBk");
}

TEST(ImageList, AddsDrawsAndRefusesBadIndexes) {
  TImageList list(4, 3);
  TBitmap image(10, 10);
  image.SetPixel(0, 0, clRed);
  image.SetPixel(5, 5, clBlue);  // cut off at the list's size
  EXPECT_EQ(list.Add(image), 0);
  EXPECT_EQ(list.GetCount(), 1);
  TBitmap copy;
  list.GetBitmap(0, &copy);
  EXPECT_EQ(copy.GetWidth(), 4);
  EXPECT_EQ(copy.GetHeight(), 3);
  EXPECT_EQ(copy.GetPixel(0, 0), clRed);
  TRecordingCanvas canvas;
  list.Draw(&canvas, 7, 8, 0);
  EXPECT_EQ(canvas.Log(), (std::vector<std::string>{"Draw(7,8,4,3)"}));
  TBitmap target(10, 10);
  // With the last argument false, the red pixel (0,0) of the image lands at (1,1) as a grey.
  list.Draw(target.GetCanvas(), 1, 1, 0, false);
  const TColor grey = target.GetPixel(1, 1);
  EXPECT_EQ(GetRValue(grey), GetBValue(grey));
  EXPECT_NE(grey, clRed);
  EXPECT_THROW(list.Draw(&canvas, 0, 0, 1), EListError);
  EXPECT_THROW(list.GetBitmap(-1, &copy), EListError);
  list.Delete(0);
  EXPECT_EQ(list.GetCount(), 0);
}

}  // namespace
