// The FMX bitmap: a 32-bit image with alpha (a new or resized bitmap is transparent) and its
// own canvas (TCairoCanvas). A zero or negative width or height gives an empty bitmap, never
// a failure; sizes beyond MaxSide a side or GetMaxPixels() in all raise EBitmapSizeTooBig
// before any memory is taken. One thread at a time per bitmap.
#pragma once

#include <memory>

#include "platform/fmx/Types.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Persistent.h"

namespace kv::fmx {

class TCanvas;

KV_DECLARE_EXCEPTION(EBitmapSizeTooBig, Exception);

class TBitmap : public TPersistent {
  KV_CLASS(TBitmap, TPersistent)
 public:
  static constexpr Int64 DefaultMaxPixels = Int64{1} << 26;
  static constexpr Integer MaxSide = 32767;

  TBitmap();
  TBitmap(Integer AWidth, Integer AHeight);
  ~TBitmap() override;

  Integer GetWidth() const { return FWidth; }
  Integer GetHeight() const { return FHeight; }
  // Resizes and clears to transparent; a size of zero or below in either direction empties it.
  void SetSize(Integer AWidth, Integer AHeight);
  bool IsEmpty() const { return FWidth == 0 || FHeight == 0; }
  Int64 GetMaxPixels() const { return FMaxPixels; }
  void SetMaxPixels(Int64 Value) { FMaxPixels = Value; }
  TRectF BoundsF() const { return {0, 0, static_cast<Single>(FWidth), static_cast<Single>(FHeight)}; }

  // The canvas that draws on this bitmap (owned by the bitmap).
  TCanvas* GetCanvas();

  // A pixel as a straight (not premultiplied) alpha colour; transparent outside the image.
  TAlphaColor GetPixel(Integer X, Integer Y) const;
  void SetPixel(Integer X, Integer Y, TAlphaColor Color);
  void Clear(TAlphaColor Color);

  // Writes a PNG (replacing the file only once it is complete); EInvalidOperation when empty.
  void SaveToFile(const String& FileName) const;

  // The Cairo image surface behind the bitmap (nil while it is empty), for the drawing layer.
  void* GetSurfaceHandle() const;

 protected:
  // Copies another bitmap's size and pixels.
  void DoAssign(TPersistent* Source) override;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
  Integer FWidth = 0;
  Integer FHeight = 0;
  Int64 FMaxPixels = DefaultMaxPixels;
  std::unique_ptr<TCanvas> FCanvas;
};

}  // namespace kv::fmx
