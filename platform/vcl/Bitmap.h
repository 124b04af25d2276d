// TBitmap: an opaque 24-bit image with its own drawing canvas (the Cairo render target), read
// and written as PNG. A new or resized bitmap is white. Sizes are checked against
// GetMaxPixels() before any memory is taken, also for images read from untrusted streams.
// One thread at a time per bitmap.
#pragma once

#include <memory>

#include "platform/rtl/Persistent.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Colors.h"

namespace kv {
class TStream;
}

namespace kv::vcl {

class TCanvas;

class TBitmap : public TPersistent {
  KV_CLASS(TBitmap, TPersistent)
 public:
  // The largest image, in pixels, that a bitmap takes by default (also the largest PNG it
  // reads); raise it per bitmap with SetMaxPixels. Each side is also limited to 32767.
  static constexpr Int64 DefaultMaxPixels = Int64{1} << 26;
  static constexpr Integer MaxSide = 32767;

  TBitmap();
  TBitmap(Integer AWidth, Integer AHeight);
  ~TBitmap() override;

  Integer GetWidth() const { return FWidth; }
  Integer GetHeight() const { return FHeight; }
  // Resizes and clears to white. EInvalidGraphic for a negative size or one beyond the limits.
  void SetSize(Integer AWidth, Integer AHeight);
  void SetWidth(Integer Value) { SetSize(Value, FHeight); }
  void SetHeight(Integer Value) { SetSize(FWidth, Value); }
  bool Empty() const { return FWidth == 0 || FHeight == 0; }
  Int64 GetMaxPixels() const { return FMaxPixels; }
  void SetMaxPixels(Int64 Value) { FMaxPixels = Value; }

  // The canvas that draws on this bitmap (owned by the bitmap).
  TCanvas* GetCanvas();

  // A pixel's colour; clNone outside the image. Setting outside the image does nothing.
  TColor GetPixel(Integer X, Integer Y) const;
  void SetPixel(Integer X, Integer Y, TColor Color);

  // PNG. Saving to a file replaces it only once the whole image is written. Loading checks
  // the signature and the declared size before decoding, and raises EInvalidGraphic for
  // anything that is not a readable PNG within the limits; the bitmap is then unchanged.
  void SaveToStream(TStream* Stream) const;
  void LoadFromStream(TStream* Stream);
  void SaveToFile(const String& FileName) const;
  void LoadFromFile(const String& FileName);

  // The Cairo image surface behind the bitmap (nil while it is empty), for the drawing layer.
  void* GetSurfaceHandle() const;

 protected:
  // Copies another bitmap's size and pixels.
  void DoAssign(TPersistent* Source) override;

 private:
  struct TImpl;
  void CheckSize(Int64 AWidth, Int64 AHeight) const;
  void Adopt(void* Surface, Integer AWidth, Integer AHeight);

  Integer FWidth = 0;
  Integer FHeight = 0;
  Int64 FMaxPixels = DefaultMaxPixels;
  std::unique_ptr<TImpl> FImpl;
  std::unique_ptr<TCanvas> FCanvas;
};

}  // namespace kv::vcl
