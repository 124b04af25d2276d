// Helpers of the drawing-routine tests: a white bitmap drawn on through its Cairo canvas and
// read back from the PNG it writes (the checks see what a file shows), and short forms for
// reading recorded canvas calls.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/Streams.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/RecordingCanvas.h"

namespace kv::gfx::testkit {

class TRenderedBitmap {
 public:
  TRenderedBitmap(Integer W, Integer H) : FBitmap(W, H) {}
  kv::vcl::TCanvas* Canvas() { return FBitmap.GetCanvas(); }
  // Writes the bitmap as PNG and reads it back; At then reads the file's pixels.
  void Render() {
    TMemoryStream stream;
    FBitmap.SaveToStream(&stream);
    stream.SetPosition(0);
    FPng.LoadFromStream(&stream);
  }
  kv::vcl::TColor At(Integer X, Integer Y) const { return FPng.GetPixel(X, Y); }

 private:
  kv::vcl::TBitmap FBitmap;
  kv::vcl::TBitmap FPng;
};

// The names of the recorded calls, in order.
inline std::vector<std::string> Names(const kv::vcl::TRecordingCanvas& C) {
  std::vector<std::string> out;
  for (const kv::vcl::TCanvasCall& c : C.Calls()) out.push_back(StringToUtf8(c.Name));
  return out;
}

}  // namespace kv::gfx::testkit
