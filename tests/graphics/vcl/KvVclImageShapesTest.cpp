#include "graphics/vcl/KvVclImageShapes.h"

#include <gtest/gtest.h>

#include "platform/vcl/RecordingCanvas.h"
#include "tests/graphics/DrawingTestKit.h"

using namespace kv;
using namespace kv::gfx::vcl;
using kv::gfx::testkit::Names;
using kv::vcl::TRecordingCanvas;
using Log = std::vector<std::string>;

namespace {
constexpr TColor Hi = kv::vcl::clWhite, Lo = kv::vcl::clGray;
}

TEST(KvVclImageShapes, ImagesComeFromTheList) {
  kv::vcl::TImageList list(8, 6);
  list.Add(kv::vcl::TBitmap(8, 6));
  TRecordingCanvas c;
  EXPECT_EQ(DrawShape(&c, {0, 0, 20, 20}, &list, 0, TKvShapeStyle::ssImage, TKvShapeStyle::ssEllipse, true, Hi, Lo, 2),
            (TRect{0, 0, 20, 20}));
  EXPECT_EQ(c.Log(), (Log{"StretchDraw(0,0,20,20,8,6)"}));
  c.Clear();
  // The 3-D image is framed by a square bevel, which shrinks the rectangle it is drawn in.
  EXPECT_EQ(DrawShape(&c, {0, 0, 20, 20}, &list, 0, TKvShapeStyle::ss3DImage, TKvShapeStyle::ssEllipse, false, Hi, Lo, 2),
            (TRect{2, 2, 18, 18}));
  EXPECT_EQ(Names(c), (Log{"Polyline", "Polyline", "Polyline", "Polyline", "Draw"}));
  EXPECT_EQ(c.Log().back(), "Draw(2,2,8,6)");
}

TEST(KvVclImageShapes, MissingImagesFallBackToTheFallbackStyleAndThenToARectangle) {
  kv::vcl::TImageList list(8, 6);
  list.Add(kv::vcl::TBitmap(8, 6));
  for (const Integer index : {-1, -2, 1}) {
    TRecordingCanvas c;
    EXPECT_EQ(DrawShape(&c, {0, 0, 20, 10}, &list, index, TKvShapeStyle::ssImage, TKvShapeStyle::ss3DEllipse, false,
                        Hi, Lo, 7),
              (TRect{3, 3, 17, 7}));
    // The fallback is drawn with the button colours and a bevel of 3, whatever was passed.
    EXPECT_EQ(c.Log(), (Log{"Chord(0,0,20,10,20,0,0,10)", "Chord(0,0,20,10,0,10,20,0)", "Ellipse(3,3,17,7)"})) << index;
    EXPECT_EQ(c.Calls()[0].Brush.Color, kv::vcl::clBtnHighlight);
    EXPECT_EQ(c.Calls()[1].Brush.Color, kv::vcl::clBtnShadow);
  }
  TRecordingCanvas c;
  DrawShape(&c, {0, 0, 20, 10}, nullptr, 0, TKvShapeStyle::ssImage, TKvShapeStyle::ssEllipse, false, Hi, Lo, 2);
  EXPECT_EQ(c.Log(), (Log{"Ellipse(0,0,20,10)"}));
  c.Clear();
  // An image fallback without an image falls back once more, to a plain rectangle.
  DrawShape(&c, {0, 0, 20, 10}, nullptr, 0, TKvShapeStyle::ss3DImage, TKvShapeStyle::ssImage, false, Hi, Lo, 2);
  EXPECT_EQ(c.Log(), (Log{"Rectangle(0,0,20,10)"}));
  c.Clear();
  // Other styles are plain shapes.
  DrawShape(&c, {0, 0, 20, 10}, &list, 0, TKvShapeStyle::ssDiamond, TKvShapeStyle::ssEllipse, false, Hi, Lo, 2);
  EXPECT_EQ(c.Log(), (Log{"Polygon((0,5),(10,0),(20,5),(10,10))"}));
}
