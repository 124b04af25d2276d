// TImageList: a list of equally sized images, drawn by index onto a canvas. The list owns
// copies of the bitmaps added to it. One thread at a time.
#pragma once

#include <memory>
#include <vector>

#include "platform/rtl/Persistent.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"

namespace kv::vcl {

class TImageList : public TPersistent {
  KV_CLASS(TImageList, TPersistent)
 public:
  explicit TImageList(Integer AWidth = 16, Integer AHeight = 16);
  ~TImageList() override;

  Integer GetWidth() const { return FWidth; }
  Integer GetHeight() const { return FHeight; }
  Integer GetCount() const { return static_cast<Integer>(FImages.size()); }
  // Adds a copy of Image, cut or padded (white) to the list's size at its top-left; returns
  // its index.
  Integer Add(const TBitmap& Image);
  void Delete(Integer Index);
  void Clear() { FImages.clear(); }
  // Draws image Index at its own size with its top-left at (X, Y); a disabled image is drawn
  // greyed. EListError for an index outside the list.
  void Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index, bool Enabled = true) const;
  // Copies image Index into Image (resized to the list's size).
  void GetBitmap(Integer Index, TBitmap* Image) const;

 private:
  const TBitmap& Item(Integer Index) const;

  Integer FWidth;
  Integer FHeight;
  std::vector<std::unique_ptr<TBitmap>> FImages;
};

}  // namespace kv::vcl
